#pragma once

#include <cstdint>
#include <string>

// Distance measuring with the profile line: the last line length in pixels,
// the scale read from and written to "MeConv.ini" in the data folder, the
// distance as the profile window's txtMeasure shows it, and the calibration
// from a typed real length. One state per program; user-interface thread
// only.
namespace modMeasure {

struct MeConversionParams {
  double A = 0;  // real units per pixel
  double B = 0;  // read and written back only
  std::string Unit;
  std::string Format;  // read and written back only
};

struct MeasureState {
  int32_t glngMeasurePixels = 0;
  MeConversionParams gudtMeConv;
  // The text of the profile window's txtMeasure.
  std::string txtMeasure;
};
MeasureState& Measure();
void ResetMeasureState();

std::string GetMeConvIniPath();
// The four keys; a missing key gives its default ("1", "0", "pixel", "000"),
// a number that does not convert keeps the field.
void ReadMeConvParams(MeConversionParams& params);
// A, B, Unit and Format in that order; A and B in the user's number format.
void WriteMeConvParams(MeConversionParams& params);
void SetMeasurePixelDistance(int32_t& pixels);
void ShowMeasuredDistance();
void CalibrateFromDistance(double& length);
// The first "." (else the first ",") is the decimal separator; no number
// gives 0.
double TextToDouble(const std::string& text);

}  // namespace modMeasure
