// The working-set read (request 300) and the settings write (301) against
// the emulated camera: settings preset in the camera read into a parameter
// set, a set written and read back, and the connect-time set-up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "EmuCameraModel.h"
#include "ini/IniFile.h"
#include "memory/MemoryRequest.h"
#include "memory/RecordSequences.h"
#include "vb/VbText.h"
#include "flat/FlatApis.h"
#include "log/LogEntry.h"
#include "testing/FakeForm.h"
#include "requests/RemoteCamera.h"
#include "settings/ConnectSetup.h"
#include "testing/EmulatedCameraFixture.h"

using namespace CamControl;

namespace {

class WorkingSet : public EmulatedCameraFixture {
 protected:
  // The grabber library's kgrab_setparam: taken, nothing opened.
  static int32_t SetParam(const char*, const char*, int32_t) { return 0; }
  void SetUp() override {
    EmulatedCameraFixture::SetUp();
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", reinterpret_cast<void*>(&SetParam));
    UseVirtualTime();
    auto& app = App();
    app.gaLangText[0][13] = "Camera";
    app.gaLangText[0][128] = "The camera does not answer.";
    app.gaCamParSetIndex[0] = {2, 1, 0, 0};
    app.gaCamParSetIndex[1] = {2, 3, 2, 0};
  }
  void Identified(const nvi::EmuCameraRow& row) {
    Connect(row);
    ASSERT_EQ(RemoteCamera(0, PORT_CAMERA_LINK, REQ_IDENTIFY_CAMERA), 0);
    ASSERT_EQ(Cam().CamVers.bolIdentified, -1);
  }
  void TearDown() override {
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", nullptr);
    FlatApis::OverrideForTest("SerBridge", "clSerialWriteStdCall", nullptr);
    EmulatedCameraFixture::TearDown();
  }
  int32_t Run(int32_t request, int32_t argument = 0) { return RemoteCamera(0, PORT_CAMERA_LINK, request, 0, argument); }
  double& Par(CamParIndex row) { return App().gaCamPar(0, row); }
  void ExpectSet(std::initializer_list<std::pair<CamParIndex, double>> values) {
    for (const auto& [row, value] : values) EXPECT_DOUBLE_EQ(Par(row), value) << gaCamParNamen[row];
  }
  bool Called(const std::string& call) const {
    const auto& calls = neighbours->log.calls;
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
};

nvi::EmuCameraRow Model(const std::string& name, const std::string& version = "") {
  const nvi::EmuCameraRow& row = *nvi::EmuCameraModel::Find(name);
  return version.empty() ? row : nvi::EmuCameraModel::WithVersions(row, version, row.extended);
}

// A type 2 camera that runs a 640 x 512 window at (320, 256), exposure 100
// lines, black level 12 (amplifier 5), trigger on the other edge (register
// 7 bit 8): the set takes what the camera runs with, from 76 bytes.
TEST_F(WorkingSet, Type2SettingsInTheCameraComeIntoTheSet) {
  nvi::EmuCameraRow row = Model("2");
  auto& s = row.powerUp;
  s.reg[1] = 256, s.reg[3] = 511, s.reg[2] = 100, s.reg[4] = 32, s.reg[5] = 32 + 63, s.reg[7] = 0x102;
  s.amp[5] = 12;
  Identified(row);
  const nvi::EmuCameraMark mark = camera->Mark();
  EXPECT_EQ(Run(REQ_READ_WORKING_SET), 0);
  const auto steps = camera->Since(mark);
  const auto w = std::find_if(steps.begin(), steps.end(), [](const auto& step) { return step.text == ":w"; });
  ASSERT_NE(w, steps.end());
  EXPECT_EQ(w->reply.size(), 76u);
  EXPECT_EQ(std::count_if(steps.begin(), steps.end(), [](const auto& step) { return step.text == ":Dcs00"; }), 0);
  ExpectSet({{CP_LineLen, 640}, {CP_NumLin, 512}, {CP_FrameLeft, 320}, {CP_FrameTop, 256}, {CP_Photo, 100},
             {CP_BlackLevel, 12}, {CP_TriggerEdge, 1}});
  EXPECT_EQ(Cam().glngLineLen, 640);
  EXPECT_EQ(Cam().glngNumLin, 512);
  EXPECT_TRUE(Called("ReadAndShowFrame(0," + std::to_string(FC_FORGET_FRAME) + ")"));
}

// Type 4: ":Dcs00" first, then ":w" of 82 bytes below firmware 1.17 and of
// 128 from it; the frame divider and exposure of its memory registers.
TEST_F(WorkingSet, Type4ReadsTheModeThenTheWorkingSetOfItsVersionsLength) {
  struct Case {
    const char* version;
    size_t length;
  } cases[] = {{"V400040800-B1.40-V1.16-F2.40--1.00", 82}, {"V400040800-B1.40-V1.17-F2.40--1.00", 128}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    Disconnect();
    ResetCamState();
    Cam().CamVers.bolMultiSequenceAllowed = Cam().CamVers.bolGlintraAllowed = -1;
    nvi::EmuCameraRow row = Model("4", c.version);
    auto& s = row.powerUp;
    s.reg[1] = 256, s.reg[3] = 511, s.reg[4] = 20, s.reg[5] = 59;  // columns of 16 from 320
    s.r34 = 0x40000000u | 300;
    s.r38 = 0x80000000u | 49999;  // 25 MHz / 50000 = 500 frames per second
    Identified(row);
    const nvi::EmuCameraMark mark = camera->Mark();
    EXPECT_EQ(Run(REQ_READ_WORKING_SET), 0);
    const auto steps = camera->Since(mark);
    const auto dcs = std::find_if(steps.begin(), steps.end(), [](const auto& step) { return step.text == ":Dcs00"; });
    const auto w = std::find_if(steps.begin(), steps.end(), [](const auto& step) { return step.text == ":w"; });
    ASSERT_NE(dcs, steps.end());
    ASSERT_NE(w, steps.end());
    EXPECT_LT(dcs, w);
    EXPECT_EQ(w->reply.size(), c.length);
    EXPECT_TRUE(Logged("(300) calling ReadSerialByteArray, Count = " + std::to_string(c.length)));
    ExpectSet({{CP_LineLen, 640}, {CP_NumLin, 512}, {CP_FrameLeft, 320}, {CP_FrameTop, 256}, {CP_Photo, 300},
               {CP_FrameRate, 500}, {CP_enable_exchange_columns, 1}});
    EXPECT_TRUE(Logged("(236) calling WriteSerial")) << "the exchange parameters";
  }
}

TEST_F(WorkingSet, Types6And7AnswerTheirQueriesIntoTheSet) {
  for (const char* model : {"7500", "5424"}) {
    SCOPED_TRACE(model);
    Disconnect();
    ResetCamState();
    Cam().CamVers.bolMultiSequenceAllowed = Cam().CamVers.bolGlintraAllowed = -1;
    nvi::EmuCameraRow row = Model(model);
    auto& s = row.powerUp;
    s.left = 320, s.top = 256, s.width = 640, s.height = 512;
    s.frameRate = 2000, s.exposure = 300, s.gain = 2048, s.black = 120, s.slopeCount = 2, s.slopeValue = 70;
    Identified(row);
    EXPECT_EQ(Run(REQ_READ_WORKING_SET), 0);
    ExpectSet({{CP_LineLen, 640}, {CP_NumLin, 512}, {CP_FrameLeft, 320}, {CP_FrameTop, 256}, {CP_FrameRate, 2000},
               {CP_Photo, 300}, {CP_TotalGain, 2048}, {CP_BlackLevel, 120}, {CP_slope_count, 2},
               {CP_slope_value, 70}});
    EXPECT_EQ(Cam().gaVymarRegisters[11] & 0x40000000, 0x40000000) << "register 11 bit 30 forced";
    EXPECT_EQ(camera->Settings().m[11] & 0x40000000u, 0x40000000u);
  }
}

// What the settings write sends comes back with the working-set read: the
// window, the exposure, the frame rate (types 1 to 3 as near as the sensor
// clock allows), and on types 1 to 5 the black level (types 6 and 7 write
// theirs with a request of its own). The write runs as the setup's apply
// runs it: the read address and the memory set-up of the set first.
TEST_F(WorkingSet, WrittenSettingsReadBackAsTheyWereWritten) {
  struct Case {
    const char* model;
    double black, blackRead, rateTolerance;
  } cases[] = {{"2", 80, 80, 10}, {"4", 80, 80, 0}, {"7500", 120, 100, 0}, {"5424", 120, 100, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    neighbours->log.calls.clear();
    Disconnect();
    ResetCamState();
    Cam().CamVers.bolMultiSequenceAllowed = Cam().CamVers.bolGlintraAllowed = -1;
    Identified(Model(c.model));
    Par(CP_UserDefined) = 1;
    Par(CP_LineLen) = 640, Par(CP_NumLin) = 512, Par(CP_FrameLeft) = 320, Par(CP_FrameTop) = 256;
    Par(CP_FrameRate) = 500, Par(CP_PhotoEnabled) = 2, Par(CP_Photo) = 100, Par(CP_BlackLevel) = c.black;
    Par(CP_TotalGain) = Cam().CamVers.CameraType >= 6 ? 2048 : 1;
    Par(CP_enable_exchange_columns) = 1;
    App().gaCamParSetIndex[0] = {2, 0, 1, 0};  // the indexes (0, 0) name set 0
    const nvi::EmuCameraMark mark = camera->Mark();
    EXPECT_EQ(SetImageGeometry(GEOMETRY_WRITE, 0, 0, 0, GEOMETRY_CMD_SETUP_MEMORY, 0), 0);
    EXPECT_TRUE(Logged("(301) calling WriteSerial"));
    for (const auto& step : camera->Since(mark))
      EXPECT_EQ(step.flags & nvi::kTraceSettling, 0u) << step.text << " came while the camera settled";
    for (auto row : {CP_LineLen, CP_NumLin, CP_FrameLeft, CP_FrameTop, CP_FrameRate, CP_Photo, CP_BlackLevel})
      Par(row) = 0;
    const size_t callsBefore = neighbours->log.calls.size();
    const nvi::EmuCameraMark beforeRead = camera->Mark();
    EXPECT_EQ(Run(REQ_READ_WORKING_SET), 0);
    ExpectSet({{CP_LineLen, 640}, {CP_NumLin, 512}, {CP_FrameLeft, 320}, {CP_FrameTop, 256}, {CP_Photo, 100},
               {CP_BlackLevel, c.blackRead}});
    EXPECT_NEAR(Par(CP_FrameRate), 500, c.rateTolerance);
    // The memory's geometry (":z1") is the one 301 wrote: the read-back
    // neither reconnects the grabber nor resets the camera's link.
    const std::vector<std::string> calls(neighbours->log.calls.begin() + static_cast<std::ptrdiff_t>(callsBefore),
                                         neighbours->log.calls.end());
    for (const auto& call : calls) EXPECT_NE(call.rfind("OpenGrabber(", 0), 0u) << call;
    for (const auto& text : nvi::EmuCamera::Texts(camera->Since(beforeRead))) EXPECT_NE(text, ":AN");
  }
}

// Type 7: the geometry, then a pause of a second before the rate and the
// exposure; register 1 read back; the camera then runs the set.
TEST_F(WorkingSet, Type7WaitsASecondAfterItsGeometry) {
  Identified(Model("5424"));
  Par(CP_UserDefined) = 1;
  Par(CP_LineLen) = 640, Par(CP_NumLin) = 512, Par(CP_FrameLeft) = 320, Par(CP_FrameTop) = 256;
  Par(CP_FrameRate) = 1000, Par(CP_PhotoEnabled) = 2, Par(CP_Photo) = 500;
  const nvi::EmuCameraMark mark = camera->Mark();
  EXPECT_EQ(Run(REQ_WRITE_SETTINGS), 0);
  std::vector<nvi::EmuCameraTraceStep> steps;
  for (const auto& step : camera->Since(mark))
    if (step.text.rfind(":d", 0) == 0 || step.text.rfind(":q", 0) == 0 || step.text.rfind(":t", 0) == 0 ||
        step.text == ":m1?")
      steps.push_back(step);
  ASSERT_EQ(nvi::EmuCamera::Texts(steps), (std::vector<std::string>{":d140100280200", ":q0003E8", ":t0001F4", ":m1?"}));
  EXPECT_GE(steps[1].time - steps[0].time, 1000 * nvi::kNsPerMs);
  const auto settings = camera->Settings();
  EXPECT_EQ(settings.left, 320u);
  EXPECT_EQ(settings.top, 256u);
  EXPECT_EQ(settings.width, 640u);
  EXPECT_EQ(settings.height, 512u);
  EXPECT_EQ(settings.frameRate, 1000u);
  EXPECT_EQ(settings.exposure, 500u);
}

// Type group 1 needs the mode answer and the working set: a ":w" that is
// not answered is asked once more, three tries in all.
TEST_F(WorkingSet, TypeGroup1UsesThreeTriesAtMost) {
  Identified(Model("4"));
  nvi::EmuCameraFaults faults;
  faults.replies.push_back({nvi::EmuReplyFault::SHORT, "w", 0, "", -1});
  camera->SetFaults(faults);
  ExpectBox("The camera does not answer.", 1);
  const nvi::EmuCameraMark mark = camera->Mark();
  EXPECT_EQ(Run(REQ_READ_WORKING_SET), -1);
  std::vector<std::string> reads;
  for (const auto& text : nvi::EmuCamera::Texts(camera->Since(mark)))
    if (text == ":Dcs00" || text == ":w") reads.push_back(text);
  EXPECT_EQ(reads, (std::vector<std::string>{":Dcs00", ":w", ":w"}));
  EXPECT_TRUE(Logged("(207)")) << "the frame capacity follows a failed read";
}

// With camera logging on, the working set is read once more in its raw
// form (":W", request 230) after ":w"; without, it is not.
TEST_F(WorkingSet, CameraLoggingReadsTheRawWorkingSetToo) {
  struct Case {
    int32_t flags;
    long raw;
  } cases[] = {{LOG_CAMERA, 1}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    Disconnect();
    ResetCamState();
    Identified(Model("2"));
    App().gLogFlags = c.flags;
    const nvi::EmuCameraMark mark = camera->Mark();
    EXPECT_EQ(Run(REQ_READ_WORKING_SET), 0);
    const auto texts = nvi::EmuCamera::Texts(camera->Since(mark));
    EXPECT_EQ(std::count(texts.begin(), texts.end(), ":W"), c.raw);
    if (c.raw != 0) {
      EXPECT_LT(std::find(texts.begin(), texts.end(), ":w"), std::find(texts.begin(), texts.end(), ":W"));
    }
  }
}

// Memory register 9 (":R3C", bytes 76-79 of a 128-byte working set, top
// bits masked) other than 0 is cleared with request 349; 0 is left alone.
TEST_F(WorkingSet, AMemoryRegister9OtherThan0IsCleared) {
  struct Case {
    uint32_t r3c;
    int32_t registerRead;
    long cleared;
  } cases[] = {{0xC0000000u, 0, 0}, {0xC0000005u, 5, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.r3c);
    Disconnect();
    ResetCamState();
    Cam().CamVers.bolMultiSequenceAllowed = Cam().CamVers.bolGlintraAllowed = -1;
    nvi::EmuCameraRow row = Model("4", "V400040800-B1.40-V1.17-F2.40--1.00");
    row.powerUp.r3c = c.r3c;
    Identified(row);
    const nvi::EmuCameraMark mark = camera->Mark();
    EXPECT_EQ(Run(REQ_READ_WORKING_SET), 0);
    EXPECT_EQ(Cam().gaProfileMemRegister[9], c.registerRead);
    const auto texts = nvi::EmuCamera::Texts(camera->Since(mark));
    EXPECT_EQ(std::count(texts.begin(), texts.end(), ":R3C0000000"), c.cleared);
    EXPECT_EQ(camera->Settings().r3c, c.cleared != 0 ? 0xC0000000u : c.r3c);
  }
}

// The record state after the read: a recording whose write pointer and
// write base are right (222 gives 2) has its state kept in the camera's
// information texts (223, ":i1" to ":i3"); a camera that never recorded
// (222 gives 3) gets none.
TEST_F(WorkingSet, ARecordingsStateIsKeptInTheInformationTexts) {
  struct Case {
    bool recorded;
    long infoWrites;
  } cases[] = {{false, 0}, {true, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recorded ? "recorded" : "never recorded");
    Disconnect();
    ResetCamState();
    Cam().CamVers.bolMultiSequenceAllowed = Cam().CamVers.bolGlintraAllowed = -1;
    Identified(Model("2"));
    if (c.recorded) {
      Par(CP_LineLen) = 1280, Par(CP_NumLin) = 1024, Par(CP_FrameRate) = 1000;
      auto& vers = Cam().CamVers;
      vers.lngEndFrameNumber = DoMemoryRequest(0, PORT_CAMERA_LINK, REQ_CALC_FRAME_CAPACITY);
      InitRecordSequences(1);
      int32_t start = 0, end = vers.lngEndFrameNumber;
      DoMemoryRequest(0, PORT_CAMERA_LINK, REQ_SETUP_RING, start, end);
      vers.lngTrailerCount = 3;
      DoMemoryRequest(0, PORT_CAMERA_LINK, REQ_START_RECORD_AFTER_STOP);
      clock->Advance(20 * nvi::kNsPerMs);
    }
    const nvi::EmuCameraMark mark = camera->Mark();
    EXPECT_EQ(Run(REQ_READ_WORKING_SET), 0);
    const auto texts = nvi::EmuCamera::Texts(camera->Since(mark));
    const auto isInfoWrite = [](const std::string& text) { return text.rfind(":i", 0) == 0; };
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(), isInfoWrite), c.infoWrites);
    const auto lastStatus = std::find(texts.rbegin(), texts.rend(), ":z6").base();
    EXPECT_EQ(std::count_if(lastStatus, texts.end(), isInfoWrite), c.infoWrites) << "after the state is read";
  }
}

// What the camera cannot do is switched off in the set and sent: a camera
// without the image trigger whose working set has it on (register 7 bit 0).
TEST_F(WorkingSet, ACameraWithoutTheImageTriggerGetsItSwitchedOff) {
  Cam().CamVers.bolGlintraAllowed = 0;
  nvi::EmuCameraRow row = Model("2");
  row.powerUp.reg[7] = 0x003;
  Identified(row);
  ASSERT_EQ(Cam().CamVers.bolGlintra, 0);
  EXPECT_EQ(Run(REQ_READ_WORKING_SET), 0);
  EXPECT_EQ(Par(CP_Glintra_active), 0);
  EXPECT_EQ(Par(CP_Glintra_triggerline_visible), 0);
  EXPECT_TRUE(Logged("(327) calling WriteSerial")) << "326 sends the switch with 327";
  EXPECT_TRUE(Logged("(324) calling WriteSerial"));
}

// The name is not read from a type 1 camera of firmware 1.5.
TEST_F(WorkingSet, AnOldType1CameraReadsNoName) {
  Identified(Model("1"));
  const nvi::EmuCameraMark mark = camera->Mark();
  Run(REQ_READ_WORKING_SET);
  const auto texts = nvi::EmuCamera::Texts(camera->Since(mark));
  EXPECT_EQ(std::count(texts.begin(), texts.end(), ":N"), 0);
}

// The serial library's write, refusing the name block (":n") while
// `refuseNameBlock` is set and passing everything else on.
struct NameBlockWrite {
  static int32_t Write(void* ref, char* buffer, uint32_t* count, uint32_t timeoutMs) {
    if (refuseNameBlock && *count >= 2 && buffer[0] == ':' && buffer[1] == 'n') {
      *count = 0;
      return -1;
    }
    return real(ref, buffer, count, timeoutMs);
  }
  static inline bool refuseNameBlock = false;
  static inline int32_t (*real)(void*, char*, uint32_t*, uint32_t) = nullptr;
};

// The name the read leaves: a pending name, sent with 303 and kept pending
// when that fails; else the camera's, without its blanks, or the one stored
// for the camera's MAC address when the camera's is blank. It is stored
// for that MAC address; a name block that cannot be read changes nothing.
TEST_F(WorkingSet, TheCameraNameIsTakenAndStoredUnderTheCamerasAddress) {
  const std::string mac = "00-50-C2-00-00-2A";
  struct Case {
    const char* what;
    const char* pending;
    bool refuse303, short304;
    const char* inCamera;  // the camera's 40 name characters, filled with blanks
    const char *name, *pendingAfter, *stored, *cameraAfter;
  } cases[] = {
      {"pending, sent", "gate camera", false, false, "old name", "gate camera", "", "gate camera", "gate camera"},
      {"pending, 303 fails", "gate camera", true, false, "old name", "gate camera", "gate camera", "gate camera",
       "old name"},
      {"read, trimmed", "", false, false, "  north gate", "north gate", "", "north gate", "  north gate"},
      {"blank: the stored name", "", false, false, "", "stored name", "", "stored name", ""},
      {"name block short", "gate camera", false, true, "old name", "", "gate camera", "stored name", "old name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Disconnect();
    ResetCamState();
    Cam().CamVers.bolMultiSequenceAllowed = Cam().CamVers.bolGlintraAllowed = -1;
    IniFile::WriteCameraMAC(mac);
    IniFile::WriteCameraName(mac, "stored name");
    nvi::EmuCameraRow row = Model("2");
    const std::string inCamera = std::string(c.inCamera) + std::string(40 - std::strlen(c.inCamera), ' ');
    std::copy(inCamera.begin(), inCamera.end(), row.powerUp.nameBlock.begin());
    Identified(row);
    if (c.short304) {
      nvi::EmuCameraFaults faults;
      faults.replies.push_back({nvi::EmuReplyFault::SHORT, "N", 47, "", -1});
      camera->SetFaults(faults);
    }
    auto& vers = Cam().CamVers;
    vers.strNewName = c.pending;
    NameBlockWrite::real = reinterpret_cast<decltype(NameBlockWrite::real)>(
        FlatApis::Bind("SerBridge", "clSerialWriteStdCall"));
    NameBlockWrite::refuseNameBlock = c.refuse303;
    FlatApis::OverrideForTest("SerBridge", "clSerialWriteStdCall", reinterpret_cast<void*>(&NameBlockWrite::Write));
    if (c.refuse303) ExpectBox("The camera does not answer.", 1);
    EXPECT_EQ(Run(REQ_READ_WORKING_SET), 0);
    FlatApis::OverrideForTest("SerBridge", "clSerialWriteStdCall", nullptr);
    EXPECT_EQ(vers.strCameraName, c.name);
    EXPECT_EQ(vers.strNewName, c.pendingAfter);
    EXPECT_EQ(IniFile::ReadCameraName(mac), c.stored);
    const auto block = camera->Settings().nameBlock;
    EXPECT_EQ(vb::RTrim(std::string(block.begin(), block.begin() + 40)), c.cameraAfter);
  }
}

// The connect: identify, read, memory, grabber, in this order; the request
// numbers of the traffic and the grabber's size as the log shows them.
class Connecting : public WorkingSet {
 protected:
  void SetUp() override {
    WorkingSet::SetUp();
    App().gLogFlags |= LOG_GRAB;
    App().gaCamParSetIndex[0] = {2, 0, 1, 0};  // the connect's indexes (0, 0) name set 0
  }
  // The requests that reached the line and the grabber's size, in order.
  std::vector<std::string> Order() const {
    std::vector<std::string> order;
    for (const auto& text : LogTexts()) {
      std::string item;
      if (text.size() > 14 && text[0] == '(' && text.find(") calling ") == 4) item = text.substr(1, 3);
      if (text.rfind("kgrab_setparam (", 0) == 0) item = text.substr(16, text.find(',') - 16);
      if (!item.empty() && (order.empty() || order.back() != item)) order.push_back(item);
    }
    return order;
  }
  // Whether `a` comes first before the last `b`.
  static bool Before(const std::vector<std::string>& order, const std::string& a, const std::string& b) {
    const auto ia = std::find(order.begin(), order.end(), a);
    const auto ib = std::find(order.rbegin(), order.rend(), b);
    return ia != order.end() && ib != order.rend() && ia < ib.base() - 1;
  }
  int32_t ConnectNow() { return SetImageGeometry(GEOMETRY_CONNECT, 0, 0, 0, GEOMETRY_CMD_SETUP_MEMORY, 0); }
};

TEST_F(Connecting, EachFamilyIsIdentifiedReadAndSetUpInOrder) {
  for (const char* model : {"2", "4", "7500"}) {
    SCOPED_TRACE(model);
    Disconnect();
    ResetCamState();
    App().frmLog.Form_Unload();
    App().frmLog.Form_Load();
    neighbours->log.calls.clear();
    Cam().CamVers.bolMultiSequenceAllowed = Cam().CamVers.bolGlintraAllowed = -1;
    Connect(model);
    Cam().block.lngLastRequestStatus = -1;  // the failure picture of an earlier try
    Cam().block.intConnectPicture = 2;
    EXPECT_EQ(ConnectNow(), 0);
    const auto order = Order();
    const bool group1 = Cam().CamVers.lngTypeGroup == 1;
    EXPECT_TRUE(Before(order, "302", "300"));
    EXPECT_TRUE(Before(order, "300", "304")) << "the name after the settings";
    EXPECT_TRUE(Before(order, "304", "222") || Before(order, "304", "217")) << "then the record state";
    EXPECT_EQ(Before(order, "304", "236"), Cam().CamVers.CameraType == 4) << "exchange parameters on types 4, 5";
    EXPECT_TRUE(Before(order, "300", "202")) << "the memory set-up after the read";
    EXPECT_TRUE(Before(order, "202", "LineLen"));
    EXPECT_TRUE(Before(order, "LineLen", "NumLin"));
    EXPECT_EQ(Before(order, "NumLin", "338"), group1 && Cam().CamVers.CameraType <= 5);
    EXPECT_GT(Cam().CamVers.lngEndFrameNumber, 0) << "the frame capacity of 207";
    const auto& calls = neighbours->log.calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cmdConnect.Picture(imgConnectedNot)"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cmdConnect.Picture(imgConnected)"), 1);
  }
}

// A type 6 camera with the power-up recording option that records when the
// host connects: the read-back finds the recording, and the connect leaves
// the camera's memory as it is.
TEST_F(Connecting, ARecordingRunningAtConnectKeepsTheMemory) {
  const nvi::EmuCameraRow& plain = Model("7500");
  nvi::EmuCameraRow row = nvi::EmuCameraModel::WithVersions(plain, plain.version, "7500000000403000");
  row.powerUp.powerOnRecording = 1;
  Connect(row);
  camera->StartRecordingAtConnect();
  EXPECT_EQ(ConnectNow(), 0);
  EXPECT_EQ(Cam().CamVers.bolXOption, -1);
  EXPECT_EQ(Cam().CamVers.bolRecordingOnConnect, -1);
  const auto order = Order();
  EXPECT_EQ(std::count(order.begin(), order.end(), "202"), 0);
  EXPECT_TRUE(camera->IsRecording());
}

// A camera that does not answer: no working set, no memory set-up, but the
// grabber takes the set's size; the failure picture.
TEST_F(Connecting, ASilentCameraSkipsTheReadAndTheMemoryButSetsTheGrabber) {
  Connect("2");
  Par(CP_LineLen) = 640, Par(CP_NumLin) = 512;
  nvi::EmuCameraFaults faults;
  faults.silent = true;
  camera->SetFaults(faults);
  ExpectBox("Error reading the camera's version string: : ><", 1);
  ExpectBox("The camera does not answer.", 1);
  EXPECT_EQ(ConnectNow(), -1);
  const auto order = Order();
  EXPECT_EQ(std::count(order.begin(), order.end(), "300"), 0);
  EXPECT_EQ(std::count(order.begin(), order.end(), "202"), 0);
  EXPECT_TRUE(Before(order, "LineLen", "NumLin"));
  EXPECT_TRUE(Logged("kgrab_setparam (LineLen,640,"));
  EXPECT_TRUE(Logged("kgrab_setparam (NumLin,512,"));
  EXPECT_EQ(Cam().glngConnectIdentifyResult, -1);
  EXPECT_TRUE(Called("cmdConnect.Picture(imgConnectedNot)"));
}

// The setup dialog as a form that puts its loading and showing into the log,
// so that they fall into line with the traffic.
class LoggedDialog : public FakeForm {
 public:
  LoggedDialog() : FakeForm("frmCamera") {}
  void Load() override {
    FakeForm::Load();
    KGRAB::WriteLogEntry("frmCamera.Load", LOG_ALWAYS);
  }
  void Unload() override {
    FakeForm::Unload();
    KGRAB::WriteLogEntry("frmCamera.Unload", LOG_ALWAYS);
  }
};

// Applying the settings during live mode with the setup dialog open: the
// dialog closed, the live memory ended, gain, geometry and settings written,
// the dialog back where it was, stored, the memory prepared again.
TEST_F(Connecting, ApplyingTheSettingsRunsItsStepsInOrder) {
  Connect("2");
  ASSERT_EQ(ConnectNow(), 0);
  LoggedDialog dialog;
  FakeForm mainWindow("frmMain");
  dialog.left = 1200, dialog.top = 300;
  App().gActionState = ACTION_LIVE;
  App().frmLog.Form_Unload();
  App().frmLog.Form_Load();
  neighbours->log.calls.clear();
  EXPECT_EQ(ApplyCameraSettings(0, -1, -1, -1), 0);

  std::vector<std::string> steps;
  for (const auto& text : LogTexts()) {
    std::string item;
    if (text.rfind("frmCamera.", 0) == 0) item = text;
    if (text.size() > 14 && text[0] == '(' && text.find(") calling ") == 4) item = text.substr(1, 3);
    if (!item.empty() && (steps.empty() || steps.back() != item) &&
        (item[0] == 'f' || item == "203" || item == "305" || item == "301" || item == "308" || item == "208"))
      steps.push_back(item);
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"frmCamera.Unload", "203", "305", "301", "frmCamera.Load", "308", "208"}));
  EXPECT_EQ(dialog.left, 1200);
  EXPECT_EQ(dialog.top, 300);
  EXPECT_EQ(dialog.calls.back(), "Show(frmMain)");
  std::vector<std::string> calls;
  for (const auto& call : neighbours->log.calls)
    if (call == "ReloadAdjustCamParFormIfOpen" || call == "AdjustTrailercount(0)" || call == "SettingsApplied")
      calls.push_back(call);
  EXPECT_EQ(calls, (std::vector<std::string>{"ReloadAdjustCamParFormIfOpen", "AdjustTrailercount(0)", "SettingsApplied"}));
  EXPECT_EQ(App().gbolCamParChanged, 0) << "the settings file written by the frame-rate check";
}

}  // namespace
