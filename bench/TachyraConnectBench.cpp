// The main window's connection and a camera lost in live mode.
//
// A child process runs one emulated interface (127.0.112.20) with the
// emulated camera 7500 behind its UART 0 and on its data channel 0. This
// process connects the camera as the main window's reconnection does
// (frmMain::InitGrabberCamera with the progress steps, then a first live
// frame: FC_LIVE_START, FC_LIVE_NEXT), libHpxGBit.so bound by name, the
// camera's serial channel through SerBridge, the program's own wait service
// (Qt's event loop), offscreen.
//
// Connection rounds: the time from the call to the first live frame shown,
// beside its comparator measured in the same round, the sum of the fixed
// waits the connection took (the program's sleeps and tmrSerial's pauses,
// seen by the wait service, and the grabber library's own: 100 ms after the
// address assignment of each open, 500 ms at each close of a connected
// grabber), and their ratio; beside them the serial reads that ran out
// their time-out (the reads to the silence after an answer and the answers
// shorter than the read asks, which the connection's requests make) and
// the rest: the answers and the work.
//
// Lost-camera rounds: live mode runs, and 500 ms into it the child is
// stopped (SIGSTOP: the interface answers nothing). In the "stop" rounds
// Stop is pressed 1500 ms later (DoStopActions, as the stop button does);
// in the "lost" rounds nothing is pressed and live ends by itself. A timer
// of the window thread ticks every 5 ms meanwhile; the largest gap between
// its ticks from the stop of the child until DoLiveNow has returned is the
// window thread's longest stall. Printed: that gap, the time from Stop (or
// from the child's stop) to the end of the live loop and to the return of
// DoLiveNow, and live's result (-50 and "Timeout" when lost). The child
// goes on afterwards and the camera is connected anew.
// Exit 1 when a connection or its first frame fails, when a live loop does
// not end, or when the stop rounds end with a failure.
//
// Usage: bench_tachyra_connect [connection rounds, default 5] [lost-camera rounds, default 2]
//                              [log file: the camera's and the grabber's log lines go there]
// The host network is faked (one adapter at 127.0.0.1/8 on loopback);
// broadcasts go to the emulator only.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppState.h"
#include "BenchHarness.h"
#include "CamControlServices.h"
#include "CamState.h"
#include "EmuCameraModel.h"
#include "EmuCameraUart.h"
#include "EmuData.h"
#include "EmuDevice.h"
#include "EmuSerial.h"
#include "GbitTestPeers.h"
#include "QvComTestEquipment.h"
#include "QvDevice.h"
#include "channel/CameraLinkLibrary.h"
#include "channel/QtWaitService.h"
#include "channel/SerialTransport.h"
#include "defaults/MemoryAddress.h"
#include "flat/FlatApis.h"
#include "ident/Identification.h"
#include "log/LogFlags.h"
#include "log/WriteLog.h"
#include "memory/MemoryRequest.h"
#include "neighbours/Neighbours.h"
#include "readout/FrameReadoutModule.h"
#include "readout/FramesState.h"
#include "readout/GrabberAccess.h"
#include "testing/CamFixture.h"
#include "texts/LanguageFile.h"
#include "window/frmMain.h"

using namespace CamControl;

namespace {

constexpr uint16_t kBootpPort = 10073;
constexpr const char* kAddress = "127.0.112.20";
constexpr const char* kMac = "00-50-C2-10-00-E0";
constexpr uint8_t kMacLast = 0xE0;
constexpr int32_t kWidth = 640, kHeight = 480;
// The grabber library's own pauses: after the address assignment of an
// open, and when a connected grabber is closed.
constexpr double kOpenPauseMs = 100, kClosePauseMs = 500;

int gConnectRounds = 5;
int gLostRounds = 2;
bool gFailed = false;
std::string gLogFile;
pid_t gChild = -1;
int gStop = -1;

// ---- the child: the interface with the camera until the pipe closes ----

// The camera holds the memory word this program gave it for its sensor in
// an earlier session (fresh from the factory its status word differs), and
// the working set it was left with.
void KeepMemoryWordOfAnEarlierSession(nvi::EmuCamera& camera) {
  auto reply = [&](const char* command) {
    camera.Receive(command);
    std::string text;
    for (const auto& [due, byte] : camera.TakeScheduled()) text.push_back(static_cast<char>(byte));
    return text;
  };
  std::string version = reply(":v");
  std::string extended = reply(":V");
  IdentifyCamera(version, extended, Cam().CamVers, 1);
  SetReadAddress(kHeight, kWidth);
  char word[16];
  std::snprintf(word, sizeof word, "%08X", static_cast<unsigned>(Cam().CamVers.lngMemoryConfig) & ~16u);
  reply((std::string(":R1") + word).c_str());
  char window[16];
  std::snprintf(window, sizeof window, ":d000000%03X%03X", static_cast<unsigned>(kWidth),
                static_cast<unsigned>(kHeight));
  reply(window);
}

[[noreturn]] void RunChild(int ready, int stop) {
  {
    nvi::EmuOptions options;
    options.address = kAddress;
    options.identity.mac[5] = kMacLast;
    gbittest::EmulatedCamera interface(options);
    if (!interface.Start()) std::_Exit(2);
    interface.device.SetPowerUpRegister(0x0C, static_cast<uint32_t>(kWidth * kHeight));
    interface.device.SetPowerUpRegister(0x10, static_cast<uint32_t>(kWidth));
    interface.device.SetPowerUpRegister(0x14, static_cast<uint32_t>(kHeight));
    interface.channel->SetRate(50.0 * kWidth * kHeight);
    auto camera = std::make_shared<nvi::EmuCamera>(
        *nvi::EmuCameraModel::Find("7500"), std::make_shared<nvi::EmuCameraClock>(nvi::EmuCameraClock::Kind::STEADY));
    KeepMemoryWordOfAnEarlierSession(*camera);
    nvi::EmuCameraUart::Attach(*interface.serial, camera, interface.channel.get());
    char byte = 1;
    if (::write(ready, &byte, 1) != 1) std::_Exit(2);
    while (::read(stop, &byte, 1) > 0) {
    }
  }
  std::_Exit(0);
}

// Forks the child (before any thread of this process runs).
bool StartChild() {
  int ready[2], stop[2];
  if (::pipe(ready) != 0 || ::pipe(stop) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::close(ready[0]);
    ::close(stop[1]);
    RunChild(ready[1], stop[0]);
  }
  ::close(ready[1]);
  ::close(stop[0]);
  gChild = child;
  gStop = stop[1];
  char byte = 0;
  const bool up = ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  return up;
}

// ---- the measurement ----

// The program's wait service, summing the fixed waits the program takes:
// its sleeps and the pauses of tmrSerial (each armed pause is waited out).
class MeasuredWaits : public QtWaitService {
 public:
  void Sleep(uint32_t milliseconds) override {
    slept += milliseconds;
    QtWaitService::Sleep(milliseconds);
  }
  void SetTimer(Timer timer, int32_t intervalMs, bool enabled) override {
    if (timer == TMR_SERIAL && enabled && intervalMs > 0) paused += static_cast<uint64_t>(intervalMs);
    QtWaitService::SetTimer(timer, intervalMs, enabled);
  }
  uint64_t slept = 0, paused = 0;
};

// kgrab_open and kgrab_close counted on their way to the library.
using OpenCall = int32_t (*)(const char*, int32_t);
using CloseCall = int32_t (*)(int32_t);
OpenCall gOpen = nullptr;
CloseCall gClose = nullptr;
std::atomic<int> gOpens{0}, gConnectedCloses{0};
bool gOpened = false;
int32_t CountedOpen(const char* text, int32_t device) {
  ++gOpens;
  const int32_t r = gOpen(text, device);
  gOpened = r >= 0;
  return r;
}
int32_t CountedClose(int32_t device) {
  if (gOpened) ++gConnectedCloses;
  gOpened = false;
  return gClose(device);
}

// The serial library's reads: one that returns fewer bytes than asked ran
// out its time-out (a read to the silence after an answer, or an answer
// shorter than asked); those time-outs are summed. The reads run off the
// window thread.
using SerialCall = int32_t (*)(void*, char*, uint32_t*, uint32_t);
SerialCall gRead = nullptr;
std::atomic<uint64_t> gReadTimeoutsMs{0};
std::atomic<int> gReadTimeouts{0};
int32_t CountedRead(void* ref, char* buffer, uint32_t* count, uint32_t timeoutMs) {
  const uint32_t asked = *count;
  const int32_t r = gRead(ref, buffer, count, timeoutMs);
  if (r < 0 || *count < asked) {
    gReadTimeoutsMs += timeoutMs;
    ++gReadTimeouts;
  }
  return r;
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class TachyraConnect : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    CamControl::InstallWaitService(&waits);
    ResetFramesState();
    QvDevice::SetFallbackPause(50);
    QvComTestEquipment::UseHostNetwork(std::make_shared<gbittest::ScriptedNetwork>("127.0.0.1", "255.0.0.0"));
    QvComTestEquipment::RedirectBroadcasts({kAddress});
    QvComTestEquipment::RedirectBroadcastPort(68, kBootpPort);
    App().gstrLangTextFile = KGRAB::LanguageTextFilePath(0);
    ASSERT_EQ(KGRAB::LoadLanguageFile(), 0);
    App().gstrCamFile = (dataFolder / "CORVA.CAM").string();
    App().gLogFlags = LOG_ERROR;
    if (!gLogFile.empty()) {
      App().gLogFlags |= LOG_CAMERA | LOG_GRAB;
      App().gstrLogFile = gLogFile;
    }
    App().gbolfrmMainLoaded = -1;
    modWritelog::SetCounterSource(
        [] {
          return std::chrono::duration_cast<std::chrono::microseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
              .count();
        },
        1000000);
    modWritelog::ElapsedTime(false);
    auto& n = *neighbours;
    InstallNeighbours({&camera, &form, &n.trigger, &n.files, &frames, &n.setup, nullptr, &n.service, &n.profile});
    form.Load();
    form.Show(nullptr);
    WriteFile(dataFolder / "CORVA.CAM", "[bench/connect]\r\nLineLen=" + std::to_string(kWidth) +
                                            "\r\nNumLin=" + std::to_string(kHeight) + "\r\nFrameRate=50\r\n");
    WriteFile(dataFolder / "hpxgb.ini", std::string("[CAMERA_REL]\r\nAdapterMAC=") + gbittest::kAdapterMac +
                                            "\r\nCameraMAC00=" + kMac + "\r\n");
    FlatApis::kgrab_setparam("SetMACAddress", kMac, App().gDeviceNumber);
    gOpen = reinterpret_cast<OpenCall>(FlatApis::Bind("HpxGBit", "kgrab_open"));
    gClose = reinterpret_cast<CloseCall>(FlatApis::Bind("HpxGBit", "kgrab_close"));
    FlatApis::OverrideForTest("HpxGBit", "kgrab_open", reinterpret_cast<void*>(&CountedOpen));
    FlatApis::OverrideForTest("HpxGBit", "kgrab_close", reinterpret_cast<void*>(&CountedClose));
    gRead = reinterpret_cast<SerialCall>(FlatApis::Bind("SerBridge", "clSerialReadStdCall"));
    FlatApis::OverrideForTest("SerBridge", "clSerialReadStdCall", reinterpret_cast<void*>(&CountedRead));
  }
  void TearDown() override {
    CloseCameraLinkSerial(PORT_CAMERA_LINK);
    CloseGrabber(App().gDeviceNumber, 0);
    FlatApis::OverrideForTest("HpxGBit", "kgrab_open", nullptr);
    FlatApis::OverrideForTest("HpxGBit", "kgrab_close", nullptr);
    FlatApis::OverrideForTest("SerBridge", "clSerialReadStdCall", nullptr);
    FlatApis::kgrab_close(App().gDeviceNumber);
    FlatApis::FreeCLLibrary();
    form.Unload();
    InstallNeighbours({});
    QvComTestEquipment::Reset();
    QvDevice::SetFallbackPause(4000);
    ResetFramesState();
    CamControl::InstallWaitService(nullptr);
    CamFixture::TearDown();
  }

  // The reconnection's connection and first live frame: the milliseconds to
  // the first frame and the fixed waits taken until then.
  bool Connect(double& toFirstFrameMs, double& fixedMs, double& silenceMs, int& silences) {
    const uint64_t slept0 = waits.slept, paused0 = waits.paused;
    const uint64_t silence0 = gReadTimeoutsMs;
    const int silences0 = gReadTimeouts;
    const int opens0 = gOpens, closes0 = gConnectedCloses;
    const auto t0 = std::chrono::steady_clock::now();
    const int32_t connected = form.InitGrabberCamera(true, 3, false);
    int32_t first = -1;
    if (connected == 0) {
      frames.ReadAndShowFrame(0, FC_LIVE_START);
      first = frames.ReadAndShowFrame(0, FC_LIVE_NEXT);
      if (first == -50) {
        frames.ReadAndShowFrame(0, FC_LIVE_START);
        first = frames.ReadAndShowFrame(0, FC_LIVE_NEXT);
      }
    }
    toFirstFrameMs = Ms(std::chrono::steady_clock::now() - t0);
    fixedMs = static_cast<double>(waits.slept - slept0 + waits.paused - paused0) +
              kOpenPauseMs * (gOpens - opens0) + kClosePauseMs * (gConnectedCloses - closes0);
    silenceMs = static_cast<double>(gReadTimeoutsMs - silence0);
    silences = gReadTimeouts - silences0;
    if (connected == 0) frames.ReadAndShowFrame(0, FC_LIVE_STOP);
    const bool shown = first == 0 && Readout().gLastFrameBuffer != 0;
    if (connected != 0 || !shown) {
      std::fprintf(stderr, "the connection gave %d, its first live frame %d\n", connected, first);
      gFailed = true;
    }
    return !gFailed;
  }

  struct Lost {
    double gapMs = 0, toLoopEndMs = 0, toReturnMs = 0;
    int32_t result = 0;
    std::string status;
  };

  // Live mode with the child stopped 500 ms into it; with `pressStop`, Stop
  // 1500 ms after that.
  Lost LoseCamera(bool pressStop) {
    using Clock = std::chrono::steady_clock;
    Lost lost;
    Clock::time_point stoppedAt{}, stopPressedAt{}, loopEnded{}, lastTick{};
    bool measuring = false;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      const auto now = Clock::now();
      if (measuring) lost.gapMs = std::max(lost.gapMs, Ms(now - lastTick));
      lastTick = now;
      if (measuring && loopEnded == Clock::time_point{} && App().gbolLiveLoopActive != 0 &&
          App().gActionState != ACTION_LIVE)
        loopEnded = now;
    });
    ticker.start(5);
    QTimer::singleShot(500, [&] {
      ::kill(gChild, SIGSTOP);
      stoppedAt = lastTick = Clock::now();
      measuring = true;
    });
    if (pressStop) {
      QTimer::singleShot(2000, [&] {
        stopPressedAt = Clock::now();
        form.DoStopActions();
      });
    }
    // A loop that does not end by itself within a minute is stopped.
    QTimer::singleShot(60000, [&] {
      if (App().gbolLiveLoopActive != 0) {
        std::fprintf(stderr, "live did not end within a minute\n");
        gFailed = true;
        form.DoStopActions();
      }
    });
    lost.result = form.DoLiveNow(0);
    const auto returned = Clock::now();
    measuring = false;
    ticker.stop();
    lost.status = form.Model()("lblStatus").caption;
    const Clock::time_point from = pressStop ? stopPressedAt : stoppedAt;
    if (loopEnded == Clock::time_point{}) loopEnded = returned;
    lost.toLoopEndMs = Ms(loopEnded - from);
    lost.toReturnMs = Ms(returned - from);
    ::kill(gChild, SIGCONT);
    return lost;
  }

  MeasuredWaits waits;
  frmMain form;
  CamControlServices camera;
  FrameReadoutModule frames;
};

TEST_F(TachyraConnect, ConnectionAndALostCamera) {
  bench::Heading("connection: the reconnection to its first live frame, beside the fixed waits it took "
                 "(%d x %d, camera 7500)",
                 kWidth, kHeight);
  bench::Series total{"connection to the first live frame", "ms", {}};
  bench::Series fixed{"fixed waits of the connection", "ms", {}};
  bench::Series silent{"reads that ran out their time-out", "ms", {}};
  bench::Series rest{"the rest: answers and work", "ms", {}};
  // The reads that ran out their time-out are reads the connection's
  // requests make to the silence after an answer, or of more characters than
  // the camera answers: waits of the requests themselves, as the sleeps are.
  bench::Series waitsOfRequests{"fixed waits and reads to the silence", "ms", {}};
  for (int round = 1; round <= gConnectRounds && !gFailed; ++round) {
    double ms = 0, fixedMs = 0, silenceMs = 0;
    int silences = 0;
    if (!Connect(ms, fixedMs, silenceMs, silences)) break;
    total.Add(ms);
    fixed.Add(fixedMs);
    silent.Add(silenceMs);
    rest.Add(ms - fixedMs - silenceMs);
    waitsOfRequests.Add(fixedMs + silenceMs);
    std::printf("  round %d: %7.0f ms to the first live frame, fixed waits %5.0f ms, ratio %.2f; %d reads ran out "
                "their time-out, %5.0f ms\n",
                round, ms, fixedMs, ms / fixedMs, silences, silenceMs);
  }
  bench::Print(total);
  bench::Print(fixed);
  bench::Print(silent);
  bench::Print(rest);
  bench::Print(waitsOfRequests);
  bench::Series ratio = bench::Ratio(total, fixed);
  ratio.unit = "connection / fixed waits";
  bench::Print(ratio);
  bench::Series ratioAll = bench::Ratio(total, waitsOfRequests);
  ratioAll.unit = "connection / (fixed waits and reads to the silence)";
  bench::Print(ratioAll);

  bench::Heading("a camera lost in live mode: the interface stopped 500 ms into live");
  bench::Series gaps{"window thread's longest gap", "ms", {}};
  for (int round = 1; round <= gLostRounds && !gFailed; ++round) {
    for (bool pressStop : {true, false}) {
      const Lost lost = LoseCamera(pressStop);
      gaps.Add(lost.gapMs);
      std::printf("  round %d, %s: longest gap %6.0f ms; to the end of the loop %6.0f ms, to DoLiveNow's return "
                  "%6.0f ms; result %d, status \"%s\"\n",
                  round, pressStop ? "Stop pressed 1500 ms after" : "nothing pressed", lost.gapMs, lost.toLoopEndMs,
                  lost.toReturnMs, lost.result, lost.status.c_str());
      if (pressStop && lost.result != 0) gFailed = true;
      double ms = 0, fixedMs = 0, silenceMs = 0;
      int silences = 0;
      if (!Connect(ms, fixedMs, silenceMs, silences)) break;
    }
  }
  bench::Print(gaps);
  EXPECT_FALSE(gFailed);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) gConnectRounds = std::max(1, std::atoi(argv[1]));
  if (argc > 2) gLostRounds = std::max(0, std::atoi(argv[2]));
  if (argc > 3) gLogFile = argv[3];
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (!StartChild()) {
    std::fprintf(stderr, "the emulator did not start\n");
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int fakeArgc = 1;
  QApplication application(fakeArgc, argv);
  ::testing::InitGoogleTest(&fakeArgc, argv);
  const int result = RUN_ALL_TESTS();
  ::kill(gChild, SIGCONT);
  ::close(gStop);
  int status = 0;
  ::waitpid(gChild, &status, 0);
  return result != 0 || gFailed ? 1 : 0;
}
