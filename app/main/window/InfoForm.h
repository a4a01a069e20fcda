#pragma once

#include <string>
#include <vector>

#include "SetupControls.h"

// The information window frmInfo without widgets: its logo and labels by
// name with the caption, Tag, picture and visibility the program gives
// them. frmInfo writes it and its view shows it. User-interface thread only.
class InfoForm {
 public:
  // A control as the forms' control model keeps it; imgLogo's picture is
  // "icon" once it carries the window icon.
  using Control = SetupControls::Control;

  // The language texts of the three fixed labels.
  static constexpr int TEXT_DESCRIPTION = 149;
  static constexpr int TEXT_PRODUCT_NAME = 164;
  static constexpr int TEXT_WARNING = 166;

  InfoForm();

  // The control of that name; a missing one is a fault of the caller and
  // throws std::out_of_range. frmInfo writes its fields; the view shows
  // them all at each Sync.
  Control& operator()(const std::string& name) { return m_controls.Mutable(name); }
  const Control& operator()(const std::string& name) const { return m_controls(name); }
  const std::vector<std::string>& Names() const { return m_controls.Keys(); }

  // The fixed labels from the language texts of the current language.
  void TakeTexts();

 private:
  SetupControls m_controls;
};
