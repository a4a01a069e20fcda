#pragma once

#include <optional>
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

// Sets the text of a control of a loaded form (by name, and index for a
// control array); nothing when the form is not loaded or has no such
// control.
void SetLoadedFormText(std::string_view formName, const char* control, std::optional<int> index,
                       const std::string& text);
