#pragma once

#include <cstdint>
#include <string>

namespace KGRAB {

// Button values of the message boxes (button set + icon + default button).
enum MsgBoxStyle : int32_t {
  vbOKOnly = 0,
  vbOKCancel = 1,
  vbAbortRetryIgnore = 2,
  vbYesNoCancel = 3,
  vbYesNo = 4,
  vbRetryCancel = 5,
  vbCritical = 16,
  vbQuestion = 32,
  vbExclamation = 48,
  vbInformation = 64,
  vbDefaultButton2 = 256,
  vbDefaultButton3 = 512,
};

// Every message box of the application: modal, owned by the window it
// answers (the active window, else the main window), the camera name suffix
// added to a non-empty title unless another box is already open (then the
// title stays as given). Returns the button pressed (1 OK ... 7 No); 0 when the
// process runs no application that could show it.
int32_t ShowMsgBox(const std::string& prompt, int32_t buttons, const std::string& title);

}  // namespace KGRAB
