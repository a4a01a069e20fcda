#pragma once

#include <optional>

#include "ControlRef.h"

class Form;

// A form of the application by name while it is loaded with its window, and
// one of its controls by name; null or an invalid control otherwise.
// User-interface thread only.
namespace trigger {

Form* LoadedForm(const char* formName);
qv::ui::ControlRef LoadedFormControl(const char* formName, const char* control, std::optional<int> index = {});

}  // namespace trigger
