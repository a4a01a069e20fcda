// The main window's live mode against the bare grab loop on the same device.
//
// A child process runs one emulated interface (127.0.112.1) with the
// emulated camera 7500 behind its UART 0 and on its data channel 0. This
// process connects the camera as the main window does (libHpxGBit.so bound
// by name, the camera's serial channel through SerBridge), with the real
// frame read-out and the real picture control Pictor1 of the window
// (offscreen), and runs in rounds whose order alternates:
// - live: frmMain::DoLiveNow with a time limit (the loop grabs the next
//   frame only after it showed the last one);
// - bare: after request 208 (the live memory) the grab loop of
//   bench_hpxgbit_grab (GRAB_NOWAIT, GET_STATUS_WAIT, kgrab_getbufptr, a copy
//   out) for as long.
// Cases: 1280 x 1024 grey 8 paced at 50 and at 100 frames/s (the
// interface's data channel sends at that many image bytes per second) and
// unpaced, and 640 x 480 unpaced (the camera's working set smaller than its
// sensor), where the loop's cost per frame weighs most. Every frame shown by the live loop and every bare frame
// is checked against the camera's pattern for the counter in its
// information field; a counter that skips counts the frames between as
// lost. Per path and round the program prints frames/s, frames lost and CPU
// per frame of the user-interface thread and of the other threads (the
// grabber's and the reception's; each thread's own CPU clock), the picture's
// paints and the yields that waited per live frame, the rate from the first
// frame to the last (the loops without their start and stop: the live
// mode's stop alone waits at least 250 ms for the camera) and the time
// before the first and after the last frame, then min, median and max of the
// live/bare ratios. The steady CPU per frame is read from the threads' CPU
// clocks at the first and at the last frame, without the check of the frames
// (and the clock reads) in between: the loops' own cost, without the live
// mode's start and stop. The targets (medians of 0.95 or more for the rate
// from the first frame to the last, 1.2 or less for the steady UI CPU per
// frame) are judged on these. Exit 1 on a failed grab, a live loop that did
// not end with its time limit, or a wrong frame.
//
// Usage: bench_tachyra_live [milliseconds per round, default 2000] [rounds, default 5]
//                           [only the case 0 .. 3]
// The host network is faked (one adapter at 127.0.0.1/8 on loopback);
// broadcasts go to the emulator only.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AppState.h"
#include "BenchHarness.h"
#include "CamControlServices.h"
#include "CamState.h"
#include "EmuCameraModel.h"
#include "channel/QtWaitService.h"
#include "EmuCameraUart.h"
#include "EmuData.h"
#include "EmuDevice.h"
#include "EmuDiscovery.h"
#include "EmuSerial.h"
#include "GbitTestPeers.h"
#include "QvComTestEquipment.h"
#include "QvDevice.h"
#include "channel/CameraLinkLibrary.h"
#include "channel/SerialTransport.h"
#include "defaults/MemoryAddress.h"
#include "frames/FrameRanges.h"
#include "flat/FlatApis.h"
#include "ident/Identification.h"
#include "log/LogFlags.h"
#include "log/WriteLog.h"
#include "memory/MemoryRequest.h"
#include "neighbours/Neighbours.h"
#include "neighbours/ProfileWindow.h"
#include "readout/FrameInformation.h"
#include "readout/FrameReadoutModule.h"
#include "readout/FramesState.h"
#include "readout/GrabberAccess.h"
#include "requests/CameraRequest.h"
#include "testing/CamFixture.h"
#include "texts/LanguageFile.h"
#include "window/frmMain.h"

using namespace CamControl;

namespace {

constexpr uint16_t kBootpPort = 10072;

// One interface per case: 127.0.112.n with the MAC ending in 0xD0 + n.
struct Case {
  int32_t width, height;
  double paceFps;  // 0: unpaced
  const char* address;
  const char* mac;
  uint8_t macLast;
  int stop = -1;  // closing it ends the case's child
};
// The camera reports the case's geometry as its working set when it
// connects (see KeepMemoryWordOfAnEarlierSession).
Case kCases[] = {{1280, 1024, 50, "127.0.112.1", "00-50-C2-10-00-D1", 0xD1},
                 {1280, 1024, 100, "127.0.112.2", "00-50-C2-10-00-D2", 0xD2},
                 {1280, 1024, 0, "127.0.112.3", "00-50-C2-10-00-D3", 0xD3},
                 {640, 480, 0, "127.0.112.4", "00-50-C2-10-00-D4", 0xD4}};
constexpr int kCaseCount = 4;
std::vector<pid_t> gChildren;

int gRoundMs = 2000;
int gRounds = 5;
int gOnlyCase = -1;
bool gFailed = false;

// ---- the child: the interface with the camera until the pipe closes ----

// The camera holds the memory word this program gave it for its whole
// sensor in an earlier session (fresh from the factory its status word
// differs, and each status read of the connection fails and reconnects).
// Its working set is the case's geometry: the whole sensor, or a window of
// it.
void KeepMemoryWordOfAnEarlierSession(nvi::EmuCamera& camera, const Case& c) {
  auto reply = [&](const char* command) {
    camera.Receive(command);
    std::string text;
    for (const auto& [due, byte] : camera.TakeScheduled()) text.push_back(static_cast<char>(byte));
    return text;
  };
  std::string version = reply(":v");
  std::string extended = reply(":V");
  IdentifyCamera(version, extended, Cam().CamVers, 1);
  SetReadAddress(c.height, c.width);
  char word[16];
  std::snprintf(word, sizeof word, "%08X", static_cast<unsigned>(Cam().CamVers.lngMemoryConfig) & ~16u);
  reply((std::string(":R1") + word).c_str());
  // The sensor window it was left with, at the top left.
  char window[16];
  std::snprintf(window, sizeof window, ":d000000%03X%03X", static_cast<unsigned>(c.width), static_cast<unsigned>(c.height));
  reply(window);
}

[[noreturn]] void RunChild(const Case& c, int ready, int stop) {
  {
    nvi::EmuOptions options;
    options.address = c.address;
    options.identity.mac[5] = c.macLast;
    gbittest::EmulatedCamera interface(options);
    if (!interface.Start()) std::_Exit(2);
    interface.device.SetPowerUpRegister(0x0C, static_cast<uint32_t>(c.width * c.height));
    interface.device.SetPowerUpRegister(0x10, static_cast<uint32_t>(c.width));
    interface.device.SetPowerUpRegister(0x14, static_cast<uint32_t>(c.height));
    if (c.paceFps > 0) interface.channel->SetRate(c.paceFps * c.width * c.height);
    auto camera = std::make_shared<nvi::EmuCamera>(
        *nvi::EmuCameraModel::Find("7500"), std::make_shared<nvi::EmuCameraClock>(nvi::EmuCameraClock::Kind::STEADY));
    KeepMemoryWordOfAnEarlierSession(*camera, c);
    nvi::EmuCameraUart::Attach(*interface.serial, camera, interface.channel.get());
    char byte = 1;
    if (::write(ready, &byte, 1) != 1) std::_Exit(2);
    while (::read(stop, &byte, 1) > 0) {
    }
  }
  std::_Exit(0);
}

// ---- the measurement ----

// CPU seconds of this process's threads: the calling (user-interface)
// thread and all others.
struct ThreadCpu {
  double ui = 0, others = 0;
};

double Seconds(const timespec& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9; }

// The calling thread's CPU clock.
double OwnCpu() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return Seconds(t);
}

// The CPU clock of another thread of this process by its id (the clock id
// the C library's pthread_getcpuclockid makes: the thread id, inverted and
// shifted, with the per-thread and scheduler-time bits); -1 when the thread
// has gone.
double CpuOfThread(pid_t tid) {
  const clockid_t clock = static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 6u);
  timespec t{};
  return ::clock_gettime(clock, &t) == 0 ? Seconds(t) : -1;
}

// The ids of this process's threads but the calling one.
std::vector<pid_t> OtherThreads() {
  std::vector<pid_t> ids;
  const pid_t self = ::gettid();
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    const pid_t id = static_cast<pid_t>(std::stol(task.path().filename().string()));
    if (id != self) ids.push_back(id);
  }
  return ids;
}

ThreadCpu ThreadsCpu() {
  ThreadCpu cpu;
  cpu.ui = OwnCpu();
  for (pid_t id : OtherThreads()) cpu.others += std::max(0.0, CpuOfThread(id));
  return cpu;
}

// The other threads' CPU clocks, summed, for the threads found at the start
// (a thread that has gone keeps its last reading).
struct OthersCpu {
  std::vector<pid_t> ids;
  std::vector<double> last;
  void Start() {
    ids = OtherThreads();
    last.assign(ids.size(), 0);
  }
  double Read() {
    double sum = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
      const double now = CpuOfThread(ids[i]);
      if (now >= 0) last[i] = now;
      sum += last[i];
    }
    return sum;
  }
};

// The frames one path delivered: each checked against the camera's pattern
// for its counter, the gaps in the counters counted as lost.
struct FrameTally {
  int32_t width = 0, height = 0;
  int64_t frames = 0, lost = 0;
  int32_t lastCounter = -1;
  bool wrong = false;
  // When the first and the last frame came: the rate between them is the
  // loop's own, without the start and the stop of the round.
  std::chrono::steady_clock::time_point first{}, last{};
  // The threads' CPU from the first frame to the latest, without the
  // checks and clock reads here (seconds).
  double uiSteady = 0, othersSteady = 0;
  double uiAtFirst = 0, othersAtFirst = 0, uiHere = 0;
  OthersCpu others;
  void Take(const uint8_t* frame) {
    const double uiCame = OwnCpu();
    last = std::chrono::steady_clock::now();
    if (frames == 0) {
      first = last;
      others.Start();
      othersAtFirst = others.Read();
    } else {
      uiSteady += uiCame - uiHere;
      othersSteady = others.Read() - othersAtFirst;
    }
    Check(frame);
    uiHere = OwnCpu();
  }
  void Check(const uint8_t* frame) {
    if (frame == nullptr) {
      wrong = true;
      return;
    }
    std::array<uint8_t, IIF_BYTES> iif{};
    std::memcpy(iif.data(), frame, IIF_BYTES);
    const int32_t counter = iif[4] | iif[5] << 8 | iif[6] << 16;
    if (IifWord(iif, 0) != IMAGE_MARKER) wrong = true;
    for (int64_t o = IIF_BYTES; o < int64_t{width} * height; o += 97) {
      if (frame[o] != static_cast<uint8_t>(o % width + 3 * (o / width) + 29 * counter)) {
        wrong = true;
        break;
      }
    }
    if (lastCounter >= 0 && counter > lastCounter + 1) lost += counter - lastCounter - 1;
    lastCounter = counter;
    ++frames;
  }
};

// The profile window, seemingly loaded: the frame read-out hands it every
// live frame it shows (the pixel value display without a mouse position),
// which is where the shown frame is checked. Paints ask it too, at any
// time; they check nothing.
class ShownFrameCheck : public ProfileWindow {
 public:
  bool IsLoaded() const override { return true; }
  void DispPixelValueAtMousePos(int32_t x, int32_t y, bool) override {
    if (tally != nullptr && x == -1 && y == -1) {
      tally->Take(reinterpret_cast<const uint8_t*>(Readout().gLastFrameBuffer));
    }
  }
  FrameTally* tally = nullptr;
};

// Counts the paints of the picture control (found by its object name).
class PaintCount : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
  void Watch() {
    for (QWidget* w : QApplication::allWidgets()) {
      if (w->objectName() == "Pictor1" && w != watched) {
        w->installEventFilter(this);
        watched = w;
      }
    }
  }
  int64_t paints = 0;
  QWidget* watched = nullptr;
};

struct Figures {
  double fps = 0;
  double steadyFps = 0;  // from the first frame to the last
  double startMs = 0, stopMs = 0;  // until the first frame, after the last
  double paintsPerFrame = 0;
  double waitsPerFrame = 0;  // yields that waited for an event
  int64_t lost = 0;
  double uiCpu = 0, otherCpu = 0;  // microseconds per frame
  // From the first frame to the last, per frame after the first.
  double uiSteadyCpu = 0, otherSteadyCpu = 0;
};

PaintCount gPaints;

QtWaitService* gWaits = nullptr;

Figures Measure(FrameTally& tally, const std::function<bool()>& run) {
  gPaints.Watch();
  const uint64_t waits0 = gWaits->WaitingPasses();
  const int64_t paints0 = gPaints.paints;
  const ThreadCpu cpu0 = ThreadsCpu();
  const auto t0 = std::chrono::steady_clock::now();
  if (!run()) gFailed = true;
  const auto t1 = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(t1 - t0).count();
  const ThreadCpu cpu1 = ThreadsCpu();
  Figures f;
  const double frames = static_cast<double>(std::max<int64_t>(tally.frames, 1));
  f.fps = tally.frames / seconds;
  const double between = std::chrono::duration<double>(tally.last - tally.first).count();
  f.steadyFps = tally.frames > 1 && between > 0 ? static_cast<double>(tally.frames - 1) / between : 0;
  if (tally.frames > 0) {
    f.startMs = std::chrono::duration<double, std::milli>(tally.first - t0).count();
    f.stopMs = std::chrono::duration<double, std::milli>(t1 - tally.last).count();
  }
  f.paintsPerFrame = static_cast<double>(gPaints.paints - paints0) / frames;
  f.waitsPerFrame = static_cast<double>(gWaits->WaitingPasses() - waits0) / frames;
  f.lost = tally.lost;
  f.uiCpu = (cpu1.ui - cpu0.ui) / frames * 1e6;
  f.otherCpu = (cpu1.others - cpu0.others) / frames * 1e6;
  if (tally.frames > 1) {
    f.uiSteadyCpu = tally.uiSteady / static_cast<double>(tally.frames - 1) * 1e6;
    f.otherSteadyCpu = tally.othersSteady / static_cast<double>(tally.frames - 1) * 1e6;
  }
  if (tally.wrong) {
    std::fprintf(stderr, "a frame that is not the camera's\n");
    gFailed = true;
  }
  return f;
}

// Forks the case's child (before any thread of this process runs); false
// when it did not come up.
bool StartChild(Case& c) {
  int ready[2], stop[2];
  if (::pipe(ready) != 0 || ::pipe(stop) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::close(ready[0]);
    ::close(stop[1]);
    RunChild(c, ready[1], stop[0]);
  }
  ::close(ready[1]);
  ::close(stop[0]);
  gChildren.push_back(child);
  c.stop = stop[1];
  char byte = 0;
  const bool up = ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  return up;
}

class TachyraLive : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    // The program's own yield: Qt's events (the picture's paints among
    // them) run inside each wait.
    CamControl::InstallWaitService(&waits);
    gWaits = &waits;
    ResetFramesState();
    QvDevice::SetFallbackPause(50);
    QvComTestEquipment::UseHostNetwork(std::make_shared<gbittest::ScriptedNetwork>("127.0.0.1", "255.0.0.0"));
    QvComTestEquipment::RedirectBroadcasts(
        {kCases[0].address, kCases[1].address, kCases[2].address, kCases[3].address});
    QvComTestEquipment::RedirectBroadcastPort(68, kBootpPort);
    App().gstrLangTextFile = KGRAB::LanguageTextFilePath(0);
    ASSERT_EQ(KGRAB::LoadLanguageFile(), 0);
    App().gstrCamFile = (dataFolder / "CORVA.CAM").string();
    App().gLogFlags = LOG_ERROR;
    App().gbolfrmMainLoaded = -1;
    // The stopwatch of the live loop's time limit on the steady clock.
    modWritelog::SetCounterSource(
        [] {
          return std::chrono::duration_cast<std::chrono::microseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
              .count();
        },
        1000000);
    modWritelog::ElapsedTime(false);
    auto& n = *neighbours;
    // The picture slot is left to the window's control.
    InstallNeighbours({&camera, &form, &n.trigger, &n.files, &frames, &n.setup, nullptr, &n.service, &check});
    form.Load();
    form.Show(nullptr);
  }
  void TearDown() override {
    CloseCameraLinkSerial(PORT_CAMERA_LINK);
    CloseGrabber(App().gDeviceNumber, 0);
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

  void RunCase(const Case& c) {
    WriteFile(dataFolder / "CORVA.CAM", "[bench/live]\r\nLineLen=" + std::to_string(c.width) +
                                            "\r\nNumLin=" + std::to_string(c.height) + "\r\nFrameRate=1000\r\n");
    WriteFile(dataFolder / "hpxgb.ini", std::string("[CAMERA_REL]\r\nAdapterMAC=") + gbittest::kAdapterMac +
                                            "\r\nCameraMAC00=" + c.mac + "\r\n[TORVIK_PARAMS]\r\nAnswerTimeOut=100\r\n");
    // The grabber's device record keeps the camera address of its first
    // open for every later one (the ini file's is read only into an empty
    // record): each case names its own camera, or every case after the
    // first would measure the first case's camera.
    FlatApis::kgrab_setparam("SetMACAddress", c.mac, App().gDeviceNumber);
    const bool connected = form.InitGrabberCamera(false, 3, true) == 0 && Cam().CamVers.CameraType == 6;
    EXPECT_TRUE(connected) << "the camera did not connect";
    EXPECT_EQ(Cam().glngLineLen, c.width) << "not the case's camera";
    EXPECT_EQ(Cam().glngNumLin, c.height) << "not the case's camera";
    // After a connection the program lays out the main window through the
    // camera set-up (here a recording stand-in): the picture is flipped and
    // paints only when asked (Refresh), not after each change as well.
    form.Pictor1().SetViewFlip(true);
    form.Pictor1().SetPaint(false);
    if (connected && !HasFailure()) Rounds(c);
    CloseCameraLinkSerial(PORT_CAMERA_LINK);
    CloseGrabber(App().gDeviceNumber, 0);
    FlatApis::kgrab_close(App().gDeviceNumber);
    ResetCamState();
    ResetFramesState();
  }

  void Rounds(const Case& c) {
    const int32_t width = Cam().glngLineLen, height = Cam().glngNumLin;
    std::printf("%d x %d (camera geometry %d x %d), %s, %d ms per path and round\n", c.width, c.height, width, height,
                c.paceFps > 0 ? (std::to_string(static_cast<int>(c.paceFps)) + " frames/s paced").c_str() : "unpaced",
                gRoundMs);
    const int16_t base = KGRAB::GetCamParSetBase();
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> copy(bytes);
    // The two paths in the harness's rounds, alternating (live first in
    // the first round); a path that failed, yielded no frame or showed a
    // wrong one stops the rounds.
    Figures live, bare;
    auto yield = [](const Figures& f, bench::Sample& sample) {
      sample.Set("frames/s", f.fps);
      sample.Set("frames/s, first to last frame", f.steadyFps);
      sample.Set("frames lost", static_cast<double>(f.lost));
      sample.Set("UI CPU us/frame", f.uiCpu);
      sample.Set("other threads' CPU us/frame", f.otherCpu);
      sample.Set("all CPU us/frame", f.uiCpu + f.otherCpu);
      sample.Set("steady UI CPU us/frame", f.uiSteadyCpu);
      sample.Set("steady other threads' CPU us/frame", f.otherSteadyCpu);
      sample.Set("steady all CPU us/frame", f.uiSteadyCpu + f.otherSteadyCpu);
      sample.Set("paints/frame", f.paintsPerFrame);
      sample.Set("waiting yields/frame", f.waitsPerFrame);
      sample.Set("ms before the first frame", f.startMs);
      sample.Set("ms after the last frame", f.stopMs);
      if (gFailed || f.fps == 0) {
        std::fprintf(stderr, "a failed grab, a live loop that did not end by its time or a wrong frame\n");
        gFailed = true;
      }
      return !gFailed;
    };
    bench::Rounds rounds(gRounds);
    const size_t liveSide = rounds.Side("live", [&](bench::Sample& sample) {
      FrameTally tally{width, height};
      check.tally = &tally;
      live = Measure(tally, [&] {
        const int32_t result = form.DoLiveNow(gRoundMs);
        if (result != 0) std::fprintf(stderr, "live mode ended with %d\n", result);
        return result == 0;
      });
      check.tally = nullptr;
      return yield(live, sample);
    });
    const size_t bareSide = rounds.Side("bare", [&](bench::Sample& sample) {
      FrameTally tally{width, height};
      bare = Measure(tally, [&] {
        if (DoMemoryRequest(base, Cam().gCommandPort, REQ_PREPARE_RECORDING) < 0) return false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(gRoundMs);
        while (std::chrono::steady_clock::now() < end) {
          const int32_t device = App().gDeviceNumber;
          const int32_t started = FlatApis::kgrab_grab(GRAB_NOWAIT, device);
          const int32_t status = started != 0 ? started : FlatApis::kgrab_grab(GRAB_GET_STATUS_WAIT, device);
          if (status != 0) {
            std::fprintf(stderr, "bare grab: %d\n", status);
            return false;
          }
          const void* buffer = FlatApis::kgrab_getbufptr(device);
          if (buffer == nullptr) return false;
          std::memcpy(copy.data(), buffer, bytes);
          tally.Take(copy.data());
        }
        return DoMemoryRequest(base, Cam().gCommandPort, REQ_RESTART_MEMORY) >= 0;
      });
      return yield(bare, sample);
    });
    // After each round, both paths side by side.
    rounds.Check([&](int round) {
      std::printf("  round %d: live %7.1f fps %4lld lost %7.1f+%7.1f us/frame %.2f paints %.2f waits/frame   bare %7.1f fps "
                  "%4lld lost %7.1f+%7.1f us/frame (UI + other threads)\n",
                  round, live.fps, static_cast<long long>(live.lost), live.uiCpu, live.otherCpu, live.paintsPerFrame,
                  live.waitsPerFrame, bare.fps,
                  static_cast<long long>(bare.lost), bare.uiCpu, bare.otherCpu);
      std::printf("           from the first frame to the last: live %7.1f fps   bare %7.1f fps; before the first and "
                  "after the last: live %.0f + %.0f ms   bare %.0f + %.0f ms\n",
                  live.steadyFps, bare.steadyFps, live.startMs, live.stopMs, bare.startMs, bare.stopMs);
      std::printf("           steady CPU from the first frame to the last: live %7.1f+%7.1f us/frame   bare %7.1f+%7.1f "
                  "us/frame (UI + other threads)\n",
                  live.uiSteadyCpu, live.otherSteadyCpu, bare.uiSteadyCpu, bare.otherSteadyCpu);
      return true;
    });
    if (!rounds.Go()) gFailed = true;
    auto ratio = [&](const char* figure, const char* unit) {
      bench::Series r = bench::Ratio(rounds.Of(liveSide, figure), rounds.Of(bareSide, figure));
      r.unit = unit;
      bench::Print(r);
      return r;
    };
    rounds.PrintSides();
    // The target is judged from the first frame to the last: the whole round
    // also holds the live mode's start and its stop, which waits at least
    // 250 ms for the camera's memory status (the bare loop stops at once).
    const bench::Series steady = ratio("frames/s, first to last frame",
                                       "frames/s ratio, first to last frame (target: median >= 0.95)");
    ratio("frames/s", "frames/s ratio, the whole round with the live mode's start and stop");
    const bench::Series steadyUi =
        ratio("steady UI CPU us/frame", "steady CPU per frame, UI ratio, first to last frame (target: median <= 1.2)");
    ratio("steady all CPU us/frame", "steady CPU per frame, all ratio, first to last frame");
    ratio("UI CPU us/frame", "CPU per frame, UI ratio, the whole round with the live mode's start and stop");
    ratio("all CPU us/frame", "CPU per frame, all ratio, the whole round with the live mode's start and stop");
    if (!steady.Spread().empty && !steadyUi.Spread().empty) {
      const std::string name = std::to_string(c.width) + " x " + std::to_string(c.height) + ", " +
                               (c.paceFps > 0 ? std::to_string(static_cast<int>(c.paceFps)) + " frames/s paced"
                                              : std::string("unpaced"));
      std::printf("%s: frames/s %s, steady UI CPU %s\n", name.c_str(),
                  steady.Spread().median >= 0.95 ? "target met" : "target NOT met",
                  steadyUi.Spread().median <= 1.2 ? "target met" : "target NOT met");
    }
  }

  QtWaitService waits;
  frmMain form;
  CamControlServices camera;
  FrameReadoutModule frames;
  ShownFrameCheck check;
};

TEST_F(TachyraLive, LiveModeAgainstTheBareGrabLoop) {
  for (int k = 0; k < kCaseCount; ++k) {
    if (gOnlyCase >= 0 && k != gOnlyCase) continue;
    RunCase(kCases[k]);
    if (gFailed || HasFailure()) break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) gRoundMs = std::max(100, std::atoi(argv[1]));
  if (argc > 2) gRounds = std::max(1, std::atoi(argv[2]));
  if (argc > 3) gOnlyCase = std::atoi(argv[3]);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  for (Case& c : kCases) {
    if (!StartChild(c)) {
      std::fprintf(stderr, "the emulators did not start\n");
      return 2;
    }
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int fakeArgc = 1;
  QApplication application(fakeArgc, argv);
  ::testing::InitGoogleTest(&fakeArgc, argv);
  const int result = RUN_ALL_TESTS();
  for (const Case& c : kCases) ::close(c.stop);
  for (pid_t child : gChildren) {
    int status = 0;
    ::waitpid(child, &status, 0);
  }
  return result != 0 || gFailed ? 1 : 0;
}
