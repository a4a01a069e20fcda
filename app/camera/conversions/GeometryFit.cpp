#include "conversions/GeometryFit.h"

#include <optional>

#include "CamState.h"
#include "grabber/GrabberParams.h"
#include "state/ImageGeometry.h"
#include "timing/SensorClock.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"

namespace CamControl {

namespace {

constexpr int32_t kSlowClockBase = 50000;

int32_t Product(int32_t a, int32_t b) { return vb::CheckedLong(static_cast<int64_t>(a) * b); }

// The first value from `start` on, stepping by `step` while within
// [low, high], for which `fits` holds.
template <typename Fits>
std::optional<int32_t> Search(int32_t start, int32_t step, int32_t low, int32_t high, Fits fits) {
  for (int64_t v = start; v >= low && v <= high; v += step) {
    if (fits(static_cast<int32_t>(v))) return static_cast<int32_t>(v);
  }
  return std::nullopt;
}

// The nearer of the fits below and above `wish`, the lower on a tie.
std::optional<int32_t> Nearer(std::optional<int32_t> lower, std::optional<int32_t> upper, int32_t wish) {
  if (lower && upper) {
    return static_cast<int64_t>(*upper) - wish < static_cast<int64_t>(wish) - *lower ? upper : lower;
  }
  return lower ? lower : upper;
}

}  // namespace

int32_t FitImageGeometry(int16_t mode, int32_t& width, int32_t& height, int32_t divisor) {
  const int32_t ax = AccessImagePar4(GEOMETRY_STEPS, 0, 0);
  int32_t ay = AccessImagePar4(GEOMETRY_STEPS, 1, 0);
  if (divisor < 1 || ax < 1 || ay < 1) {
    throw vb::VbError(vb::VB_ERR_INVALID_CALL, "FitImageGeometry: a divisor or alignment unit below 1");
  }
  const int32_t minW = AccessMinImageSize(GEOMETRY_STEPS, 0, 0);
  const int32_t minH = AccessMinImageSize(GEOMETRY_STEPS, 1, 0);
  const int32_t curW = AccessImageWidth(GEOMETRY_STEPS, 0);
  const int32_t curH = AccessImageHeight(GEOMETRY_STEPS, 0);
  const int32_t type = Cam().CamVers.CameraType;

  int32_t w = width, h = height, unit = ax;
  if (w < curW) {
    w = w / ax * ax;
  } else if (type == 6) {
    unit = divisor;
  }
  if (w < minW) w = minW;
  if (h < minH) h = minH;
  if (w > curW) w = curW;
  if (h > curH) h = curH;
  if (type != 6 && type != 7 && KGRAB::GetClockBaseScaled() < kSlowClockBase && w == minW && h < 2 * minH) {
    h = 2 * minH;
  }

  const int32_t l = modSensorClock::LeastCommonMultiple(unit, divisor);
  const int32_t area = Product(w, h);
  const int32_t areaFit = area > l ? area / l * l : l;
  auto fitsL = [l](int32_t a) { return (a > l && a / l * l == a) || a == l; };
  auto divisible = [divisor](int32_t a) { return a % divisor == 0; };
  auto heightFits = [&](int32_t v) { return divisible(Product(w, v)); };
  int32_t result = 1;
  // The value nearer the wish of the fits found from `value` down to `low`
  // and up to `high`; none: result 2 and the value stays.
  auto choose = [&](int32_t& value, int32_t step, int32_t low, int32_t high, int32_t wish, auto fits) {
    const auto chosen =
        Nearer(Search(value, -step, low, INT32_MAX, fits), Search(value, step, INT32_MIN, high, fits), wish);
    if (chosen) {
      value = *chosen;
    } else {
      result = 2;
    }
  };

  switch (mode) {
    case FIT_WIDTH:
      choose(w, ax, minW, curW, width, [&](int32_t v) { return fitsL(Product(v, h)); });
      break;
    case FIT_HEIGHT:
      if (type == 5) ay *= modSensorClock::GetModeFactor(vb::VB_FALSE);
      h = vb::IntDiv(areaFit, w) / ay * ay;
      choose(h, ay, minH, curH, height, heightFits);
      break;
    case FIT_HEIGHT_BY_LINE:
      if (divisible(w) || divisible(Product(ax, h))) break;
      if (divisor > 32) {
        choose(h, 1, minH, curH, height, heightFits);
        break;
      }
      // Up to 32 a product that fits leaves both as they came; otherwise the
      // height moves to the block.
      if (divisible(Product(w, h))) return result;
      h = Product(ax, h) / l * l / ax;
      break;
    default:
      break;
  }
  width = w;
  height = h;
  return result;
}

std::string GetBinningSuffix(int32_t stepX, int32_t stepY) {
  if (stepX == 2 && stepY == 2) return " (X4)";
  if (stepX == 2 && stepY == 1) return " (X2)";
  return "";
}

}  // namespace CamControl
