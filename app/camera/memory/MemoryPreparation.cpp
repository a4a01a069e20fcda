/*
 * Brackets a settings change in live mode with memory requests and keeps the trailer count and
 * control word in step. Commands go through DoMemoryRequest, except the busy poll, which talks to
 * the serial port directly.
 */
#include "memory/MemoryPreparation.h"

#include "AppState.h"
#include "CamState.h"
#include "channel/SerialTransport.h"
#include "channel/WaitService.h"
#include "commands/ReplyParsing.h"
#include "defaults/StatusIndicators.h"
#include "display/DisplayHelpers.h"
#include "frames/FrameRanges.h"
#include "memory/MemoryRequest.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"

namespace CamControl {

int32_t PrepareRecordMemory(int32_t lngPhase, int16_t intSetBase) {
  if (App().gActionState != ACTION_LIVE) return 0;
  const int16_t port = Cam().gCommandPort;
  if (lngPhase == 0) {
    const int32_t result = DoMemoryRequest(intSetBase, port, REQ_RESTART_MEMORY);
    ReadMemoryStatus(vb::VB_TRUE);
    return result;
  }
  const int32_t result = DoMemoryRequest(intSetBase, port, REQ_PREPARE_RECORDING);
  // Cleared whatever the request returned.
  KGRAB::AccessLiveFlag(vb::VB_FALSE);
  return result;
}

void ReadMemoryStatus(int16_t bolWait) {
  auto& cam = Cam();
  const int32_t type = cam.CamVers.CameraType;
  if (bolWait != 0 && (type == CAMTYPE_KESTRA6 || type == CAMTYPE_KESTRA7)) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      SendString(cam.gCommandPort, ":me?", 0);
      int32_t count = 8, code = 0;
      const std::string answer = ReadSerial(cam.gCommandPort, READ_COUNT, count, code, 0);
      if (answer.size() != 8 || code != 0) break;
      // An answer of "00000010" has bit 4 set, so the memory is busy and another poll follows;
      // "00000001" ends the loop.
      if ((HexToLong(answer, 1, 8) & 0x38) == 0) break;
      KGRAB::SleepLogged(200);
    }
  }
  // Stays 1 when the parameter cannot be converted, which gives the longest pause.
  double rate = 1;
  try {
    rate = vb::CLng(App().gaCamPar(KGRAB::GetCamParSetBase(), CP_FrameRate));
  } catch (const vb::VbError&) {
  }
  if (rate < 1) rate = 1;
  // 2 frames per second give 550 ms; 25 give 44 ms, raised to 250 when waiting was asked for.
  int32_t pause = vb::CLng(1100 / rate);
  if (bolWait != 0 && pause < 250) pause = 250;
  KGRAB::SleepLogged(pause);
}

void ApplyTrailerCount(int16_t bolSend, int16_t bolRespectMode) {
  int32_t trailer = Cam().CamVers.lngTrailerCount;
  if (bolRespectMode != 0 && App().gintRecordingMode == 0) trailer = 0;
  if (bolSend == 0) {
    // Port 0 is enough here, as this request only calculates and sends nothing.
    DoMemoryRequest(0, 0, REQ_CALC_CONTROL, 0, trailer);
    return;
  }
  SetStatusPending(DoMemoryRequest(KGRAB::GetCamParSetBase(), Cam().gCommandPort, REQ_STOP_WRITE, 0, trailer));
}

void ReadActualWritePointer(int16_t bolSend, int16_t bolZeroInMode0) {
  ApplyTrailerCount(vb::VB_FALSE, bolZeroInMode0);
  // The sending request repeats the calculation itself, this time with the frame size of the
  // active parameter set.
  if (bolSend != 0) ApplyTrailerCount(vb::VB_TRUE, bolZeroInMode0);
}

}  // namespace CamControl
