/*
 * Fits line count and sensor clock to a wanted frame rate by trying line counts from high to low,
 * each with a clock below and one above the ideal. A candidate's clock is computed from the rate,
 * limited, turned into a setting the camera can produce, and converted back into the rate it
 * really gives; the search keeps the best one in the caller's record. A result too far from the
 * wish starts one more fit, and Cam().bolFitActive stops that fit from starting another.
 */
#include "timing/SensorClock.h"

#include <cmath>
#include <cstdlib>

#include "AppState.h"
#include "CamState.h"
#include "grabber/GrabberParams.h"
#include "state/ImageGeometry.h"
#include "timing/FrameRateforVYMencor.h"
#include "timing/FrequencyTable.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"

namespace modSensorClock {

namespace {

using CamControl::GEOMETRY_STEPS;

bool IsTypeGroupClock(int32_t type) { return type == 4 || type == 5; }
bool IsVymar(int32_t type) { return type == 6 || type == 7; }

// Lines plus the frame overhead, times the line clocks.
double FrameClocks(int32_t lines) {
  const auto& cam = Cam();
  return (static_cast<double>(lines) + cam.glngFrameOverheadLines) * cam.gdblLineClocks;
}

int32_t Product(int32_t a, int32_t b) { return vb::CheckedLong(static_cast<int64_t>(a) * b); }

// The bounds of the downward (0) and upward (1) candidate by mode.
struct Bounds {
  double down;
  double up;
};
// A bound is the distance from the target that a candidate must stay under. For FIT_NOT_ABOVE the
// downward clock may miss by almost any amount, the upward one by less than half a frame;
// FIT_NOT_BELOW mirrors this.
Bounds BoundsOf(int32_t mode) {
  constexpr double kWide = 10000000;
  switch (mode) {
    case FIT_NOT_ABOVE:
      return {kWide, 0.5};
    case FIT_NOT_BELOW:
      return {0.5, kWide};
    case FIT_KEEP_LINES:
    case FIT_WITHIN:
      return {0.5, 0.5};
    default:
      return {kWide, kWide};
  }
}

// Step 7 of the fit: the line counts first..last (downwards by the vertical
// unit), each with the downward and the upward clock.
void SearchLineCounts(int32_t mode, SensorTimingRecord& rec, double target, int32_t first, int32_t last,
                      int32_t alignment) {
  const int32_t step = CamControl::AccessImagePar4(GEOMETRY_STEPS, 1, 0);
  // A step of zero or less would keep the countdown from ever reaching the last line count.
  if (step < 1) throw vb::VbError(vb::VB_ERR_INVALID_CALL, "FitFrameTiming: the vertical unit is below 1");
  const Bounds bounds = BoundsOf(mode);
  bool done = false;
  for (int32_t n = first; n >= last && !done; n -= step) {
    for (int32_t direction = 0; direction <= 1; ++direction) {
      // FindPllSetting may set its direction argument back to 0, so it works on a copy; with the
      // loop variable itself, a clock at the maximum would repeat this loop forever.
      int32_t passed = direction;
      double rate = 0, clock = 0;
      int32_t reg = 0;
      FindPllSetting(passed, rec.lngLineLenUsed, n, rec.lngDataWidth, target, rate, clock, reg, rec.lngCameraType);
      if (mode == FIT_NOT_ABOVE && rate >= target + 0.5) continue;
      if (mode == FIT_NOT_BELOW && rate < target - 0.5) continue;
      const double bound = direction == 0 ? bounds.down : bounds.up;
      const double off = std::fabs(rate - target);
      if (!(off < bound)) continue;
      // Only a strictly closer rate replaces the kept one, so among equals the larger line count
      // wins, and then the downward clock. FIT_NO_RESULT is so far away that the first candidate
      // passes.
      if (mode != FIT_KEEP_LINES && !(off < std::fabs(target - rec.dblFrameRateResult))) continue;
      // A line length that was rounded down to 0 has no product to align and skips this test.
      if (rec.lngLineLenUsed >= 1 && vb::Mod(Product(rec.lngLineLenUsed, n), alignment) != 0) continue;
      if (mode == FIT_KEEP_LINES) {
        if (rec.lngNumLinResult == 0) rec.lngNumLinResult = n;
        if (!(std::abs(n - rec.lngNumLin) < std::abs(rec.lngNumLinResult - rec.lngNumLin))) continue;
      }
      // For a whole target the half-frame bound already implies this. A fractional target never
      // equals a rounded rate, so it gets no candidate from this side.
      if ((mode == FIT_NOT_ABOVE || mode == FIT_NOT_BELOW) && bound == 0.5 && vb::Round(rate) != target) continue;
      rec.dblFrameRateResult = rate;
      rec.lngNumLinResult = n;
      rec.lngClockRegister = reg;
      rec.dblSensorClock = clock;
      // This ends the countdown only after both directions of the current line count were
      // compared, so the upward clock can still replace a downward one within tolerance.
      if (mode != FIT_KEEP_LINES && std::fabs(target - rate) <= rec.dblTolerance) done = true;
    }
  }
}

// Step 8: the second pass, guarded against running within itself.
int32_t SecondPass(int32_t mode, SensorTimingRecord& rec) {
  auto& cam = Cam();
  if (cam.bolFitActive != 0) return 0;
  // The destructor restores the caller's wish and clears the flag even when the inner fit throws;
  // a flag left set would suppress each later second pass.
  struct Guard {
    SensorTimingRecord& rec;
    double wish;
    ~Guard() {
      rec.dblFrameRate = wish;
      Cam().bolFitActive = 0;
    }
  } guard{rec, rec.dblFrameRate};
  cam.bolFitActive = vb::VB_TRUE;
  if (std::fabs(vb::Round(rec.dblFrameRateResult) - vb::Round(rec.dblFrameRate)) >= 1 && mode != FIT_NEAREST_ONCE) {
    // With a wish of 100 and a result of 97.3 the inner fit aims at 97. Without a result the wish
    // stays, so a narrow mode that found nothing falls back to the nearest rate.
    if (rec.dblFrameRateResult > 0) rec.dblFrameRate = vb::Round(rec.dblFrameRateResult);
    FitFrameTiming(FIT_NEAREST, rec);
  }
  return 0;
}

}  // namespace

int32_t LeastCommonMultiple(int32_t a, int32_t b) {
  if (a < 1 || b < 1) throw vb::VbError(vb::VB_ERR_INVALID_CALL, "LeastCommonMultiple: a number is not positive");
  int32_t x = a, y = b;
  // The smaller multiple climbs until both meet: 12 and 32 pass through 24, 36, 64, 48 and so on
  // and stop at 96.
  while (x != y) {
    if (x < y) {
      x = vb::CheckedLong(static_cast<int64_t>(x) + a);
    } else {
      y = vb::CheckedLong(static_cast<int64_t>(y) + b);
    }
  }
  return y;
}

int32_t GetModeFactor(int16_t applied) {
  const auto& vers = Cam().CamVers;
  const int16_t doubleSpeed = applied != 0 ? vers.bolDoubleSpeedActive : vers.bolDoubleSpeedChosen;
  return doubleSpeed != 0 ? 2 : 1;
}

double FrameRateFromClock(double clock, int32_t lines) {
  double rate = vb::Divide(clock * 1000000, FrameClocks(lines));
  if (IsTypeGroupClock(Cam().CamVers.CameraType)) rate *= GetModeFactor(vb::VB_FALSE);
  return rate;
}

double ClockFromFrameRate(double frameRate, int32_t lines) {
  double clock = FrameClocks(lines) * frameRate / 1000000;
  if (IsTypeGroupClock(Cam().CamVers.CameraType)) clock /= GetModeFactor(vb::VB_FALSE);
  return clock;
}

void LimitClockByDataWidth(double& clock, int32_t lineLen, int32_t lines, int32_t dataWidth) {
  (void)lines;
  if (dataWidth > 16) return;
  const auto& cam = Cam();
  // A pixel clock of 40 MHz, 220 line clocks, a line length of 780 and a column unit of 20 give 40
  // x 2 x 220 / (800 x 1.1) = 20 MHz.
  const double limit = vb::Divide(cam.gdblPixelClock * 2 * cam.gdblLineClocks,
                                  (static_cast<double>(lineLen) + cam.glngColumnUnit) * 1.1);
  if (limit < clock) clock = limit;
}

int32_t FindPllSetting(int32_t& direction, int32_t lineLen, int32_t lines, int32_t dataWidth, double frameRate,
                       double& achievedRate, double& clock, int32_t& clockRegister, int32_t cameraType) {
  const auto& cam = Cam();
  clock = ClockFromFrameRate(frameRate, lines);
  if (clock > cam.gdblMaxSensorClock) clock = cam.gdblMaxSensorClock;
  if (lineLen > 0) LimitClockByDataWidth(clock, lineLen, lines, dataWidth);
  if (clock >= cam.gdblMaxSensorClock && direction == 1) direction = 0;

  if (!IsTypeGroupClock(cameraType)) {
    double fromTable = 0;
    const int32_t status = LookupFrequencyTable(direction, clock, fromTable, clockRegister);
    clock = fromTable;
    achievedRate = FrameRateFromClock(clock, lines);
    return status;
  }

  if (cameraType == 4 && lines < 61) {
    // Below 60 lines the cap sinks in proportion, by up to a tenth: 30 lines allow 95 percent of
    // the maximum, 60 lines all of it.
    const double cap = cam.gdblMaxSensorClock * (1 - ((60.0 - lines) / 60) / 10);
    if (clock > cap) clock = cap;
  }
  if (clock < cam.gdblMinSensorClock) clock = cam.gdblMinSensorClock;
  clockRegister = vb::CLng(clock * 1000);
  achievedRate = FrameRateFromClock(clock, lines);

  // The frame timer divides the oscillator by an even number.
  const int32_t oscillator = App().glngOscillatorHz;
  const int32_t wholeRate = vb::CLng(achievedRate);
  // Only the reported rate follows the timer; clock and register stay. With an oscillator of
  // 1000000 and a rate of 301 the divider is 3322 and the rate, made even, 300. Direction 0 keeps
  // that; direction 1 finds it too low, takes divider 3320 and reports 301.
  int32_t divider = vb::IntDiv(vb::IntDiv(oscillator, wholeRate), 2) * 2;
  int32_t rate = vb::IntDiv(vb::IntDiv(oscillator, divider), 2) * 2;
  if (direction == 0) {
    if (rate > achievedRate) {
      divider += 2;
      rate = vb::IntDiv(oscillator, divider);
    }
  } else if (direction == 1) {
    if (rate < achievedRate) {
      divider -= 2;
      rate = vb::IntDiv(oscillator, divider);
    }
  }
  achievedRate = rate;
  return 0;
}

int32_t FitFrameTiming(int32_t mode, SensorTimingRecord& rec) {
  rec.dblTolerance = 0.5;
  const int32_t alignment = LeastCommonMultiple(CamControl::AccessImagePar4(GEOMETRY_STEPS, 0, 0), 32);
  const bool vymar = IsVymar(rec.lngCameraType);
  // A mode outside the enumeration searches nothing here: the results already in the record decide
  // whether the second pass runs.
  if (mode < FIT_NOT_ABOVE || mode > FIT_NEAREST_ONCE) {
    if (vymar) return modFrameRateforVYMencor::FitWindowTiming(mode, rec, 0, 0);
    return SecondPass(mode, rec);
  }

  rec.dblFrameRateResult = FIT_NO_RESULT;
  double target = std::fmin(rec.dblFrameRate, KGRAB::GetClockBaseScaled());
  if (rec.dblFrameRate <= 1) target = 1;

  rec.lngLineLenUsed = rec.lngLineLen;
  int32_t first = 0, last = 0;
  if (rec.bolFixedLines != 0) {
    first = last = rec.lngNumLin;
    const bool keptWidth = rec.lngCameraType == 6 && rec.lngLineLen == CamControl::AccessImageWidth(GEOMETRY_STEPS, 0);
    if (vb::Mod(Product(rec.lngNumLin, rec.lngLineLen), alignment) != 0 && !keptWidth) {
      // Rounds to the nearest multiple, halves upwards. With an alignment of 32, 650 x 481 is no
      // multiple and the length becomes 640, while 650 x 480 is one and keeps 650.
      rec.lngLineLenUsed =
          vb::CheckedLong((static_cast<int64_t>(alignment / 2) + rec.lngLineLen) / alignment) * alignment;
    }
  } else {
    first = CamControl::AccessImageHeight(GEOMETRY_STEPS, 0);
    last = CamControl::AccessMinImageSize(GEOMETRY_STEPS, 1, 0);
  }
  // The window fit takes the smaller line count first, the reverse of the search below.
  if (vymar) return modFrameRateforVYMencor::FitWindowTiming(mode, rec, last, first);

  SearchLineCounts(mode, rec, target, first, last, alignment);
  return SecondPass(mode, rec);
}

}  // namespace modSensorClock
