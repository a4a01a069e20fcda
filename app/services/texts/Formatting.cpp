/*
 * Turns numbers into fixed-width texts, lays out the info text by character widths and converts
 * values by the step factors of the current frame source. The padding functions make the number's
 * text first and leave its width to Pad. Measuring and breaking look up Windows-1252 codes in
 * gaInfoTextCharWidth of the shared AppState, so InitInfoTextTable has to fill that table first.
 * The scale conversions keep no state and ask the camera for its steps on each call, so a result
 * holds for the frame source of that moment.
 */
#include "Formatting.h"

#include <algorithm>
#include <cstdio>

#include "AppState.h"
#include "TextCodec.h"
#include "neighbours/CameraControl.h"
#include "neighbours/Neighbours.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace KGRAB {

namespace {

constexpr double kQuadModeFactor = 0.9748;
constexpr size_t kMaxPadding = 10;

// A negative width counts as 0 and gives an empty text. The filler is capped at kMaxPadding, so
// "5" in width 20 becomes ten zeros and the 5, 11 characters; "12345" in width 3 keeps "345".
std::string Pad(const std::string& text, int16_t width) {
  if (width < 0) width = 0;
  size_t w = static_cast<size_t>(width);
  if (text.size() < w) return std::string(std::min(w - text.size(), kMaxPadding), '0') + text;
  if (text.size() > w) return text.substr(text.size() - w);
  return text;
}

// The mask brings a negative n into 0..15 too. Values 10 to 15 would fall on the characters behind
// '9' and are held there: 11 gives '9', not 'B'.
char Digit(int32_t n) { return static_cast<char>(std::min(48 + (n & 15), static_cast<int32_t>('9'))); }

CameraControl::ScaleSteps Steps() { return Camera().FrameSourceSteps(); }

bool IsCompressionX2() { return Steps().x == 2 && Steps().y == 1; }
bool IsQuadMode() { return Steps().x == 2 && Steps().y == 2; }

}  // namespace

std::string FormatHexPadded(int16_t value, int16_t width) { return Pad(vb::Hex16(value), width); }

std::string FormatHexPadded2(uint8_t value, int16_t width) { return Pad(vb::Hex32(value), width); }

std::string FormatHexPadded3(int32_t value, int16_t width) { return Pad(vb::Hex32(value), width); }

std::string FormatDecPadded(int32_t value, int16_t width) { return Pad(std::to_string(value), width); }

std::string HexDumpText(const std::string& text, int32_t maxChars) {
  std::string bytes = qv::platform::Utf8ToCp1252(text);
  std::string out;
  for (size_t i = 0; i < bytes.size() && static_cast<int64_t>(i) < maxChars; ++i) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X ", static_cast<unsigned char>(bytes[i]));
    out += buf;
  }
  return out;
}

std::string DigitChar(int32_t n) { return std::string(1, Digit(n)); }

std::string NibbleText(int32_t n) { return {Digit(n / 16), Digit(n & 15)}; }

void InitInfoTextTable() {
  auto& width = App().gaInfoTextCharWidth;
  width.fill(8.0);
  auto set = [&](const char* chars, double w) {
    for (const char* c = chars; *c; ++c) width[static_cast<unsigned char>(*c)] = w;
  };
  set("-.Iijlt", 4.0);
  set("r", 5.0);
  set("Jck", 7.02);
  set("CEKPSXZ", 9.091);
  set("DGHOQRUYw", 10.0);
  width[214] = 10.0;  // capital O with diaeresis
  width[220] = 10.0;  // capital U with diaeresis
  set("Mm", 12.13);
  set("W", 14.29);
}

double InfoTextWidth(const std::string& text) {
  double sum = 0;
  for (unsigned char c : qv::platform::Utf8ToCp1252(text)) sum += App().gaInfoTextCharWidth[c];
  return sum - 0.49;
}

std::string BreakLongWord(const std::string& word, int16_t maxWidth) {
  const auto& width = App().gaInfoTextCharWidth;
  std::string out;
  double sum = 0;
  // A new piece starts with the width of the character that did not fit. With maxWidth 30, "WWW"
  // sums to 14.29, 28.58 and 42.87; the last, less 0.49, exceeds 30, so the result is "WW W".
  for (unsigned char c : qv::platform::Utf8ToCp1252(word)) {
    sum += width[c];
    if (sum - 0.49 > maxWidth) {
      out += ' ';
      sum = width[c];
    }
    out += static_cast<char>(c);
  }
  return qv::platform::Cp1252ToUtf8(out);
}

std::string WrapInfoText(const std::string& text, int16_t maxWidth) {
  std::string out;
  size_t start = 0;
  for (;;) {
    size_t blank = text.find(' ', start);
    if (blank == std::string::npos) break;
    std::string withBlank = text.substr(start, blank - start + 1);
    if (InfoTextWidth(withBlank) <= maxWidth) {
      out += withBlank;
    } else {
      out += BreakLongWord(text.substr(start, blank - start), maxWidth);
    }
    start = blank + 1;
  }
  std::string last = text.substr(start);
  out += InfoTextWidth(last) <= maxWidth ? last : BreakLongWord(last, maxWidth);
  return out;
}

// The product is formed in 64 bits, so it cannot overflow before CheckedLong receives it.
int32_t MulScaleX(int32_t value) { return vb::CheckedLong(static_cast<int64_t>(value) * Steps().x); }
int32_t MulScaleY(int32_t value) { return vb::CheckedLong(static_cast<int64_t>(value) * Steps().y); }
int32_t DivScaleX(int32_t value) { return vb::CLng(static_cast<double>(value) / Steps().x); }
int32_t DivScaleY(int32_t value) { return vb::CLng(static_cast<double>(value) / Steps().y); }

int32_t MulCompressionX2(int32_t value) {
  return IsCompressionX2() ? vb::CheckedLong(static_cast<int64_t>(value) * 2) : value;
}

// Dividing by 2.0 keeps the half for the rounding: 7 gives 3.5 and then 4, where integer division
// would give 3.
int32_t DivCompressionX2(int32_t value) { return IsCompressionX2() ? vb::CLng(value / 2.0) : value; }

double ApplyQuadModeFactor(double value) { return IsQuadMode() ? value * kQuadModeFactor : value; }

int32_t RemoveQuadModeFactor(int32_t value, int32_t size) {
  (void)size;
  return IsQuadMode() ? vb::CLng(value / kQuadModeFactor) : value;
}

}  // namespace KGRAB
