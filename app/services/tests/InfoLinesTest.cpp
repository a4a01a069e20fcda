/*
 * Checks the texts built for a recorded frame: the two info lines, the time labels, the status
 * bar, the room reserved for the info text, and the height of the main window. Inputs come from
 * AppState and from the fake neighbours, and results are read back from AppState, the fake main
 * window or the call log. Times are microseconds counted from a base date, and the time to the
 * trigger is shown in milliseconds. Several tests change one input at a time and call again, so
 * later expectations build on the values set earlier.
 */
#include <gtest/gtest.h>

#include "AppState.h"
#include "display/InfoLines.h"
#include "testing/FakeForm.h"
#include "testing/FakeNeighbours.h"
#include "testing/ServicesFixture.h"
#include "vb/VbDate.h"

namespace {

class InfoLinesTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    App().gstrCameraInfoText = "cam";
    App().gstrInfoText = "free text";
    fakes.main.currentFrame = 42;
  }
  FakeNeighbours fakes;
  // Midnight of the day, so a time of 1e7 microseconds shows as 12:00:10 AM.
  const double base = vb::DateSerial(2024, 12, 15);
};

TEST_F(InfoLinesTest, LineShowsTimeFrameAndTimeToTheTrigger) {
  // With 0 as the first argument both lines become a single blank, not an empty text.
  KGRAB::BuildInfoLine(0, 3, base, 1e7);
  EXPECT_EQ(App().gstrInfoLine1, " ");
  EXPECT_EQ(App().gstrInfoLine2, " ");

  fakes.camera.triggerTime = 1e7 + 2500;  // the frame 2.5 ms before the trigger
  KGRAB::BuildInfoLine(1, 0, base, 1e7);
  EXPECT_EQ(App().gstrInfoLine1, "12/15/24 12:00:10 AM  0042  -0002.5[ms] cam");
  EXPECT_EQ(App().gstrInfoLine2, "free text");
  fakes.camera.triggerTime = 1e7 - 2500;
  // A trigger 2500 microseconds earlier gives plus 2.5 ms, with a blank where the minus sign
  // stood. The second argument 3 adds "S03"; with 0 that part is left out.
  KGRAB::BuildInfoLine(1, 3, base, 1e7);
  EXPECT_EQ(App().gstrInfoLine1, "12/15/24 12:00:10 AM  0042   0002.5[ms]  S03 cam");

  fakes.camera.irigB = true;
  App().gstrIrigTimeText = "123:04:05:06";
  fakes.main.displayPpin = true;
  fakes.camera.recordPhase = 1;
  // The recording started 1500000 microseconds before the frame, so with this record phase
  // "1,5000[s]" stands where the time to the trigger was.
  fakes.camera.recordStartTime = 1e7 - 1500000;
  KGRAB::BuildInfoLine(1, 0, base, 1e7);
  EXPECT_EQ(App().gstrInfoLine1, "12/15/24 12:00:10 AM  123:04:05:06 0042   1,5000[s] D:0101 A:1.25 cam");
}

// The text the AVI metadata cuts: the date in its first 10 characters, the
// time in its last 8, the time rounded to whole seconds.
TEST_F(InfoLinesTest, TheNumericTimestampKeepsDateAndTimeInTheirPlaces) {
  // 7.4 seconds plus one hour: the fraction is rounded away and 01:00:07 remains. An offset of 0
  // gives the date alone.
  EXPECT_EQ(KGRAB::FormatTimestampNumeric(base, 7.4e6 + 3600e6), "15.12.2024 01:00:07");
  EXPECT_EQ(KGRAB::FormatTimestampNumeric(base, 0), "15.12.2024");
  EXPECT_EQ(KGRAB::FormatTimestamp(base, 7.4e6 + 3600e6), "12/15/24 1:00:07 AM") << "the shown one stays";
}

TEST_F(InfoLinesTest, RawFileLineTakesTheHeadersFields) {
  // Both header fields are 96 characters long, and their trailing blanks have to survive into the
  // info lines.
  fakes.files.rawFixedInfo = std::string("fixed") + std::string(91, ' ');
  fakes.files.rawInfoText = std::string("info") + std::string(92, ' ');
  App().gstrInfoNumberFormat = "0.0";  // not used for raw files
  fakes.camera.triggerTime = 1e7;
  // The last argument is the frame number, shown as 0007 in place of the main window's current
  // frame 42. 12345 microseconds after the trigger become 12.3 ms.
  KGRAB::BuildInfoLine2(1, 2, base, 1e7 + 12345, 7);
  EXPECT_EQ(App().gstrInfoLine1, "12/15/24 12:00:10 AM  0007   0012.3[ms]  S02 fixed" + std::string(91, ' '));
  EXPECT_EQ(App().gstrInfoLine2, "info" + std::string(92, ' '));
}

TEST_F(InfoLinesTest, TimeLabelAndInputs) {
  fakes.camera.triggerTime = 0;
  KGRAB::ShowFrameTimeLabels(0, base, -2500, 0);
  EXPECT_EQ(fakes.main.timeStamp, "-2.5 [ms]");
  EXPECT_EQ(fakes.main.digStatus, "");
  // 90000000 ms are 25 hours, which is too long and shows as dashes. The next call uses exactly 24
  // hours, which is still shown as a number.
  KGRAB::ShowFrameTimeLabels(0, base, 90000000.0 * 1000, 0);
  EXPECT_EQ(fakes.main.timeStamp, "-------");
  KGRAB::ShowFrameTimeLabels(0, base, 86400000.0 * 1000, 0);
  EXPECT_EQ(fakes.main.timeStamp, "86400000.0 [ms]");
  App().gbolInfoLineVisible = true;
  fakes.trigger.sequenceCount = 2;
  fakes.main.displayPpin = true;
  KGRAB::ShowFrameTimeLabels(0, base, 0, 1);
  EXPECT_NE(App().gstrInfoLine1.find("  S02"), std::string::npos);
  EXPECT_EQ(fakes.main.digStatus, "D:0101");
  EXPECT_EQ(fakes.main.analogStatus, "A:1.25");
}

TEST_F(InfoLinesTest, StatusBarAndRecordTime) {
  App().gaLangText[0][450] = "Size:";
  App().gaLangText[0][318] = "Rec:";
  App().gaCamPar(0, CP_LineLen) = 640;
  App().gaCamPar(0, CP_NumLin) = 480;
  App().gaCamPar(0, CP_FrameRate) = 999.5;
  App().gaCamPar(0, CP_TotalGain) = 1.26;
  // A line length of 640 with step 2 shows as 1280, and 480 lines with step 1 stay 480. The frame
  // rate 999.5 is rounded to 1000.
  fakes.camera.steps = {2, 1};
  fakes.camera.binningSuffix = " (X2)";
  fakes.camera.freeMemoryUnits = 1000;
  KGRAB::UpdateStatusBar();
  EXPECT_EQ(fakes.main.panelText[1], "Size: 1280x480 (X2), 1000 Hz, *2.5");
  EXPECT_EQ(fakes.main.panelText[2], "Rec: 0");
  EXPECT_EQ(KGRAB::GetRecordTimeText(), "Rec: 0");
}

TEST_F(InfoLinesTest, RoomForTheInfoText) {
  struct Case {
    std::string text;
    int16_t service;
    int32_t lineLen;
    const char* call;
  } cases[] = {
      {"", 0, 0, "ReserveInfoTextLen(0,160)"},
      {std::string(30, 'x'), 0, 0, "ReserveInfoTextLen(80,240)"},  // 32, raised to 80
      {std::string(120, 'x'), 0, 0, "ReserveInfoTextLen(128,240)"},
      {"", -1, 1280, "ReserveInfoTextLen(280,180)"},
      {"x", -1, 1281, "ReserveInfoTextLen(280,230)"},
  };
  for (const Case& c : cases) {
    // Emptied for each case, since the comparison expects exactly one recorded call.
    fakes.log.calls.clear();
    App().gstrInfoText = c.text;
    App().gaServiceMenuState[4] = c.service;
    fakes.camera.lineLen = c.lineLen;
    KGRAB::ReserveInfoText();
    EXPECT_EQ(fakes.log.calls, std::vector<std::string>{c.call});
  }
}

TEST_F(InfoLinesTest, MainWindowHeightInTheNormalStateOnly) {
  FakeForm main("frmMain");
  main.height = 1234;
  main.state = Form::vbMaximized;
  KGRAB::FitMainWindowHeight();
  EXPECT_EQ(main.height, 1234);
  main.state = Form::vbMinimized;
  KGRAB::FitMainWindowHeight();
  EXPECT_EQ(main.height, 1234);
  main.state = Form::vbNormal;
  KGRAB::FitMainWindowHeight();
  // The parts add up to 7955. With the maximum then set to 7000, the limit wins.
  EXPECT_EQ(main.height, 6000 + 800 + 300 + 200 + 400 + 255);
  App().glngMaxMainHeight = 7000;
  KGRAB::FitMainWindowHeight();
  EXPECT_EQ(main.height, 7000);
}

}  // namespace
