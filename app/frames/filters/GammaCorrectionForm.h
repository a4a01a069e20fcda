#pragma once

#include <cstdint>
#include <string>

// The logic of the gamma dialog frmGammaCorrection, without widgets: the
// gamma text and switch of the current frame source, the key filter of the
// text box and the handlers. Applying takes the typed gamma ("." or ","),
// limits it to 0.2 .. 5.0, shows it as "#.00" in the user's number format,
// saves it in Filter.ini and builds the source's table. User-interface
// thread only.
class GammaCorrectionForm {
 public:
  // Captions (language texts): the form, chkGamma, lblGammaValue, cmdOK,
  // cmdClose.
  static constexpr int CAPTION_TEXT = 413, CHECK_TEXT = 415, LABEL_TEXT = 416, OK_TEXT = 339, CLOSE_TEXT = 0;

  void Form_Load();
  void Form_Unload();
  // The key typed in txtGamma: 0 when it is refused or swallowed (Enter
  // applies).
  int16_t txtGamma_KeyPress(int16_t keyAscii);
  void cmdOK_Click();
  void chkGamma_Click(bool checked);

  std::string txtGamma;
  bool chkGamma = false;

 private:
  void Apply();
};
