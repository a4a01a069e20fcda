/*
 * Produces and parses date-time texts with an offset in seconds, and raises request flags in the
 * shared CamState for the frame read-out to act on. Both date kinds go through AddSeconds, which
 * works in whole seconds and yields nothing outside the date range, a case reported as the
 * invalid-timestamp text.
 */
#include "conversions/Timestamp.h"

#include <cmath>
#include <optional>

#include "CamState.h"
#include "ident/CameraHelpers.h"
#include "vb/VbDate.h"
#include "vb/VbNumbers.h"

namespace CamControl {

namespace {

constexpr double kSecondsPerDay = 86400;

// A date value advanced by whole seconds; nothing when it leaves the range
// of dates (1 Jan 100 to 31 Dec 9999). The fraction of a date before the
// date epoch still counts forward from its midnight.
std::optional<double> AddSeconds(double date, double seconds) {
  const double day = std::trunc(date);
  // A negative date has a negative day but a fraction that runs forward, so the two are separated
  // before adding. For -1.25 (day -1, 06:00) this gives -86400 + 21600 = -64800; rounding the
  // fraction removes floating-point residue.
  const double total = day * kSecondsPerDay + std::round(std::fabs(date - day) * kSecondsPerDay) + seconds;
  const double first = vb::DateSerial(100, 1, 1) * kSecondsPerDay;
  const double last = (vb::DateSerial(9999, 12, 31) + 1) * kSecondsPerDay - 1;
  // Written as a negation so that a NaN total is rejected as well.
  if (!(total >= first && total <= last)) return std::nullopt;
  const double newDay = std::floor(total / kSecondsPerDay);
  const double time = (total - newDay * kSecondsPerDay) / kSecondsPerDay;
  // Restores the date form: -64800 seconds floor to day -1 with time 0.25, and subtracting the
  // time gives -1.25 again.
  return newDay >= 0 ? newDay + time : newDay - time;
}

}  // namespace

std::string FormatTimestamp(int16_t kind, const std::string& strTime, double& dblDate, double dblSeconds) {
  auto& cam = Cam();
  const double seconds = vb::Round(dblSeconds);
  switch (kind) {
    case TS_READ_RECORD_TIME:
      cam.gbolReadRecordTime = vb::VB_TRUE;
      return "";
    case TS_READ_REFERENCE_TIME:
      cam.gbolReadReferenceTime = vb::VB_TRUE;
      return "";
    case TS_NOW_TEXT: {
      const auto date = AddSeconds(vb::Now(), seconds);
      return date ? vb::NumericDateTime(*date) : INVALID_TIMESTAMP;
    }
    case TS_PARSE: {
      const auto parsed = TryParseDateText(strTime);
      const auto date = parsed ? AddSeconds(*parsed, seconds) : std::nullopt;
      // Returns before the assignment, so the caller's date survives a failed parse or an overrun.
      if (!date) return INVALID_TIMESTAMP;
      dblDate = *date;
      return "";
    }
    case TS_TAKE_REFERENCE_TIME:
      cam.CamVers.dblTriggerTime = 0;
      // Withdraws a pending request to read the reference time, since the next one is to be taken
      // instead.
      cam.gbolReadReferenceTime = vb::VB_FALSE;
      cam.gbolTakeReferenceTime = vb::VB_TRUE;
      return "";
    default:
      return "";
  }
}

}  // namespace CamControl
