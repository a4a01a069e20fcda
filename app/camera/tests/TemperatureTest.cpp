// The camera temperature display against the limits file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AppState.h"
#include "CamState.h"
#include "conversions/Temperature.h"
#include "testing/CamFixture.h"
#include "testing/FakeForm.h"

using namespace CamControl;

namespace {

// Runs ReadTemperatureLimits through its operation codes against a limits file, and checks the
// returned enabled flag and the label calls that the fixture records. The camera type, and for
// types 6 and 7 also the sub-kind, picks the key whose limit applies. SetUp writes the file before
// the first operation, because the limits are read once and then kept until ResetCamState.
class Temperature : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    const auto program = root / "program";
    std::filesystem::create_directories(program);
    App().gstrAppPath = program.string();
    // Kestra1 and brev1 are absent here, and the cases for a missing key depend on that.
    WriteFile(program / TEMPERATURE_LIMITS_FILE,
              "[Temperature limits]\r\nKestra3=45\r\nKestra7=60\r\nbrev2=50.6\r\nKestra5=99999\r\n");
    auto& texts = App().gaLangText[0];
    texts[379] = "normal";
    texts[380] = "too hot";
    texts[381] = "unknown";
    Cam().CamVers.CameraType = 3;
  }
  // The temperature is a by-value copy, so a value that the operation writes back is lost here;
  // TEMP_GET has to be called directly with a variable.
  int16_t Op(int32_t op, double temperature = 0, int16_t visible = 0) {
    return ReadTemperatureLimits(op, temperature, visible);
  }
  std::vector<std::string>& Calls() { return neighbours->log.calls; }
};

TEST_F(Temperature, TheMainLabelIsGreenBelowTheLimitRedAtItAndGreyedWhenUnknown) {
  EXPECT_EQ(Op(TEMP_SET, 44.9), -1);
  EXPECT_EQ(Op(TEMP_SET, 45), -1);
  EXPECT_EQ(Op(TEMP_UNKNOWN), -1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"lblCameraTemp(32768,enabled)", "lblCameraTemp(255,enabled)",
                                               "lblCameraTemp(2147483666,disabled)"}));
  // Going unknown replaces the last reading, so TEMP_GET gives -100 and not the 45 set before.
  double t = 0;
  ReadTemperatureLimits(TEMP_GET, t, 0);
  EXPECT_EQ(t, -100);
}

TEST_F(Temperature, TheAboutBoxShowsTheStateTextWhileItIsOpen) {
  // While this form exists each operation logs two calls, the About box label first and the main
  // label second.
  FakeForm about("frmAbout");
  Op(TEMP_SET, 40);
  Op(TEMP_SET, 50);
  Op(TEMP_UNKNOWN);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"lblCameraTemperature(normal,32768)", "lblCameraTemp(32768,enabled)",
                                               "lblCameraTemperature(too hot,255)", "lblCameraTemp(255,enabled)",
                                               "lblCameraTemperature(unknown,2147483666)",
                                               "lblCameraTemp(2147483666,disabled)"}));
}

TEST_F(Temperature, EachFamilyHasItsKeyAndSubKindsOf6And7TheirOwn) {
  struct Case {
    int32_t type, subKind;
    int16_t enabled;
  } cases[] = {
      {3, 0, -1}, {3, 1, -1},  // the sub-kind counts for 6 and 7 only
      {7, 0, -1},              // "Kestra7"
      {7, 2, -1},              // "brev2" (50.6 rounds to 51)
      {6, 1, 0},               // "brev1" missing
      {1, 0, 0},               // "Kestra1" missing
      {5, 0, 0},               // beyond 16 bits: no limit
  };
  for (const auto& c : cases) {
    Cam().CamVers.CameraType = c.type;
    Cam().CamVers.lngSubKind = c.subKind;
    EXPECT_EQ(Op(TEMP_QUERY), c.enabled) << c.type << "/" << c.subKind;
  }
  Cam().CamVers.CameraType = 7;
  Cam().CamVers.lngSubKind = 2;
  Op(TEMP_SET, 55);  // red against brev2's 51, green against Kestra7's 60
  EXPECT_EQ(Calls().back(), "lblCameraTemp(255,enabled)");
}

TEST_F(Temperature, WithoutALimitNothingIsColouredButTheLabelsCanBeHidden) {
  Cam().CamVers.CameraType = 1;
  FakeForm about("frmAbout");
  EXPECT_EQ(Op(TEMP_SET, 80), 0);
  EXPECT_TRUE(Calls().empty());
  // The last argument is the visibility: 0 hides both labels and -1 shows them, even for a camera
  // type without a limit.
  Op(TEMP_LABELS_VISIBLE, 0, 0);
  Op(TEMP_LABELS_VISIBLE, 0, -1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"lblCameraTemp.Visible(False)", "lblCameraTemperature.Visible(False)",
                                               "lblCameraTemp.Visible(True)", "lblCameraTemperature.Visible(True)"}));
}

TEST_F(Temperature, TheLimitsAreReadOncePerRun) {
  Op(TEMP_QUERY);
  // The new limit of 0 must have no effect, as the query still answers from the first read.
  WriteFile(root / "program" / TEMPERATURE_LIMITS_FILE, "[Temperature limits]\r\nKestra3=0\r\n");
  EXPECT_EQ(Op(TEMP_QUERY), -1);
  std::filesystem::remove(root / "program" / TEMPERATURE_LIMITS_FILE);
  // The reset drops the limits kept in memory, so the next query looks for the file, which is gone
  // by then.
  ResetCamState();
  Cam().CamVers.CameraType = 3;
  EXPECT_EQ(Op(TEMP_QUERY), 0) << "no file: no limit";
}

}  // namespace
