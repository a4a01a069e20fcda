// The trigger dialog's image trigger: the set-up of its area control, the
// area taken over from the live picture, the control's events stored and
// sent, the hand-over of the current frame's area, and switching the
// trigger off; on a recording stand-in of the control, on the control by
// name, and with the real control offscreen against the emulated camera.

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <algorithm>
#include <sstream>

#include "AppState.h"
#include "CamState.h"
#include "ComponentFactory.h"
#include "TriggerFixture.h"
#include "TriggerState.h"
#include "dialogs/TriggerForm.h"
#include "dialogs/TriggerFormView.h"
#include "flat/FlatApis.h"
#include "frames/FrameRanges.h"
#include "glintra/GlintraHost.h"
#include "glintra/LateBoundGlintraHost.h"
#include "readout/FramesState.h"
#include "readout/GrabberAccess.h"
#include "requests/RemoteCamera.h"
#include "requests/RequestObserver.h"
#include "state/ImageGeometry.h"
#include "texts/LanguageFile.h"
#include "testing/EmulatedCameraFixture.h"
#include "vb/VbError.h"

namespace {

std::string Join(std::initializer_list<int64_t> values) {
  std::ostringstream out;
  bool first = true;
  for (int64_t v : values) {
    out << (first ? "" : ",") << v;
    first = false;
  }
  return out.str();
}

// Test equipment: the area control as the dialog sees it, recording its
// calls by name with their values. SetGlintraSettings keeps the record (a
// hook may change it first, as the control's rules would), Get returns it;
// the request buffer is the area's size unless a test sets another.
class RecordingGlintra : public GlintraHost {
 public:
  void SetReleaseConditionMethode(int32_t method) override {
    calls.push_back("ReleaseConditionMethode(" + std::to_string(method) + ")");
    if (methodFails) throw vb::VbError(438, "Object doesn't support this property or method");
  }
  void SetCameraScanField(const CameraScanField& s) override {
    calls.push_back("SetCameraScanField(" +
                    Join({s.int_Top, s.int_Left, s.int_Width, s.int_Height, s.lng_Sensor_Height, s.lng_Sensor_Width,
                          s.int_Roi_Height_Increment, s.int_Roi_Width_Increment, s.lng_Roi_With_Min,
                          s.lng_Roi_Height_Min}) +
                    ")");
  }
  void SetGTMaximumArea(int32_t area) override { calls.push_back("GTMaximumArea(" + std::to_string(area) + ")"); }
  void SetGTMaximumHeight(int16_t height) override {
    calls.push_back("GTMaximumHeight(" + std::to_string(height) + ")");
  }
  int32_t SetGlintraSettings(const GlintraSettings& g) override {
    calls.push_back("SetGlintraSettings(" +
                    Join({g.int_Left, g.int_Top, g.int_Width, g.int_Height, g.int_ThresholdValue, g.int_ReleaseCondition}) +
                    ")");
    settings = g;
    if (rules) rules(settings);
    return 0;
  }
  GlintraSettings GetGlintraSettings() override {
    calls.push_back("GetGlintraSettings");
    return settings;
  }
  void SetMinimumThreshold(int16_t threshold) override {
    calls.push_back("MinimumThreshold(" + std::to_string(threshold) + ")");
  }
  int32_t SetIGlintraControlText(const std::vector<std::string>& texts, int16_t offset) override {
    std::string joined;
    for (const auto& t : texts) joined += (joined.empty() ? "" : " ") + t;
    calls.push_back("SetIGlintraControlText(" + joined + "," + std::to_string(offset) + ")");
    return 0;
  }
  void RequestBuffer(intptr_t& address, int32_t& size) override {
    calls.push_back("RequestBuffer");
    const int32_t wanted = bufferSize > 0 ? bufferSize : settings.int_Width * settings.int_Height;
    buffer.assign(size_t(wanted), 0);
    address = reinterpret_cast<intptr_t>(buffer.data());
    size = wanted;
  }
  int32_t PixelBufferFilled(int32_t state) override {
    calls.push_back("PixelBufferFilled(" + std::to_string(state) + ")");
    return 0;
  }

  std::vector<std::string> calls;
  GlintraSettings settings;
  std::function<void(GlintraSettings&)> rules;
  std::vector<uint8_t> buffer;
  int32_t bufferSize = 0;
  bool methodFails = false;
};

double& Par(int row) { return App().gaCamPar(KGRAB::GetCamParSetBase(), row); }

// The value of frame byte (row, column) in the tests' pictures.
uint8_t Pixel(int row, int column) { return uint8_t((row * 7 + column * 3) % 251 + 1); }

class ImageTriggerTest : public TriggerFixture {
 protected:
  void SetUp() override {
    TriggerFixture::SetUp();
    for (int n : {294, 295, 296, 297, 298, 299, 300, 301, 302, 303, 306, 307})
      App().gaLangText[0][n] = "T" + std::to_string(n);
    CamControl::SetRequestObserverForTest([this](const CamControl::ObservedRequest& r) {
      if (!r.memory) requests.push_back(r.request * 100 + r.argument);
    });
    form.SetGlintraHost(&glintra);
  }
  void TearDown() override {
    CamControl::SetRequestObserverForTest(nullptr);
    form.SetGlintraHost(nullptr);
    TriggerFixture::TearDown();
  }
  // A type 3 camera at scale 1: a 640 x 480 frame at (16, 8) of a 1280 x
  // 1024 sensor, vertical step 2, column unit 8, areas up to 16384 pixels.
  void TypeThree() {
    using namespace CamControl;
    Cam().CamVers.CameraType = 3;
    AccessImageWidth(GEOMETRY_MAXIMUM, 1280);
    AccessImageHeight(GEOMETRY_MAXIMUM, 1024);
    AccessImageWidth(GEOMETRY_PIXELS, 640);
    AccessImageHeight(GEOMETRY_PIXELS, 480);
    AccessImagePar4(GEOMETRY_STEPS, 1, 2);
    Cam().glngColumnUnit = 8;
    Cam().glngGlintraMaxArea = 16384;
    Cam().glngGlintraAreaUnit = 8;
    Par(CP_FrameLeft) = 16;
    Par(CP_FrameTop) = 8;
    Par(CP_LineLen) = 640;
    Par(CP_NumLin) = 480;
  }
  // The stored area (left and top within the frame) and the control's.
  void Area(int32_t left, int32_t top, int32_t width, int32_t height) {
    Par(CP_Glintra_left) = left + Par(CP_FrameLeft);
    Par(CP_Glintra_top) = top + Par(CP_FrameTop);
    Par(CP_Glintra_width) = width;
    Par(CP_Glintra_height) = height;
    glintra.settings.int_Width = width;
    glintra.settings.int_Height = height;
  }
  // A 640 x 480 frame of Pixel values in the frame byte array.
  static void Frame() {
    CamControl::EnsureFrameBufferSize(640, 480);
    auto& bytes = Readout().gaFrameBytes;
    for (int row = 0; row < 480; ++row)
      for (int column = 0; column < 640; ++column) bytes[size_t(row * 640 + column)] = Pixel(row, column);
  }
  std::vector<int32_t> Requests() {
    std::vector<int32_t> sent;
    sent.swap(requests);
    return sent;
  }

  TriggerForm& form = frmTrigger();
  RecordingGlintra glintra;
  std::vector<int32_t> requests;  // request x 100 + argument
};

TEST_F(ImageTriggerTest, TheSetUpCallsTheControlInItsOrderAndStoresWhatItReadsBack) {
  TypeThree();
  Par(CP_Glintra_left) = 116;
  Par(CP_Glintra_top) = 58;
  Par(CP_Glintra_width) = 0;
  Par(CP_Glintra_height) = 4;
  Par(CP_Glintra_treshold) = 30;
  Par(CP_Glintra_release_condition_number) = 7;
  Par(CP_Glintra_triggerline_visible) = 1;
  // The control widens the area to its step.
  glintra.rules = [](GlintraSettings& g) { g.int_Width = 16; };
  // As Form_Load runs it: with the events suppressed.
  form.suppressEvents = true;
  form.setImageTriggerParams();
  EXPECT_EQ(glintra.calls,
            (std::vector<std::string>{"ReleaseConditionMethode(0)", "SetCameraScanField(8,16,640,480,1024,1280,2,8,8,2)",
                                      "GTMaximumArea(16384)", "GTMaximumHeight(480)",
                                      "SetGlintraSettings(116,58,10,4,30,7)", "GetGlintraSettings", "MinimumThreshold(2)",
                                      "SetIGlintraControlText(T296 T297 T298 T299 T300 T301 T302 T303,0)"}));
  EXPECT_EQ(Par(CP_Glintra_width), 16);
  EXPECT_EQ(Par(CP_Glintra_left), 116);
  EXPECT_EQ(Par(CP_Glintra_release_condition_number), 7);
  auto& c = form.Controls();
  EXPECT_EQ(c("chkTriggerSource(0)").caption, "T294");
  EXPECT_EQ(c("chkTriggerSource(1)").caption, "T295");
  EXPECT_EQ(c("chkShowTriggerLine").caption, "T306");
  EXPECT_EQ(c("cmdAutoAdjust").caption, "T307");
  EXPECT_EQ(c("chkShowTriggerLine").value, 1);
  EXPECT_TRUE(Requests().empty()) << "the set-up sends nothing";

  // Type 7 takes release conditions in percent.
  glintra.calls.clear();
  Cam().CamVers.CameraType = 7;
  form.setImageTriggerParams();
  ASSERT_FALSE(glintra.calls.empty());
  EXPECT_EQ(glintra.calls[0], "ReleaseConditionMethode(1)");
}

TEST_F(ImageTriggerTest, AControlWithoutTheReleaseMethodIsWarnedOfOnceOnTypeSeven) {
  TypeThree();
  Cam().CamVers.CameraType = 7;
  Cam().CamVers.bolGlintra = -1;
  // A control of that name with none of the members: every call fails.
  QWidget old;
  LateBoundGlintraHost host(&old, form);
  form.SetGlintraHost(&host);
  Par(CP_Glintra_width) = 40;
  ExpectBox("Object doesn't support this property or method - wrong version of GlintraControl.ocx, please use >= 3.0.4",
            1);
  form.Form_Load();
  form.Form_Unload();
  form.Form_Load();
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].style, 16u);
  EXPECT_EQ(ui.Boxes()[0].title, "");
  // The rest of the set-up still ran.
  EXPECT_EQ(form.Controls()("cmdAutoAdjust").caption, "T307");
  EXPECT_EQ(Par(CP_Glintra_width), 40);
  form.Form_Unload();

  // Types other than 7 are not warned; a recording stand-in that lacks the
  // method but has the rest still gets the rest.
  Cam().CamVers.CameraType = 3;
  form.SetGlintraHost(&glintra);
  glintra.methodFails = true;
  form.setImageTriggerParams();
  EXPECT_EQ(glintra.calls.size(), 8u);
  EXPECT_EQ(ui.Boxes().size(), 1u);
}

TEST_F(ImageTriggerTest, TheAreaFromThePictureIsStoredAndSentOnlyWhereItChanged) {
  TypeThree();
  Par(CP_Glintra_treshold) = 30;
  Par(CP_Glintra_release_condition_number) = 500;
  glintra.settings = {0, 0, 10, 1, 30, 500};
  // The control keeps the width on its step of 8.
  glintra.rules = [](GlintraSettings& g) { g.int_Width -= g.int_Width % 8; };
  App().gActionState = 1;
  form.moveGT(100, 50, 44, 4);
  EXPECT_EQ(Par(CP_Glintra_left), 116);
  EXPECT_EQ(Par(CP_Glintra_top), 58);
  EXPECT_EQ(Par(CP_Glintra_width), 40);
  EXPECT_EQ(Par(CP_Glintra_height), 4);
  EXPECT_EQ(glintra.calls, (std::vector<std::string>{"GetGlintraSettings", "SetGlintraSettings(116,58,44,4,30,500)",
                                                     "GetGlintraSettings"}));
  EXPECT_EQ(Trig().gudtGlintraSettings, (GlintraSettings{116, 58, 40, 4, 30, 500}));
  EXPECT_EQ(Requests(), std::vector<int32_t>{32300});
  // The same rectangle again: only the area; while recording not even that.
  form.moveGT(100, 50, 44, 4);
  EXPECT_EQ(Requests(), std::vector<int32_t>{32300});
  App().gActionState = 2;
  form.moveGT(100, 50, 44, 4);
  EXPECT_TRUE(Requests().empty());
  // A new release condition and threshold read back are sent before the
  // area; a release below 1 is stored as 1.
  App().gActionState = 1;
  glintra.rules = [](GlintraSettings& g) {
    g.int_ReleaseCondition = 0;
    g.int_ThresholdValue = 12;
  };
  form.moveGT(100, 50, 40, 4);
  EXPECT_EQ(Par(CP_Glintra_release_condition_number), 1);
  EXPECT_EQ(Par(CP_Glintra_treshold), 12);
  EXPECT_EQ(Requests(), (std::vector<int32_t>{32500, 32400, 32300}));
}

TEST_F(ImageTriggerTest, TheControlsAreaEventStoresItAndSendsWhatChanged) {
  TypeThree();
  Par(CP_Glintra_treshold) = 30;
  Par(CP_Glintra_release_condition_number) = 500;
  Area(100, 50, 40, 4);
  glintra.settings = {116, 58, 40, 4, 30, 500};
  form.IGlintraControl1_RegionOfInterestChanged(116, 58, 40, 4);
  EXPECT_TRUE(Requests().empty()) << "nothing changed";
  form.IGlintraControl1_RegionOfInterestChanged(126, 58, 40, 4);
  EXPECT_EQ(Par(CP_Glintra_left), 126);
  EXPECT_EQ(Requests(), std::vector<int32_t>{32300});
  EXPECT_TRUE(Called("AddRoi(110,50,40,4)")) << "the area shown on the picture";
  glintra.settings.int_ThresholdValue = 31;
  form.IGlintraControl1_RegionOfInterestChanged(126, 58, 40, 4);
  EXPECT_EQ(Requests(), std::vector<int32_t>{32400});
  EXPECT_EQ(Par(CP_Glintra_treshold), 31);
}

TEST_F(ImageTriggerTest, ThresholdAndReleaseConditionEventsAreLimitedStoredAndSent) {
  TypeThree();
  Par(CP_Glintra_treshold) = 30;
  Par(CP_Glintra_release_condition_number) = 500;
  auto& vers = Cam().CamVers;
  struct Case {
    const char* what;
    int type;
    int variant;
    int adjusting;
    int release;  // the event's value, 0 .. ; -1: a threshold event of 40
    int stored;
    std::vector<int32_t> sent;
  };
  // Type 3: 16384 pixels in segments of 8 less one: at most 2047.
  const Case cases[] = {
      {"0 becomes 1", 3, 0, 0, 0, 1, {32500, 32400}},
      {"the segments of the largest area less one", 3, 0, 0, 5000, 2047, {32500, 32400}},
      {"unchanged: nothing", 3, 0, 0, 2047, 2047, {}},
      {"type 7 in percent", 7, 0, 0, 150, 100, {35200}},
      {"variant 1 selects profiles 10 and 11", 3, 1, 0, 20, 20, {32500, 32400, 31310, 31311}},
      {"not while an adjustment runs", 3, 1, 1, 21, 21, {32500, 32400}},
      {"type 6 variant 1", 6, 1, 0, 22, 22, {35200, 31400}},
      {"threshold, type 3 variant 1", 3, 1, 0, -1, 40, {32400, 31310}},
      {"threshold, type 6", 6, 0, 0, -1, 40, {35100}},
      {"threshold unchanged", 3, 1, 0, -1, 40, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vers.CameraType = c.type;
    vers.lngCommandVariant = c.variant;
    App().gGlintraAdjustState = int16_t(c.adjusting);
    if (c.release >= 0) {
      form.IGlintraControl1_ReleaseConditionChanged(int16_t(c.release));
      EXPECT_EQ(Par(CP_Glintra_release_condition_number), c.stored);
    } else {
      if (std::string(c.what) != "threshold unchanged") Par(CP_Glintra_treshold) = 30;
      form.IGlintraControl1_ThresholdValueChanged(40);
      EXPECT_EQ(Par(CP_Glintra_treshold), c.stored);
    }
    EXPECT_EQ(Requests(), c.sent);
  }
}

TEST_F(ImageTriggerTest, TheAreaOfTheFrameIsHandedOverRowByRow) {
  TypeThree();
  Frame();
  struct Case {
    const char* what;
    int32_t left, top, width, height;
  };
  // Each row once at scale 1, also for areas of one and two rows.
  for (const Case& c : {Case{"40 x 4", 100, 50, 40, 4}, Case{"one row", 100, 50, 40, 1},
                        Case{"two rows", 100, 50, 40, 2}, Case{"three rows", 0, 0, 16, 3}}) {
    SCOPED_TRACE(c.what);
    Area(c.left, c.top, c.width, c.height);
    glintra.calls.clear();
    int32_t state = SEQUENCE_COMPARE_PICTURE;
    EXPECT_EQ(form.RoiDataToGlintra(state), 0);
    EXPECT_EQ(glintra.calls, (std::vector<std::string>{"RequestBuffer", "PixelBufferFilled(1)"}));
    ASSERT_EQ(glintra.buffer.size(), size_t(c.width * c.height));
    for (int r = 0; r < c.height; ++r)
      for (int x = 0; x < c.width; ++x)
        ASSERT_EQ(glintra.buffer[size_t(r * c.width + x)], Pixel(c.top + r, c.left + x)) << r << " " << x;
  }
  // Past the right edge: only what lies in the frame, the rest 0; past the
  // bottom: the rows there are.
  Area(620, 50, 40, 2);
  int32_t state = ORIGINAL_PICTURE;
  form.RoiDataToGlintra(state);
  for (int r = 0; r < 2; ++r) {
    for (int x = 0; x < 20; ++x) ASSERT_EQ(glintra.buffer[size_t(r * 40 + x)], Pixel(50 + r, 620 + x));
    for (int x = 20; x < 40; ++x) ASSERT_EQ(glintra.buffer[size_t(r * 40 + x)], 0);
  }
  Area(0, 478, 8, 4);
  form.RoiDataToGlintra(state);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(glintra.buffer[size_t(x)], Pixel(478, x));
    EXPECT_EQ(glintra.buffer[size_t(8 + x)], Pixel(479, x));
    EXPECT_EQ(glintra.buffer[size_t(16 + x)], 0);
  }
  // Above or left of the frame: -1, nothing handed over.
  Area(0, -2, 8, 4);
  glintra.calls.clear();
  EXPECT_EQ(form.RoiDataToGlintra(state), -1);
  Area(-8, 0, 8, 4);
  EXPECT_EQ(form.RoiDataToGlintra(state), -1);
  EXPECT_TRUE(glintra.calls.empty());
}

TEST_F(ImageTriggerTest, ReArmsThatFailTwiceInARowStopTheReferenceRequests) {
  TypeThree();
  Par(CP_Glintra_active) = 1;
  Area(0, 0, 16, 2);
  // No camera answers the re-arm.
  form.IGlintraControl1_StoreReferenceImageNow();
  EXPECT_EQ(Trig().gGlintraRearmFailures, 1);
  form.IGlintraControl1_StoreReferenceImageNow();
  EXPECT_EQ(Trig().gGlintraRearmFailures, 2);
  EXPECT_EQ(Requests(), (std::vector<int32_t>{33100, 33100}));
  form.IGlintraControl1_StoreReferenceImageNow();
  EXPECT_TRUE(Requests().empty()) << "the third sends nothing";
  EXPECT_EQ(Trig().gGlintraRearmFailures, 2);
  EXPECT_TRUE(glintra.calls.empty()) << "no reference handed over";
}

TEST_F(ImageTriggerTest, AtHalfScaleEachRowIsCopiedUpToFourTimesUntilTheBufferIsFull) {
  TypeThree();
  Frame();
  Cam().CamVers.gaFrameSourceSteps[0] = {2, 2, 0, 0};
  Cam().CamVers.gFrameSource = 0;
  Par(CP_FrameLeft) = 0;
  Par(CP_FrameTop) = 0;
  // The area (200, 100) 40 x 4 on the sensor is (100, 50) 20 x 2 in the
  // frame: rows 50 .. 52 (h = round(3 / 2) = 2).
  Area(200, 100, 40, 4);
  glintra.bufferSize = 1000;
  int32_t state = ORIGINAL_PICTURE;
  form.RoiDataToGlintra(state);
  for (int r = 0; r < 3; ++r)
    for (int copy = 0; copy < 4; ++copy)
      for (int x = 0; x < 20; ++x)
        ASSERT_EQ(glintra.buffer[size_t((r * 4 + copy) * 20 + x)], Pixel(50 + r, 100 + x)) << r << " " << copy;
  EXPECT_EQ(glintra.buffer[240], 0) << "four copies at most";
  // The control's own buffer of 160 bytes: two rows four times.
  glintra.bufferSize = 0;
  form.RoiDataToGlintra(state);
  ASSERT_EQ(glintra.buffer.size(), 160u);
  EXPECT_EQ(glintra.buffer[159], Pixel(51, 119));
}

TEST_F(ImageTriggerTest, SwitchingOffSendsOnlyWhenOnAndClearsTheBoxQuietly) {
  TypeThree();
  auto& box = form.Controls()("chkTriggerSource(1)");
  Par(CP_Glintra_active) = 0;
  form.DeactivateGT();
  EXPECT_TRUE(Requests().empty());
  for (int variant : {0, 1}) {
    SCOPED_TRACE(variant);
    Cam().CamVers.lngCommandVariant = variant;
    Par(CP_Glintra_active) = 1;
    Par(CP_Glintra_triggerline_visible) = 1;
    box.value = 1;
    form.DeactivateGT();
    EXPECT_EQ(Par(CP_Glintra_active), 0);
    EXPECT_EQ(Par(CP_Glintra_triggerline_visible), 0);
    EXPECT_EQ(box.value, 0);
    // 326, the store or profile 7, then the trigger lines (324, profile
    // 10); the box's own handler, which sends 326 again, did not run.
    const std::vector<int32_t> profile = variant == 0 ? std::vector<int32_t>{30815} : std::vector<int32_t>{31307};
    std::vector<int32_t> expected = {32600};
    expected.insert(expected.end(), profile.begin(), profile.end());
    expected.insert(expected.end(), {32400, 31310});
    EXPECT_EQ(Requests(), expected);
    EXPECT_FALSE(form.suppressEvents);
  }
}

// ---- against the emulated camera ----

int32_t SetParamOk(const char*, const char*, int32_t) { return 0; }

class ImageTriggerEmulated : public CamControl::EmulatedCameraFixture {
 protected:
  void SetUp() override {
    EmulatedCameraFixture::SetUp();
    UseVirtualTime();
    ResetTriggerState();
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", reinterpret_cast<void*>(&SetParamOk));
    auto& n = *neighbours;
    InstallNeighbours({&n.camera, &n.main, &module, &n.files, &n.frames, &n.setup, &n.picture, &n.service});
    App().gaCamParSetIndex[0][1] = kSet;
    Connect("3");
    ASSERT_EQ(CamControl::RemoteCamera(kSet, CamControl::PORT_CAMERA_LINK, REQ_IDENTIFY_CAMERA), 0);
    CamControl::SetRequestObserverForTest([this](const CamControl::ObservedRequest& r) {
      if (!r.memory) requests.push_back(r.request);
    });
  }
  void TearDown() override {
    CamControl::SetRequestObserverForTest(nullptr);
    form.SetGlintraHost(nullptr);
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", nullptr);
    ResetTriggerState();
    EmulatedCameraFixture::TearDown();
  }
  std::vector<std::string> Since(const nvi::EmuCameraMark& mark) { return nvi::EmuCamera::Texts(camera->Since(mark)); }
  int Count(int32_t request) const { return int(std::count(requests.begin(), requests.end(), request)); }

  static constexpr int16_t kSet = 1;
  TriggerModule module;
  TriggerForm& form = frmTrigger();
  RecordingGlintra glintra;
  std::vector<int32_t> requests;
};

TEST_F(ImageTriggerEmulated, AReleaseConditionWithVariantOneSelectsTheProfilesOnTheCamera) {
  Cam().CamVers.lngCommandVariant = 1;
  App().gaCamPar(kSet, CP_Glintra_release_condition_number) = 500;
  const nvi::EmuCameraMark mark = camera->Mark();
  form.IGlintraControl1_ReleaseConditionChanged(20);
  const std::vector<std::string> sent = Since(mark);
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(sent.end() - 2, sent.end()), (std::vector<std::string>{":prA", ":prB"}));
}

TEST_F(ImageTriggerEmulated, SwitchingOffStoresTheSettingsOnTheCamera) {
  App().gaCamPar(kSet, CP_Glintra_active) = 1;
  const nvi::EmuCameraMark mark = camera->Mark();
  form.DeactivateGT();
  const std::vector<std::string> sent = Since(mark);
  const auto store = std::find(sent.begin(), sent.end(), ":pc");
  ASSERT_NE(store, sent.end());
  ASSERT_NE(store + 1, sent.end());
  EXPECT_EQ(*(store + 1), ":v");
  EXPECT_EQ(requests.front(), REQ_SET_TRIGGER_SOURCE);
  EXPECT_EQ(Count(REQ_SET_TRIGGER_SOURCE), 1);
}

TEST_F(ImageTriggerEmulated, TwoFailedReArmsStopTheReferenceRequestsUntilAReconnect) {
  form.SetGlintraHost(&glintra);
  glintra.settings = {0, 0, 16, 2, 30, 1};
  App().gaCamPar(kSet, CP_Glintra_width) = 16;
  App().gaCamPar(kSet, CP_Glintra_height) = 2;
  App().gaCamPar(kSet, CP_LineLen) = 64;
  App().gaCamPar(kSet, CP_NumLin) = 16;
  // Two failures in a row (see ImageTriggerTest): the camera answers, yet
  // nothing is sent.
  Trig().gGlintraRearmFailures = 2;
  form.IGlintraControl1_StoreReferenceImageNow();
  EXPECT_EQ(Count(REQ_RETRIGGER), 0);
  EXPECT_TRUE(glintra.calls.empty());
  // The reconnect clears the count; a re-arm that succeeds hands the
  // reference over, and one failure before it is forgotten.
  module.ResetGlintraEventCount();
  Trig().gGlintraRearmFailures = 1;
  form.IGlintraControl1_StoreReferenceImageNow();
  EXPECT_EQ(Count(REQ_RETRIGGER), 1);
  EXPECT_EQ(Trig().gGlintraRearmFailures, 0);
  EXPECT_EQ(glintra.calls, (std::vector<std::string>{"RequestBuffer", "PixelBufferFilled(0)"}));
}

TEST_F(ImageTriggerEmulated, TheRealControlInTheDialogTakesADragAndHandsAReferenceOver) {
  auto& vers = Cam().CamVers;
  vers.bolGlintra = -1;
  vers.bolMultiSequence = -1;
  App().gintRecordingMode = 5;
  App().gActionState = 1;
  App().gaCamPar(kSet, CP_Glintra_active) = 1;
  // A 320 x 240 frame at (64, 32) of the camera's sensor.
  App().gaCamPar(kSet, CP_FrameLeft) = 64;
  App().gaCamPar(kSet, CP_FrameTop) = 32;
  App().gaCamPar(kSet, CP_LineLen) = 320;
  App().gaCamPar(kSet, CP_NumLin) = 240;
  App().gaCamPar(kSet, CP_Glintra_left) = 64 + 40;
  App().gaCamPar(kSet, CP_Glintra_top) = 32 + 20;
  App().gaCamPar(kSet, CP_Glintra_width) = 160;
  App().gaCamPar(kSet, CP_Glintra_height) = 40;
  App().gaCamPar(kSet, CP_Glintra_treshold) = 30;
  App().gaCamPar(kSet, CP_Glintra_release_condition_number) = 100;
  // The captions of the English language file.
  App().gstrLangTextFile = KGRAB::LanguageTextFilePath(0);
  ASSERT_EQ(KGRAB::LoadLanguageFile(), 0);
  FakeForm main("frmMain");
  main.width = 12000;
  TriggerFormView view(form);
  view.Load();
  view.Show(nullptr);
  QWidget* window = view.Widget();
  ASSERT_NE(window, nullptr);
  QWidget* control = qv::ui::FindControl(window, "IGlintraControl1").Widget();
  ASSERT_NE(control, nullptr);
  ASSERT_STREQ(control->metaObject()->className(), "IGlintraControl") << "the control library is beside the tests";
  ASSERT_TRUE(control->isVisibleTo(window));
  EXPECT_EQ(App().gaCamPar(kSet, CP_Glintra_width), 160) << "the set-up read the area back";
  auto* pad = control->findChild<QWidget*>("pic_Background");
  auto* shape = control->findChild<QWidget*>("shp_RegionOfInterest");
  ASSERT_TRUE(pad && shape);
  const QPoint from = shape->geometry().center();
  const double leftBefore = App().gaCamPar(kSet, CP_Glintra_left);
  requests.clear();
  QTest::mousePress(pad, Qt::LeftButton, Qt::NoModifier, from);
  QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(30, 0)), pad->mapToGlobal(QPointF(from + QPoint(30, 0))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(pad, &move);
  EXPECT_GT(App().gaCamPar(kSet, CP_Glintra_left), leftBefore) << "the drag stored the area";
  EXPECT_GE(Count(REQ_SET_TRIGGER_AREA), 1);
  EXPECT_EQ(Count(REQ_RETRIGGER), 0);
  QTest::mouseRelease(pad, Qt::LeftButton, Qt::NoModifier, from + QPoint(30, 0));
  EXPECT_EQ(Count(REQ_RETRIGGER), 1);
  EXPECT_EQ(Trig().gGlintraRearmFailures, 0);
  // The control holds a reference: a comparison picture is taken.
  QVariantList arguments{int(SEQUENCE_COMPARE_PICTURE)};
  QVariant result;
  ASSERT_TRUE(qv::platform::LateBound::Call(control, "PixelBufferFilled", arguments, &result));
  EXPECT_EQ(result.toInt(), 0);
  EXPECT_FALSE(qv::ui::testing::Screenshot(window, "frmTrigger_mode5_image_trigger").isEmpty());
  view.Unload();
}

}  // namespace
