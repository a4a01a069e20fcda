// frmMain's live mode and toolbar commands, forwarded to live/LiveLoop.
#include "live/LiveLoop.h"
#include "window/frmMain.h"

// Each function hands its arguments on unchanged and keeps nothing itself, so behaviour is changed
// in LiveLoop. The commands pass the window along for the loop to work on. The four const text
// functions do not, so their text cannot depend on which window asks.
int32_t frmMain::DoLiveNow(int32_t lngLiveTime) { return LiveLoop::DoLiveNow(*this, lngLiveTime); }
std::string frmMain::FormatDigInput(int32_t DigInputData) const { return LiveLoop::FormatDigInput(DigInputData); }
std::string frmMain::FormatAnalogInput(int32_t lngAnalog) const { return LiveLoop::FormatAnalogInput(lngAnalog); }
std::string frmMain::GetDigStatus() const { return LiveLoop::GetDigStatus(); }
std::string frmMain::GetAnalogStatus() const { return LiveLoop::GetAnalogStatus(); }
void frmMain::imgLive_Click() { LiveLoop::imgLive_Click(*this); }
void frmMain::mnuLive_Click() { LiveLoop::mnuLive_Click(*this); }
void frmMain::mnuStop_Click() { LiveLoop::mnuStop_Click(*this); }
void frmMain::imgStop_Click() { LiveLoop::imgStop_Click(*this); }
void frmMain::imgStartRecord_Click() { LiveLoop::imgStartRecord_Click(*this); }
void frmMain::tmrRecord_Timer() { LiveLoop::tmrRecord_Timer(*this); }
