/*
 * Keeps plain pointers to the living forms and finds them by name, asking each form for its name
 * at every search.
 */
#include "FormRegistry.h"

#include <strings.h>
#include <QString>
#include <algorithm>

#include "FormControls.h"

void FormRegistry::Register(Form& form) {
  if (std::find(m_forms.begin(), m_forms.end(), &form) == m_forms.end()) m_forms.push_back(&form);
}

void FormRegistry::Unregister(Form& form) { std::erase(m_forms, &form); }

Form* FormRegistry::Find(std::string_view name) const {
  for (Form* form : m_forms) {
    std::string own = form->Name();
    // Lengths are compared first because strncasecmp alone would accept a mere prefix, and a
    // string_view need not end in a zero byte.
    if (own.size() == name.size() && ::strncasecmp(own.data(), name.data(), name.size()) == 0) return form;
  }
  return nullptr;
}

bool FormRegistry::IsLoaded(std::string_view name) const {
  Form* form = Find(name);
  return form != nullptr && form->IsLoaded();
}

FormRegistry& Forms() {
  static FormRegistry registry;
  return registry;
}

void SetLoadedFormText(std::string_view formName, const char* control, std::optional<int> index,
                       const std::string& text) {
  Form* form = Forms().Find(formName);
  // Checked before Widget() is used, so a text update never loads a form.
  if (form == nullptr || !form->IsLoaded() || form->Widget() == nullptr) return;
  qv::ui::ControlRef found = qv::ui::FindControl(form->Widget(), control, index);
  if (found.IsValid()) found.Set("text", QString::fromStdString(text));
}
