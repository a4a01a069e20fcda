#pragma once

// What a message box style word asks for: the Win32 style bits that callers
// pass (button set in bits 0-3, icon in bits 4-7, default button in bits 8-11)
// read into the buttons, their result codes, the default button, the icon and
// what Escape or the close box gives. A plain value, free of widgets, so that
// the rules are tested without a window.

#include <cstdint>
#include <vector>

#include "QvExport.h"

namespace qv::ui {

class QV_EXPORT MessageBoxStyle {
 public:
  // Button sets.
  static constexpr uint32_t MB_OK = 0;
  static constexpr uint32_t MB_OKCANCEL = 1;
  static constexpr uint32_t MB_ABORTRETRYIGNORE = 2;
  static constexpr uint32_t MB_YESNOCANCEL = 3;
  static constexpr uint32_t MB_YESNO = 4;
  static constexpr uint32_t MB_RETRYCANCEL = 5;
  // Icons.
  static constexpr uint32_t MB_ICONSTOP = 16;
  static constexpr uint32_t MB_ICONQUESTION = 32;
  static constexpr uint32_t MB_ICONEXCLAMATION = 48;
  static constexpr uint32_t MB_ICONINFORMATION = 64;
  // Default button (the first one unless one of these is given).
  static constexpr uint32_t MB_DEFBUTTON2 = 256;
  static constexpr uint32_t MB_DEFBUTTON3 = 512;

  // Results: the button pressed.
  static constexpr int IDOK = 1;
  static constexpr int IDCANCEL = 2;
  static constexpr int IDABORT = 3;
  static constexpr int IDRETRY = 4;
  static constexpr int IDIGNORE = 5;
  static constexpr int IDYES = 6;
  static constexpr int IDNO = 7;

  enum class Icon { None, Stop, Question, Exclamation, Information };

  // Unknown button sets read as MB_OK, unknown icons as none; the other bits
  // (modality, foreground and the like) play no part.
  explicit MessageBoxStyle(uint32_t style);

  // The results of the buttons, left to right.
  const std::vector<int>& Buttons() const { return buttons_; }
  // Index into Buttons(); a default beyond the last button is the first.
  int DefaultIndex() const { return defaultIndex_; }
  int DefaultResult() const { return buttons_[defaultIndex_]; }
  // What Escape and the close box give: Cancel where the box has one, OK in a
  // box with OK alone, else 0 (they are refused).
  int EscapeResult() const { return escapeResult_; }
  Icon GetIcon() const { return icon_; }

 private:
  std::vector<int> buttons_;
  int defaultIndex_ = 0;
  int escapeResult_ = 0;
  Icon icon_ = Icon::None;
};

}  // namespace qv::ui
