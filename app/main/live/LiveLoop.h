#pragma once

#include <cstdint>
#include <string>

class frmMain;

// The main window's live mode and the toolbar commands around it: the loop
// that asks the frame read-out for live frames until the operator stops it,
// a time limit runs out, the camera stops delivering or starts a recording
// by itself; the image-trigger re-arming and automatic adjustment inside
// it; the input texts "D:" and "A:" of the frame read last. It works on the
// main window's model and reaches the other modules through their
// neighbours. User-interface thread only.
namespace LiveLoop {

constexpr uint32_t COLOUR_RED = 255;
constexpr uint32_t COLOUR_GREEN = 65280;
constexpr uint32_t COLOUR_BUTTON_FACE = 0x8000000F;
constexpr int32_t LIVE_START_GOES_ON = -201;  // FC_LIVE_START: live runs on
constexpr int32_t FAILURES_TOLERATED = 3;
constexpr int16_t ADJUST_LAST_STEP = 7;
constexpr int32_t PROFILE_LOW = 10;
constexpr int32_t PROFILE_HIGH = 11;

// Live until stopped; lngLiveTime in ms (0: no limit). The result of the
// last frame command (0 when stopped or at the time limit).
int32_t DoLiveNow(frmMain& w, int32_t lngLiveTime = 0);

// "D:" + one character per input bit, "0" set, "1" clear, bits 8, 4, 2, 1
// (bit 8 only for sub-kinds 1 and 2).
std::string FormatDigInput(int32_t DigInputData);
std::string GetDigStatus();
// "" for sub-kinds 1 and 2, else "A:" + the converted value in its format
// + " " + its unit (the conversion of "ADConv.ini").
std::string FormatAnalogInput(int32_t lngAnalog);
std::string GetAnalogStatus();

// The toolbar and its menu items.
void imgLive_Click(frmMain& w);
void mnuLive_Click(frmMain& w);
void mnuStop_Click(frmMain& w);
void imgStop_Click(frmMain& w);
void imgStartRecord_Click(frmMain& w);
void tmrRecord_Timer(frmMain& w);

}  // namespace LiveLoop
