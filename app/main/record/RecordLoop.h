#pragma once

#include <cstdint>
#include <functional>
#include <string>

class frmMain;

// One recording with the connected camera: the camera prepared (time text,
// timing, frame rate, standby and SD-card options), the recording started
// with the request sequence of the recording mode (or a recording the
// camera already makes taken over), its state and write position polled on
// the user-interface thread with a yield between polls, then the camera
// side finished (stop or re-arm, final position, memory status, SD-card
// writing, read-back) and the main window set up for the recorded frames.
// Camera requests go through the memory and settings dispatchers of the
// camera control. User-interface thread only.
namespace RecordLoop {

// The polling kinds: the camera records from its start on (0), or before
// and after a trigger, with sequences (7).
constexpr int16_t KIND_RUN = 0;
constexpr int16_t KIND_TRIGGER = 7;
constexpr int32_t RESULT_LAYOUT_UNUSABLE = -1;
constexpr int32_t RESULT_CLOSING = -47;
constexpr int32_t SD_RETRY_MS = 2500;
constexpr int32_t RECORD_TICK_MS = 500;
constexpr int32_t LOG_PERMANENT_ERROR = 402;
constexpr int32_t LOG_REFERENCE_FRAME = 403;
constexpr int32_t LOG_OPERATOR_STOP = 404;
// The longest wait for the camera to come to rest after an operator's stop
// (program-elapsed milliseconds); the end of the recording follows.
constexpr int32_t REST_WAIT_LIMIT_MS = 30000;
inline constexpr const char* PERMANENT_ERROR_LINE = "abort recordloop, permanent error = ";
inline constexpr const char* OPERATOR_STOP_LINE = "---- recording loop stopped by operator! ----";
inline constexpr const char* REFERENCE_FRAME_LINE = "set lngRefFrame = ";
inline constexpr const char* NO_REST_LINE = "camera did not come to rest";

// gActionState at the end when no error occurred (ACTION_RECORD when the
// camera ended the recording, ACTION_IDLE when the operator stopped it),
// else the negative error.
int16_t DoRecordNow(frmMain& w);

// ==== test equipment ====
// Told of each camera call of the loop before it runs, as "220" (a memory
// request; "225(1,0)" with its values when one is not 0), "341(1)" (a
// settings request with its argument), "status word", "write pointer",
// "memory status" or "reconnect" (the grabber's); nested requests are not told. Inert unless set.
void SetCallTapForTest(std::function<void(const std::string& call)> tap);
// The wait for the camera to come to rest ends after `ms` (0: after
// REST_WAIT_LIMIT_MS, the program's limit).
void SetRestWaitLimitForTest(int32_t ms);
// ==== end test equipment ====

}  // namespace RecordLoop
