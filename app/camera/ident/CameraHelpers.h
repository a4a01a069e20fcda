#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Small shared helpers of the camera control module: check-box Booleans,
// numbers from received byte blocks, two text parsers and the camera-memory
// sizes. User-interface thread only.
namespace CamControl {

// 1 when value is exactly True (-1), else 0 (a check box's value).
int32_t IsTrueFlag(int16_t value);
// True (-1) when value is not 0.
int16_t IsNonZero(int16_t value);

// The big-endian number of `count` bytes from bytes[index], the mask applied
// to the first byte only; a count of 1 or less gives the masked first byte.
// Bytes past the block's end read as 0; four bytes whose masked first byte
// has its top bit set give the word's two's-complement value.
int32_t ReadBlockWord(const std::vector<uint8_t>& bytes, int16_t index, int16_t count, int32_t mask);
// Three bytes of packed decimal digits from bytes[index], the first one most
// significant: 0 to 999999.
int32_t ReadBcd6(const std::vector<uint8_t>& bytes, int16_t index);

// A date text as a date value (days since 30 Dec 1899, the time as the
// fraction): "d.m.yyyy" with an optional time "h:mm[:ss]" and "AM"/"PM";
// a text with an "M" (any case) and two "/" is read as month/day/year, one
// of eight and six digits as "yyyymmdd hhmmss". 0 when the text is no date.
double ParseDateText(const std::string& text);
// The same, with nothing when the text is no date.
std::optional<double> TryParseDateText(const std::string& text);
// A decimal number with "." or "," as the separator (a second separator is
// ignored); any other character than a digit or separator gives 0.
double ParseLocaleDouble(const std::string& text);

// Always 1.
int16_t GetColumnDivisor(const std::vector<int16_t>& registers);

// CamVers.lngMemorySize, doubled while double speed is active (VbError 6
// when the double does not fit a Long).
int32_t GetMemorySizeUnits(int16_t flag);
// The memory units left for frames: the memory less the frame area's start
// (2 information fields, or one full frame without a field) and one full
// frame for each sequence after the first.
double GetFreeMemoryUnits();

}  // namespace CamControl

namespace CamControl {

// Before each try of the identification (mode 0): when the selected camera's
// MAC differs from the one prepared last, remembers it and sends ":z1"; True
// (-1) only when exactly 9 characters came back, the last an acknowledge
// (code 6). Another MAC than before is needed to send again; any other mode
// gives False and sends nothing.
int16_t PrepareIdentify(int32_t mode);

}  // namespace CamControl
