/*
 * Polls the camera while it copies a recording to its SD card and decides when the window may
 * close. Form_Load sets the start state; each timer tick moves the bar and, after a short delay,
 * asks for the status, where zero ends the wait. An abort sends its own request instead. Either
 * way the last result stays in gSDWritingState.
 */
#include "sdcard/SdWritingInfo.h"

#include <cstdlib>

#include "AppState.h"
#include "CamState.h"
#include "FilesState.h"
#include "forms/MessageBox.h"
#include "memory/MemoryRequest.h"
#include "requests/CameraRequest.h"
#include "channel/WaitService.h"
#include "frames/FrameRanges.h"
#include "vb/VbError.h"

namespace {

constexpr int32_t kNo = 7;
constexpr int16_t kTextAbortCaption = 444, kTextStatusUnknown = 441;
constexpr int32_t kLongCopyTicks = 10;

// A memory request whose run-time failure counts as a failed request.
int32_t Request(int32_t request, std::string& text) {
  int32_t value1 = 0, value2 = 0;
  try {
    return CamControl::DoMemoryRequest(KGRAB::GetCamParSetBase(), Cam().gCommandPort, request, value1, value2, text);
  } catch (const vb::VbError&) {
    return -1;
  }
}

// The first two characters read as a hexadecimal number (0 when they are none).
int32_t HexStatus(const std::string& text) {
  // "1F" gives 31; text that does not start with a hexadecimal number gives 0, which the timer
  // treats as the end of the copy.
  const std::string digits = text.substr(0, 2);
  char* end = nullptr;
  const long value = std::strtol(digits.c_str(), &end, 16);
  return end == digits.c_str() ? 0 : static_cast<int32_t>(value);
}

}  // namespace

void SdWritingInfo::Form_Load() {
  FilesState& st = FilesMod();
  c.tmrInterval = 1000;
  c.tmrEnabled = true;
  c.cmdOKEnabled = false;
  c.cmdAbortEnabled = true;
  lngTicks = c.pgbMin;
  lngFailedPolls = 0;
  bolAborting = false;
  c.pgbValue = c.pgbMin;
  c.pgbVisible = true;
  st.gSDWritingFormOpen = true;
  c.lblSDStatus = LangText(st.gSdTextStatus);
  c.caption = LangText(st.gSdTextCaption);
  c.cmdAbort = LangText(kTextAbortCaption);
}

void SdWritingInfo::tmrSDStatus_Timer() {
  FilesState& st = FilesMod();
  if (!st.gSDWritingFormOpen || bolAborting) return;
  // 1.
  if (c.pgbMax > 0) c.pgbValue = lngTicks % c.pgbMax;
  // 2. From the fifth second on.
  if (c.pgbMin + 4 <= lngTicks) {
    // With pgbMin 0 this is first reached on the fifth tick, when lngTicks is 4.
    st.gSDWritingState = -2;
    std::string reply = " ";
    const int32_t result = Request(REQ_READ_SD_STATUS, reply);
    st.gSDWritingState = result;
    int32_t status = 0;
    if (result == 0) {
      status = HexStatus(reply);
      lngFailedPolls = 0;
    } else {
      ++lngFailedPolls;
    }
    // Two failed requests in a row are passed over, and lngTicks stands still meanwhile; a third
    // goes on with status 0 and ends the polling with the unknown-status text.
    if (result != 0 && lngFailedPolls <= 2) return;
    if (status != 0) {
      st.gSDWritingState = status;
    } else {
      c.cmdOKEnabled = true;
      c.cmdAbortEnabled = false;
      c.pgbVisible = false;
      c.tmrEnabled = false;
      if (st.gSDWritingState != 0) {
        c.lblSDStatus = LangText(kTextStatusUnknown);
      } else if (lngTicks >= kLongCopyTicks) {
        // From a tick count of 10 on the window closes by itself; after a shorter copy it stays
        // until OK is pressed.
        c.lblSDStatus = LangText(st.gSdTextDoneClose);
        Unload();
        return;
      } else {
        c.lblSDStatus = LangText(st.gSdTextDoneShort);
      }
    }
  }
  // 3.
  ++lngTicks;
}

void SdWritingInfo::cmdAbort_Click() {
  FilesState& st = FilesMod();
  const int32_t answer = KGRAB::ShowMsgBox(LangText(st.gSdTextAbortQuestion), KGRAB::vbYesNo | KGRAB::vbQuestion,
                                           App().gstrMsgTitle);
  if (answer == kNo) return;
  // Set before the request and the wait, so that a tick arriving during them returns at once and
  // cannot overwrite the abort's result.
  bolAborting = true;
  std::string reply;
  st.gSDWritingState = Request(REQ_ABORT_SD_WRITING, reply);
  CamControl::Waits().Sleep(500);
  Unload();
}

void SdWritingInfo::cmdOK_Click() { Unload(); }

void SdWritingInfo::Form_Unload() {
  c.tmrEnabled = false;
  FilesMod().gSDWritingFormOpen = false;
}

void SdWritingInfo::Unload() {
  // A hook has to see to Form_Unload itself; it is called here only when no hook is set.
  if (unload) {
    unload();
  } else {
    Form_Unload();
  }
}
