// The camera setup dialog's exposure, gain, black level, slope, trigger and
// frame-rate controls against emulated cameras, typed into the window's
// controls by name where the operator types.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <clocale>

#include "CameraSetupFixture.h"
#include "ControlRef.h"
#include "FormControls.h"
#include "UiTest.h"
#include "params/CamParRecords.h"

namespace {

using qv::ui::testing::Screenshot;

// Adds two ways to work the controls: C() and Controls() go to the dialog's own control state,
// Box() and Type() to the real widgets by key events. Mark() starts a new stretch of observation;
// Count() then looks at the program's requests and Sent() at the commands that reached the camera.
class CameraSetupControls : public CameraSetupFixture {
 protected:
  const SetupControls::Control& C(const std::string& name, int index = -1) { return Dialog().c(name, index); }
  SetupControls& Controls() { return Dialog().c; }
  QLineEdit* Box(const char* name, std::optional<int> index = std::nullopt) {
    // The index picks one control out of an array of the same name and is left out for single
    // controls.
    auto* box = qobject_cast<QLineEdit*>(qv::ui::FindControl(form.Widget(), name, index).Widget());
    EXPECT_NE(box, nullptr) << name;
    return box;
  }
  // The operator types the text into the box (replacing what is there) and
  // presses Enter; the box's text afterwards.
  std::string Type(const char* name, const std::string& text, std::optional<int> index = std::nullopt) {
    QLineEdit* box = Box(name, index);
    box->setFocus();
    box->selectAll();
    // Deletes the selection on its own, so that an empty text really empties the box; without it,
    // typing nothing would leave the old entry standing.
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, QString::fromStdString(text));
    QTest::keyClick(box, Qt::Key_Return);
    // Not simply the typed text: the dialog may have limited or rounded it, as with "300" becoming
    // "255".
    return box->text().toStdString();
  }
  void Reconnect(const char* model) {
    // The form goes before its camera does. It stays closed here, so a case can set parameters
    // before it calls Open() for the new model.
    form.Unload();
    Disconnect();
    ResetCamState();
    Install();
    Camera(model);
  }
  int Count(const std::string& call) {
    const auto calls = Logged({call});
    return static_cast<int>(calls.size());
  }
  std::vector<std::string> Since() { return Commands(mark); }
  bool Sent(const std::string& command) {
    const auto texts = Since();
    return std::find(texts.begin(), texts.end(), command) != texts.end();
  }
  void Mark() {
    // Clears the log and remembers the place in the camera's commands at the same moment; with
    // just one of them renewed, Count() and Sent() would speak of different stretches.
    ClearLog();
    mark = camera->Mark();
  }
  nvi::EmuCameraMark mark;
};

TEST_F(CameraSetupControls, TheExposureOfAType2IsTypedSlidAndHeldAtItsMaximum) {
  Camera("2");
  CamParTable& p = App().gaCamPar;
  // Set before Open(), as the limits and the times below are worked out from them.
  p(0, CP_NumLin) = 1024;
  p(0, CP_FrameTop) = 0;
  p(0, CP_PhotoEnabled) = 2;
  Open();
  // 500 fps and 1024 lines: 1.95 µs a line; the shortest time is register 2.
  Mark();
  // Two lines of 1.953 µs are 3.9 µs, shown as 4: an entry below the range ends at the shortest
  // time.
  EXPECT_EQ(Type("txtExposureTime", "0"), "4");
  EXPECT_EQ(C("sldShutterTime").value, 4);
  EXPECT_EQ(camera->Settings().reg[2], 2);
  // Once for the entry, once more for the slider it sets (whose Change
  // applies the same time again).
  EXPECT_EQ(Count("Request(307)"), 2);
  EXPECT_EQ(Count("WriteSettings"), 1) << "Enter commits the entry";

  Mark();
  // 500 µs are exactly 256 lines of 1.953125 µs, so the box shows the same number again.
  Controls().SetValue("sldShutterTime", 500);
  EXPECT_EQ(Count("WriteSettings"), 0) << "a moving slider writes no file";
  EXPECT_EQ(Count("Request(307)"), 1);
  EXPECT_EQ(C("txtExposureTime").caption, "500");

  // Max. shutter: time of register h - 1 = 1023 lines, 1998 µs.
  Mark();
  // The box locks the controls as well as moving them, so the operator cannot leave the maximum
  // while it is ticked.
  Controls().SetValue("chkMaxShutter", 1);
  EXPECT_FALSE(C("txtExposureTime").enabled);
  EXPECT_FALSE(C("sldShutterTime").enabled);
  EXPECT_EQ(C("sldShutterTime").max, 1998);
  EXPECT_EQ(C("txtExposureTime").caption, "1998");
  EXPECT_EQ(C("sldShutterTime").value, 1998);
  EXPECT_GE(Count("Request(307)"), 1);
  EXPECT_EQ(camera->Settings().reg[2], 1023);
  EXPECT_FALSE(Box("txtExposureTime")->isEnabled());
}

TEST_F(CameraSetupControls, LowLightChangesTheUnitAndRangeOnlyOfTheOlderFamilies) {
  // The captions are planted by the case. Only a complete unit in brackets on model 2 is
  // exchanged; "x" and the unclosed "x [" have to come through unharmed, and model 4 keeps its
  // microseconds.
  struct {
    const char* model;
    const char* caption;
    const char* after;
    int32_t min, max;
  } cases[] = {
      {"2", "x [\u00B5s]", "x [ms]", 1, 500},
      {"4", "x [\u00B5s]", "x [\u00B5s]", 2, 99997},
      {"2", "x", "x", 1, 500},
      {"2", "x [", "x [", 1, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.caption);
    Reconnect(c.model);
    Open();
    // Put in after the load, which sets a caption of its own, and before the tick that may change
    // it.
    Controls().SetCaption("lblShActTxt", c.caption);
    Mark();
    Controls().SetValue("chkLowLight", 1);
    EXPECT_EQ(C("lblShActTxt").caption, c.after);
    EXPECT_EQ(C("sldShutterTime").min, c.min);
    EXPECT_EQ(C("sldShutterTime").max, c.max);
    EXPECT_EQ(Count("Request(316)"), 1);
    EXPECT_EQ(App().gbolLowLightChanged, -1);
    EXPECT_TRUE(C("txtExposureTime").enabled);
    // Max. shutter is not offered in low light, while the time itself can still be typed.
    EXPECT_FALSE(C("chkMaxShutter").enabled);
    if (std::string(c.model) == "2") {
      EXPECT_EQ(C("txtExposureTime").caption, "50") << "PhotoLow as it is";
    }
  }
}

TEST_F(CameraSetupControls, SensorLineCamerasTakeEvenTimesWithinTheirLimits) {
  Camera("7500");
  Open();
  ExposureControls& e = Dialog().exposure;
  // With limits 2 to 99, 57 goes up to 58, but 99 comes down to 98, since 100 would pass the
  // limit. 0 is raised to 2 and 500 ends at 98, the highest even time in range.
  struct {
    int32_t typed, used;
  } cases[] = {{99, 98}, {57, 58}, {98, 98}, {0, 2}, {500, 98}};
  for (const auto& c : cases) {
    // A copy, because the function changes its argument: the corrected time comes back both as the
    // result and through t.
    int32_t t = c.typed;
    EXPECT_EQ(e.CheckExposureTimeConvert2Reg(500, 512, t, 2, 99, false), c.used) << c.typed;
    EXPECT_EQ(t, c.used) << c.typed;
  }
  // Limits that come out the wrong way round: a range of one, the tip as
  // the limits came (type 2 at 50000 fps, one line: 20 µs and 0 µs).
  Reconnect("2");
  Open();
  CamParRecord& record = Dialog().editor.Record();
  // 1/50000 s for one line is 20 µs a line, and the longest time of h - 1 = 0 lines is 0 µs. The
  // slider gets 20 to 21 while the tips still show 20 and 0.
  record.lngFrameRate = 50000;
  record.lngNumLin = 1;
  Dialog().exposure.ShowExposureLimits();
  EXPECT_EQ(C("sldShutterTime").min, 20);
  EXPECT_EQ(C("sldShutterTime").max, 21);
  EXPECT_EQ(C("txtExposureTime").toolTip, "min 20, max 0");
  EXPECT_EQ(C("lblShActTxt").toolTip, "min 20, max 0");
}

TEST_F(CameraSetupControls, TheGainOfTheSensorLineCamerasGoesByHalves) {
  // The gain is doubled, rounded and halved: 3.3 gives 6.6, then 7, then 3.5. 3.25 gives 6.5,
  // which goes to the even 6 and so to 3.0. An empty box becomes 1.0, a comma is read as a point,
  // and 5 is cut to 2.0 on the 5424.
  struct {
    const char* model;
    const char* typed;
    const char* shown;
    const char* command;
  } cases[] = {
      {"7500", "3.3", "3.5", ":Q0E7B"}, {"7500", "3.25", "3.0", ":Q0D7B"}, {"7500", "", "1.0", ":Q0400"},
      {"7500", "3,5", "3.5", ":Q0E7B"}, {"5424", "5", "2.0", ":Q07FF"},    {"5424", "1.5", "1.5", ":Q0600"},
  };
  std::string model;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.typed);
    // Rows of one model share an open dialog, so they stand together in the table; the empty name
    // at the start makes the first row connect.
    if (model != c.model) {
      Reconnect(c.model);
      Open();
      model = c.model;
    }
    Mark();
    EXPECT_EQ(Type("txtGain", c.typed), c.shown);
    EXPECT_TRUE(Sent(c.command)) << ::testing::PrintToString(Since());
    // The box, then the slider it sets, send the same gain.
    EXPECT_EQ(Count("Request(305)"), 2);
    EXPECT_EQ(App().gbolVymarGainChanged, -1);
  }
  // A German number format reads "3.5" as three and a half, as "3,5".
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  const QLocale locale;
  // Qt and the C library each keep a number format of their own, so both are switched. They hold
  // for the whole process and are put back below for the cases that follow.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  // Connected and opened anew, so that the dialog also loads under the German format.
  Reconnect("7500");
  Open();
  Mark();
  EXPECT_EQ(Type("txtGain", "3.5"), "3.5");
  EXPECT_TRUE(Sent(":Q0E7B"));
  std::setlocale(LC_NUMERIC, before.c_str());
  QLocale::setDefault(locale);
}

TEST_F(CameraSetupControls, GainStepsAndTheAmplifierBlackLevelOfTypes1To5) {
  Camera("2");
  App().gaCamPar(0, CP_TotalGain) = 4;
  // Marked before Open(), unlike elsewhere, because the requests of the load itself are to be
  // counted.
  Mark();
  Open();
  // The buttons stand for powers of two: gain 4 is index 2, and index 3 below gives 8.
  EXPECT_EQ(C("optGain", 2).value, 1);
  EXPECT_EQ(Count("Request(305)"), 0) << "the load sends no gain";
  Mark();
  Controls().Select("optGain", 3);
  EXPECT_EQ(App().gaCamPar(0, CP_TotalGain), 8);
  EXPECT_EQ(Count("Request(305)"), 1);

  for (const char* model : {"2", "3"}) {
    SCOPED_TRACE(model);
    Reconnect(model);
    Open();
    Mark();
    // 300 is cut to 255, FF in the command. The models differ in the register they use for it, a5
    // or a6, though the control and the request are the same.
    EXPECT_EQ(Type("txtRegA", "300", 6), "255");
    EXPECT_EQ(C("sldRegA", 6).value, 255);
    EXPECT_TRUE(Sent(std::string(model) == "2" ? ":a5FF" : ":a6FF")) << ::testing::PrintToString(Since());
    EXPECT_EQ(Count("Request(306)"), 1);
    EXPECT_EQ(App().gaCamPar(0, CP_BlackLevel), 255);
  }
}

TEST_F(CameraSetupControls, SlopeAndBlackLevelOfTheSensorLineCameras) {
  Camera("7500");
  Open();
  // The numbers after the letters are hexadecimal: 99 is 63, 50 is 32, 200 is C8, 120 is 78. Slope
  // 1 goes with ":on1", the larger ones with ":on2". Letters are dropped while typing, so "1a2b0"
  // becomes 120. The last row of each box leaves the 2 and the 120 checked after the loop.
  struct {
    const char* box;
    const char* typed;
    const char* shown;
    std::vector<std::string> commands;
  } cases[] = {
      {"txtSlope", "0", "1", {":on1", ":od01"}},          {"txtSlope", "150", "99", {":on2", ":od63"}},
      {"txtSlope", "2", "2", {":on2", ":od02"}},          {"txtBlacklevelVymar", "30", "50", {":B32"}},
      {"txtBlacklevelVymar", "255", "200", {":BC8"}},     {"txtBlacklevelVymar", "1a2b0", "120", {":B78"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.typed);
    Mark();
    EXPECT_EQ(Type(c.box, c.typed), c.shown);
    for (const std::string& command : c.commands)
      EXPECT_TRUE(Sent(command)) << command << " in " << ::testing::PrintToString(Since());
  }
  EXPECT_EQ(C("sldBlacklevelVymar").value, 120);
  EXPECT_EQ(App().gaCamPar(0, CP_slope_value), 2);
  EXPECT_EQ(App().gaCamPar(0, CP_slope_count), 2);
  // The result is the key handed on: the same code lets it through, 0 swallows it.
  EXPECT_EQ(Controls().KeyPress("txtSlope", -1, 8), 8) << "Backspace passes";
  EXPECT_EQ(Controls().KeyPress("txtSlope", -1, 'x'), 0);

  // Home and End on the slope slider send at once.
  QWidget* slider = qv::ui::FindControl(form.Widget(), "sldSlope").Widget();
  ASSERT_NE(slider, nullptr);
  // The keys go to the widget with the focus, as for an operator working without the mouse.
  slider->setFocus();
  Mark();
  QTest::keyClick(slider, Qt::Key_Home);
  EXPECT_EQ(C("sldSlope").value, 1);
  EXPECT_TRUE(Sent(":od01")) << ::testing::PrintToString(Since());
  Mark();
  // End goes to the upper limit 99, hexadecimal 63, and the text box follows the slider.
  QTest::keyClick(slider, Qt::Key_End);
  EXPECT_EQ(C("sldSlope").value, 99);
  EXPECT_TRUE(Sent(":od63")) << ::testing::PrintToString(Since());
  EXPECT_EQ(C("txtSlope").caption, "99");
}

TEST_F(CameraSetupControls, TriggerOptionsSendTheRequestsOfTheirFamily) {
  // The 5424 has a request of its own for each of the three options, while the other two models
  // send 318 for all of them. The last column does not follow that split: the 4 shows the ARM edge
  // choice and the 2 does not.
  struct {
    const char* model;
    int32_t syncIn, edge, output;
    bool armEdgeShown;  // ARM out chosen
  } cases[] = {
      {"5424", 319, 320, 321, true},
      {"2", 318, 318, 318, false},
      {"4", 318, 318, 318, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    Reconnect(c.model);
    // Everything starts at 0 before Open(), so that choosing 1 further down is a real change for
    // each control and the model before leaves nothing behind.
    App().gTriggerEdge = 0;
    App().gaCamPar(0, CP_ARMActiveEdge) = 0;
    App().gaCamPar(0, CP_IRIG_B_enabled) = 0;
    App().gSyncInEnabled = 0;
    App().gArmOutSelected = 0;
    App().gSyncInEdge = 0;
    Open();
    Mark();
    Controls().SetValue("chkSyncIn", 1);
    Controls().Select("optEdge", 1);
    Controls().Select("optSyncOrARM", 1);
    // Three actions and exactly three requests in the order of the clicks; a repeated or extra one
    // fails.
    EXPECT_EQ(Logged({"Request(3"}), std::vector<std::string>({"Request(" + std::to_string(c.syncIn) + ")",
                                                              "Request(" + std::to_string(c.edge) + ")",
                                                              "Request(" + std::to_string(c.output) + ")"}));
    EXPECT_EQ(App().gbolTriggerOptionsChanged, -1);
    EXPECT_EQ(App().gSyncInEnabled, 1);
    EXPECT_EQ(App().gArmOutSelected, 1);
    EXPECT_EQ(C("picOptARMEdge").visible, c.armEdgeShown);
    // Back to sync out hides the edge choice on each model, whether it was shown before or not.
    Controls().Select("optSyncOrARM", 0);
    EXPECT_FALSE(C("picOptARMEdge").visible);
    Mark();
    Controls().Select("optTriggerEdge", 1);
    Controls().Select("optARMEdge", 1);
    Controls().SetValue("chkIRIG_B", 1);
    // These three are the same for each model in the table.
    EXPECT_EQ(Logged({"Request(3"}), std::vector<std::string>({"Request(332)", "Request(322)", "Request(329)"}));
    EXPECT_EQ(App().gaCamPar(0, CP_ARMActiveEdge), 1);
    EXPECT_EQ(App().gaCamPar(0, CP_IRIG_B_enabled), 1);
  }
  // The trigger follows the sync-in edge unless the camera has its own.
  for (const auto& [model, follows] : {std::pair{"7500", false}, std::pair{"7530", true}}) {
    SCOPED_TRACE(model);
    Reconnect(model);
    // Both edges start at 0, so a 1 in the trigger edge can only come from the sync-in choice
    // below.
    App().gTriggerEdge = 0;
    App().gSyncInEdge = 0;
    Open();
    Controls().Select("optEdge", 1);
    EXPECT_EQ(App().gSyncInEdge, 1);
    EXPECT_EQ(App().gTriggerEdge, follows ? 1 : 0);
  }
}

TEST_F(CameraSetupControls, DoubleSpeedPixelClockScaleModeAndTheFrameRateSlider) {
  Camera("2");
  // A window small enough for a few thousand frames per second.
  App().gaCamPar(0, CP_LineLen) = 320;
  // Set before Open(), so the dialog works out its frame-rate range from this window.
  App().gaCamPar(0, CP_NumLin) = 64;
  QWidget* w = Open();
  SetupControls& c = Controls();
  // The slider's Change that the new value runs fits the rate to the
  // window; held off here as while the slider's own fitting runs.
  Dialog().bolRateFromUser = true;
  // Double speed doubles or halves the frame-rate box within the slider.
  Dialog().bolApplyText = true;
  // The text is put in with bolApplyText set, and the flag is cleared at once so that the
  // double-speed tick below acts under normal conditions.
  c.SetText("txtSensorParams", 2, "1000");
  Dialog().bolApplyText = false;
  Cam().CamVers.bolDoubleSpeedChosen = 0;
  c.SetValue("chkDoubleSpeed", 1);
  // The window's timing sets the slider's range again: 2000 or its maximum.
  EXPECT_EQ(c.Text("txtSensorParams", 2), std::to_string(std::min(2000, c("sldFramerate").max)));
  EXPECT_EQ(Cam().CamVers.bolDoubleSpeedChosen, -1);
  // The remembered slider value has to move along with a change made by the program, or it would
  // no longer match the slider.
  EXPECT_EQ(App().glngLastFrameRateSlider, c.Value("sldFramerate"));
  Dialog().bolApplyText = true;
  c.SetText("txtSensorParams", 2, "1001");
  Dialog().bolApplyText = false;
  c.SetValue("chkDoubleSpeed", 0);
  EXPECT_EQ(c.Text("txtSensorParams", 2), "500");
  EXPECT_EQ(Dialog().editor.Record().lngFrameRate, 500) << "500.5 to the even whole number";
  // Released, so that the slider fits its rate to the window again, which the last part of the
  // case is about.
  Dialog().bolRateFromUser = false;

  // The pixel-clock factor.
  c.SetText("txtPixelFaktor", "1,25");
  EXPECT_EQ(c.Text("txtPixelFaktor"), "1.25");
  EXPECT_DOUBLE_EQ(App().gdblPixelClockFactor, 1.25);
  // Below 1 the factor is held at 1.0.
  c.SetText("txtPixelFaktor", "0.5");
  EXPECT_DOUBLE_EQ(App().gdblPixelClockFactor, 1.0);

  // Compression X2 on the whole sensor.
  CamParRecord& record = Dialog().editor.Record();
  // X2 halves the 1280 columns to 640 and leaves the 1024 lines alone; the step of 2 is noted for
  // the frame source in use, whose number is masked to 0 to 3 for the index.
  record.lngDisplayLineLen = 1280;
  record.lngDisplayNumLin = 1024;
  record.lngFrameLeft = 0;
  Dialog().options.setScaleDependencies(1);
  EXPECT_EQ(record.lngLineLen, 640);
  EXPECT_EQ(record.lngNumLin, 1024);
  EXPECT_EQ(Cam().CamVers.gaFrameSourceSteps[static_cast<size_t>(Cam().CamVers.gFrameSource & 3)][0], 2);
  EXPECT_EQ(App().gbolCamParChanged, -1);
  // Scaling is taken back before the slider part.
  Dialog().options.setScaleDependencies(0);

  // The slider fits upwards not below and downwards not above the wish.
  c.SetRange("sldFramerate", -1, 1, 100000);
  // Remembered and current value are made equal first, so that the move by 333 starts from a known
  // place.
  App().glngLastFrameRateSlider = c.Value("sldFramerate");
  const int32_t start = c.Value("sldFramerate");
  c.SetValue("sldFramerate", start + 333);
  // The camera may not reach the wished rate exactly, so just the side is checked: the fitted
  // value is the wish or above, and box and remembered value agree with it.
  EXPECT_GE(c.Value("sldFramerate"), start + 333);
  EXPECT_EQ(c.Text("txtSensorParams", 2), std::to_string(c.Value("sldFramerate")));
  EXPECT_EQ(App().glngLastFrameRateSlider, c.Value("sldFramerate"));
  // Taken from the fitted value, which may lie above start + 333; the way down is measured from
  // where the slider really stands.
  const int32_t up = c.Value("sldFramerate");
  c.SetValue("sldFramerate", up - 333);
  EXPECT_LE(c.Value("sldFramerate"), up - 333);
  EXPECT_EQ(App().glngLastFrameRateSlider, c.Value("sldFramerate"));
  EXPECT_FALSE(Screenshot(w, "frmCamera_controls_2").isEmpty());
}

}  // namespace
