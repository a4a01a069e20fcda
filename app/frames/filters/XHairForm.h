#pragma once

#include <cstdint>
#include <string>

// The logic of the cross-hair dialog frmXHair, without widgets: the on/off
// box, the length text (twice the arm length) and the width text, with
// their handlers. The settings live in FramesState (gbolXHair,
// glngXHairHalfLength, glngXHairWidth) and last until the program ends.
// A text's value is the number at its start (digits, an optional "."
// fraction); 0 changes nothing. User-interface thread only.
class XHairForm {
 public:
  // The design texts.
  static constexpr const char* LENGTH_TEXT = "100";
  static constexpr const char* WIDTH_TEXT = "2";

  void Form_Load();
  void chkXHair_Click(bool checked);
  // The frame geometry limits the length: W - 4 and H - 4.
  void txt_xHairLength_Change();
  // 0 when the key is refused or swallowed (Enter takes the texts).
  int16_t txt_xHairLength_KeyPress(int16_t keyAscii);
  void txt_xHairLength_LostFocus();
  void txt_xHairWidth_Change();

  bool chkXHair = false;
  std::string txt_xHairLength = LENGTH_TEXT;
  std::string txt_xHairWidth = WIDTH_TEXT;

  // The number at the start of a text.
  static double Value(const std::string& text);

 private:
  bool m_rewriting = false;
};
