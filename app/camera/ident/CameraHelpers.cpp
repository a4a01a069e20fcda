/*
 * Converts flags, byte blocks and texts into numbers and dates, and works out the free camera
 * memory from CamVers and the frame sizes. Date texts take one path: TryParseDateText rewrites the
 * compact and the slash form as day.month.year, and ParseDayMonthYear alone checks and converts
 * the result. The text helpers share a position that moves forward as characters are used up.
 * Malformed text yields no value or 0 instead of an error.
 */
#include "ident/CameraHelpers.h"

#include <cctype>
#include <optional>

#include "CamState.h"
#include "vb/VbDate.h"
#include "vb/VbNumbers.h"

namespace CamControl {

namespace {

// An index outside the block reads as 0, which lets the block readers below run past the end.
uint8_t ByteAt(const std::vector<uint8_t>& bytes, int index) {
  return index >= 0 && static_cast<size_t>(index) < bytes.size() ? bytes[static_cast<size_t>(index)] : 0;
}

// Reads an unsigned decimal number at `pos`; nothing when there is no digit.
std::optional<int> Number(const std::string& text, size_t& pos) {
  if (pos >= text.size() || !std::isdigit(static_cast<unsigned char>(text[pos]))) return std::nullopt;
  int value = 0;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
    // Stops before an int could overflow: 100000 may still take one more digit, so the largest
    // result is 1000009.
    if (value > 100000) return std::nullopt;
    value = value * 10 + (text[pos++] - '0');
  }
  return value;
}

void SkipBlanks(const std::string& text, size_t& pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
}

bool Expect(const std::string& text, size_t& pos, char c) {
  if (pos < text.size() && text[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The month must be 1 to 12; ParseDayMonthYear tests that earlier in the same condition.
  return month == 2 && leap ? 29 : days[month - 1];
}

// "d.m.yyyy" with an optional "h:mm[:ss]" and "AM"/"PM".
std::optional<double> ParseDayMonthYear(const std::string& text) {
  size_t pos = 0;
  SkipBlanks(text, pos);
  auto day = Number(text, pos);
  if (!day || !Expect(text, pos, '.')) return std::nullopt;
  auto month = Number(text, pos);
  if (!month || !Expect(text, pos, '.')) return std::nullopt;
  auto year = Number(text, pos);
  if (!year) return std::nullopt;
  // Two-digit years split at 30: 29 becomes 2029, 30 becomes 1930.
  if (*year < 100) *year += *year < 30 ? 2000 : 1900;
  if (*month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month) || *year > 9999) return std::nullopt;
  double date = vb::DateSerial(*year, *month, *day);
  SkipBlanks(text, pos);
  if (pos == text.size()) return date;
  auto hour = Number(text, pos);
  if (!hour || !Expect(text, pos, ':')) return std::nullopt;
  auto minute = Number(text, pos);
  if (!minute) return std::nullopt;
  int second = 0;
  // Seconds are optional: Expect moves pos only on a match, so without a second colon the text
  // goes on with AM or PM.
  if (Expect(text, pos, ':')) {
    auto s = Number(text, pos);
    if (!s) return std::nullopt;
    second = *s;
  }
  SkipBlanks(text, pos);
  const std::string rest = text.substr(pos);
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string meridiem = upper(rest);
  if (meridiem == "AM" || meridiem == "PM") {
    // With AM or PM the hour must be 1 to 12. The remainder by 12 then makes 12 AM hour 0, 12 PM
    // hour 12 and 3 PM hour 15.
    if (*hour < 1 || *hour > 12) return std::nullopt;
    *hour = *hour % 12 + (meridiem == "PM" ? 12 : 0);
  } else if (!rest.empty()) {
    return std::nullopt;
  }
  if (*hour > 23 || *minute > 59 || second > 59) return std::nullopt;
  return date + vb::TimeSerial(*hour, *minute, second);
}

}  // namespace

int32_t IsTrueFlag(int16_t value) { return value == vb::VB_TRUE ? 1 : 0; }

int16_t IsNonZero(int16_t value) { return vb::ToVbBool(value != 0); }

// Example: bytes 81 02 hex with count 2 and mask 7F hex give 1 * 256 + 2 = 258. The sum is
// unsigned so that four bytes can fill all 32 bits before the cast.
int32_t ReadBlockWord(const std::vector<uint8_t>& bytes, int16_t index, int16_t count, int32_t mask) {
  uint32_t value = static_cast<uint32_t>(ByteAt(bytes, index) & mask);
  for (int i = 1; i < count; ++i) value = value * 256u + ByteAt(bytes, index + i);
  return static_cast<int32_t>(value);
}

int32_t ReadBcd6(const std::vector<uint8_t>& bytes, int16_t index) {
  int32_t value = 0;
  for (int i = 0; i < 3; ++i) {
    const uint8_t b = ByteAt(bytes, index + i);
    // Each byte holds two digits: 12 34 56 hex grows as 12, 1234, 123456.
    value = value * 100 + (b >> 4) * 10 + (b & 0x0F);
  }
  return value;
}

// 0 is also the value of the date 30 Dec 1899; only TryParseDateText tells that from a failure.
double ParseDateText(const std::string& text) { return TryParseDateText(text).value_or(0.0); }

namespace {

// "yyyymmdd hhmmss" (blanks between, around) as "d.m.yyyy h:mm:ss"; empty
// for any other text.
std::string CompactDateText(const std::string& text) {
  size_t pos = 0;
  SkipBlanks(text, pos);
  const size_t date = pos;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
  if (pos - date != 8) return {};
  const size_t gap = pos;
  SkipBlanks(text, pos);
  if (pos == gap) return {};
  const size_t time = pos;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
  if (pos - time != 6) return {};
  SkipBlanks(text, pos);
  if (pos != text.size()) return {};
  // "20240307 140509" becomes "07.03.2024 14:05:09"; ParseDayMonthYear then checks the ranges.
  return text.substr(date + 6, 2) + "." + text.substr(date + 4, 2) + "." + text.substr(date, 4) + " " +
         text.substr(time, 2) + ":" + text.substr(time + 2, 2) + ":" + text.substr(time + 4, 2);
}

}  // namespace

std::optional<double> TryParseDateText(const std::string& text) {
  if (const std::string compact = CompactDateText(text); !compact.empty()) return ParseDayMonthYear(compact);
  std::string dated = text;
  const size_t first = text.find('/');
  const size_t second = first == std::string::npos ? std::string::npos : text.find('/', first + 1);
  // An M, as in AM or PM, marks the month-first order: "3/7/2024 2:05 PM" becomes "7.3.2024 2:05
  // PM". Without an M the slashes stay and the parse fails at the first one.
  const bool hasM = text.find_first_of("Mm") != std::string::npos;
  if (hasM && second != std::string::npos) {
    dated = text.substr(first + 1, second - first - 1) + "." + text.substr(0, first) + "." + text.substr(second + 1);
  }
  return ParseDayMonthYear(dated);
}

double ParseLocaleDouble(const std::string& text) {
  double value = 0;
  double place = 0.1;
  bool separatorSeen = false;
  for (char c : text) {
    if (c == '.' || c == ',') {
      separatorSeen = true;
    } else if (c >= '0' && c <= '9') {
      if (!separatorSeen) {
        value = value * 10 + (c - '0');
      } else {
        // "1,25" adds 2 * 0.1 and 5 * 0.01 to 1. A minus sign or a blank ends in the 0 below.
        value += (c - '0') * place;
        place /= 10;
      }
    } else {
      return 0;
    }
  }
  return value;
}

int16_t GetColumnDivisor(const std::vector<int16_t>&) { return 1; }

int32_t GetMemorySizeUnits(int16_t) {
  const auto& vers = Cam().CamVers;
  if (vers.bolDoubleSpeedActive == 0) return vers.lngMemorySize;
  // Doubled in 64 bits, so that CheckedLong gets the true product to test.
  return vb::CheckedLong(static_cast<int64_t>(vers.lngMemorySize) * 2);
}

double GetFreeMemoryUnits() {
  const auto& cam = Cam();
  // With 1000 units of memory, a field of 10, a frame of 100 and 3 sequences the result is 1000 -
  // 20 - 2 * 100 = 780. It is not clamped and goes negative when the sequences need more than
  // there is.
  const double start = cam.gMemInfoFieldUnits >= 1 ? 2.0 * cam.gMemInfoFieldUnits : cam.gFullFrameUnits;
  return static_cast<double>(GetMemorySizeUnits(0)) - start -
         (static_cast<double>(cam.CamVers.lngSequenceCount) - 1) * cam.gFullFrameUnits;
}

}  // namespace CamControl
