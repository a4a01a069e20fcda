// The live picture and a recording read back through the grabber library
// itself: libHpxGBit.so bound by name, an emulated interface on 127.0.0.160
// to 127.0.0.162 with the
// emulated camera behind its UART 0 and on its data channel, the camera's
// serial channel through SerBridge, and the picture control itself. Every
// frame carries the image marker and its counter's pattern; the picture
// control does not touch the grabber's buffers once the grabber is closed.
// (The camera library takes only widths of a multiple of 4: frames of other
// widths are tested with the grabber stand-in.)

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "ComponentFactory.h"
#include "EmuCameraModel.h"
#include "EmuCameraUart.h"
#include "GbitTestPeers.h"
#include "QvComTestEquipment.h"
#include "QvDevice.h"
#include "UiTest.h"
#include "channel/CameraLinkLibrary.h"
#include "channel/SerialTransport.h"
#include "flat/FlatApis.h"
#include "grabber/GrabberParams.h"
#include "log/LogFlags.h"
#include "memory/MemoryRequest.h"
#include "memory/RecordSequences.h"
#include "neighbours/Neighbours.h"
#include "readout/FrameInformation.h"
#include "readout/FrameReadoutModule.h"
#include "readout/FramesState.h"
#include "readout/GrabberAccess.h"
#include "readout/PictorPicture.h"
#include "readout/ReadAndShowFrame.h"
#include "requests/RemoteCamera.h"
#include "testing/CamFixture.h"
#include "testing/GbitCameraSession.h"
#include "testing/GbitLiveFixture.h"

using namespace CamControl;

namespace {

class GbitLive : public GbitLiveFixture {};

TEST_F(GbitLive, FiftyLiveFramesCarryTheirMarkerAndPatternAndThePictureForgetsThemAtTheClose) {
  Connect("127.0.0.160", 0xA0, "3", 256, 64);
  ASSERT_EQ(ReadAndShowFrame(0, FC_LIVE_START), 0);
  int32_t lastCounter = -1;
  for (int i = 1; i <= 50; ++i) {
    ASSERT_EQ(ReadAndShowFrame(i, FC_LIVE_NEXT), 0) << i;
    const auto* frame = reinterpret_cast<const uint8_t*>(Readout().gLiveBufferPtr);
    ASSERT_NE(frame, nullptr);
    const auto iif = ReadIif(Readout().gLiveBufferPtr);
    ASSERT_EQ(IifWord(iif, 0), IMAGE_MARKER) << i;
    const int32_t counter = iif[4] | iif[5] << 8;
    EXPECT_GT(counter, lastCounter) << "a new frame each time";
    lastCounter = counter;
    for (int64_t o = IIF_BYTES; o < 256 * 64; o += 97) {
      ASSERT_EQ(frame[o], (o % 256 + 3 * (o / 256) + 29 * counter) % 256) << i << " at " << o;
    }
  }
  EXPECT_EQ(picture->ImageWidth(), 256);
  const int32_t grey = picture->GetSourceGreyLevel(10, 10);
  EXPECT_EQ(grey, reinterpret_cast<const uint8_t*>(Readout().gLiveBufferPtr)[(63 - 10) * 256 + 10]);
  EXPECT_EQ(ReadAndShowFrame(0, FC_LIVE_STOP), 0);

  // The grabber frees its buffers: a refill and a pixel query afterwards
  // read none of them.
  EXPECT_EQ(CloseGrabber(App().gDeviceNumber, 0), 0);
  picture->SetPaint(true);
  ASSERT_TRUE(qv::platform::LateBound::Set(pictor.get(), "DisplayBrightness", 0.5));
  picture->Refresh();
  EXPECT_EQ(picture->GetSourceGreyLevel(10, 10), 0);
}

TEST_F(GbitLive, TwentyRecordedFramesAreReadBackWithTheirCountersAndPatterns) {
  App().gDeviceNumber = 2;
  Connect("127.0.0.162", 0xA2, "3", 256, 64);
  auto& vers = Cam().CamVers;
  nvi::EmuCameraFaults faults = camera->Faults();
  faults.triggerAtFrame = 10;
  camera->SetFaults(faults);
  ASSERT_NO_FATAL_FAILURE(GbitCameraSession::RecordAndReadBack(kSet, 20, 10, [this] {
    while (camera->IsRecording()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }));
  for (int32_t n = 1; n <= 20; ++n) {
    ASSERT_EQ(ReadAndShowFrame(n, FC_READ_FRAME), 0) << n;
    const auto* frame = reinterpret_cast<const uint8_t*>(Readout().gLastFrameBuffer);
    ASSERT_NE(frame, nullptr);
    const auto iif = ReadIif(Readout().gLastFrameBuffer);
    ASSERT_EQ(IifWord(iif, 0), IMAGE_MARKER) << n;
    EXPECT_EQ(vers.lngIifFrameCounter, n);
    EXPECT_EQ((iif[7] & 4) != 0, n == 10) << "the trigger frame's flag";
    for (int64_t o = IIF_BYTES; o < 256 * 64; o += 89) {
      ASSERT_EQ(frame[o], (o % 256 + 3 * (o / 256) + 29 * n) % 256) << n << " at " << o;
    }
  }
}

}  // namespace
