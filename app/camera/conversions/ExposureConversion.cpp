/*
 * Converts exposure between register units and microseconds, by one of three rules chosen from the
 * camera type and type group in the shared camera state. ConvertExposureLimits and GetExposureTime
 * both build on ConvertExposure. A zero divisor raises a VbError instead of yielding infinity, so
 * callers must expect an exception.
 */
#include "conversions/ExposureConversion.h"

#include <cmath>

#include "AppState.h"
#include "CamState.h"
#include "frames/FrameRanges.h"
#include "timing/FrameRateforVYMencor.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"

namespace CamControl {

namespace {

constexpr double kMicroseconds = 1000000;

bool IsVymar(int32_t type) { return type == 6 || type == 7; }

// The set is the one GetCamParSetBase names, whichever set the caller's other values come from.
double SensorFrequency() { return App().gaCamPar(KGRAB::GetCamParSetBase(), CP_ActSensorFreq); }

void RequireNonZero(double value, const char* what) {
  if (value == 0) throw vb::VbError(vb::VB_ERR_DIVISION_BY_ZERO, std::string("ConvertExposure: ") + what + " is 0");
}

}  // namespace

int32_t ConvertExposure(int16_t toRegister, int32_t value, double frameRate, int32_t lines) {
  const auto& cam = Cam();
  // Returned before the zero checks, so these types accept a frame rate or line count of 0.
  if (IsVymar(cam.CamVers.CameraType)) return value;
  if (cam.CamVers.lngTypeGroup != 1) {
    RequireNonZero(frameRate, "the frame rate");
    RequireNonZero(lines, "the line count");
    // One unit is one line time: 10 units at 25 frames per second and 1000 lines are 10 * 1000000
    // / 25 / 1000 = 400 microseconds.
    if (toRegister == 0) return vb::CLng(value * kMicroseconds / frameRate / lines);
    return vb::CLng(static_cast<double>(value) * lines * frameRate / kMicroseconds);
  }
  const double a = SensorFrequency();
  if (toRegister == 0) {
    // Line clocks divided by the sensor frequency is the time of one line; frameRate and lines
    // play no part in this group.
    return vb::CLng(vb::Divide(cam.gdblLineClocks, a) * value);
  }
  RequireNonZero(cam.gdblLineClocks, "the line clock count");
  return vb::CLng(a / cam.gdblLineClocks * value);
}

void ConvertExposureLimits(double frameRate, int32_t lineLen, int32_t lines, int32_t& minimum, int32_t& maximum,
                           int16_t slowest) {
  const auto& vers = Cam().CamVers;
  if (IsVymar(vers.CameraType)) {
    minimum = 2;
    maximum = modFrameRateforVYMencor::MaxExposureForFrameRate(lineLen, slowest != 0 ? 10 : vb::CLng(frameRate));
  } else if (vers.lngTypeGroup == 1) {
    if (slowest != 0) {
      minimum = 2;
      maximum = 99997;  // 1000000 / 10 - 3
    } else {
      minimum = ConvertExposure(vb::VB_FALSE, 2, frameRate, lines);
      // One frame period less 3 microseconds: 39997 at 25 frames per second.
      maximum = vb::CLng(vb::Divide(kMicroseconds, frameRate) - 3);
    }
  } else if (slowest != 0) {
    minimum = 1;
    maximum = 500;
  } else {
    minimum = ConvertExposure(vb::VB_FALSE, 1, frameRate, lines);
    // The longest exposure is one line short of the frame: with 1000 lines at 25 frames per
    // second, 999 line times or 39960 microseconds, against a minimum of 40.
    maximum = ConvertExposure(vb::VB_FALSE, lines - 1, frameRate, lines);
  }
}

// Mode 0 turns 8 into 3, and 6 also into 3 because log2(6) is about 2.58. In the other direction x
// may be at most 14, since 2^15 does not fit the int16_t result.
int16_t ConvertPowerOfTwo(int32_t mode, int16_t x) {
  if (mode == 0) {
    if (x <= 0) throw vb::VbError(vb::VB_ERR_INVALID_CALL, "ConvertPowerOfTwo: log of a value that is not positive");
    return vb::CInt(std::log(static_cast<double>(x)) / std::log(2.0));
  }
  return vb::CInt(std::pow(2.0, x));
}

int32_t GetExposureTime(int16_t setBase) {
  const auto& par = App().gaCamPar;
  return ConvertExposure(vb::VB_FALSE, vb::CLng(par(setBase, CP_Photo)), par(setBase, CP_FrameRate),
                         vb::CLng(par(setBase, CP_NumLin)));
}

}  // namespace CamControl
