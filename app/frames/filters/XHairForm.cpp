/*
 * Translates between the dialog's texts and the cross-hair settings in FramesState. The length
 * text is the full span and the state holds half of it, so values are halved on the way in and
 * doubled on the way out. Zero means "no value" on both sides.
 */
#include "filters/XHairForm.h"

#include <cctype>

#include "CamState.h"
#include "grabber/GrabberParams.h"
#include "readout/FramesState.h"
#include "vb/VbNumbers.h"

namespace {

constexpr int16_t kEnter = 13;

int32_t RoundLong(double value) { return static_cast<int32_t>(vb::Round(value)); }

}  // namespace

// While place is 0 digits extend the whole part; after the point it is the weight of the next
// digit. "1.25" goes 1, 1.2, 1.25; "12x" gives 12 and "-5" gives 0.
double XHairForm::Value(const std::string& text) {
  double value = 0, place = 0;
  for (char c : text) {
    if (c == '.' && place == 0) {
      place = 0.1;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      if (place == 0) {
        value = value * 10 + (c - '0');
      } else {
        value += (c - '0') * place;
        place /= 10;
      }
    } else {
      break;
    }
  }
  return value;
}

void XHairForm::Form_Load() {
  auto& frames = Readout();
  chkXHair = frames.gbolXHair != 0;
  // A stored setting wins over the text, then the text over the fallback. With nothing stored, the
  // design text "100" gives a half length of 50.
  if (frames.glngXHairHalfLength != 0) {
    txt_xHairLength = std::to_string(2 * frames.glngXHairHalfLength);
  } else if (Value(txt_xHairLength) != 0) {
    frames.glngXHairHalfLength = RoundLong(Value(txt_xHairLength) / 2);
  } else {
    frames.glngXHairHalfLength = 100;
    txt_xHairLength = "200";
  }
  if (frames.glngXHairWidth != 0) {
    txt_xHairWidth = std::to_string(frames.glngXHairWidth);
  } else if (Value(txt_xHairWidth) != 0) {
    frames.glngXHairWidth = RoundLong(Value(txt_xHairWidth));
  } else {
    frames.glngXHairWidth = 2;
    txt_xHairWidth = "2";
  }
}

void XHairForm::chkXHair_Click(bool checked) {
  chkXHair = checked;
  Readout().gbolXHair = vb::ToVbBool(checked);
}

void XHairForm::txt_xHairLength_Change() {
  // Ignores a change reported while the handler itself rewrites the text.
  if (m_rewriting) return;
  auto& frames = Readout();
  const double value = Value(txt_xHairLength);
  if (value == 0) return;
  m_rewriting = true;
  const double width = Cam().glngLineLen, height = Cam().glngNumLin;
  // In a 768 x 576 frame a typed 900 first becomes 764 (half 382), then 572 (half 286) by the
  // height limit below.
  if (value < width - 4) {
    frames.glngXHairHalfLength = RoundLong(value / 2);
  } else {
    frames.glngXHairHalfLength = RoundLong((width - 4) / 2);
    txt_xHairLength = std::to_string(2 * frames.glngXHairHalfLength);
  }
  // Reads the text again, since the width limit may just have shortened it.
  if (Value(txt_xHairLength) > height - 4) {
    frames.glngXHairHalfLength = RoundLong((height - 4) / 2);
    txt_xHairLength = std::to_string(2 * frames.glngXHairHalfLength);
  }
  m_rewriting = false;
}

int16_t XHairForm::txt_xHairLength_KeyPress(int16_t keyAscii) {
  if (keyAscii == kEnter) {
    txt_xHairLength_LostFocus();
    return 0;
  }
  return KGRAB::KeyAsciiDigitsOnly(keyAscii);
}

// Takes both texts, so Enter in the length box stores the width too.
void XHairForm::txt_xHairLength_LostFocus() {
  auto& frames = Readout();
  if (Value(txt_xHairLength) != 0) frames.glngXHairHalfLength = RoundLong(Value(txt_xHairLength) / 2);
  if (Value(txt_xHairWidth) != 0) frames.glngXHairWidth = RoundLong(Value(txt_xHairWidth));
}

void XHairForm::txt_xHairWidth_Change() {
  if (Value(txt_xHairWidth) != 0) Readout().glngXHairWidth = RoundLong(Value(txt_xHairWidth));
}
