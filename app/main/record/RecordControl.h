#pragma once

#include <cstdint>

class frmMain;

// The main window's recording chain: every request to record arms the
// one-shot timer tmrRecordAction; its tick ends a running live loop first,
// closes the windows that must not stay open, and runs StartRecord, which
// repeats the recording loop (RecordLoop) as long as the recording mode and
// the automatic save ask for it, or alternates recording and playback while
// the demonstration loop runs. Beside it the abort bookkeeping, the
// recording log lines and the modal wait for the camera's SD-card writing.
// It works on the main window's model and reaches the other modules through
// their neighbours. User-interface thread only.
namespace RecordControl {

constexpr int32_t RECORD_ACTION_MS = 50;
// DoAbortRecording's commands.
enum AbortCommand : int32_t {
  ABORT_BEGIN = 0,
  ABORT_STOP = 1,
  ABORT_END = 2,
  ABORT_FORGET = 3,
  ABORT_QUERY = 4,
};
// The text shown while the demonstration loop records, and the log line of
// a start refused while the camera setup sends its settings.
inline constexpr const char* MESSE_BUSY_TEXT = "Bitte erst die Aufnahmeschleife beenden!";
inline constexpr const char* ASSIGN_BUSY_LINE = "--- suppress start recording while camera setup is in progress ---";
constexpr int32_t RECORD_LOG_COUNTER = 400;

void StartRecordTimer(frmMain& w);
void tmrRecordAction_Timer(frmMain& w);
// The result of the last recording loop.
int32_t StartRecord(frmMain& w);
// 2, or for ABORT_QUERY 1 unless an abort was asked (then 0).
int32_t DoAbortRecording(frmMain& w, int32_t enuCmd);
// 0 the start lines, 1 the end line; only while service item 1 or 2 is on.
void writeRecordLog(frmMain& w, int16_t intNr);
// Shows the SD-card writing window modally; its result (0 the writing
// finished).
int32_t Wait4SDWriteComplete(frmMain& w);

}  // namespace RecordControl
