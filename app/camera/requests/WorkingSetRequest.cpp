/*
 * Reads the camera by one of two routes and then corrects the application around the result.
 * RunReadWorkingSet leaves types 6 and 7 to ReadBackCameraSettings; for the other types
 * ReadWorkingSet collects the raw answers and ParseCameraProfile turns them into parameters.
 * AlignWithTheCamera runs only after a reading with a non-negative status, because it works on the
 * values just stored. The remaining steps run even after a failed reading, and the caller gets the
 * status of the reading, not that of the follow-up requests.
 */
#include <string>
#include <vector>

#include "AppState.h"
#include "CamState.h"
#include "channel/SerialTransport.h"
#include "commands/ReplyParsing.h"
#include "display/DisplayHelpers.h"
#include "grabber/GrabberParams.h"
#include "ini/IniFile.h"
#include "log/LogFlags.h"
#include "memory/MemoryRequest.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "frames/FrameRanges.h"
#include "registers/CorrectionCommands.h"
#include "registers/RegisterValues.h"
#include "requests/RemoteCamera.h"
#include "requests/RequestCall.h"
#include "settings/CameraProfile.h"
#include "settings/SettingsReadBack.h"
#include "settings/WhiteBalanceFile.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

// Request 300: the camera's working set read into the parameter set, and
// the application and the camera brought in line with what the camera can
// do, its frame capacity, name, recording state and exchange parameters.
namespace CamControl {

namespace {

constexpr int32_t kDrainCharacters = 64;
constexpr int kTries = 3;
constexpr int32_t kModeReplyBytes = 2;

bool Vymar() {
  const int32_t type = Cam().CamVers.CameraType;
  return type == 6 || type == 7;
}
bool Type4Or5() {
  const int32_t type = Cam().CamVers.CameraType;
  return type == 4 || type == 5;
}

// A read whose answer is thrown away, without error lines.
void Drain(const RequestCall& call) {
  // Characters left over from an earlier answer would otherwise be taken for the start of the next
  // one. The error bit is masked for this single read, and the saved flag word is then put back
  // whole.
  auto& app = App();
  const int32_t flags = app.gLogFlags;
  app.gLogFlags &= ~LOG_ERROR;
  int32_t count = kDrainCharacters, code = 0;
  ReadSerial(call.port, READ_COUNT, count, code, call.request);
  app.gLogFlags = flags;
}

// Goes out on the command port, not on the port of the call, and returns the status of the inner
// request.
int32_t Nested(const RequestCall& call, int32_t request, int16_t set) {
  return RemoteCamera(set, Cam().gCommandPort, request, vb::VB_TRUE, 0);
}

// The length of ":w" by type and version.
int32_t WorkingSetLength() {
  // The higher version has to be tested first: 1.17 gives 128, 1.16 falls through to 82, and 1.14
  // to the minimum length.
  const auto& vers = Cam().CamVers;
  if (vers.CameraType != 4 && vers.CameraType != 5) return PROFILE_MIN_LENGTH_TG1;
  if (vers.dblVersion2 >= 1.17) return 128;
  if (vers.dblVersion2 >= 1.15) return 82;
  return PROFILE_MIN_LENGTH_TG1;
}

// Types 1 to 5: ":Dcs00" first on type group 1, then ":w"; three tries in
// all. The status of the reading, and the two answers.
int32_t ReadWorkingSet(const RequestCall& call, std::vector<uint8_t>& mode, int16_t& modeCount,
                       std::vector<uint8_t>& profile, int16_t& profileCount) {
  // `needed` counts the answers still outstanding: 2 means the mode reply comes next, 1 the
  // profile. Both share the three tries, so type group 1 can afford one failure: mode read,
  // profile failed, profile read ends with 0, while a second failure ends with -1.
  const auto& vers = Cam().CamVers;
  int needed = vers.lngTypeGroup == 1 ? 2 : 1;
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    Drain(call);
    int32_t code = 0;
    int16_t received = 0;
    if (needed == 2) {
      SendString(call.port, BuildDcs00Command(), call.request);
      received = modeCount = ReadSerialByteArray(mode, READ_COUNT, kModeReplyBytes, code, call.request);
    } else {
      SendString(call.port, ":w", call.request);
      received = profileCount = ReadSerialByteArray(profile, READ_COUNT, WorkingSetLength(), code, call.request);
    }
    if (received > 0 && code == 0) {
      if (--needed == 0) return 0;
      continue;
    }
    // After a failed try, a version number that is still 0 ends the reading at once instead of
    // using up the tries.
    if (vers.dblVersion2 == 0 || vers.dblVersion3 == 0 || vers.dblVersion4 == 0) return -40;
  }
  return -1;
}

// Settings the camera cannot have are switched off in the set and sent.
void AlignWithTheCamera(RequestCall& call, int32_t readStatus) {
  // Each correction stores the new value before it issues its request, so the request runs on the
  // corrected set. The nested requests overwrite call.status, which RunReadWorkingSet puts back.
  auto& cam = Cam();
  auto& app = App();
  auto& par = app.gaCamPar;
  const int16_t set = call.set;
  if (cam.CamVers.bolGlintra == 0 && (par(set, CP_Glintra_active) != 0 || par(set, CP_Glintra_triggerline_visible) != 0)) {
    par(set, CP_Glintra_active) = 0;
    par(set, CP_Glintra_triggerline_visible) = 0;
    call.status = Nested(call, REQ_SET_TRIGGER_SOURCE, set);
    call.status = Nested(call, REQ_SET_TRIGGER_A, set);
  }
  // ReadImageTrigger sets this entry from bit 6 of register 7, so a camera found with that bit set
  // is switched back here.
  if (app.gaServiceMenuState[3] != 0) {
    app.gaServiceMenuState[3] = 0;
    call.status = Nested(call, REQ_SET_TEST_MODE, set);
  }
  if (par(set, CP_IRIG_B_enabled) != 0 && cam.CamVers.bolOptionIG == 0) {
    par(set, CP_IRIG_B_enabled) = 0;
    call.status = Nested(call, REQ_SET_IRIG_B, KGRAB::GetCamParSetBase());
  }
  // The parser stores 0 here when bit 9 of register 7 is set; types 4 and 5 are then put back to
  // 1.
  if (Type4Or5() && par(set, CP_enable_exchange_columns) == 0) {
    par(set, CP_enable_exchange_columns) = 1;
    call.status = Nested(call, REQ_SET_COLUMN_EXCHANGE, set);
  }
  if (IsLowLightMode(set) != 0) {
    ClearLowLight(set);
    call.status = Nested(call, REQ_SET_FRAME_RATE, set);
  }
  // The grabber must have the new size before a frame is read with it, and gets it only when the
  // settings were read without error.
  if (readStatus == 0) {
    RunStep(call, "grabber size", [&] {
      KGRAB::SetGrabberParam("LineLen", vb::CLng(par(set, CP_LineLen)));
      KGRAB::SetGrabberParam("NumLin", vb::CLng(par(set, CP_NumLin)));
    });
    Frames().ReadAndShowFrame(0, FC_FORGET_FRAME);
  }
  RunStep(call, "frame size", [&] {
    cam.glngNumLin = vb::CLng(par(set, CP_NumLin));
    cam.glngLineLen = vb::CLng(par(set, CP_LineLen));
  });
  KGRAB::UpdateIndicatorLabel();
}

// The camera's name: read with 304; a pending new name is sent with 303
// and kept when that fails; the name goes to the names file.
void ReadCameraName(RequestCall& call) {
  auto& vers = Cam().CamVers;
  const int32_t read = Nested(call, REQ_READ_NAME, call.set);
  // A failed read ends here only when no name is held; a name from an earlier read is still used.
  if (vers.strCameraNameRead.empty() && read != 0) return;
  const std::string mac = IniFile::ReadCameraMAC();
  const std::string stored = IniFile::ReadCameraName(mac);
  if (!vers.strNewName.empty()) {
    vers.strCameraName = vers.strNewName;
    // The pending name is cleared only on success, so a failed write is tried again at the next
    // reading.
    if (Nested(call, REQ_WRITE_WORKING_SET, call.set) == 0) vers.strNewName.clear();
  } else {
    // A blank name from the camera gives way to the one stored under its MAC, which is why that is
    // fetched before WriteCameraName replaces it.
    const std::string name = vb::Trim(vers.strCameraNameRead);
    vers.strCameraName = name.empty() ? stored : name;
  }
  IniFile::WriteCameraName(mac, vers.strCameraName);
}

}  // namespace

void RunReadWorkingSet(RequestCall& call) {
  auto& cam = Cam();
  int32_t readStatus = 0;
  if (Vymar()) {
    Drain(call);
    call.status = readStatus = ReadBackCameraSettings(call.set, call.port);
  } else {
    std::vector<uint8_t> mode, profile;
    int16_t modeCount = 0, profileCount = 0;
    call.status = ReadWorkingSet(call, mode, modeCount, profile, profileCount);
    if (call.status >= 0) {
      if ((App().gLogFlags & LOG_CAMERA) != 0) DoMemoryRequest(call.set, cam.gCommandPort, REQ_READ_WORKING_SET_RAW);
      readStatus = ParseCameraProfile(profile, mode, profileCount, modeCount, call.set);
      // Entry 9 is filled by the parser, so this check has to follow it.
      if (cam.gaProfileMemRegister[9] != 0) Nested(call, REQ_SET_R3C, call.set);
    }
  }
  // Kept aside because the alignment and the steps below may change call.status.
  const int32_t status = call.status;
  if (status >= 0) AlignWithTheCamera(call, readStatus);
  call.status = status;

  RunStep(call, "frame capacity",
          [&] { cam.CamVers.lngEndFrameNumber = DoMemoryRequest(call.set, cam.gCommandPort, REQ_CALC_FRAME_CAPACITY); });
  if (HasWhiteBalanceBlock()) RunStep(call, "camera name", [&] { ReadCameraName(call); });
  RunStep(call, "record state", [&] {
    if (DoMemoryRequest(call.set, call.port, REQ_READ_RECORD_STATE) == 2) {
      DoMemoryRequest(call.set, call.port, REQ_WRITE_INFO_TEXTS);
    }
  });
  if (Type4Or5()) {
    RunStep(call, "exchange parameters", [&] {
      std::string answer = " ";
      int32_t v1 = 0, v2 = 0;
      DoMemoryRequest(KGRAB::GetCamParSetBase(), cam.gCommandPort, REQ_READ_EXCHANGE_PARAMS, v1, v2, answer);
      HexStringToIntArray(answer, App().gaintExchangeParams);
    });
  }
  call.status = status;
}

}  // namespace CamControl
