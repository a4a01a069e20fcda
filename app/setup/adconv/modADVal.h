#pragma once

#include <cstdint>
#include <string>

// The conversion of the camera's raw analog input into a physical value:
// value = raw x A + B, with the unit and the number format the main window
// shows it in, kept in "ADConv.ini" of the data folder. The module caches
// the file's values from the first conversion until the next write.
// User-interface thread only.
struct ADConvParams {
  double A = 0;
  double B = 0;
  std::string Unit;
  std::string Format;
};

namespace modADVal {

// raw x A + B from the cache (read from the file first when reload is not 0
// or nothing was read yet); unit and format of the cache.
double GetADValue(int32_t raw, std::string& unit, std::string& format, int32_t reload);
// The file's values; a missing file or key gives "1", "0", "", "000". A
// number that cannot be read leaves its field as it was.
void ReadADConvParams(ADConvParams& params);
// A and B in the locale's number format, Unit and Format as they are; the
// cache takes the new values.
void WriteADConvParams(const ADConvParams& params);
std::string GetADConvIniPath();
// A number as the file keeps it: the locale's decimal separator, no
// grouping; read back with "." or "," (and a sign). False: not a number.
std::string LocaleNumber(double value);
bool ReadLocaleNumber(const std::string& text, double& value);
// The main window's text of an analog input: "A:" + the value in the
// format + " " + the unit.
std::string AnalogInputText(int32_t raw);
// Test seam: forgets the cache.
void ForgetForTest();

}  // namespace modADVal
