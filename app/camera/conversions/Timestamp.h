#pragma once

#include <cstdint>
#include <string>

// Time stamps: the date-time text of the present moment, a date text read
// into a date value, and the three time requests to the frame read-out
// (flags in CamState). User-interface thread only.
namespace CamControl {

enum TimestampKind : int16_t {
  TS_READ_RECORD_TIME = 0,     // gbolReadRecordTime := True
  TS_READ_REFERENCE_TIME = 1,  // gbolReadReferenceTime := True
  TS_NOW_TEXT = 2,             // now + seconds as "dd.mm.yyyy hh:mm:ss"
  TS_PARSE = 4,                // dblDate := strTime + seconds
  TS_TAKE_REFERENCE_TIME = 6,  // clear the trigger time, take the next frame's
};

inline constexpr const char* INVALID_TIMESTAMP = "InvalidTimestamp";

// By kind (the seconds rounded to whole seconds before they are added);
// "" unless said otherwise. Kind 2 gives the 19 characters "dd.mm.yyyy
// hh:mm:ss" whatever the locale; kind 4 reads that form (and the other date
// forms of the camera control). A text that is no date or a date outside
// 1 Jan 100 .. 31 Dec 9999 gives "InvalidTimestamp" and keeps dblDate.
std::string FormatTimestamp(int16_t kind, const std::string& strTime, double& dblDate, double dblSeconds);

}  // namespace CamControl
