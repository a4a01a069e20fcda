// kgrab_open, kgrab_grab, kgrab_getbufptr and kgrab_close against emulated
// interfaces on 127.0.0.10 to 127.0.0.39, with the host network scripted.

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <thread>

#include "EmuWire.h"
#include "FakeDriver.h"
#include "HpxGBitFixture.h"
#include "KgrabOpen.h"
#include "LinkDrv.h"
#include "QvCurrentThread.h"
#include "ThreadStat.h"

namespace gbittest {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kFrame = 64 * 16;  // x.cam
const Mac kOtherHost = {0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
const Mac kCamera = {0x00, 0x50, 0xC2, 0x10, 0x00, 0x01};

// The id of the emulator's image the frame is, 0 when it is none of the
// first ones byte for byte.
uint32_t ImageIdOf(const void* frame, uint32_t size) {
  const auto* bytes = static_cast<const uint8_t*>(frame);
  for (uint32_t id = 1; id < 64; ++id) {
    uint32_t i = 0;
    while (i < size && bytes[i] == nvi::EmuDataChannel::PatternByte(id, i)) ++i;
    if (i == size) return id;
  }
  return 0;
}

// A driver's frame of the camera's identity answer: 42 bytes of Ethernet,
// IPv4 and UDP headers, then the answer of the camera at 127.0.0.<last>.
std::vector<uint8_t> DriverFrame(uint8_t last) {
  std::vector<uint8_t> payload = {1, 4, 0, 23, 0, 3, 0x00, 0x50, 0xC2, 0x10, 0x00, 0x01, 127, 0, 0, last, 0, 0, 0, 0};
  nvi::WireHeader h{};
  h.command = nvi::kCmdModule;
  h.id = 1;
  h.length = static_cast<uint16_t>(payload.size());
  std::vector<uint8_t> frame(42, 0);
  const std::vector<uint8_t> answer = nvi::EncodePacket(h, payload.data(), payload.size());
  frame.insert(frame.end(), answer.begin(), answer.end());
  return frame;
}

// A fake driver whose instance serves `adapter` and, asked for the devices
// it found, gives `frame` once.
std::shared_ptr<FakeDriver> DriverFinding(const char* adapter, std::vector<uint8_t> frame) {
  auto driver = std::make_shared<FakeDriver>();
  driver->AddInstance(false, QvAdapterID(adapter), Address("127.0.0.1"));
  auto given = std::make_shared<std::atomic<bool>>(false);
  driver->SetHandler([frame, given](const FakeDriverRequest& r, uint8_t* out, uint32_t& returned, bool&) -> uint32_t {
    if (r.code == IOCTL_FIND_DEVICES && r.input.empty()) {
      if (given->exchange(true)) return DRIVER_STATUS_TIMEOUT;
      std::copy(frame.begin(), frame.end(), out);
      returned = static_cast<uint32_t>(frame.size());
    }
    return 0;
  });
  return driver;
}

// The nice value of each thread of this process, by thread id.
std::map<std::string, int> NiceOfThreads() {
  std::map<std::string, int> nice;
  for (const auto& [id, fields] : ThreadStats()) nice[id] = fields.size() > 16 ? std::stoi(fields[16]) : 0;
  return nice;
}

using OpenGrab = HpxGBitFixture;

// The caller goes on right after the go event; the grab thread must not wait
// for the caller's time slice before it asks for the frame.
TEST_F(OpenGrab, TheGrabThreadRunsAtTimeCriticalPriority) {
  int expected = 0;
  std::thread([&] {
    QvCurrentThread().SetPriority(QvThread::PRIORITY_TIME_CRITICAL);
    expected = ::getpriority(PRIO_PROCESS, 0);
  }).join();
  if (expected == 0) GTEST_SKIP() << "this process may not raise a thread's priority";
  WriteIni();
  StartCamera("127.0.0.34");
  ASSERT_EQ(Open(), 0);
  // The grab thread anew, started by a no-wait grab.
  KgrabStopGrabThread(TheLibrary().records[0]);
  const auto before = NiceOfThreads();
  ASSERT_EQ(kgrab_grab(GRAB_NOWAIT, 0), 0);
  EXPECT_EQ(kgrab_grab(GET_STATUS_WAIT, 0), 0);
  int started = 0;
  for (const auto& [id, nice] : NiceOfThreads()) {
    if (before.count(id) != 0) continue;
    ++started;
    EXPECT_EQ(nice, expected) << "thread " << id;
  }
  EXPECT_EQ(started, 1) << "the no-wait grab starts the grab thread alone";
}

TEST_F(OpenGrab, RefusedAtOnceWithoutTheOpenGate) {
  // Another thread holds the open gate: none of these waits for it.
  std::atomic<bool> held{false}, release{false};
  std::thread holder([&] {
    TheLibrary().openGate.Enter();
    held = true;
    while (!release) std::this_thread::sleep_for(1ms);
    TheLibrary().openGate.Leave();
  });
  while (!held) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(kgrab_open("", 0), -70);
  EXPECT_EQ(kgrab_open(nullptr, 0), -70);
  EXPECT_EQ(kgrab_open("x.cam;cam/mode", 100), -2);
  EXPECT_EQ(kgrab_open("settings.cam", 0), -71);
  EXPECT_EQ(kgrab_open((std::string(260, 'a') + ";cam/mode").c_str(), 0), -70);
  release = true;
  holder.join();
  for (int32_t device : {-1, 100}) {
    EXPECT_EQ(kgrab_grab(GRAB_NOWAIT, device), -53);
    EXPECT_EQ(kgrab_close(device), -53);
    EXPECT_EQ(kgrab_getbufptr(device), nullptr);
  }
  for (int32_t mode = 0; mode <= 4; ++mode) EXPECT_EQ(kgrab_grab(mode, 7), -75) << "mode " << mode;
  EXPECT_EQ(kgrab_close(7), 0);
  EXPECT_EQ(kgrab_getbufptr(7), nullptr);
}

TEST_F(OpenGrab, EveryGrabModeOnAnOpenCamera) {
  WriteIni();
  EmulatedCamera& camera = StartCamera("127.0.0.10");
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(kgrab_grab(GET_STATUS, 0), 0) << "frame-done is created set";
  ASSERT_EQ(kgrab_grab(GRAB_NOWAIT, 0), 0);
  EXPECT_EQ(kgrab_grab(GET_STATUS_WAIT, 0), 0);
  const void* first = kgrab_getbufptr(0);
  ASSERT_NE(first, nullptr);
  const uint32_t id = ImageIdOf(first, kFrame);
  EXPECT_NE(id, 0u) << "the frame byte for byte";

  // The second of two GRAB_NOWAITs returns only after the first frame.
  ASSERT_EQ(kgrab_grab(GRAB_NOWAIT, 0), 0);
  ASSERT_EQ(kgrab_grab(GRAB_NOWAIT, 0), 0);
  EXPECT_GE(camera.channel->Stats().imagesSent, 2u);
  EXPECT_EQ(kgrab_grab(GET_STATUS_WAIT, 0), 0);
  EXPECT_EQ(ImageIdOf(kgrab_getbufptr(0), kFrame), id + 2);

  // Mode 4 starts nothing.
  const size_t words = camera.channel->ControlWords().size();
  EXPECT_EQ(kgrab_grab(4, 0), 0);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(camera.channel->ControlWords().size(), words);

  EXPECT_EQ(kgrab_grab(GRAB_WAIT, 0), 0);
  EXPECT_EQ(ImageIdOf(kgrab_getbufptr(0), kFrame), id + 3);
  EXPECT_EQ(kgrab_grab(GET_STATUS, 0), 0);
}

TEST_F(OpenGrab, GrabWaitLetsAThreadGrabEndFirst) {
  WriteIni();
  EmulatedCamera& camera = StartCamera("127.0.0.11");
  ASSERT_EQ(Open(), 0);
  // About 200 ms per frame.
  camera.channel->SetRate(kFrame * 5.0);
  ASSERT_EQ(kgrab_grab(GRAB_NOWAIT, 0), 0);
  EXPECT_EQ(kgrab_grab(GRAB_WAIT, 0), 0);
  EXPECT_EQ(kgrab_grab(GET_STATUS, 0), 0);
  const uint32_t id = ImageIdOf(kgrab_getbufptr(0), kFrame);
  EXPECT_EQ(id, 2u) << "the thread's frame, then the caller's";
  camera.channel->SetRate(0);
  ASSERT_EQ(kgrab_grab(GRAB_NOWAIT, 0), 0);
  EXPECT_EQ(kgrab_grab(GET_STATUS_WAIT, 0), 0);
  EXPECT_EQ(ImageIdOf(kgrab_getbufptr(0), kFrame), 3u);
}

TEST_F(OpenGrab, ATimedOutGrabKeepsTheLastFrame) {
  WriteIni("RequestTimeOut=300\r\n");
  EmulatedCamera& camera = StartCamera("127.0.0.12");
  ASSERT_EQ(Open(), 0);
  ASSERT_EQ(kgrab_grab(GRAB_NOWAIT, 0), 0);
  ASSERT_EQ(kgrab_grab(GET_STATUS_WAIT, 0), 0);
  const void* frame = kgrab_getbufptr(0);
  const uint32_t id = ImageIdOf(frame, kFrame);
  ASSERT_NE(id, 0u);
  camera.channel->SetSilent(true);
  const auto start = Clock::now();
  ASSERT_EQ(kgrab_grab(GRAB_NOWAIT, 0), 0);
  EXPECT_EQ(kgrab_grab(GET_STATUS, 0), 1) << "a grab has been started and not ended";
  EXPECT_EQ(kgrab_grab(GET_STATUS_WAIT, 0), -50);
  EXPECT_GE(Clock::now() - start, 300ms);
  EXPECT_EQ(kgrab_getbufptr(0), frame);
  EXPECT_EQ(ImageIdOf(frame, kFrame), id);
}

TEST_F(OpenGrab, ACameraSeenThroughTheDriverAndByUdpIsOpenedThroughTheDriver) {
  WriteIni();
  StartCamera("127.0.0.13");
  auto driver = DriverFinding(kAdapterMac, DriverFrame(TakenBytes("127.0.0.13")[3]));
  driver->SetFoundDevice(Address(Taken("127.0.0.13").c_str()));
  QvComTestEquipment::UseDriverBackend(driver);
  EXPECT_EQ(Open(), 0);
  EXPECT_FALSE(driver->Requests(IOCTL_CONNECT).empty()) << "connected through the driver";
}

TEST_F(OpenGrab, ALoneEntryOfAnotherAdapterIsNoCamera) {
  WriteIni();
  // Nothing answers by UDP; the driver instance of another adapter sees
  // the camera.
  QvComTestEquipment::RedirectBroadcasts({"127.0.0.14"});
  QvComTestEquipment::UseDriverBackend(DriverFinding("02-00-00-00-00-99", DriverFrame(14)));
  EXPECT_EQ(Open(), -2);
}

// ---- the address choice, with the ARP answers scripted ----

struct AddressChoice : HpxGBitFixture {
  // The emulator at 127.0.0.<last> (or where StartCamera puts it), every
  // address below it on the subnet taken by another host, so that it is the
  // first free one.
  EmulatedCamera& Camera(int last, nvi::EmuOptions options = {}) {
    const std::string own = TestLoopbackAddress::Own("127.0.0." + std::to_string(last));
    network->AnswerRange("127.0.0.", 2, TakenBytes(own)[3] - 1, kOtherHost);
    return StartCamera(own.c_str(), options);
  }
  bool Probed(const char* address) const {
    const auto probed = network->Probed();
    return std::find(probed.begin(), probed.end(), Address(Taken(address).c_str())) != probed.end();
  }
  std::vector<uint8_t> Bootp(EmulatedCamera& camera) {
    if (!camera.discovery->WaitForBootp(1, 1000)) return {};
    return camera.discovery->ReportedAddress();
  }
};

TEST_F(AddressChoice, TheCameraAnsweringAtItsAddressKeepsIt) {
  EmulatedCamera& camera = Camera(15);
  WriteIni("", "CameraIP00=" + Taken("127.0.0.15") + "\r\n");
  network->Answer(Taken("127.0.0.15").c_str(), kCamera);
  EXPECT_EQ(Open(), 0);
  EXPECT_GE(network->Flushes(), 1);
  EXPECT_EQ(Bootp(camera), TakenBytes("127.0.0.15"));
}

TEST_F(AddressChoice, AnotherHostAtTheAddressGivesTheFirstFreeOne) {
  WriteIni("", "CameraIP00=127.0.0.3\r\n");
  EmulatedCamera& camera = Camera(16);
  EXPECT_EQ(Open(), 1);
  EXPECT_EQ(Bootp(camera), TakenBytes("127.0.0.16"));
  EXPECT_EQ(kgrab_grab(GRAB_NOWAIT, 0), 0);
  EXPECT_EQ(kgrab_grab(GET_STATUS_WAIT, 0), 0);
}

TEST_F(AddressChoice, AnAddressOutsideTheSubnetIsReplaced) {
  WriteIni("", "CameraIP00=10.1.2.3\r\n");
  EmulatedCamera& camera = Camera(17);
  EXPECT_EQ(Open(), 1);
  EXPECT_EQ(Bootp(camera), TakenBytes("127.0.0.17"));
}

TEST_F(AddressChoice, NobodyAtTheAddressKeepsItAndTheCameraGetsIt) {
  EmulatedCamera& camera = Camera(18);
  WriteIni("", "CameraIP00=" + Taken("127.0.0.18") + "\r\n");
  EXPECT_EQ(Open(), 0);
  EXPECT_TRUE(Probed("127.0.0.18"));
  EXPECT_EQ(Bootp(camera), TakenBytes("127.0.0.18"));
}

TEST_F(AddressChoice, WithoutAConfiguredAddressTheCamerasOwnIsTaken) {
  WriteIni();
  EmulatedCamera& camera = Camera(19);
  EXPECT_EQ(Open(), 0);
  EXPECT_FALSE(Probed("127.0.0.19")) << "no probe, no walk";
  EXPECT_EQ(Bootp(camera), TakenBytes("127.0.0.19"));
}

TEST_F(AddressChoice, ACameraWithoutAnAddressGetsTheFirstFreeOne) {
  WriteIni();
  nvi::EmuOptions options;
  options.identity.address = "0.0.0.0";
  EmulatedCamera& camera = Camera(20, options);
  EXPECT_EQ(Open(), 0) << "no address is no address outside the subnet";
  EXPECT_EQ(Bootp(camera), TakenBytes("127.0.0.20"));
}

TEST_F(AddressChoice, ACameraReportingAnAddressOutsideTheSubnetIsReaddressed) {
  WriteIni();
  nvi::EmuOptions options;
  options.identity.address = "192.168.2.2";
  EmulatedCamera& camera = Camera(21, options);
  EXPECT_EQ(Open(), 1);
  EXPECT_EQ(Bootp(camera), TakenBytes("127.0.0.21"));
}

TEST_F(AddressChoice, ASubnetOfTwoAddressesLeavesNoneFree) {
  UseNetwork(std::make_shared<ScriptedNetwork>("127.0.0.1", "255.255.255.254"));
  WriteIni();
  StartCamera("127.0.0.22");
  EXPECT_EQ(Open(), -413);
}

TEST_F(AddressChoice, TheWalkNeverHandsOutTheBroadcastAddress) {
  UseNetwork(std::make_shared<ScriptedNetwork>("127.0.0.250", "255.255.255.0"));
  network->AnswerRange("127.0.0.", 251, 254, kOtherHost);
  WriteIni("", "CameraIP00=10.1.2.3\r\n");
  StartCamera("127.0.0.23");
  // Past the subnet's end the step after the walk refuses the address.
  EXPECT_EQ(Open(), -409);
  EXPECT_FALSE(Probed("127.0.0.255"));
  EXPECT_TRUE(Probed("127.0.1.1"));
}

TEST_F(AddressChoice, AReopenKeepsTheAddress) {
  WriteIni();
  Camera(24);
  ASSERT_EQ(Open(), 0);
  ASSERT_EQ(kgrab_close(0), 0);
  EXPECT_EQ(kgrab_grab(GRAB_NOWAIT, 0), -75);
  EXPECT_EQ(kgrab_getbufptr(0), nullptr);
  EXPECT_EQ(Open(), 0);
  EXPECT_TRUE(Probed("127.0.0.24")) << "the kept address was probed";
  EXPECT_EQ(kgrab_grab(GRAB_NOWAIT, 0), 0);
  EXPECT_EQ(kgrab_grab(GET_STATUS_WAIT, 0), 0);
}

// ---- failures, each followed by a good open ----

struct Failures : HpxGBitFixture {
  struct Case {
    const char* what;
    int32_t code;
    std::function<void()> spoil;
    std::function<void()> mend;
  };
  void Run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      c.spoil();
      EXPECT_EQ(Open(), c.code) << c.what;
      c.mend();
      EXPECT_GE(Open(), 0) << "a good open after: " << c.what;
      EXPECT_EQ(kgrab_close(0), 0);
    }
  }
};

// The files and the record before discovery.
TEST_F(Failures, EveryCodeBeforeDiscovery) {
  WriteIni();
  StartCamera("127.0.0.25");
  const std::string good = "[cam/mode]\r\nLinelen=64\r\nNumlin=16\r\n";
  auto settings = [this](const std::string& text) { return [this, text] { WriteFile("x.cam", text); }; };
  auto ini = [this](const std::string& text) { return [this, text] { WriteFile("HPXGB.INI", text); }; };
  const std::string rel = std::string("[CAMERA_REL]\r\n");
  const std::string adapter = std::string("AdapterMAC=") + kAdapterMac + "\r\n";
  const std::string cameraMac = std::string("CameraMAC00=") + kCameraMac + "\r\n";
  auto goodIni = [this] { WriteIni(); };
  // A MAC kept from an earlier open goes before the ini file's.
  auto forgetMac = [] { TheLibrary().records[0].cameraMac[0] = '\0'; };
  Run({
      {"missing Camstring", -71, settings(good + "Camstring=" + (folder / "nothere").string() + "\r\n"),
       settings(good)},
      {"no HPXGB.INI", -124, [this] { std::filesystem::remove(folder / "HPXGB.INI"); }, goodIni},
      {"no AdapterMAC", -408, ini(rel + cameraMac), goodIni},
      {"AdapterMAC with colons", -407, ini(rel + "AdapterMAC=02:00:00:00:00:01\r\n" + cameraMac), goodIni},
      {"AdapterMAC of NUL bytes", -408, ini(rel + "AdapterMAC=" + std::string(8, '\0') + "\r\n" + cameraMac), goodIni},
      {"no camera MAC", -412, [&] { forgetMac(), ini(rel + adapter)(); }, goodIni},
      {"an unknown camera", -405, [&] { forgetMac(), ini(rel + adapter + "CameraMAC00=00-50-C2-10-00-99\r\n")(); },
       [&] { forgetMac(), goodIni(); }},
      {"adapter without address", -410,
       [this] { UseNetwork(std::make_shared<ScriptedNetwork>("0.0.0.0", "255.255.255.0")); },
       [this] { UseNetwork(std::make_shared<ScriptedNetwork>()); }},
      {"line length beyond 65535", -74, settings("[cam/mode]\r\nLinelen=70000\r\nNumlin=16\r\n"), settings(good)},
      {"negative line length and count", -74, settings("[cam/mode]\r\nLinelen=-64\r\nNumlin=-16\r\n"),
       settings(good)},
  });
}

TEST_F(Failures, EveryCodeFromDiscoveryOn) {
  WriteIni();
  EmulatedCamera& camera = StartCamera("127.0.0.32");
  const std::string good = "[cam/mode]\r\nLinelen=64\r\nNumlin=16\r\n";
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  const std::string fifo = good + "Camstring=" + (folder / "fifo").string() + "\r\n";
  // An address kept from an earlier open goes before the ini file's.
  auto forgetIp = [] { TheLibrary().records[0].cameraIp[0] = '\0'; };
  // The adapter at the top of its subnet, every address above it taken:
  // the walk from a configured address outside the subnet ends past it.
  auto walkPastTheEnd = [this, forgetIp] {
    UseNetwork(std::make_shared<ScriptedNetwork>("127.0.0.250", "255.255.255.0"));
    network->AnswerRange("127.0.0.", 251, 254, kOtherHost);
    forgetIp();
    WriteIni("", "CameraIP00=10.1.2.3\r\n");
  };
  auto goodNetwork = [this, forgetIp] {
    UseNetwork(std::make_shared<ScriptedNetwork>());
    forgetIp();
    WriteIni();
  };
  Run({
      {"nothing found", -2, [] { QvComTestEquipment::RedirectBroadcasts({"127.0.0.26"}); },
       [] { QvComTestEquipment::RedirectBroadcasts({Taken("127.0.0.32")}); }},
      {"an address outside the subnet", -409, walkPastTheEnd, goodNetwork},
      {"camera found but silent", -402, [&camera] { camera.device.SetIdentityOnly(true); },
       [&camera] { camera.device.SetIdentityOnly(false); }},
      {"a FIFO as Camstring", -76, [&] { WriteFile("x.cam", fifo); }, [&] { WriteFile("x.cam", good); }},
  });
  // -76 leaves the camera open.
  WriteFile("x.cam", fifo);
  EXPECT_EQ(Open(), -76);
  EXPECT_EQ(kgrab_grab(GRAB_NOWAIT, 0), 0);
  EXPECT_EQ(kgrab_grab(GET_STATUS_WAIT, 0), 0);
}

TEST_F(Failures, SettingsTheInterfaceRefusesAreAConfigurationError) {
  WriteIni();
  EmulatedCamera& camera = StartCamera("127.0.0.27");
  // The module reset that makes the interface take the settings is not
  // answered, however often it is tried (three times).
  auto refuse = std::make_shared<std::atomic<int>>(3);
  camera.device.OnCommand([refuse](nvi::EmuPort&, const nvi::Datagram&, const nvi::WireHeader& h) {
    return h.command == nvi::kCmdModule && h.address == nvi::kModuleReset && refuse->fetch_sub(1) > 0;
  });
  EXPECT_EQ(Open(), -404);
  EXPECT_EQ(kgrab_grab(GRAB_NOWAIT, 0), -75) << "the record is closed";
  EXPECT_FALSE(TheLibrary().records[0].grabber.IsConnected());
  EXPECT_EQ(Open(), 0);
}

TEST_F(Failures, ALineLengthTheCameraRefusesIsAConfigurationError) {
  WriteIni();
  EmulatedCamera& camera = StartCamera("127.0.0.33");
  // The widest image the camera takes is 16383 pixels (and a multiple of 4).
  for (const char* linelen : {"16384", "66"}) {
    WriteFile("x.cam", std::string("[cam/mode]\r\nLinelen=") + linelen + "\r\nNumlin=16\r\n");
    EXPECT_EQ(Open(), -404) << linelen;
    EXPECT_EQ(kgrab_grab(GRAB_NOWAIT, 0), -75) << "the record is closed";
    EXPECT_EQ(kgrab_getbufptr(0), nullptr) << "no buffers stay";
    EXPECT_FALSE(TheLibrary().records[0].grabber.IsConnected());
  }
  WriteFile("x.cam", "[cam/mode]\r\nLinelen=16380\r\nNumlin=16\r\n");
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(camera.device.PeekRegister(0x10) & 0x3FFF, 16380u) << "the camera's width is the buffers' width";
  EXPECT_EQ(TheLibrary().records[0].frameBuffers.frameSize, 16380u * 16u);
}

// ---- the camera string file and the open text ----

TEST_F(OpenGrab, ACamstringFileArrivesWholeInBlocks) {
  // Each byte is a register write: one sent again after a late answer
  // would reach the camera twice.
  answerTimeOut = 2000;
  WriteIni();
  EmulatedCamera& camera = StartCamera("127.0.0.28");
  std::string bytes;
  for (int i = 0; i < 600; ++i) bytes.push_back(static_cast<char>(i * 7));
  const std::string file = WriteFile("camera.txt", bytes);
  WriteFile("x.cam", "[cam/mode]\r\nLinelen=64\r\nNumlin=16\r\nCamstring=" + file + "\r\n");
  ASSERT_EQ(Open(), 0);
  const std::vector<uint8_t> sent = camera.serial->Transmitted(0);
  EXPECT_EQ(sent, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  EXPECT_EQ(camera.peer->Received(), sent);
}

TEST_F(OpenGrab, TheThreePartTextOfTheApplication) {
  // Only the third part names an ini file; the section holds the second
  // and the third part and is in no settings file.
  std::filesystem::create_directory(folder / "data");
  const std::string ini = (folder / "data" / "hpxgb.ini").string();
  WriteFile("data/hpxgb.ini", std::string("[CAMERA_REL]\r\nAdapterMAC=") + kAdapterMac + "\r\nCameraMAC00=" + kCameraMac +
                                  "\r\n[TORVIK_PARAMS]\r\nAnswerTimeOut=100\r\n");
  StartCamera("127.0.0.29");
  const std::string text = (folder / "x.cam").string() + ";cam/mode;" + ini;
  ASSERT_EQ(kgrab_open(text.c_str(), 0), 0);
  int32_t linelen = 0, numlin = 0;
  EXPECT_EQ(kgrab_getparam("Linelen", &linelen, 0), 0);
  EXPECT_EQ(kgrab_getparam("Numlin", &numlin, 0), 0);
  EXPECT_EQ(linelen, 100);
  EXPECT_EQ(numlin, 100);
  EXPECT_EQ(TheLibrary().NamedIniFile(), ini);
}

// ---- the record's lifecycle ----

TEST_F(OpenGrab, CloseStopsAThreadStartedWhileItWaitedForTheGate) {
  WriteIni();
  StartCamera("127.0.0.30");
  ASSERT_EQ(Open(), 0);
  KgrabDeviceRecord& record = TheLibrary().records[0];
  auto running = [&record] {
    std::lock_guard<std::mutex> hold(record.threadLock);
    return record.grabThread.joinable();
  };
  record.gate.Enter();
  std::thread closer([] { kgrab_close(0); });
  while (running()) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(50ms);
  // A GRAB_NOWAIT between the close's first stop and its gate.
  ASSERT_TRUE(KgrabStartGrabThread(record));
  record.gate.Leave();
  closer.join();
  EXPECT_FALSE(running());
  EXPECT_EQ(record.openFlag, 0);
}

TEST_F(OpenGrab, CloseKeepsTheIdentityOfTheRecord) {
  WriteIni();
  StartCamera("127.0.0.31");
  ASSERT_EQ(Open(3 - 3), 0);
  KgrabDeviceRecord& record = TheLibrary().records[0];
  ASSERT_EQ(kgrab_close(0), 0);
  EXPECT_STREQ(record.cameraMac, kCameraMac);
  EXPECT_EQ(std::string(record.cameraIp), Taken("127.0.0.31"));
  EXPECT_STREQ(record.adapterMac, "02:00:00:00:00:01");
  EXPECT_EQ(record.deviceNumber, 0);
  EXPECT_EQ(record.profile.Linelen, 100) << "the built-in profile again";
  EXPECT_EQ(record.frameBuffers.frameSize, 0u);
}

}  // namespace
}  // namespace gbittest
