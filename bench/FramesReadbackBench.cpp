// Reading a recording back from camera memory, against its two peers.
//
// A child process runs two emulated interfaces: on 127.0.111.1 the emulated
// camera sits behind UART 0 and on data channel 0 and holds a recording of
// 1280 x 1024 frames; 127.0.111.2 streams the interface's own pattern at the
// same size. This process opens both through libHpxGBit.so bound by name,
// as the program does (the camera control's own services answer the
// recording's end frame), and runs in interleaved rounds whose order rotates:
// - prefetch: FC_SHOW_FRAME 1..N, the neighbour's grab in flight;
// - item 12: the same with the service menu's item 12 (no prefetch);
// - bare grab: the grab loop of bench_hpxgbit_grab (GRAB_NOWAIT,
//   GET_STATUS_WAIT, the buffer, a copy out) on the pattern interface;
// - requests: requests 214 and 216 alone for frames 1..N.
// Every frame read back is checked (image marker, counter, the camera's
// pattern at every 97th byte); every bare grab against the interface's
// pattern. The program prints frames/s per path and round, then min, median
// and max of the headline ratios, each path over the faster of the two peers
// in each round, and of the ratios to each peer. Exit 1 on a failed read or a
// wrong frame.
//
// Usage: bench_frames_readback [frames, default 200] [rounds, default 5]
//                              [camera model, default 5]

#include <gtest/gtest.h>
#include <QApplication>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchHarness.h"
#include "CamControlServices.h"
#include "ComponentFactory.h"
#include "EmuCameraModel.h"
#include "EmuCameraUart.h"
#include "EmulatedInterface.h"
#include "GbitTestPeers.h"
#include "QvComTestEquipment.h"
#include "QvDevice.h"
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

using namespace CamControl;

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 1024;
constexpr uint16_t kBootpPort = 10071;
const char* const kCameraAddress = "127.0.111.1";
const char* const kPatternAddress = "127.0.111.2";
const char* const kCameraMac = "00-50-C2-10-00-C1";
const char* const kPatternMac = "00-50-C2-10-00-C2";

int gFrames = 200;
int gRounds = 5;
const char* gModel = "5";
int gRecorded = -1;  // the child's pipe: a byte once the recording ends
bool gFailed = false;

// ---- the child: the two interfaces until the pipe closes ----

[[noreturn]] void RunChild(int ready, int stop, int recorded) {
  {
    EmulatedInterface withCamera(kCameraAddress, 0xC1, kWidth, kHeight, kBootpPort, true);
    EmulatedInterface pattern(kPatternAddress, 0xC2, kWidth, kHeight, kBootpPort, true);
    auto camera = std::make_shared<nvi::EmuCamera>(
        *nvi::EmuCameraModel::Find(gModel), std::make_shared<nvi::EmuCameraClock>(nvi::EmuCameraClock::Kind::STEADY));
    nvi::EmuCameraFaults faults = camera->Faults();
    faults.triggerAtFrame = gFrames / 2;
    camera->SetFaults(faults);
    nvi::EmuCameraUart::Attach(*withCamera.serial, camera, withCamera.channel.get());
    std::thread watch([&] {
      while (!camera->IsRecording()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      while (camera->IsRecording()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      char byte = 1;
      if (::write(recorded, &byte, 1) != 1) std::_Exit(2);
    });
    watch.detach();
    char byte = 1;
    if (::write(ready, &byte, 1) != 1) std::_Exit(2);
    while (::read(stop, &byte, 1) > 0) {
    }
  }
  std::_Exit(0);
}

// Frames per second of `frames` calls of `one`, after `before` (untimed);
// false when one of them fails.
bench::Rounds::Run Rate(int frames, std::function<void()> before, std::function<bool(int32_t)> one) {
  return [frames, before = std::move(before), one = std::move(one)](bench::Sample& sample) {
    before();
    const bench::Stopwatch watch;
    for (int32_t n = 1; n <= frames; ++n) {
      if (!one(n)) {
        std::fprintf(stderr, "frame %d failed\n", n);
        return false;
      }
    }
    sample.Set("frames/s", frames / watch.Elapsed().wall);
    return true;
  };
}

class Readback : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    ResetFramesState();
    QvDevice::SetFallbackPause(50);
    QvComTestEquipment::UseHostNetwork(std::make_shared<gbittest::ScriptedNetwork>("127.0.0.1", "255.0.0.0"));
    QvComTestEquipment::RedirectBroadcasts({kCameraAddress, kPatternAddress});
    QvComTestEquipment::RedirectBroadcastPort(68, kBootpPort);
    QString message;
    pictor.reset(qv::platform::ComponentFactory::CreateControl("PICTORLib.Pictor", nullptr, &message));
    ASSERT_NE(pictor, nullptr) << message.toStdString();
    picture = std::make_unique<PictorPicture>(pictor.get());
    auto& n = *neighbours;
    InstallNeighbours(
        {&cameraModule, &n.main, &n.trigger, &n.files, &module, &n.setup, picture.get(), &n.service, &n.profile});
    App().gaCamParSetIndex[0][1] = kSet;
    App().gLogFlags = LOG_ERROR;
  }
  void TearDown() override {
    CloseCameraLinkSerial(PORT_CAMERA_LINK);
    CloseGrabber(kPatternDevice, 0);
    CloseGrabber(App().gDeviceNumber, 0);
    FlatApis::FreeCLLibrary();
    InstallNeighbours({});
    picture.reset();
    pictor.reset();
    QvComTestEquipment::Reset();
    QvDevice::SetFallbackPause(4000);
    ResetFramesState();
    CamFixture::TearDown();
  }

  std::string OpenText() {
    WriteFile(dataFolder / "x.cam",
              "[cam/mode]\r\nLinelen=" + std::to_string(kWidth) + "\r\nNumlin=" + std::to_string(kHeight) + "\r\n");
    WriteFile(dataFolder / "hpxgb.ini", std::string("[CAMERA_REL]\r\nAdapterMAC=") + gbittest::kAdapterMac +
                                            "\r\nCameraMAC00=" + kCameraMac + "\r\nCameraMAC01=" + kPatternMac +
                                            "\r\n[TORVIK_PARAMS]\r\nAnswerTimeOut=100\r\n");
    return (dataFolder / "x.cam").string() + ";cam/mode;" + (dataFolder / "hpxgb.ini").string();
  }

  // A pending neighbour's grab is collected, so that the next path starts
  // with nothing in flight.
  static void Settle() {
    if (Cam().gGrabPending != 0) GrabFrame(GRAB_GET_STATUS_WAIT, App().gDeviceNumber, 0);
    Cam().gGrabPending = 0;
    Readout().gPrefetchFrame = 0;
    Readout().gLastFrameRead = 0;
  }

  static bool CheckReadBack(int32_t n) {
    const auto* frame = reinterpret_cast<const uint8_t*>(Readout().gLastFrameBuffer);
    if (frame == nullptr) return false;
    const auto iif = ReadIif(Readout().gLastFrameBuffer);
    if (IifWord(iif, 0) != IMAGE_MARKER || Cam().CamVers.lngIifFrameCounter != n) return false;
    for (int64_t o = IIF_BYTES; o < int64_t{kWidth} * kHeight; o += 97) {
      if (frame[o] != static_cast<uint8_t>(o % kWidth + 3 * (o / kWidth) + 29 * n)) return false;
    }
    return true;
  }

  static constexpr int16_t kSet = 1;
  static constexpr int32_t kPatternDevice = 1;
  CamControlServices cameraModule;
  FrameReadoutModule module;
  std::unique_ptr<QWidget> pictor;
  std::unique_ptr<PictorPicture> picture;
};

TEST_F(Readback, ShowFrameAgainstTheBareGrabAndTheRequests) {
  const std::string text = OpenText();
  ASSERT_NO_FATAL_FAILURE(GbitCameraSession::OpenAndIdentify(text, kSet, kWidth, kHeight));

  // The recording: N frames, the trigger in the middle.
  ASSERT_NO_FATAL_FAILURE(GbitCameraSession::RecordAndReadBack(kSet, gFrames, gFrames - gFrames / 2, [] {
    char byte = 0;
    ASSERT_EQ(::read(gRecorded, &byte, 1), 1);
  }));

  // The pattern interface as the second grabber.
  ASSERT_EQ(OpenGrabber(text, kPatternDevice, 101), 0);
  ASSERT_EQ(KGRAB::KgrabSetParamLogged("LineLen", std::to_string(kWidth), kPatternDevice), 0);
  ASSERT_EQ(KGRAB::KgrabSetParamLogged("NumLin", std::to_string(kHeight), kPatternDevice), 0);
  std::vector<uint8_t> copy(static_cast<size_t>(kWidth) * kHeight);
  PatternFrameCheck check;
  auto bareGrab = [&](int32_t) {
    if (FlatApis::kgrab_grab(GRAB_NOWAIT, kPatternDevice) != 0 ||
        FlatApis::kgrab_grab(GRAB_GET_STATUS_WAIT, kPatternDevice) != 0)
      return false;
    const void* buffer = FlatApis::kgrab_getbufptr(kPatternDevice);
    if (buffer == nullptr) return false;
    std::memcpy(copy.data(), buffer, copy.size());
    return check.Check(copy);
  };
  auto show = [](int32_t n) { return ReadAndShowFrame(n, FC_SHOW_FRAME) == 0 && CheckReadBack(n); };
  auto requests = [](int32_t n) {
    return DoMemoryRequest(kSet, PORT_CAMERA_LINK, REQ_FRAME_ADDRESS, n) >= 0 &&
           DoMemoryRequest(kSet, PORT_CAMERA_LINK, REQ_WRITE_CONTROL1B) >= 0;
  };

  // Each path starts with nothing in flight, the service menu's item 12 on
  // for its own path only.
  auto prepare = [](int item12) {
    return [item12] {
      Settle();
      App().gaServiceMenuState[12] = item12;
    };
  };
  std::printf("%d x %d, %d frames per path and round\n", kWidth, kHeight, gFrames);
  bench::Rounds rounds(gRounds);
  rounds.ShowRounds(true);
  const size_t prefetch = rounds.Side("prefetch", Rate(gFrames, prepare(0), show));
  const size_t item12 = rounds.Side("item 12", Rate(gFrames, prepare(1), show));
  const size_t grab = rounds.Side("bare grab", Rate(gFrames, prepare(0), bareGrab));
  const size_t request = rounds.Side("requests 214+216", Rate(gFrames, prepare(0), requests));
  const bool ok = rounds.Go();
  Settle();
  App().gaServiceMenuState[12] = 0;
  if (!ok) {
    std::fprintf(stderr, "a path failed or read a wrong frame\n");
    gFailed = true;
    return;
  }
  rounds.PrintSides();
  // The headlines: over the faster of the two peers, round by round.
  rounds.PrintRatioToBest(prefetch, {grab, request}, "frames/s");
  rounds.PrintRatioToBest(item12, {grab, request}, "frames/s");
  rounds.PrintRatio(prefetch, grab, "frames/s");
  rounds.PrintRatio(prefetch, request, "frames/s");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) gFrames = std::max(2, std::atoi(argv[1]));
  if (argc > 2) gRounds = std::max(1, std::atoi(argv[2]));
  if (argc > 3) gModel = argv[3];
  int ready[2], stop[2], recorded[2];
  if (::pipe(ready) != 0 || ::pipe(stop) != 0 || ::pipe(recorded) != 0) return 2;
  const pid_t child = ::fork();
  if (child < 0) return 2;
  if (child == 0) {
    ::close(ready[0]);
    ::close(stop[1]);
    ::close(recorded[0]);
    RunChild(ready[1], stop[0], recorded[1]);
  }
  ::close(ready[1]);
  ::close(stop[0]);
  ::close(recorded[1]);
  char byte = 0;
  if (::read(ready[0], &byte, 1) != 1) {
    std::fprintf(stderr, "the emulators did not start\n");
    return 2;
  }
  gRecorded = recorded[0];
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int fakeArgc = 1;
  QApplication application(fakeArgc, argv);
  ::testing::InitGoogleTest(&fakeArgc, argv);
  const int result = RUN_ALL_TESTS();
  ::close(stop[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return result != 0 || gFailed ? 1 : 0;
}
