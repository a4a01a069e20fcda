#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "forms/Form.h"

// The application's forms by name ("frmMain", "frmCamera", ...), so that the
// services reach a form without knowing its class. Forms register once when
// they are made and unregister when they are destroyed; the registry does
// not own them. User-interface thread only.
class FormRegistry {
 public:
  void Register(Form& form);
  void Unregister(Form& form);
  // The form of that name, matched without case; nullptr when none is made.
  Form* Find(std::string_view name) const;
  // True when the form exists and is loaded.
  bool IsLoaded(std::string_view name) const;

 private:
  std::vector<Form*> m_forms;
};

FormRegistry& Forms();
