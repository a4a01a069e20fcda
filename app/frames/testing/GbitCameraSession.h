#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "AppState.h"
#include "CamState.h"
#include "channel/CameraLinkLibrary.h"
#include "channel/SerialTransport.h"
#include "grabber/GrabberParams.h"
#include "memory/MemoryRequest.h"
#include "memory/RecordSequences.h"
#include "readout/GrabberAccess.h"
#include "requests/RemoteCamera.h"

// What the tests and the benchmark that read an emulated camera through the
// grabber library itself share: the grabber opened and the camera reached
// and identified over the Camera Link serial channel, and a recording made
// in the camera's memory and its frame table read. A step that fails fails
// the calling test (call through ASSERT_NO_FATAL_FAILURE). Test thread only.
namespace GbitCameraSession {

// Opens the grabber of App().gDeviceNumber from `text` at width x height,
// the camera's serial channel, and identifies the camera of parameter set
// `set` (1000 frames/s).
inline void OpenAndIdentify(const std::string& text, int16_t set, int32_t width, int32_t height) {
  using namespace CamControl;
  ASSERT_EQ(OpenGrabber(text, App().gDeviceNumber, 100), 0);
  // The frame size as the connection sets it.
  ASSERT_EQ(KGRAB::SetGrabberParam("LineLen", width), 0);
  ASSERT_EQ(KGRAB::SetGrabberParam("NumLin", height), 0);
  LoadCameraLinkLibrary(-1);
  Cam().gCommandPort = PORT_CAMERA_LINK;
  InitCameraLinkSerial(PORT_CAMERA_LINK);
  ASSERT_NE(Cam().gSerialRef, nullptr);
  App().gaCamPar(set, CP_LineLen) = width;
  App().gaCamPar(set, CP_NumLin) = height;
  App().gaCamPar(set, CP_FrameRate) = 1000;
  Cam().glngLineLen = width;
  Cam().glngNumLin = height;
  ASSERT_EQ(RemoteCamera(set, PORT_CAMERA_LINK, REQ_IDENTIFY_CAMERA), 0);
  ASSERT_EQ(Cam().glngLineLen, width);
  ASSERT_EQ(Cam().glngNumLin, height);
}

// Records into the whole memory, one sequence, `trailer` frames after the
// trigger (the emulated camera triggers itself), waits for its end with
// `waitForEnd` and reads the recording's layout, which must hold `frames`
// frames; the recording's end frame is then `frames`.
inline void RecordAndReadBack(int16_t set, int32_t frames, int32_t trailer, const std::function<void()>& waitForEnd) {
  using namespace CamControl;
  auto& vers = Cam().CamVers;
  auto run = [set](int32_t request, int32_t value1 = 0, int32_t value2 = 0) {
    return DoMemoryRequest(set, PORT_CAMERA_LINK, request, value1, value2);
  };
  vers.lngEndFrameNumber = run(REQ_CALC_FRAME_CAPACITY);
  ASSERT_GE(vers.lngEndFrameNumber, frames) << "the camera's memory holds too few frames";
  App().gaCamPar(set, CP_Sequence_Count) = 1;
  InitRecordSequences(1);
  run(REQ_SETUP_RING, 0, vers.lngEndFrameNumber);
  vers.lngTrailerCount = trailer;
  run(REQ_START_RECORD_AFTER_STOP);
  waitForEnd();
  run(REQ_READ_RECORD_ALL);
  ASSERT_EQ(vers.lngWriteFrameAct, frames);
  vers.lngEndFrameNumber = frames;
}

}  // namespace GbitCameraSession
