// The camera properties page without windows (127.2.x.y): which rows the
// list has, their values and ranges, and how they are written back.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "DialogTestSupport.h"
#include "QvCameraPropertiesPage.h"
#include "QvResultCode.h"

namespace {

using Names = std::vector<std::string>;
using P = QvCameraPropertiesPage;

Names RowNames(const P& page) {
  Names names;
  for (const PropertyRow& row : page.Rows()) names.push_back(row.name);
  return names;
}

const PropertyRow* Find(const P& page, const std::string& name) {
  for (const PropertyRow& row : page.Rows())
    if (row.name == name) return &row;
  return nullptr;
}

QvCameraLimits PropertyLimits() {
  QvCameraLimits l = DialogLimits(false, false, false);
  l.mMinFrameRate = 1.0;
  l.mMaxFrameRate = 500.0;
  l.mMinExposureTime = 0;
  l.mMaxExposureTime = 100000;
  l.mGainCount = 2;
  l.mMinGain = -100;
  l.mMaxGain = 100;
  l.mMinOffset = -50;
  l.mMaxOffset = 50;
  l.mMaxDigitalShift = 4;
  l.mMaxBlackLevel = 255;
  l.mTestPatternCount = 3;
  l.mImageFlipSupported = true;
  l.mSynchronizationModes[1] = true;
  l.mSynchronizationModes[3] = true;
  return l;
}

// A camera whose table holds a parameter of every kind the list treats apart.
struct PropertyCamera : DialogCamera {
  explicit PropertyCamera(QvGrabber* grabber, const QvCameraLimits& limits = PropertyLimits())
      : DialogCamera(grabber, limits) {
    SetAutoParameterImplementation(true);
    AddParameter("char_value", PT_CHAR, -10L, 10L);
    AddParameter("camera_lvds_x", PT_UCHAR);
    AddParameter("x_camera_link", PT_UCHAR);
    AddParameter("text", PT_STRING);
    AddParameter("mode", PT_ENUMERATION);
    AddEnumParameterValue("mode", "Slow");
    AddEnumParameterValue("mode", "Fast");
    // Values inside the ranges: every row is written back.
    SetFrameRate(limits.mMinFrameRate);
    SetGain(0, int16_t{0});
    SetOffset(0, int16_t{0});
  }
};

struct PropertiesPage : DialogTest {
  void SetUp() override {
    DialogTest::SetUp();
    // An interface of its own per test: the tests run side by side in
    // processes of their own, and two emulators on one address would share
    // its datagrams.
    const size_t h = std::hash<std::string>{}(::testing::UnitTest::GetInstance()->current_test_info()->name());
    Connect(("127.2." + std::to_string(h % 250 + 1) + "." + std::to_string(h / 250 % 250 + 1)).c_str());
  }
  PropertyCamera& MakeProperty(const QvCameraLimits& limits = PropertyLimits()) {
    camera.reset();
    property = std::make_unique<PropertyCamera>(grabber.get(), limits);
    EXPECT_EQ(property->GetErrorInfo(nullptr), 0u) << Message(*property);
    return *property;
  }
  void TearDown() override {
    property.reset();
    DialogTest::TearDown();
  }
  std::unique_ptr<PropertyCamera> property;
};

TEST_F(PropertiesPage, StandardRowsThenTheParameterTable) {
  PropertyCamera& cam = MakeProperty();
  cam.SetGainInformation(1, "Gain left", -20, 20);
  cam.SetOffsetInformation(2, "Offset right", -5, 5);
  cam.SetOffset(2, int16_t{0});
  cam.SetSynchronizationMode(QvCameraInterface::SYNC_EX_SYNC_PROGRAMMABLE);
  P page(&cam);
  page.RefreshList();
  EXPECT_EQ(RowNames(page), (Names{"Synchronization Mode", "Line/Frame Rate", "Exposure Time (us)", "Gain left",
                                   "Offset right", "Digital Shift", "Black Level", "Test Pattern", "Image Flip/Mirror",
                                   "char_value", "x_camera_link", "text", "mode"}));
  const PropertyRow& sync = *Find(page, "Synchronization Mode");
  EXPECT_EQ(sync.enumerationTexts, (Names{"Free Run Edge Controlled", "External Sync Programmable"}));
  EXPECT_EQ(sync.ulongValue, 1u);
  const PropertyRow& gain = *Find(page, "Gain left");
  EXPECT_EQ(static_cast<int32_t>(gain.minimum), -20);
  EXPECT_EQ(gain.tap, 1);
  EXPECT_EQ(Find(page, "Test Pattern")->maximum, 2u);
  EXPECT_EQ(Find(page, "Line/Frame Rate")->doubleMaximum, 500.0);
  EXPECT_EQ(Find(page, "mode")->enumerationTexts, (Names{"Slow", "Fast"}));
  EXPECT_EQ(P::EditorFor(Find(page, "text")->type), P::Editor::NONE);

  // OK sets mode 3, the second of the two texts; a text row is not written,
  // whatever it holds.
  cam.SetSynchronizationMode(QvCameraInterface::SYNC_FREE_RUN_PROGRAMMABLE);
  ASSERT_EQ(cam.SetParameter("text", std::string("kept")), 0u);
  const_cast<PropertyRow*>(Find(page, "text"))->textValue = "typed";
  std::string message;
  EXPECT_TRUE(page.WriteAndApply(message)) << message;
  std::string text;
  cam.GetParameter("text", text);
  EXPECT_EQ(text, "kept");
  QvCameraInterface::SynchronizationMode mode{};
  cam.GetSynchronizationMode(mode);
  EXPECT_EQ(mode, QvCameraInterface::SYNC_EX_SYNC_PROGRAMMABLE);
}

TEST_F(PropertiesPage, RowsWithoutARangeOrAChoiceAreLeftOut) {
  QvCameraLimits limits = PropertyLimits();
  limits.mSynchronizationModes[3] = false;  // one mode only
  limits.mMaxFrameRate = limits.mMinFrameRate;
  limits.mMaxExposureTime = limits.mMinExposureTime;
  limits.mMaxDigitalShift = limits.mMinDigitalShift;
  limits.mMaxBlackLevel = limits.mMinBlackLevel;
  limits.mTestPatternCount = 1;
  limits.mImageFlipSupported = false;
  PropertyCamera& cam = MakeProperty(limits);
  P page(&cam);
  page.RefreshList();
  // Taps without a name have no row.
  EXPECT_EQ(RowNames(page), (Names{"char_value", "x_camera_link", "text", "mode"}));
}

// The error record is cleared before the rows are written: a value a setter
// refuses fails the apply with its message.
TEST_F(PropertiesPage, ARefusedSetterFailsTheApplyWithItsMessage) {
  PropertyCamera& cam = MakeProperty();
  P page(&cam);
  page.RefreshList();
  cam.SetErrorInfo("an old error", QV_RESULT_TIMEOUT, "test", 1, 0);
  std::string message;
  EXPECT_TRUE(page.WriteAndApply(message)) << message;  // the old error is no failure
  auto exposure = std::find_if(page.Rows().begin(), page.Rows().end(),
                               [](const PropertyRow& r) { return r.name == "Exposure Time (us)"; });
  ASSERT_NE(exposure, page.Rows().end());
  const_cast<PropertyRow&>(*exposure).ulongValue = 0;
  EXPECT_FALSE(page.WriteAndApply(message));
  EXPECT_EQ(message, "Invalid exposure time, must be between 0 and 100000.");
}

// Gain and offset rows go to their own tap, whatever their name.
TEST_F(PropertiesPage, TapRowsAreWrittenToTheirTap) {
  PropertyCamera& cam = MakeProperty();
  cam.SetGainInformation(1, "Gain 2", -100, 100);
  cam.SetGainInformation(2, "Black Level", -100, 100);
  P page(&cam);
  page.RefreshList();
  for (const PropertyRow& row : page.Rows()) {
    auto& r = const_cast<PropertyRow&>(row);
    if (r.tapKind == PropertyRow::Tap::GAIN) r.shortValue = static_cast<int16_t>(r.tap == 1 ? 11 : 22);
    if (r.name == "Black Level" && r.tapKind == PropertyRow::Tap::NONE) r.ushortValue = 7;
  }
  std::string message;
  ASSERT_TRUE(page.WriteAndApply(message)) << message;
  int16_t gain1 = 0, gain2 = 0;
  cam.GetGain(1, gain1);
  cam.GetGain(2, gain2);
  EXPECT_EQ(gain1, 11);
  EXPECT_EQ(gain2, 22);
  uint16_t black = 0;
  cam.GetBlackLevel(black);
  EXPECT_EQ(black, 7);
}

TEST(PropertyRows, StoresCutToTheFieldAndArrowsStayInTheRange) {
  PropertyRow row;
  row.type = QvCameraInterface::PT_CHAR;
  P::StoreSigned(row, -3);
  EXPECT_EQ(row.charValue, -3);
  EXPECT_EQ(P::SignedValue(row), -3);
  row.type = QvCameraInterface::PT_USHORT;
  P::StoreUnsigned(row, 70000);
  EXPECT_EQ(row.ushortValue, 70000 % 65536);
  row.type = QvCameraInterface::PT_FLOAT;
  P::StoreDouble(row, 0.1);
  EXPECT_EQ(row.floatValue, 0.1f);
  row.type = QvCameraInterface::PT_ENUMERATION;
  row.ulongValue = 1;
  P::StoreIndex(row, -1);  // no selection keeps the index
  EXPECT_EQ(row.ulongValue, 1u);
  EXPECT_EQ(P::StepSigned(10, 0, 10, true), 10);
  EXPECT_EQ(P::StepSigned(0, 0, 10, false), 0);
  EXPECT_EQ(P::StepUnsigned(0, 0, 10, false), 0u);
  EXPECT_EQ(P::StepDouble(9.5, 0.0, 10.0, true), 10.0);
  EXPECT_EQ(P::StepDouble(10.0, 0.0, 10.0, true), 10.0);
  EXPECT_EQ(P::StepDouble(0.5, 0.0, 10.0, false), 0.0);
}

}  // namespace
