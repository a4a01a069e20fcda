#pragma once

#include <cstdint>
#include <string>

#include "forms/Form.h"

class QWidget;

namespace HelpContextId {

// Sets the help context ids of the form's controls and menus by the form's
// name (exact): the main window's frame slider gets 1000 whatever the form;
// a form without a table keeps its ids.
void SetHelpContextIds(Form& form);
void SetHelpContextIds(const std::string& strFormName, QWidget* form);

}  // namespace HelpContextId

namespace extdlls {

// Opens the help file at the topic (the help viewer's context command); an
// absent help file shows nothing.
void ShowHelpContext(const std::string& strHelpFile, int32_t lngContextId);

}  // namespace extdlls
