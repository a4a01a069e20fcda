/*
 * Finds a form by name and passes it on only while it is loaded; the control lookup builds on that
 * check and also needs the form's widget.
 */
#include "tools/LoadedForm.h"

#include "FormControls.h"
#include "forms/FormRegistry.h"

namespace trigger {

Form* LoadedForm(const char* formName) {
  Form* form = Forms().Find(formName);
  return form != nullptr && form->IsLoaded() ? form : nullptr;
}

qv::ui::ControlRef LoadedFormControl(const char* formName, const char* control, std::optional<int> index) {
  Form* form = LoadedForm(formName);
  if (form == nullptr || form->Widget() == nullptr) return {};
  return qv::ui::FindControl(form->Widget(), control, index);
}

}  // namespace trigger
