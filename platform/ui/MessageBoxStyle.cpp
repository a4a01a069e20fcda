/*
 * Splits the style word by masks, four bits each for buttons, icon and default button. The default
 * index and the Escape result come last because both depend on which buttons were chosen.
 */
#include "MessageBoxStyle.h"

#include <algorithm>

namespace qv::ui {

MessageBoxStyle::MessageBoxStyle(uint32_t style) {
  switch (style & 0x0F) {
    case MB_OKCANCEL:
      buttons_ = {IDOK, IDCANCEL};
      break;
    case MB_ABORTRETRYIGNORE:
      buttons_ = {IDABORT, IDRETRY, IDIGNORE};
      break;
    case MB_YESNOCANCEL:
      buttons_ = {IDYES, IDNO, IDCANCEL};
      break;
    case MB_YESNO:
      buttons_ = {IDYES, IDNO};
      break;
    case MB_RETRYCANCEL:
      buttons_ = {IDRETRY, IDCANCEL};
      break;
    default:
      buttons_ = {IDOK};
      break;
  }
  switch (style & 0xF0) {
    case MB_ICONSTOP:
      icon_ = Icon::Stop;
      break;
    case MB_ICONQUESTION:
      icon_ = Icon::Question;
      break;
    case MB_ICONEXCLAMATION:
      icon_ = Icon::Exclamation;
      break;
    case MB_ICONINFORMATION:
      icon_ = Icon::Information;
      break;
    default:
      break;
  }
  const uint32_t defaultBits = style & 0xF00;
  int wanted = 0;
  if (defaultBits == MB_DEFBUTTON2) wanted = 1;
  if (defaultBits == MB_DEFBUTTON3) wanted = 2;
  // MB_YESNO with MB_DEFBUTTON3 (4 + 512) wants index 2 of two buttons and falls back to 0, which
  // keeps DefaultResult inside the list.
  defaultIndex_ = wanted < static_cast<int>(buttons_.size()) ? wanted : 0;

  if (std::find(buttons_.begin(), buttons_.end(), IDCANCEL) != buttons_.end())
    escapeResult_ = IDCANCEL;
  else if (buttons_.size() == 1)
    escapeResult_ = IDOK;
}

}  // namespace qv::ui
