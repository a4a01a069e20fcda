/*
 * Converts camera gain between register value, factor and displayed number. ConvertGain is the
 * entry for any camera type and hands types 6 and 7 to ConvertGainRegister, which scales linearly
 * for type 7 and otherwise searches a step table. The operation decides which of the two reference
 * arguments is read and which is overwritten.
 */
#include "conversions/GainConversion.h"

#include "CamState.h"
#include "vb/VbNumbers.h"

namespace CamControl {

namespace {

constexpr double kType7Step = 1024;
constexpr int16_t kType7MaxRegister = 2047;

// The type 6 register table: each factor's register, and the lowest register
// read back as that factor.
struct GainStep {
  double factor;
  int16_t reg;
  int16_t readFrom;
  double setFrom;
};
// Rows must stay in descending order, because both searches stop at the first threshold reached.
// Each setFrom lies 0.25 below its factor: gain 3.6 picks register 3707, which reads back as 3.5.
constexpr GainStep kType6Steps[] = {
    {4.0, 4096, 4032, 3.75}, {3.5, 3707, 3644, 3.25}, {3.0, 3451, 3388, 2.75},
    {2.5, 3216, 3153, 2.25}, {2.0, 1946, 1883, 1.75}, {1.5, 1536, 1473, 1.25},
};
constexpr GainStep kType6Lowest = {1.0, 1024, 0, 0};

}  // namespace

double ConvertGainRegister(int32_t op, int16_t& reg, double& gain) {
  const bool type7 = Cam().CamVers.CameraType == 7;
  switch (op) {
    case GAIN_TO_FACTOR:
      if (type7) {
        gain = reg / kType7Step;
      } else {
        gain = kType6Lowest.factor;
        for (const auto& step : kType6Steps) {
          if (reg >= step.readFrom) {
            gain = step.factor;
            break;
          }
        }
      }
      return gain;
    case GAIN_TO_REGISTER:
      if (type7) {
        reg = vb::CInt(gain * kType7Step);
        // Factor 2.0 would give 2048, so it is held at 2047 and reads back as slightly less than
        // 2.
        if (reg >= 2048) reg = kType7MaxRegister;
      } else {
        reg = kType6Lowest.reg;
        for (const auto& step : kType6Steps) {
          if (gain >= step.setFrom) {
            reg = step.reg;
            break;
          }
        }
      }
      return reg;
    case GAIN_TO_DISPLAY:
      // For type 7 only the part above 1 is halved: 1.8 shows as 1.4, and GAIN_FROM_DISPLAY turns
      // 1.4 back into 1.8. Rounding to one decimal means finer gains do not survive the round
      // trip.
      return type7 ? vb::Round((gain - 1) / 2, 1) + 1 : vb::Round(gain / 2, 1);
    case GAIN_FROM_DISPLAY:
      return type7 ? (gain - 1) * 2 + 1 : gain * 2;
    default:
      return 0;
  }
}

double ConvertGain(int32_t op, int16_t& reg, double& gain) {
  const int32_t type = Cam().CamVers.CameraType;
  if (type == 6 || type == 7) {
    // The result is dropped and `gain` returned, so a new register value reaches the caller only
    // through `reg`, and the display operations hand back the gain unchanged.
    ConvertGainRegister(op, reg, gain);
    return gain;
  }
  if (op == GAIN_TO_FACTOR) {
    gain = reg;
  } else {
    // Every operation other than GAIN_TO_FACTOR ends here and overwrites `reg`.
    reg = vb::CInt(gain);
  }
  return gain;
}

}  // namespace CamControl
