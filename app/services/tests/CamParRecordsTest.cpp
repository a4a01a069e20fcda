/*
 * Checks the KGRAB routines that carry camera settings between the parameter table gaCamPar,
 * addressed by column and row, and the records in gaCamParRecords. The table is filled by hand, a
 * routine builds or stores records, and the test reads back the other side. Camera, setup dialog
 * and log are fakes whose fields set the limits and note the calls, so expected figures follow
 * from the numbers in each case. Many cases rest on the starting values from the fixture's SetUp:
 * rate 500 and a window of 640 x 480.
 */
#include <gtest/gtest.h>

#include "AppState.h"
#include "ini/IniFile.h"
#include "params/CalculateFrameRates.h"
#include "params/CamParRecords.h"
#include "params/SettingsFile.h"
#include "testing/FakeNeighbours.h"
#include "testing/ServicesFixture.h"

namespace {

class CamParRecordsTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    AppState& app = App();
    app.gintCamTypeCount = 1;
    app.gaCamParSetIndex[0] = {1, 0, 0, 0};
    // The store and refit routines change only sets with this flag; cases that clear it expect the
    // table to stay as it was.
    app.gaCamPar(0, CP_UserDefined) = 1;
    app.gaCamPar(0, CP_FrameRate) = 500;
    app.gaCamPar(0, CP_LineLen) = 640;
    app.gaCamPar(0, CP_NumLin) = 480;
    // The timing calculation gives the wished rate less 0.4 and keeps the window.
    fakes.camera.timing = [](int16_t, const CameraControl::SensorTimingRequest& r) {
      // The four values are line length, line count, sensor frequency and frame rate, in that
      // order.
      return CameraControl::SensorTimingResult{r.lineLen, r.numLin, 33.3, r.frameRate - 0.4};
    };
  }
  // A member, so it exists before SetUp fills it and is destroyed only after TearDown has removed
  // the neighbours.
  FakeNeighbours fakes;
};

// 2.5 and 3.5 lie exactly between two whole numbers and go to the even one, 2 and 4. The display
// size is the window times the camera's steps, here 640 x 2 and 480 x 1. Of the two switches set
// to 1, the centre flag becomes -1 in the record while the low light value stays 1.
TEST_F(CamParRecordsTest, RecordIsTakenFromTheSetRoundedHalvesToEven) {
  App().gaCamPar(0, CP_Photo) = 2.5;
  App().gaCamPar(0, CP_PhotoLow) = 3.5;
  App().gaCamPar(0, CP_Center_region_of_interest) = 1;
  App().gaCamPar(0, CP_UseLowLight) = 1;
  fakes.camera.steps = {2, 1};
  CamParRecord r;
  KGRAB::GetCamParRecord(r, 0, 1);
  EXPECT_EQ(r.lngExposure, 2);
  EXPECT_EQ(r.lngExposureLow, 4);
  EXPECT_EQ(r.lngLineLen, 640);
  EXPECT_EQ(r.lngDisplayLineLen, 1280);
  EXPECT_EQ(r.lngDisplayNumLin, 480);
  EXPECT_EQ(r.bolCenterRoi, -1);
  EXPECT_EQ(r.bolFixedGeometry, 0);
  EXPECT_EQ(r.intUseLowLight, 1);
  EXPECT_EQ(r.lngTimingParam, 64);
}

TEST_F(CamParRecordsTest, SetAboveTheClockLimitIsRefittedWhenTheRecordsAreBuilt) {
  App().gaCamPar(0, CP_FrameRate) = 1006;  // at the limit (1005 unset: 1006)
  KGRAB::BuildCamParRecords();
  // A rate equal to the limit counts as within it, so the camera is not asked for a new timing.
  EXPECT_TRUE(fakes.camera.timingRequests.empty());
  EXPECT_EQ(App().gaCamParRecords[0].lngFrameRate, 1006);

  App().gaCamPar(0, CP_FrameRate) = 5000;
  KGRAB::BuildCamParRecords();
  ASSERT_EQ(fakes.camera.timingRequests.size(), 1u);
  // The refit asks in mode 5 and wishes for the limit of 1006, not for the 5000 found in the
  // table.
  EXPECT_EQ(fakes.camera.timingRequests[0].first, 5);
  EXPECT_EQ(fakes.camera.timingRequests[0].second.frameRate, 1006);
  EXPECT_LE(App().gaCamPar(0, CP_FrameRate), 1006);
  EXPECT_EQ(App().gaCamParRecords[0].lngFrameRate, 1006);  // 1005.6 rounded

  // Without the user-defined flag the set keeps its 5000, although that is above the limit.
  App().gaCamPar(0, CP_UserDefined) = 0;
  App().gaCamPar(0, CP_FrameRate) = 5000;
  KGRAB::BuildCamParRecords();
  EXPECT_EQ(App().gaCamPar(0, CP_FrameRate), 5000);
}

// Tries both sides of the limit at single and double speed. For 2013 at factor 2 the request asks
// for 2012, the fake answers 2011.6, and the table receives 2012.
TEST_F(CamParRecordsTest, TheClockLimitIsTheScaledClockBaseAndOnlyASetAboveItIsRefitted) {
  // Set {1, 1} is column 1; column 0 stays as it is.
  App().gaCamParSetIndex[1] = {1, 1, 0, 0};
  struct Case {
    double frameRate;
    int32_t modeFactor;  // limit 1006 single, 2012 double speed
    bool within;
    double fitted;  // the fake gives the limit less 0.4, rounded
  } cases[] = {
      {1005, 1, true, 1005},  {1006, 1, true, 1006}, {1007, 1, false, 1006},
      {5000, 1, false, 1006}, {2012, 2, true, 2012}, {2013, 2, false, 2012},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frameRate << " x" << c.modeFactor);
    fakes.camera.modeFactor = c.modeFactor;
    // Emptied for each case, so the size checked below counts this case's requests alone.
    fakes.camera.timingRequests.clear();
    App().gaCamPar(1, CP_FrameRate) = c.frameRate;
    EXPECT_EQ(KGRAB::IsGeometryWithinClock({1, 1}), c.within);
    KGRAB::FitGeometryToClock({1, 1});
    EXPECT_EQ(App().gaCamPar(1, CP_FrameRate), c.fitted);
    ASSERT_EQ(fakes.camera.timingRequests.size(), c.within ? 0u : 1u);
    if (!c.within) {
      EXPECT_EQ(fakes.camera.timingRequests[0].second.frameRate, c.fitted);
    }
    // Column 0 belongs to the other type; a change here would mean that the refit wrote to the
    // wrong column.
    EXPECT_EQ(App().gaCamPar(0, CP_FrameRate), 500);
  }
}

// Two types with different heights show that each is limited by its own record: with the maximum
// shutter on, 900 is cut to 480 lines and 300 to 240. The first call changes the table only; the
// second also writes the camera file.
TEST_F(CamParRecordsTest, ShutterOptionsOfEveryTypeAreStoredAndSavedOnlyWhenAsked) {
  AppState& app = App();
  app.gintCamTypeCount = 2;
  app.gaCamParSetIndex[1] = {1, 1, 0, 0};
  app.gaCamTypeNames[1] = "second";
  app.gaCamPar(1, CP_UserDefined) = 1;
  app.gaCamPar(1, CP_FrameRate) = 500;
  app.gaCamPar(1, CP_NumLin) = 240;
  app.gstrCamFile = (dataFolder / "CORVA.CAM").string();
  KGRAB::BuildCamParRecords();
  // Each type's exposure, limited by its own record's lines.
  app.gaCamParRecords[0].lngExposure = 900;
  app.gaCamParRecords[1].lngExposure = 300;
  app.gaCamParRecords[0].lngExposureLow = 20;
  app.gaCamParRecords[1].lngExposureLow = 800;
  fakes.setup.maxShutter = 1;
  KGRAB::StoreShutterOptionsAll(false);
  EXPECT_EQ(app.gaCamPar(0, CP_Photo), 480);
  EXPECT_EQ(app.gaCamPar(1, CP_Photo), 240);
  EXPECT_EQ(app.gaCamPar(0, CP_UseMaxShutter), 1);
  EXPECT_EQ(app.gaCamPar(1, CP_UseMaxShutter), 1);
  EXPECT_FALSE(std::filesystem::exists(app.gstrCamFile));

  // Now the low light exposures are stored too: 20 is kept as it is and 800 comes down to 500.
  fakes.setup.lowLight = 1;
  KGRAB::StoreShutterOptionsAll(true);
  EXPECT_EQ(app.gaCamPar(0, CP_PhotoLow), 20);
  EXPECT_EQ(app.gaCamPar(1, CP_PhotoLow), 500);
  auto saved = [&](int16_t t, CamParIndex row) {
    // The default is empty, so a key that was never written cannot match the expected numbers.
    return IniFile::ReadIniString(KGRAB::GetSettingsSection(t, t), gaCamParNamen[row], "", app.gstrCamFile);
  };
  EXPECT_EQ(saved(0, CP_PhotoLow), "20");
  EXPECT_EQ(saved(1, CP_PhotoLow), "500");
  EXPECT_EQ(saved(1, CP_UseLowLight), "1");
}

// The fitted record takes the camera's answer, not the wish: the line length drops from 640 to
// 632. The rate is kept twice, rounded for use as a whole number and exact as 2000.5.
TEST_F(CamParRecordsTest, ParamRecordTakesTheFittedValues) {
  CamParRecord in, out;
  KGRAB::GetCamParRecord(in, 0, 1);
  fakes.camera.timing = [](int16_t, const CameraControl::SensorTimingRequest& r) {
    return CameraControl::SensorTimingResult{r.lineLen - 8, r.numLin, 70.5, 2000.5};
  };
  KGRAB::CalcParamRecord(out, in, 2000);
  EXPECT_EQ(out.lngLineLen, 632);
  EXPECT_EQ(out.lngFrameRate, 2000);  // halves to even
  EXPECT_EQ(out.dblExactFrameRate, 2000.5);
  EXPECT_EQ(out.dblSensorFreq, 70.5);
  // In this type group, camera type 4 reports its fixed frequency of 40 in place of the 70.5 from
  // the timing.
  fakes.camera.typeGroup = 1;
  fakes.camera.fixedSensorFrequency = 40;
  fakes.camera.cameraType = 4;
  KGRAB::CalcParamRecord(out, in, 2000);
  EXPECT_EQ(out.dblSensorFreq, 40);
  fakes.camera.cameraType = 7;
  // The 1 must be overwritten: for camera type 7 the frequency comes from the input record.
  out.dblSensorFreq = 1;
  KGRAB::CalcParamRecord(out, in, 2000);
  EXPECT_EQ(out.dblSensorFreq, in.dblSensorFreq);
}

// Mode 4 supplies the lowest rate and mode 5 the highest. When the lowest is not below the highest
// it is set to one less, so 900 and 800 give 799 and 800. A highest rate of 5000 is cut to the
// clock limit of 1006.
TEST_F(CamParRecordsTest, RoiTimingNeverGivesMinAboveMaxAndTheSliderHasItsFloor) {
  struct Case {
    double mode4, mode5;
    int32_t minRate, maxRate;
  } cases[] = {{100, 800, 100, 800}, {900, 800, 799, 800}, {800, 800, 799, 800}, {100, 5000, 100, 1006}};
  for (const Case& c : cases) {
    fakes.camera.timing = [&](int16_t mode, const CameraControl::SensorTimingRequest& r) {
      return CameraControl::SensorTimingResult{r.lineLen, r.numLin, 0, mode == 4 ? c.mode4 : c.mode5};
    };
    int32_t lo = 0, hi = 0;
    KGRAB::CalcRoiTiming(100, 100, lo, hi, 1, 64);
    EXPECT_EQ(lo, c.minRate);
    EXPECT_EQ(hi, c.maxRate);
    EXPECT_LT(lo, hi);
  }
  fakes.camera.timing = [](int16_t mode, const CameraControl::SensorTimingRequest& r) {
    return CameraControl::SensorTimingResult{r.lineLen, r.numLin, 0, mode == 4 ? 10.0 : 900.0};
  };
  // Mode 4 now gives 10, which is at or below the floor of each camera type, so the slider's
  // minimum shows the floor itself.
  for (auto [type, floor] : {std::pair{3, 50}, std::pair{4, 25}, std::pair{5, 10}}) {
    fakes.camera.cameraType = type;
    // The log gathers calls across the loop, and the comparison below covers their full list and
    // order.
    fakes.log.calls.clear();
    EXPECT_EQ(KGRAB::UpdateRoiTiming(CamParRecord{}, 0), 900);
    EXPECT_EQ(fakes.log.calls,
              (std::vector<std::string>{"sldFrameRate.Min(0)", "sldFrameRate.Min(" + std::to_string(floor) + ")",
                                        "sldFrameRate.Max(900)", "setlblMaxCaption"}));
  }
}

TEST_F(CamParRecordsTest, StoreRoutinesLimitExposureAndLeaveFixedSetsAlone) {
  KGRAB::BuildCamParRecords();
  // An exposure of 0 is raised to 1. The upper bound depends on the last argument: 800 becomes 500
  // as a low light value and 480, the line count passed in, as a normal one.
  EXPECT_EQ(KGRAB::StoreExposureLimited(0, 0, 480, false), 1);
  EXPECT_EQ(App().gaCamPar(0, CP_Photo), 1);
  EXPECT_EQ(KGRAB::StoreExposureLimited(0, 800, 480, true), 500);
  EXPECT_EQ(App().gaCamPar(0, CP_PhotoLow), 500);
  EXPECT_EQ(KGRAB::StoreExposureLimited(0, 800, 480, false), 480);
  // In type group 1 the low light value of 800 is stored without the cut to 500.
  fakes.camera.typeGroup = 1;
  EXPECT_EQ(KGRAB::StoreExposureLimited(0, 800, 480, true), 800);

  fakes.camera.typeGroup = 0;
  fakes.setup.lowLight = 1;
  CamParRecord r = App().gaCamParRecords[0];
  r.lngExposureLow = 900;
  KGRAB::StoreShutterOptions(r, 0);
  EXPECT_EQ(App().gaCamPar(0, CP_UseLowLight), 1);
  EXPECT_EQ(App().gaCamPar(0, CP_PhotoLow), 500);

  App().gTriggerEdge = 1;
  KGRAB::StoreEdgeSettings(0);
  EXPECT_EQ(App().gaCamPar(0, CP_TriggerEdge), 1);

  // With the flag cleared, all four store routines must leave the table alone: the edge stays 1
  // though the application now holds 0, and the exposure stays 77.
  App().gaCamPar(0, CP_UserDefined) = 0;
  App().gTriggerEdge = 0;
  App().gaCamPar(0, CP_Photo) = 77;
  KGRAB::StoreEdgeSettings(0);
  KGRAB::StoreShutterOptions(r, 0);
  KGRAB::StoreExposureLimited(0, 5, 480, false);
  KGRAB::CheckFrameRateLimits(r, 0);
  EXPECT_EQ(App().gaCamPar(0, CP_TriggerEdge), 1);
  EXPECT_EQ(App().gaCamPar(0, CP_Photo), 77);
}

TEST_F(CamParRecordsTest, FrameRateLimitsAndTheProfileClass) {
  KGRAB::BuildCamParRecords();
  // The profile class changes just above 100, 240 and 640, so each edge is tried with the last
  // value below it and the first above.
  struct Case {
    int32_t lineLen, profile;
  } cases[] = {{100, 0}, {101, 1}, {240, 1}, {241, 2}, {640, 2}, {641, 3}};
  for (const Case& c : cases) {
    App().gaCamParRecords[0].lngLineLen = c.lineLen;
    KGRAB::CheckFrameRateLimits(App().gaCamParRecords[0], 0);
    EXPECT_EQ(App().gaCamPar(0, CP_QKxxxxProfile), c.profile) << c.lineLen;
    EXPECT_EQ(App().gaCamPar(0, CP_LineLen), c.lineLen);
  }
  // A reference into the application's records, so the values set here are also what the saving
  // routine further down works from.
  CamParRecord& r = App().gaCamParRecords[0];
  r.lngLineLen = 5000;  // above the width: the width
  r.lngNumLin = 1;      // below the minimum height
  r.lngFrameLeft = 13;  // aligned down to 8
  r.lngFrameTop = 5;    // down to a multiple of 2
  r.lngDisplayLineLen = 640;
  r.lngDisplayNumLin = 480;
  r.lngFrameRate = 200000;
  r.lngExposure = 0;
  // The setup's maximum frequency bounds the rate here: 200000 is stored as 3000.
  fakes.setup.maxFreq = 3000;
  KGRAB::CheckFrameRateLimits(r, 0);
  EXPECT_EQ(App().gaCamPar(0, CP_LineLen), 1280);
  EXPECT_EQ(App().gaCamPar(0, CP_NumLin), 2);
  EXPECT_EQ(App().gaCamPar(0, CP_FrameLeft), 8);
  EXPECT_EQ(App().gaCamPar(0, CP_FrameTop), 4);
  EXPECT_EQ(App().gaCamPar(0, CP_FrameRate), 3000);
  EXPECT_EQ(App().gaCamPar(0, CP_Photo), 1);
  EXPECT_EQ(App().gaCamPar(0, CP_QKxxxxProfile), 3);

  // Saving clears the changed flag; the profile of 3 follows from the limited width of 1280, which
  // is above 640.
  App().gbolCamParChanged = -1;
  App().gstrCamFile = (dataFolder / "CORVA.CAM").string();
  KGRAB::CheckFrameRateLimitsAndSave();
  EXPECT_EQ(App().gbolCamParChanged, 0);
  EXPECT_NE(ReadFile(dataFolder / "CORVA.CAM").find("QKxxxxProfile=3"), std::string::npos);
}

// The bounds are passed by reference: 10 and 1 come back as 1 and 10, so a caller's variables may
// change even when the value is within range.
TEST_F(CamParRecordsTest, ClampLongSwapsReversedBoundsInTheCallersVariables) {
  int32_t lo = 10, hi = 1;
  EXPECT_EQ(CalculateFrameRates::ClampLong(lo, 5, hi), 5);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 10);
  lo = 1, hi = 10;
  EXPECT_EQ(CalculateFrameRates::ClampLong(lo, 0, hi), 1);
  EXPECT_EQ(CalculateFrameRates::ClampLong(lo, 11, hi), 10);
}

// Seconds are the pixel capacity divided by frame size and rate. The result is rounded more
// coarsely when it is long: 12.288 gives 12.3, but 612.352 gives 612.
TEST_F(CamParRecordsTest, RecordingSeconds) {
  // capacity: 1003 units -> 1000 (multiple of 8) x 8 pixels = 8000 pixels.
  fakes.camera.freeMemoryUnits = 1003.4;
  EXPECT_DOUBLE_EQ(KGRAB::CalcRecordingSeconds(0, 4, 1), 4.0);      // 500 frames per second: 8000 / 2000
  fakes.camera.freeMemoryUnits = 12.34 * 1000 / 8;                  // 1542.5 -> 1542 -> 1536 units
  EXPECT_DOUBLE_EQ(KGRAB::CalcRecordingSeconds(1, 1000, 1), 12.3);  // 12.288
  fakes.camera.freeMemoryUnits = 76550;                             // 76544 units x 8 = 612352
  EXPECT_DOUBLE_EQ(KGRAB::CalcRecordingSeconds(1, 1000, 1), 612);   // 612.352
  EXPECT_EQ(KGRAB::CalcRecordingSeconds(1, 0, 1), 0);               // no frame size

  App().gaCamPar(0, CP_FrameRate) = 1;
  App().gaCamPar(0, CP_LineLen) = 1000;
  App().gaCamPar(0, CP_NumLin) = 1;
  // With false the figures come from the set, not from the empty record: 612352 / 1000 pixels at 1
  // frame per second.
  KGRAB::ShowSensorParamText(0, 1, false, CamParRecord{});
  EXPECT_EQ(fakes.setup.recordingTimeText, "612");
  CamParRecord r;
  // A rate of 0 counts as 500 even though the set now holds 1.
  r.lngFrameRate = 0;         // 500 per second
  r.dblExactFrameRate = 100;  // left from the last refit, not used
  r.lngLineLen = 1;
  r.lngNumLin = 1;
  KGRAB::ShowSensorParamText(0, 1, true, r);
  EXPECT_EQ(fakes.setup.recordingTimeText, "1225");  // 612352 / 500 = 1224.7
}

}  // namespace
