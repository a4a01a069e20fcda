// frmMain's recording chain and recording loop, forwarded to record/.
#include "record/RecordControl.h"
#include "record/RecordLoop.h"
#include "window/frmMain.h"

// Each function passes this window and its arguments on and returns the result unchanged.
// DoRecordNow is virtual, so a derived window can replace the single recording, and it is the one
// call here that goes to RecordLoop.
void frmMain::StartRecordTimer() { RecordControl::StartRecordTimer(*this); }
void frmMain::tmrRecordAction_Timer() { RecordControl::tmrRecordAction_Timer(*this); }
int32_t frmMain::StartRecord() { return RecordControl::StartRecord(*this); }
int16_t frmMain::DoRecordNow() { return RecordLoop::DoRecordNow(*this); }
int32_t frmMain::DoAbortRecording(int32_t enuCmd) { return RecordControl::DoAbortRecording(*this, enuCmd); }
void frmMain::writeRecordLog(int16_t intNr) { RecordControl::writeRecordLog(*this, intNr); }
int32_t frmMain::Wait4SDWriteComplete() { return RecordControl::Wait4SDWriteComplete(*this); }
