// The request dispatcher against the emulated camera: identification of
// every model on the Camera Link channel and on a pseudo-terminal COM port,
// the name block both ways, the traces of the store, reset and profile
// requests with their pauses, the busy flag around a nested request, and
// the correction uploads the camera checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "EmuCameraPty.h"
#include "HostSerialPort.h"
#include "defaults/RegisterTables.h"
#include "flat/FlatApis.h"
#include "ident/NameBlock.h"
#include "memory/MemoryRequest.h"
#include "registers/CorrectionCommands.h"
#include "requests/RemoteCamera.h"
#include "testing/EmulatedCameraFixture.h"
#include "vb/VbText.h"

using namespace CamControl;

namespace {

const nvi::EmuCameraRow& Row(const std::string& model) { return *nvi::EmuCameraModel::Find(model); }

// The grabber library's kgrab_setparam: taken, nothing opened.
int32_t IgnoredSetParam(const char*, const char*, int32_t) { return 0; }

std::vector<int64_t> PausesMs(const std::vector<nvi::EmuCameraTraceStep>& steps) {
  std::vector<int64_t> pauses;
  for (const auto& step : steps) pauses.push_back(step.pauseNs / nvi::kNsPerMs);
  return pauses;
}

// A type 7 parameter set whose settings list is worked out by hand in the
// list tests: a 1280 x 1024 window at (32, 10), 1000 frames per second,
// exposure 500.
void Type7Set() {
  auto& p = App().gaCamPar;
  p(0, CP_UserDefined) = 1;
  p(0, CP_LineLen) = 1280, p(0, CP_NumLin) = 1024, p(0, CP_FrameLeft) = 32, p(0, CP_FrameTop) = 10;
  p(0, CP_FrameRate) = 1000, p(0, CP_PhotoEnabled) = 2, p(0, CP_Photo) = 500;
}

// Request 301 of that set, in order: the memory set-up (R3(0); R1 of the
// address word `a` without its bits 0, 1 and 4; the bases 0 and 64 at 0,
// 128 and 192 at F = 1280 x 1024 / 16 = 0x14000 units), the
// identification, the list (":d" left 0x020, top 0x00A, width 0x500,
// height 0x400; the second's pause is not sent; ":q" 1000, ":t" 500) and
// the register 1 query of types 6 and 7.
std::vector<std::string> Type7WriteSettings(uint32_t a) {
  char r1[16];
  std::snprintf(r1, sizeof r1, ":R1%08X", a & ~19u);
  return {":R300000000", r1, ":R200000000", ":R240000000", ":R280014000", ":R2C0014000", ":AN", ":v", ":V",
          ":d02000A500400", ":q0003E8", ":t0001F4", ":m1?"};
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const auto& text : texts) all += text;
  return all;
}

std::string ReceivedSince(nvi::EmuCamera& camera, size_t from) {
  const auto bytes = camera.ReceivedBytes();
  std::string text;
  for (size_t i = from; i < bytes.size(); ++i) text.push_back(static_cast<char>(bytes[i].second));
  return text;
}

class Requests : public EmulatedCameraFixture {
 protected:
  void SetUp() override {
    EmulatedCameraFixture::SetUp();
    UseVirtualTime();
    auto& app = App();
    app.gaLangText[0][13] = "Camera";
    app.gaLangText[0][128] = "The camera does not answer.";
    app.gaLangText[0][129] = "Another camera request is running.";
  }
  // Connects the model and identifies it.
  void Identified(const nvi::EmuCameraRow& row) {
    Connect(row);
    ASSERT_EQ(RemoteCamera(0, PORT_CAMERA_LINK, REQ_IDENTIFY_CAMERA), 0);
    ASSERT_EQ(Cam().CamVers.bolIdentified, -1);
  }
  int32_t Run(int32_t request, int32_t argument = 0) { return RemoteCamera(0, PORT_CAMERA_LINK, request, 0, argument); }
  void ExpectFailureBox() { ExpectBox("The camera does not answer.", 1); }
};

TEST_F(Requests, EveryModelIdentifiesThroughTheDispatcher) {
  for (const auto& c : kModelIdentities) {
    SCOPED_TRACE(c.model);
    Disconnect();
    ResetCamState();
    Cam().CamVers.bolMultiSequenceAllowed = Cam().CamVers.bolGlintraAllowed = -1;
    Connect(c.model);
    EXPECT_EQ(RemoteCamera(0, PORT_CAMERA_LINK, REQ_IDENTIFY_CAMERA), 0);
    const auto& vers = Cam().CamVers;
    EXPECT_EQ(vers.bolIdentified, -1);
    EXPECT_EQ(vers.CameraType, c.type);
    EXPECT_EQ(vers.lngSubKind, c.subKind);
    EXPECT_EQ(vers.strCameraTypeName, c.typeName);
    EXPECT_EQ(Cam().gstrCameraTitle, c.title);
    EXPECT_EQ(vers.strSerialNumber, c.serial);
    const auto trace = camera->Trace();
    const bool readsL = c.type == 5 || c.type == 3;  // the type 3 row has firmware 0.80
    EXPECT_EQ(std::any_of(trace.begin(), trace.end(), [](const auto& e) { return e.command == "L"; }), readsL);
  }
}

TEST_F(Requests, TheShutterLineOffsetOfType3DependsOnItsFirmware) {
  const nvi::EmuCameraRow v071 = nvi::EmuCameraModel::WithVersions(Row("3"), "V300030400-B1.30-V0.71-F1.30--1.00", "");
  Identified(v071);
  auto texts = nvi::EmuCamera::Texts(camera->Since({}));
  EXPECT_EQ(std::count(texts.begin(), texts.end(), ":L"), 0);

  ResetCamState();
  nvi::EmuCameraRow v072 = nvi::EmuCameraModel::WithVersions(Row("3"), "V300030400-B1.30-V0.72-F1.30--1.00", "");
  v072.powerUp.reg[9] = 0x21E;  // the offset is the low byte of register 9
  Disconnect();
  Identified(v072);
  EXPECT_EQ(App().gaCamPar(0, CP_shutterline_correction_offset), 0x1E);
}

TEST_F(Requests, ShortAndSilentCamerasFailToIdentify) {
  Connect("2");
  nvi::EmuCameraFaults faults;
  faults.replies.push_back({nvi::EmuReplyFault::SHORT, "v", 6, "", -1});
  camera->SetFaults(faults);
  ExpectBox("Error reading the camera's version string: : ><", 1);
  ExpectFailureBox();
  EXPECT_EQ(Run(REQ_IDENTIFY_CAMERA), -1);
  auto texts = nvi::EmuCamera::Texts(camera->Since({}));
  EXPECT_EQ(std::count(texts.begin(), texts.end(), ":v"), 3);

  faults = {};
  faults.silent = true;
  camera->SetFaults(faults);
  ExpectBox("Error reading the camera's version string: : ><", 1);
  ExpectFailureBox();
  EXPECT_EQ(Run(REQ_IDENTIFY_CAMERA), -1);
  EXPECT_EQ(Cam().CamVers.bolIdentified, 0);

  App().gstrIdentOverride = Row("5").version;  // a silent camera taken as the text says
  ExpectBox("Error reading the camera's shutterline correction setting: ><", 1);
  ExpectFailureBox();
  EXPECT_EQ(Run(REQ_IDENTIFY_CAMERA), -1);  // its ":L" is not answered either
  EXPECT_EQ(Cam().CamVers.CameraType, 5);
  EXPECT_EQ(Cam().CamVers.bolIdentified, -1);
}

TEST_F(Requests, TheNameBlockGoesOutAndComesBack) {
  Identified(Row("2"));
  EXPECT_EQ(Run(REQ_READ_NAME), 0);
  EXPECT_EQ(vb::Trim(Cam().CamVers.strCameraNameRead), "emulated camera 2");

  auto& vers = Cam().CamVers;
  vers.strCameraName = "gate camera";
  vers.gaFrameSourceParams[0] = {0, 0, 2, 1.25, 1.0, 0.75};
  const nvi::EmuCameraMark mark = camera->Mark();
  EXPECT_EQ(Run(REQ_WRITE_WORKING_SET), 0);
  const auto steps = camera->Since(mark);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].text.size(), 50u);  // ":n" and the 48 bytes
  std::vector<uint8_t> expected;
  BuildWorkingSetBlock(expected, vers);
  const auto stored = camera->Settings().nameBlock;
  EXPECT_TRUE(std::equal(stored.begin(), stored.end(), expected.begin() + 2));
  vers.gaFrameSourceParams[0] = {};
  EXPECT_EQ(Run(REQ_READ_NAME), 0);
  EXPECT_EQ(vb::Trim(vers.strCameraNameRead), "gate camera");
  EXPECT_DOUBLE_EQ(vers.gaFrameSourceParams[0].redFactor, 1.25);
  EXPECT_EQ(vers.gaFrameSourceParams[0].bayerStart, 2);

  vers.strCameraName = "";  // 40 blanks
  Run(REQ_WRITE_WORKING_SET);
  Run(REQ_READ_NAME);
  EXPECT_EQ(vers.strCameraNameRead, "");
  vers.strCameraName = "tab\there";
  Run(REQ_WRITE_WORKING_SET);
  Run(REQ_READ_NAME);
  EXPECT_EQ(vers.strCameraNameRead, "");

  vers.gaFrameSourceParams[0] = {1, 1, 0, 1.0, 1.0, 5.0001};  // a colour camera
  Run(REQ_WRITE_WORKING_SET);
  EXPECT_EQ(Run(REQ_READ_NAME), -1);  // reported by the request: no box
  EXPECT_DOUBLE_EQ(vers.gaFrameSourceParams[0].blueFactor, 5.0001);
  vers.gaFrameSourceParams[0] = {0, 0, 0, 1.0, 1.0, 1.0};
  EXPECT_EQ(Run(REQ_READ_NAME), 0);  // monochrome: stored
  EXPECT_DOUBLE_EQ(vers.gaFrameSourceParams[0].blueFactor, 5.0001);

  nvi::EmuCameraFaults faults;
  faults.replies.push_back({nvi::EmuReplyFault::SHORT, "N", 47, "", -1});
  camera->SetFaults(faults);
  EXPECT_EQ(Run(REQ_READ_NAME), -3);
  EXPECT_TRUE(Logged("Wrong camera name string: "));
}

TEST_F(Requests, StoringWaitsThenPollsTheBusyCamera) {
  Identified(Row("2"));
  const nvi::EmuCameraMark mark = camera->Mark();
  EXPECT_EQ(Run(REQ_STORE_SETTINGS, 2), 0);
  const auto steps = camera->Since(mark);
  // 30 ms, ":pc" (the camera is deaf for 600 ms), a ":v" lost 200 ms later,
  // its 500 ms read, the next poll 200 ms on, answered: no third poll.
  EXPECT_EQ(nvi::EmuCamera::Texts(steps), (std::vector<std::string>{":pc", ":v", ":v"}));
  EXPECT_EQ(PausesMs(steps), (std::vector<int64_t>{30, 200, 700}));
  EXPECT_EQ(steps[1].flags, nvi::kTraceDeaf);
  EXPECT_EQ(steps[2].reply, Row("2").version);
}

TEST_F(Requests, FactoryProfileAndStoreAgainTraces) {
  Identified(Row("2"));
  nvi::EmuCameraMark mark = camera->Mark();
  EXPECT_EQ(Run(REQ_LOAD_FACTORY_SETTINGS, 0), 0);
  EXPECT_EQ(nvi::EmuCamera::Texts(camera->Since(mark)), std::vector<std::string>{":fc"});
  EXPECT_GE(clock->Now() - mark.time, 200 * nvi::kNsPerMs);

  mark = camera->Mark();
  EXPECT_EQ(Run(REQ_STORE_IF_CHANGED), 0);
  EXPECT_TRUE(camera->Since(mark).empty());
  clock->Advance(600 * nvi::kNsPerMs);
  Run(REQ_STORE_SETTINGS, 0);
  clock->Advance(600 * nvi::kNsPerMs);
  mark = camera->Mark();
  EXPECT_EQ(Run(REQ_STORE_IF_CHANGED), 0);
  EXPECT_EQ(nvi::EmuCamera::Texts(camera->Since(mark)), (std::vector<std::string>{":pc", ":v"}));

  clock->Advance(600 * nvi::kNsPerMs);
  mark = camera->Mark();
  Run(REQ_SELECT_PROFILE, 3);
  Run(REQ_SET_POWER_ON_RECORDING, 1);
  Run(REQ_SET_R3C, 0);
  Run(REQ_PROFILE_PF);
  Run(REQ_CLEAR_LOW_LIGHT);
  const auto steps = camera->Since(mark);
  EXPECT_EQ(nvi::EmuCamera::Texts(steps), (std::vector<std::string>{":pr3", ":x01", ":R3C0000000"}));
  EXPECT_EQ(PausesMs(steps)[1], 20);  // the pause after ":pr3"
  EXPECT_EQ(camera->Settings().profile, 3u);
  EXPECT_EQ(camera->Settings().r3c, 0xC0000000u);
}

// The settings write on the Camera Link channel: the camera gets the
// memory set-up first, then the identification, then the list.
TEST_F(Requests, TheSettingsWriteSendsTheMemoryThenTheIdentificationThenTheList) {
  Identified(Row("5424"));
  Type7Set();
  const uint32_t address = static_cast<uint32_t>(Cam().CamVers.lngMemoryConfig);
  const nvi::EmuCameraMark mark = camera->Mark();
  const size_t before = camera->ReceivedBytes().size();
  // Registers of set 1 that are not type 7's defaults (0, 40, 96).
  for (int16_t i = 1; i <= 3; ++i) SetRegisterTable(0, i, static_cast<int16_t>(11 * i));
  EXPECT_EQ(Run(REQ_WRITE_SETTINGS), 0);
  EXPECT_EQ(nvi::EmuCamera::Texts(camera->Since(mark)), Type7WriteSettings(address));
  EXPECT_EQ(ReceivedSince(*camera, before), Joined(Type7WriteSettings(address)));
  // The identification inside keeps them.
  for (int16_t i = 1; i <= 3; ++i) EXPECT_EQ(SetRegisterTable(1, i, 0), 11 * i) << i;
}

TEST_F(Requests, TheCameraAcceptsTheUploadsCheckBytes) {
  Identified(Row("4"));
  auto& data = App().gudtCorrectionTable;
  for (int i = 0; i < 640; ++i) data.bytes[static_cast<size_t>(i)] = static_cast<int16_t>((i * 7) % 200);
  neighbours->frames.columnTableBytes = 640;
  const std::string upload = BuildColumnCorrectionCommand("O");
  EXPECT_EQ(upload.substr(0, 14),
            ":Dcl00"
            "00000280");
  EXPECT_EQ(upload.substr(18, 9),
            "1"
            "00000000");
  ASSERT_EQ(upload.size(), 27u + 640u);
  const nvi::EmuCameraMark mark = camera->Mark();
  EXPECT_EQ(SendString(PORT_CAMERA_LINK, upload, 337), 0);
  const auto steps = camera->Since(mark);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].command, "Dcl00");
  EXPECT_EQ(steps[0].flags & nvi::kTraceBadCheck, 0u);
  const auto table = camera->Settings().columnTable;
  for (int i : {0, 18, 19, 639}) EXPECT_EQ(table[static_cast<size_t>(i)], std::min((i * 7) % 200, 127)) << i;

  // A register-8 upload: 32 averaged correction words between the settings.
  for (int i = 0; i < 64; ++i) data.pairs[static_cast<size_t>(i)] = static_cast<int16_t>(i);
  AccessRegisterShadow(0, 8, 0x005);
  CorrectionCommandParts command{"c", "8", "00", "1", 32};
  EXPECT_EQ(SendString(PORT_CAMERA_LINK, BuildCorrectionCommand(command, data, false), 337), 0);
  const auto words = camera->Settings().correctionWords;
  ASSERT_EQ(words.size(), 32u);
  EXPECT_EQ(words[0], 0x200);        // (0 + 1) / 2 rounds to 0
  EXPECT_EQ(words[31], 0x200 + 62);  // (62 + 63) / 2 = 62.5 rounds to 62
  EXPECT_EQ(camera->Settings().reg[8], 0x005);
}

// The COM-port transport on the emulated camera's pseudo-terminal, on the
// steady clock.
class PtyRequests : public CamFixture {
 protected:
  void Start(const std::string& model) {
    pty.reset();
    camera = std::make_shared<nvi::EmuCamera>(Row(model),
                                              std::make_shared<nvi::EmuCameraClock>(nvi::EmuCameraClock::Kind::STEADY));
    pty = std::make_unique<nvi::EmuCameraPty>(camera);
    std::string error;
    ASSERT_TRUE(pty->Start(&error)) << error;
    qv::platform::HostSerialPort::SetDevicePath(1, pty->SlavePath());
    neighbours->main.CommandComm().SetPortOpen(false);
    Cam().gCommandPort = PORT_COM1;
  }
  void TearDown() override {
    neighbours->main.CommandComm().SetPortOpen(false);
    qv::platform::HostSerialPort::SetDevicePath(1, "");
    pty.reset();
    CamFixture::TearDown();
  }
  std::shared_ptr<nvi::EmuCamera> camera;
  std::unique_ptr<nvi::EmuCameraPty> pty;
};

TEST_F(PtyRequests, EveryModelIdentifiesOnAComPort) {
  App().gaLangText[0][128] = "The camera does not answer.";
  for (const auto& c : kModelIdentities) {
    SCOPED_TRACE(c.model);
    ResetCamState();
    Start(c.model);
    Cam().gCommandPort = PORT_COM1;
    EXPECT_EQ(RemoteCamera(0, PORT_COM1, REQ_IDENTIFY_CAMERA), 0);
    EXPECT_EQ(Cam().CamVers.CameraType, c.type);
    EXPECT_EQ(Cam().CamVers.lngSubKind, c.subKind);
    EXPECT_EQ(Cam().CamVers.strCameraTypeName, c.typeName);
    EXPECT_EQ(Cam().CamVers.strSerialNumber, c.serial);
  }
}

// The binary transfers on a COM port give what they give on the Camera Link
// channel (TheNameBlockGoesOutAndComesBack, and the working-set tests): the
// name block read (304) and written (303), the working set of a type 4
// camera (300); and the request after them reads its own reply, not a block
// left on the line.
TEST_F(PtyRequests, TheNameBlockAndTheWorkingSetOnAComPort) {
  App().gaLangText[0][128] = "The camera does not answer.";
  App().gLogFlags = LOG_CAMERA;
  FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", reinterpret_cast<void*>(&IgnoredSetParam));
  Start("4");
  Cam().CamVers.bolMultiSequenceAllowed = Cam().CamVers.bolGlintraAllowed = -1;
  ASSERT_EQ(RemoteCamera(0, PORT_COM1, REQ_IDENTIFY_CAMERA), 0);
  auto& vers = Cam().CamVers;
  EXPECT_EQ(RemoteCamera(0, PORT_COM1, REQ_READ_NAME), 0);
  EXPECT_EQ(vb::Trim(vers.strCameraNameRead), "emulated camera 4");

  vers.strCameraName = "gate camera";
  vers.gaFrameSourceParams[0] = {0, 0, 2, 1.25, 1.0, 0.75};
  EXPECT_EQ(RemoteCamera(0, PORT_COM1, REQ_WRITE_WORKING_SET), 0);
  std::vector<uint8_t> expected;
  BuildWorkingSetBlock(expected, vers);
  std::vector<uint8_t> stored;
  for (int waited = 0; waited < 2000 && stored != std::vector<uint8_t>(expected.begin() + 2, expected.begin() + 50);
       waited += 5) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the camera reads the line on its own thread
    const auto block = camera->Settings().nameBlock;
    stored.assign(block.begin(), block.end());
  }
  EXPECT_EQ(stored, std::vector<uint8_t>(expected.begin() + 2, expected.begin() + 50));
  vers.gaFrameSourceParams[0] = {};
  EXPECT_EQ(RemoteCamera(0, PORT_COM1, REQ_READ_NAME), 0);
  EXPECT_EQ(vb::Trim(vers.strCameraNameRead), "gate camera");
  EXPECT_DOUBLE_EQ(vers.gaFrameSourceParams[0].redFactor, 1.25);

  EXPECT_EQ(RemoteCamera(0, PORT_COM1, REQ_READ_WORKING_SET), 0);
  EXPECT_TRUE(Logged("(300) calling ReadSerialByteArray, Count = 128"));
  EXPECT_DOUBLE_EQ(App().gaCamPar(0, CP_LineLen), 1280);
  EXPECT_DOUBLE_EQ(App().gaCamPar(0, CP_NumLin), 1024);

  // The record state of a camera that never recorded, read from its own
  // reply (a write pointer of 0, so not valid: 3), with nothing else on the
  // line after it.
  vers.strStatusZ4 = "x";
  EXPECT_EQ(DoMemoryRequest(0, PORT_COM1, REQ_READ_RECORD_STATE), 3);
  EXPECT_EQ(vers.strStatusZ4, "00000000");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(neighbours->main.CommandComm().Input(), "");
  FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", nullptr);
}

// The settings write on a COM port: the same bytes in the same order as
// on the Camera Link channel.
TEST_F(PtyRequests, TheSettingsWriteSendsTheMemoryThenTheIdentificationThenTheList) {
  App().gaLangText[0][128] = "The camera does not answer.";
  Start("5424");
  ASSERT_EQ(RemoteCamera(0, PORT_COM1, REQ_IDENTIFY_CAMERA), 0);
  Type7Set();
  const uint32_t address = static_cast<uint32_t>(Cam().CamVers.lngMemoryConfig);
  const size_t before = camera->ReceivedBytes().size();
  EXPECT_EQ(RemoteCamera(0, PORT_COM1, REQ_WRITE_SETTINGS), 0);
  // The camera has answered ":m1?": every byte before it has arrived.
  EXPECT_EQ(ReceivedSince(*camera, before), Joined(Type7WriteSettings(address)));
}

// A wait service on the steady clock that runs a request of its own, as a
// timer would, once the standby request has sent ":?par".
class TimerDuringRead : public SteadyWaitService {
 public:
  void DoEvents() override {
    SteadyWaitService::DoEvents();
    if (done || Cam().gstrLastSent != ":?par") return;
    done = true;
    result = RemoteCamera(0, PORT_COM1, REQ_SEND_L, 0, 1);
  }
  bool done = false;
  int32_t result = 0;
};

TEST_F(PtyRequests, AfterItsNestedRequestTheStandbyReadIsStillProtected) {
  Start("5424");
  ASSERT_EQ(RemoteCamera(0, PORT_COM1, REQ_IDENTIFY_CAMERA), 0);
  App().gaLangText[0][129] = "Another camera request is running.";
  TimerDuringRead timer;
  InstallWaitService(&timer);
  ExpectBox("Another camera request is running.", 1);
  EXPECT_EQ(RemoteCamera(0, PORT_COM1, REQ_SET_STANDBY), 0);
  InstallWaitService(nullptr);
  EXPECT_TRUE(timer.done);
  EXPECT_EQ(timer.result, -1);
  std::vector<std::string> sent;
  for (int waited = 0; waited < 2000 && std::count(sent.begin(), sent.end(), ":?paw80") == 0; waited += 5) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the camera reads the line on its own thread
    sent.clear();
    for (const auto& e : camera->Trace()) sent.push_back(e.text);
  }
  EXPECT_EQ(std::count(sent.begin(), sent.end(), ":l1"), 0);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), ":?paw80"), 1);
  EXPECT_EQ(camera->Settings().portA, 0x80u);
  EXPECT_EQ(Cam().block.lngLockCount, 0);
}

}  // namespace
