#pragma once

#include "forms/Form.h"

namespace HelpContextId {

// Sets the help context ids of the form's controls and menus by the form's
// name.
void SetHelpContextIds(Form& form);

}  // namespace HelpContextId
