#include "FormRegistry.h"

#include <strings.h>
#include <algorithm>

void FormRegistry::Register(Form& form) {
  if (std::find(m_forms.begin(), m_forms.end(), &form) == m_forms.end()) m_forms.push_back(&form);
}

void FormRegistry::Unregister(Form& form) { std::erase(m_forms, &form); }

Form* FormRegistry::Find(std::string_view name) const {
  for (Form* form : m_forms) {
    std::string own = form->Name();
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
