#pragma once

#include "DialogSupport.h"
#include "SetupControls.h"

class Form;

// The code of the analog conversion window frmADConvParams: A, B, the unit
// and the display format of the analog input, read from and written to
// "ADConv.ini" (modADVal). OK writes and leaves the window open. One per
// loaded form; user-interface thread only.
class ADConvParamsDialog {
 public:
  static constexpr int16_t FORM_NUMBER = 13;
  static constexpr int32_t FORM_WIDTH = 5160, FORM_HEIGHT = 2640;

  ADConvParamsDialog(Form& form, DialogHooks hooks);

  void Form_Load();
  void Form_Unload();
  void cmdOK_Click();
  void cmdClose_Click();

  SetupControls c;
  bool Running() const { return m_depth > 0; }

 private:
  Form& m_form;
  DialogHooks m_hooks;
  int m_depth = 0;
};
