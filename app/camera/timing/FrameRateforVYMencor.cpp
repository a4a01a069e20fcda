/*
 * Works out which frame rate, line count and line length go together for a sensor window.
 * LineTiming does the line arithmetic; MaxFrameRateForWindow, MaxLinesForFrameRate and
 * MaxLineLenForFrameRate bring in the frame overhead and the quad mode factor. FitWindowTiming
 * drives them on a SensorTimingRecord, holding the width as the sensor sees it while it computes
 * and converting back when it stores. LineTiming also sets Cam().lngLineTimingState, which
 * FrameOverheadNs reads for cameras other than type 7, so results there depend on whether a line
 * time was computed before.
 */
#include "timing/FrameRateforVYMencor.h"

#include <algorithm>
#include <cmath>

#include "AppState.h"
#include "CamState.h"
#include "conversions/GeometryFit.h"
#include "frames/FrameRanges.h"
#include "grabber/GrabberParams.h"
#include "state/ImageGeometry.h"
#include "texts/Formatting.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"

namespace modFrameRateforVYMencor {

namespace {

using CamControl::GEOMETRY_MAXIMUM;
using CamControl::GEOMETRY_PIXELS;
using CamControl::GEOMETRY_STEPS;

constexpr double kType6LineClockPs = 15244;  // 1 / 65600 kHz, rounded
constexpr double kSecondNs = 1000000000;
constexpr int32_t kLineTimingDone = 6;

bool IsType7() { return Cam().CamVers.CameraType == 7; }

double SetParameter(CamParIndex row) { return App().gaCamPar(KGRAB::GetCamParSetBase(), row); }
double SensorFrequency() { return SetParameter(CP_ActSensorFreq); }
double RowOverhead() { return SetParameter(CP_ROT_3000); }
double FrameOverhead() { return SetParameter(CP_FOT_3000); }

bool IsOdd(double value) { return vb::Mod(value, 2) != 0; }

int32_t WidthUnit() { return CamControl::AccessImagePar4(GEOMETRY_STEPS, 0, 0); }
int32_t VerticalUnit() { return CamControl::AccessImagePar4(GEOMETRY_STEPS, 1, 0); }
int32_t LeftUnit() { return CamControl::AccessImagePar4(GEOMETRY_STEPS, 2, 0); }
int32_t HeightInSteps() { return CamControl::AccessImageHeight(GEOMETRY_STEPS, 0); }
// The minimum width in steps, as the sensor sees it.
int32_t SensorMinWidth() { return KGRAB::MulCompressionX2(CamControl::AccessMinImageSize(GEOMETRY_STEPS, 0, 0)); }

// Type 6: the line clocks of a line of w pixels, 18 + 2 per 24 pixels.
double Type6LineClocks(int32_t w) { return 18 + 2 * std::ceil(w / 24.0); }
// Type 7: the time of one line of w pixels.
double Type7LineNs(int32_t w) { return (w / 4.0) * PixelTimeNs() + LineOverheadNs(w); }

// The whole part towards zero (floor: towards minus infinity) as a Long.
int32_t Whole(double value) { return vb::CLng(vb::Fix(value)); }
int32_t Floor(double value) { return vb::CLng(vb::Int(value)); }

// VB's For v = v To end Step step: the body answers true to leave the loop;
// v is left as the loop leaves it. A step of 0 would never end.
template <typename Body>
void ForLoop(int32_t& v, int32_t end, int32_t step, Body body) {
  if (step == 0) throw vb::VbError(vb::VB_ERR_INVALID_CALL, "FitWindowTiming: a step of 0");
  for (;;) {
    // The end value itself is still tried. When no pass answers true, v stops one step past the
    // end, so callers that step the width raise it to the minimum again afterwards.
    if (step > 0 ? v > end : v < end) return;
    if (body()) return;
    v = vb::CheckedLong(static_cast<int64_t>(v) + step);
  }
}

// The type 7 line length estimate for a line time q with the overhead o.
int32_t Type7WidthEstimate(double q, double o, double s, int32_t unit) {
  return vb::IntDiv(vb::CLng((q - o) * s), unit) * unit;
}

// The overhead depends on the width being sought, but only through the parity of its 32-pixel
// blocks. So the width is estimated for both parities, with 0 and 32 as samples of an even and an
// odd block count.
int32_t Type7LineLenInTime(int32_t lines, int32_t time) {
  const double q = vb::Divide(time, lines);
  const double s = vb::Divide(4, PixelTimeNs());
  const int32_t unit = WidthUnit();
  const int32_t w1 = Type7WidthEstimate(q, LineOverheadNs(0), s, unit);
  const int32_t w2 = Type7WidthEstimate(q, LineOverheadNs(32), s, unit);
  if (w1 == w2) return w1;
  // When the two estimates differ, the larger one counts only if its own overhead leads back to
  // it; otherwise the smaller one is taken.
  if (w2 > w1) return Type7WidthEstimate(q, LineOverheadNs(w2), s, unit) == w2 ? w2 : w1;
  return Type7WidthEstimate(q, LineOverheadNs(w1), s, unit) == w1 ? w1 : w2;
}

// Divides the clocks of 4000 / a ns in one second by the clocks of one frame. The terms mirror the
// nanosecond functions: r is the padded row overhead plus 2 from LineOverheadNs, and 4 * f equals
// the 4 x fo + 28 of FrameOverheadNs. Change them together.
int32_t Type7WindowRate(int32_t lines, int32_t w) {
  const double a = SensorFrequency();
  const double ro = RowOverhead();
  const double t = w / 32.0;
  const double r = IsOdd(t + ro) ? ro + 3 : ro + 2;
  const double f = FrameOverhead() + 7;
  // Amounts to a * 250000 with the frequency rounded to a whole number first: for 40 it is 5000 *
  // 2000 = 10000000 clocks.
  const double clockTerm = static_cast<double>(vb::CLng(vb::CLng(a) * 1000 / 8.0)) * 2000;
  return vb::IntDiv(clockTerm, (t + r) * lines + 4 * f);
}

}  // namespace

double PixelTimeNs() { return vb::Divide(500, SensorFrequency()); }

double LineOverheadNs(int32_t w) {
  if (!IsType7()) return 0;
  const double ro = RowOverhead();
  // Blocks of 32 pixels, rounded up. The row overhead grows by one clock when blocks plus overhead
  // are odd: w = 100 gives 4 blocks, and with an overhead of 3 the sum 7 is odd, so r is 4 and the
  // result 6 clocks of 4000 / a ns.
  const int32_t t = vb::IntDiv(static_cast<double>(w) + 31, 32);
  const double r = IsOdd(t + ro) ? ro + 1 : ro;
  return (r + 2) * vb::Divide(4000, SensorFrequency());
}

int32_t FrameOverheadNs() {
  if (IsType7()) return vb::CLng((4 * FrameOverhead() + 28) * vb::Divide(4000, SensorFrequency()));
  return Cam().lngLineTimingState < 2 ? 320000 : 8000;
}

// `lines` is input for every mode except LINES_IN_TIME, which overwrites it, so callers pass a
// variable they can spare. `time` matters only to the two modes that fit something into it.
int32_t LineTiming(int32_t mode, int32_t& lines, int32_t w, int32_t time) {
  Cam().lngLineTimingState = kLineTimingDone;
  const bool type7 = IsType7();
  // Type 7 lines are timed in full 32-pixel blocks, so 100 becomes 128.
  if (type7) w = vb::CheckedLong((static_cast<int64_t>(w) + 31) / 32 * 32);
  switch (mode) {
    case LINE_TIME:
      // The type 6 clock is in picoseconds, hence the division by 1000. A line of 1280 pixels
      // takes 18 + 2 * 54 = 126 clocks or 1920744 ps, and 1024 of them give 1966841 ns.
      return type7 ? Whole(Type7LineNs(w) * lines) : Whole(kType6LineClockPs * Type6LineClocks(w) * lines / 1000);
    case LINES_IN_TIME: {
      const double fit =
          type7 ? vb::Divide(time, Type7LineNs(w)) : vb::Divide(time * 1000.0, kType6LineClockPs * Type6LineClocks(w));
      int32_t n = Floor(fit);
      n = std::min(n, HeightInSteps());
      lines = n;
      return n;
    }
    case LINE_LEN_IN_TIME:
      if (type7) return Type7LineLenInTime(lines, time);
      // Solves the type 6 line clock formula for the width: half the clocks per line, less 9, is
      // the number of 24-pixel groups. With 1024 lines in 1966842 ns that is 63 - 9 = 54 groups,
      // or 1296 pixels.
      return vb::CheckedLong(
          24 * static_cast<int64_t>(vb::CLng(vb::Divide(time * 1000.0, 2.0 * lines * kType6LineClockPs) - 9)));
    case WINDOW_RATE:
      return Type7WindowRate(lines, w);
    default:
      return 0;
  }
}

int32_t MaxFrameRateForWindow(int32_t w, int32_t lines) {
  double rate = 0;
  if (IsType7()) {
    rate = LineTiming(WINDOW_RATE, lines, w, 0);
  } else {
    const double frameNs = static_cast<double>(LineTiming(LINE_TIME, lines, w, 0)) + FrameOverheadNs();
    rate = vb::Divide(kSecondNs, frameNs);
  }
  // The cap applies to the rate before the quad mode factor, so the returned value can differ from
  // the cap.
  rate = std::min(rate, static_cast<double>(KGRAB::GetClockBaseScaled()));
  return Whole(KGRAB::ApplyQuadModeFactor(rate));
}

int32_t MaxLinesForFrameRate(int32_t w, int32_t lines, int32_t& frameRate) {
  if (frameRate < 1) frameRate = 1;
  const int32_t rate = KGRAB::RemoveQuadModeFactor(frameRate, w);
  // The overhead is read before LineTiming below updates the state. At 500 frames per second with
  // an overhead of 8000, 1992000 ns remain; type 6 lines of 1280 pixels then fit 1037 times, which
  // a vertical unit of 2 cuts to 1036.
  const int32_t time = vb::CLng(vb::Divide(kSecondNs, rate) - FrameOverheadNs());
  int32_t n = lines;
  n = LineTiming(LINES_IN_TIME, n, w, time);
  const int32_t unit = VerticalUnit();
  return vb::IntDiv(n, unit) * unit;
}

int32_t MaxLineLenForFrameRate(int32_t w, int32_t lines, int32_t& frameRate) {
  if (frameRate < 1) frameRate = 1;
  const int32_t rate = KGRAB::RemoveQuadModeFactor(frameRate, 0);
  // What is left of the period after the frame overhead is shared among `lines` lines; LineTiming
  // fails on the division when that count is 0.
  const int32_t time = vb::CLng(vb::Divide(kSecondNs, rate) - FrameOverheadNs());
  const int32_t len = LineTiming(LINE_LEN_IN_TIME, lines, w, time);
  const int32_t unit = WidthUnit();
  return vb::IntDiv(len, unit) * unit;
}

int32_t MaxExposureForFrameRate(int32_t w, int32_t frameRate) {
  int32_t one = 1;
  const int32_t period = vb::CLng(vb::Divide(kSecondNs, frameRate));
  // For type 6 at 100 frames per second and 1280 pixels: 10000000 - 1920 = 9998080 ns, cut to 9998
  // microseconds, less 4 is 9994.
  return vb::IntDiv(static_cast<double>(period) - LineTiming(LINE_TIME, one, w, 0), 1000) - 4;
}

int32_t ClampToMinImageWidth(int32_t width, int16_t raw) {
  // The comparison needs pixels, so a scaled width is converted first and converted back on
  // return; the caller gets the units it passed in.
  int32_t v = raw != 0 ? width : KGRAB::MulScaleX(width);
  const int32_t minimum = CamControl::AccessMinImageSize(GEOMETRY_PIXELS, 0, 0);
  if (v < minimum) v = minimum;
  return raw != 0 ? v : KGRAB::DivScaleX(v);
}

int32_t FitWindowTiming(int32_t mode, SensorTimingRecord& rec, int32_t minLines, int32_t maxLines) {
  int32_t w = KGRAB::MulCompressionX2(rec.lngLineLenUsed);
  const int32_t lines = rec.lngNumLin;
  int32_t rate = vb::CLng(rec.dblFrameRate);
  int32_t n = 0;
  // Captures by reference, so it stores n and w as they stand at the call. Both must be final by
  // then.
  auto store = [&] {
    rec.lngNumLinResult = n;
    rec.lngLineLenUsed = KGRAB::DivCompressionX2(w);
  };
  // Changes the record's width first and derives w from it again, so that the two stay in step.
  auto clampToMinWidth = [&] {
    rec.lngLineLenUsed = ClampToMinImageWidth(rec.lngLineLenUsed, vb::VB_FALSE);
    w = KGRAB::MulCompressionX2(rec.lngLineLenUsed);
  };
  // The window's rate when it gives way: the lower rate when the wish is
  // above it.
  auto storeWithRate = [&] {
    const int32_t max = MaxFrameRateForWindow(w, n);
    // When the window can carry the wished rate, the result set earlier in the same mode stands.
    if (max < rec.dblFrameRate) rec.dblFrameRateResult = max;
    store();
  };

  switch (mode) {
    case 0: {
      const int32_t max = MaxFrameRateForWindow(w, lines);
      rec.dblFrameRateResult = max >= rec.dblFrameRate ? rec.dblFrameRate : max;
      rec.lngNumLinResult = lines;
      break;
    }
    case 1:
      n = std::min(MaxLinesForFrameRate(w, lines, rate), HeightInSteps());
      rec.lngNumLinResult = n;
      rec.dblFrameRateResult = rate;
      break;
    case 2: {
      clampToMinWidth();
      n = MaxLinesForFrameRate(w, lines, rate);
      rec.dblFrameRateResult = MaxFrameRateForWindow(w, n);
      if (n >= lines) {
        n = lines;
        store();
        break;
      }
      const int32_t minWidth = SensorMinWidth();
      if (w > minWidth) {
        const int32_t unit = LeftUnit();
        w = vb::IntDiv(w, unit) * unit;
        // Narrows the line by one minimum width per pass until the requested lines fit: from 640
        // with a minimum of 160 it tries 640, 480, 320 and 160.
        ForLoop(w, minWidth, -minWidth, [&] {
          n = MaxLinesForFrameRate(w, lines, rate);
          return n >= lines;
        });
      }
      w = std::max(w, minWidth);
      // minLines may be more than the wished rate allows, which is why the rate is worked out
      // again when storing.
      n = std::max(n, minLines);
      storeWithRate();
      break;
    }
    case 3:
      n = MaxLinesForFrameRate(w, lines, rate);
      if (n < lines) {
        CamControl::FitImageGeometry(1, rec.lngLineLenUsed, n, 32);
        rec.lngNumLinResult = n;
      } else {
        rec.lngNumLinResult = lines;
      }
      if (rec.lngNumLinResult < minLines) rec.lngNumLinResult = minLines;
      // The maximum is applied last, so it wins if the two limits conflict.
      if (rec.lngNumLinResult > maxLines) rec.lngNumLinResult = maxLines;
      break;
    case 4: {
      rate = std::max(rate, 1);
      // With fixed lines the window stays as it is and only the rate gives way.
      if (rec.bolFixedLines != 0) {
        rate = std::min(rate, MaxFrameRateForWindow(w, lines));
        rec.dblFrameRateResult = rate;
        rec.lngNumLinResult = lines;
        break;
      }
      n = MaxLinesForFrameRate(w, lines, rate);
      rec.dblFrameRateResult = rate;
      if (n >= minLines) {
        n = n >= maxLines ? maxLines : std::min(n, HeightInSteps());
        store();
        break;
      }
      // The width gives way, kept centred.
      const int32_t unit = LeftUnit();
      const int32_t maxWidth = CamControl::AccessImageWidth(GEOMETRY_MAXIMUM, 0);
      const int32_t minWidth = SensorMinWidth();
      int32_t reduction = 2 * (vb::IntDiv(static_cast<double>(unit) + maxWidth - w, 2.0 * unit) * unit);
      ForLoop(reduction, maxWidth - minWidth, KGRAB::MulCompressionX2(2 * unit), [&] {
        w = maxWidth - reduction;
        n = MaxLinesForFrameRate(w, lines, rate);
        return n >= minLines;
      });
      const int32_t minPixels = CamControl::AccessMinImageSize(GEOMETRY_PIXELS, 0, 0);
      // If the centred steps did not reach minLines, the search goes on from the width they left,
      // now in steps of the pixel unit.
      if (w > minPixels && n < minLines) {
        ForLoop(w, minPixels, -CamControl::AccessImagePar4(GEOMETRY_PIXELS, 0, 0), [&] {
          n = MaxLinesForFrameRate(w, lines, rate);
          return n >= minLines;
        });
      }
      w = std::max(w, minWidth);
      n = std::max(n, minLines);
      storeWithRate();
      break;
    }
    case 5:
      clampToMinWidth();
      if (rec.bolFixedLines != 0) {
        n = lines;
      } else {
        n = MaxLinesForFrameRate(w, lines, rate);
        // No gradual search here: if the rate cannot carry minLines, the width drops straight to
        // the sensor minimum.
        if (n < minLines) {
          n = minLines;
          w = SensorMinWidth();
        }
      }
      // Computed from the final w and n, so the stored rate belongs to the stored window.
      rec.dblFrameRateResult = MaxFrameRateForWindow(w, n);
      store();
      break;
    case 6: {
      const int32_t len = ClampToMinImageWidth(MaxLineLenForFrameRate(w, lines, rate), vb::VB_FALSE);
      rec.lngNumLinResult = lines;
      rec.lngLineLenUsed = KGRAB::DivCompressionX2(len);
      break;
    }
    default:
      break;
  }
  return 0;
}

}  // namespace modFrameRateforVYMencor
