// The command channel against the emulated camera: transport 3 through
// SerBridge and the test serial library libclseremu.so, the serial mirror on
// its two taps, transport 4 through the camera's frame-grabber serial
// function, and the identification of every emulated model.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>

#include "AppState.h"
#include "CamState.h"
#include "EmuCameraClBackend.h"
#include "EmuCameraMirror.h"
#include "EmuCameraModel.h"
#include "EmuCameraSerComm.h"
#include "Environment.h"
#include "HostSerialPort.h"
#include "channel/CameraLinkLibrary.h"
#include "channel/SerialTransport.h"
#include "flat/FlatApis.h"
#include "ident/CameraHelpers.h"
#include "ident/Identification.h"
#include "ini/IniFile.h"
#include "log/LogFlags.h"
#include "state/ImageGeometry.h"
#include "testing/CamFixture.h"
#include "testing/VirtualWaitService.h"

using namespace CamControl;

namespace {

using AttachFunction = int32_t (*)(uint32_t, void*);

class EmulatedCamera : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    library_ = ::dlopen((qv::platform::ProgramFolder() / "libclseremu.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << ::dlerror();
    attach_ = reinterpret_cast<AttachFunction>(::dlsym(library_, "emu_clser_attach"));
    ASSERT_NE(attach_, nullptr);
    Cam().CamVers.bolMultiSequenceAllowed = -1;
    Cam().CamVers.bolGlintraAllowed = -1;
    App().gLogFlags = LOG_CAMERA;
  }
  void TearDown() override {
    if (attach_ != nullptr) attach_(0, nullptr);
    FlatApis::FreeCLLibrary();
    SetSerialLibraryForTest("");
    backend_.reset();
    if (library_ != nullptr) ::dlclose(library_);
    CamFixture::TearDown();
  }

  // A camera of the model on a virtual clock behind serial index 0, the
  // library loaded through SerBridge and its channel opened.
  void Connect(const nvi::EmuCameraRow& row, bool mirrored = false) {
    clock = std::make_shared<nvi::EmuCameraClock>();
    camera = std::make_shared<nvi::EmuCamera>(row, clock);
    if (mirrored) {
      auto mirror = std::make_unique<nvi::EmuCameraMirror>(camera);
      ASSERT_TRUE(mirror->Start());
      this->mirror = mirror.get();
      backend_ = std::move(mirror);
    } else {
      backend_ = std::make_unique<nvi::EmuCameraClBackend>(camera);
    }
    ASSERT_EQ(attach_(0, backend_.get()), 0);
    SetSerialLibraryForTest("libclseremu.so");
    LoadCameraLinkLibrary(-1);
    ASSERT_EQ(Cam().block.bolSerialLibLoaded, -1);
    Cam().gCommandPort = PORT_CAMERA_LINK;
    InitCameraLinkSerial(PORT_CAMERA_LINK);
    ASSERT_NE(Cam().gSerialRef, nullptr);
  }
  void Connect(const std::string& model) { Connect(*nvi::EmuCameraModel::Find(model)); }
  void Disconnect() { attach_(0, nullptr); }

  std::string Read(int32_t count, int32_t& code, int32_t* received = nullptr) {
    int32_t n = count;
    std::string answer = ReadSerial(PORT_CAMERA_LINK, READ_COUNT, n, code, 302);
    if (received != nullptr) *received = n;
    return answer;
  }

  // The identification dialogue: ":v", seven characters; the newer form is
  // read on to the silence, the old one to 34 characters; ":V" for the
  // newer form and for an old one that ends in two blanks.
  void ReadVersionTexts(std::string& version, std::string& extended) {
    int32_t code = 0;
    SendString(PORT_CAMERA_LINK, ":v", 302);
    version = Read(7, code);
    bool askExtended = false;
    if (version.size() == 7 && version[6] == '-') {
      for (std::string more; !(more = Read(1, code)).empty();) version += more;
      askExtended = true;
    } else {
      version += Read(27, code);
      askExtended = version.size() == 34 && version.compare(32, 2, "  ") == 0;
    }
    extended.clear();
    if (askExtended) {
      SendString(PORT_CAMERA_LINK, ":V", 302);
      extended = Read(16, code);
    }
  }

  std::shared_ptr<nvi::EmuCameraClock> clock;
  std::shared_ptr<nvi::EmuCamera> camera;
  nvi::EmuCameraMirror* mirror = nullptr;

 private:
  void* library_ = nullptr;
  AttachFunction attach_ = nullptr;
  std::unique_ptr<nvi::EmuClSerialBackend> backend_;
};

TEST_F(EmulatedCamera, AVersionRoundTripsThroughSerBridge) {
  Connect("2");
  EXPECT_EQ(SendString(PORT_CAMERA_LINK, ":v", 302), 0);
  int32_t code = 9, received = 0;
  EXPECT_EQ(Read(34, code, &received), "V123453000-B1.21-V1.89-F2.70--1.78");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(received, 34);
  ASSERT_FALSE(camera->Trace().empty());
  EXPECT_EQ(camera->Trace().back().command, "v");
}

TEST_F(EmulatedCamera, AShortReplySilenceAndALibraryFailure) {
  Connect("2");
  nvi::EmuCameraFaults faults;
  faults.replies.push_back({nvi::EmuReplyFault::SHORT, "z1", 3, "", -1});
  camera->SetFaults(faults);
  SendString(PORT_CAMERA_LINK, ":z1", 220);
  int32_t code = 9, received = 0;
  const int64_t start = clock->Now();
  EXPECT_EQ(Read(8, code, &received).size(), 3u);
  EXPECT_EQ(received, 3);
  EXPECT_EQ(code, 0);
  EXPECT_GE(clock->Now() - start, 500 * nvi::kNsPerMs);  // the fourth byte was waited for

  faults = {};
  faults.silent = true;
  camera->SetFaults(faults);
  SendString(PORT_CAMERA_LINK, ":z1", 220);
  EXPECT_EQ(Read(8, code, &received), "");
  EXPECT_EQ(received, 0);
  EXPECT_EQ(code, -1);

  faults = {};
  faults.libraryReadResult = -5;
  camera->SetFaults(faults);
  SendString(PORT_CAMERA_LINK, ":z1", 220);
  EXPECT_EQ(Read(8, code, &received), "");
  EXPECT_EQ(code, -5);
  EXPECT_EQ(received, 0);
}

TEST_F(EmulatedCamera, AWrongEchoFailsTheSend) {
  Connect("5");
  App().gaServiceMenuState[15] = -1;
  nvi::EmuCameraFaults faults;
  faults.echo = nvi::EmuCameraFaults::Echo::VERBATIM;
  camera->SetFaults(faults);
  EXPECT_EQ(SendString(PORT_CAMERA_LINK, ":a50C", 305), 0);
  faults.echo = nvi::EmuCameraFaults::Echo::WRONG_BYTE;
  camera->SetFaults(faults);
  EXPECT_EQ(SendString(PORT_CAMERA_LINK, ":a50C", 305), -1);
  EXPECT_TRUE(Logged("an KESTRA gesendet>:a50C< angekommen 5 chars: >"));
  EXPECT_EQ(Cam().gLastSerialError, -1);
}

TEST_F(EmulatedCamera, TheSerialMirrorComparesBothTapsWithTheLine) {
  Connect(*nvi::EmuCameraModel::Find("2"), true);
  qv::platform::HostSerialPort::SetDevicePath(1, mirror->TapPath(nvi::EmuCameraMirror::COMMAND_TAP));
  qv::platform::HostSerialPort::SetDevicePath(2, mirror->TapPath(nvi::EmuCameraMirror::ANSWER_TAP));
  App().gLogFlags = LOG_CAMERA | FLAG_SERIAL_MIRROR;
  SteadyWaitService steady;  // the taps are real lines
  InstallWaitService(&steady);

  EXPECT_EQ(SendString(PORT_CAMERA_LINK, ":v", 302), 0);  // opens both taps
  EXPECT_EQ(Cam().block.bolMirrorPortsOpen, -1);
  EXPECT_TRUE(neighbours->main.CommandComm().PortOpen());
  EXPECT_TRUE(neighbours->main.MirrorComm().PortOpen());
  int32_t code = 0;
  EXPECT_EQ(Read(34, code).size(), 34u);
  EXPECT_FALSE(Logged("von qk755x empfangen giga"));

  mirror->AlterNextByte(nvi::EmuCameraMirror::COMMAND_TAP, '?');
  EXPECT_EQ(SendString(PORT_CAMERA_LINK, ":v", 302), -1);
  EXPECT_TRUE(Logged("an qk755x gesendet: :v angekommen: ?v"));
  Read(34, code);

  mirror->AlterNextByte(nvi::EmuCameraMirror::ANSWER_TAP, '#');
  EXPECT_EQ(SendString(PORT_CAMERA_LINK, ":v", 302), 0);
  EXPECT_EQ(Read(34, code), "V123453000-B1.21-V1.89-F2.70--1.78");
  EXPECT_TRUE(Logged("von qk755x empfangen giga: V123453000-B1.21-V1.89-F2.70--1.78 com2: #123453000-B1.21"));

  InstallWaitService(nullptr);
  neighbours->main.CommandComm().SetPortOpen(false);
  neighbours->main.MirrorComm().SetPortOpen(false);
  qv::platform::HostSerialPort::SetDevicePath(1, "");
  qv::platform::HostSerialPort::SetDevicePath(2, "");
}

TEST_F(EmulatedCamera, TheFrameGrabberPortReadsTheVersionThroughItsSerialFunction) {
  clock = std::make_shared<nvi::EmuCameraClock>();
  camera = std::make_shared<nvi::EmuCamera>(*nvi::EmuCameraModel::Find("4"), clock);
  nvi::EmuCameraSerComm serComm(camera);
  FlatApis::OverrideForTest("kgrabd32", "kgrab_SerComm", reinterpret_cast<void*>(&nvi::EmuCameraSerComm::Function));
  VirtualWaitService waits;
  waits.OnClockMoved([this](int64_t nowMs) { clock->AdvanceTo(nowMs * nvi::kNsPerMs); });
  EXPECT_EQ(OpenSerialPort(PORT_FRAME_GRABBER), 0);
  camera->Receive(":v");  // the writes of port 4 go through the Camera Link functions
  int32_t count = 34, code = 9;
  EXPECT_EQ(ReadSerial(PORT_FRAME_GRABBER, READ_COUNT, count, code, 302), camera->Row().version);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(serComm.Operations().front(), 0);
  FlatApis::OverrideForTest("kgrabd32", "kgrab_SerComm", nullptr);
}

TEST_F(EmulatedCamera, PrepareIdentifyAsksEachNewCameraOnceAndWantsTheAcknowledge) {
  Connect("7500");
  IniFile::WriteCameraMAC("00-50-C2-00-00-01");
  EXPECT_EQ(PrepareIdentify(0), 0);  // 8 hex digits, no acknowledge
  nvi::EmuCameraFaults faults;
  faults.z1Ack = true;
  camera->SetFaults(faults);
  EXPECT_EQ(PrepareIdentify(0), 0);  // the same camera: nothing is sent
  IniFile::WriteCameraMAC("00-50-C2-00-00-02");
  EXPECT_EQ(PrepareIdentify(0), -1);
  int sent = 0;
  for (const auto& entry : camera->Trace()) sent += entry.command == "z1" ? 1 : 0;
  EXPECT_EQ(sent, 2);
}

// What identification makes of each emulated model, worked out from the
// rows' version texts.
TEST_F(EmulatedCamera, EveryModelIdentifiesOverTheCameraLinkChannel) {
  struct Case {
    const char* model;
    int32_t type, subKind;
    const char* typeName;
    const char* title;
    const char* serial;
    int32_t width, height, clockBase;
    int32_t memorySize, memoryConfig;
  } cases[] = {
      {"1", 1, -1, "Brevan ECO", "Zeltrin Brevan ECO", "10001", 640, 512, 1005, 67108864, 4 | 64},
      {"2", 2, -1, "Brevan", "Zeltrin Brevan", "12345", 1280, 1024, 50000, 67108864, 4 | 64},
      {"3", 3, -1, "Brevan e2", "Zeltrin Brevan e2", "30003", 512, 512, 150000, 67108864, 4 | 64},
      {"4", 4, -1, "Tolvex", "Zeltrin Tolvex", "40004", 1280, 1024, 120000, 134217728, 12},
      {"7526", 4, -1, "Tachyra 3 LT", "Zeltrin Tachyra 3 LT", "75261", 1024, 768, 1004, 134217728, 12},
      {"5", 5, -1, "Tolvex VLS", "Zeltrin Tolvex VLS", "50006", 512, 512, 300000, 134217728, 12},
      {"7500", 6, 0, "Vymar Kestra6", "Zeltrin Vymar Kestra6", "60001", 1280, 1024, 120000, 134217728, 12},
      {"7501", 6, 0, "Tachyra 2 LT", "Zeltrin Tachyra 2 LT", "60002", 1008, 624, 1021, 134217728, 12},
      {"7530", 6, 1, "Vymar brev1", "Zeltrin Vymar brev1", "60003", 1280, 1024, 120000, 134217728, 12},
      {"7539", 6, 2, "Tachyra 1", "Zeltrin Tachyra 1", "60004", 1280, 1024, 120000, 134217728, 12},
      {"7536", 6, 1, "HALDRIX", "Zeltrin HALDRIX", "60005", 1280, 1024, 120000, 134217728, 12},
      {"5424", 7, 0, "Vymar Kestra7", "Zeltrin Vymar Kestra7", "70001", 1696, 1710, 1725000, 134217728, 0},
      {"5434", 7, 1, "Vymar brev2", "Zeltrin Vymar brev2", "70002", 1696, 1710, 1725000, 134217728, 0},
      {"5439", 7, 2, "Tachyra 4", "Zeltrin Tachyra 4", "70003", 1696, 1710, 1725000, 134217728, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    Disconnect();
    ResetCamState();
    Cam().CamVers.bolMultiSequenceAllowed = -1;
    Cam().CamVers.bolGlintraAllowed = -1;
    Connect(c.model);
    std::string version, extended;
    ReadVersionTexts(version, extended);
    EXPECT_EQ(version, camera->Row().version);
    EXPECT_EQ(extended, camera->Row().extended);
    IdentifyCamera(version, extended, Cam().CamVers, 0);
    const auto& vers = Cam().CamVers;
    EXPECT_EQ(vers.CameraType, c.type);
    EXPECT_EQ(vers.lngSubKind, c.subKind);
    EXPECT_EQ(vers.strCameraTypeName, c.typeName);
    EXPECT_EQ(Cam().gstrCameraTitle, c.title);
    EXPECT_EQ(vers.strSerialNumber, c.serial);
    EXPECT_EQ(vers.bolIdentified, -1);
    EXPECT_EQ(AccessImageWidth(GEOMETRY_PIXELS, 0), c.width);
    EXPECT_EQ(AccessImageHeight(GEOMETRY_PIXELS, 0), c.height);
    EXPECT_EQ(App().glngClockBase, c.clockBase);
    EXPECT_EQ(vers.lngMemorySize, c.memorySize);
    EXPECT_EQ(vers.lngMemoryConfig, c.memoryConfig);
  }
}

}  // namespace
