#pragma once

#include "DialogSupport.h"
#include "SetupControls.h"

class Form;

// The code of the camera settings files window frmSettings ("load / save
// camera settings"): a camera settings file of the user's choice is read
// into the parameter table and sent to the camera (stored there
// permanently), or the table is written into it. The connection's own file
// gstrCamFile is never changed here. One per loaded form; user-interface
// thread only.
class SettingsDialog {
 public:
  static constexpr int32_t FORM_WIDTH = 6600, FORM_HEIGHT = 1980;

  SettingsDialog(Form& form, DialogHooks hooks);

  void Form_Load();
  void Form_Unload() {}
  void cmdFile_Click();
  void cmdLoad_Click();
  void cmdSave_Click();
  void cmdClose_Click();

  SetupControls c;
  bool Running() const { return m_depth > 0; }

 private:
  void Changed();

  Form& m_form;
  DialogHooks m_hooks;
  int m_depth = 0;
};
