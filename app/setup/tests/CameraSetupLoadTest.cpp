/*
 * Loads the camera setup dialog against emulated cameras and checks the controls, captions,
 * positions, flags and help ids that the load leaves behind. The layout is decided while the form
 * loads, so a test connects its camera with Camera and sets the application state it needs before
 * Open. To see another layout it unloads the form first, and for another camera it also runs
 * Disconnect, ResetCamState and Install before the next Camera. Checks mostly read the dialog's
 * control model through C, while HelpId and the screenshots go to the real widgets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CameraSetupFixture.h"
#include "ControlRef.h"
#include "FormControls.h"
#include "UiTest.h"
#include "log/LogFlags.h"
#include "neighbours/Neighbours.h"
#include "neighbours/SetupDialogs.h"

namespace {

using qv::ui::testing::Screenshot;

class CameraSetupLoad : public CameraSetupFixture {
 protected:
  // Index -1 addresses a control that belongs to no array. The state comes from the dialog's
  // model, not from its widget.
  const SetupControls::Control& C(const std::string& name, int index = -1) { return Dialog().c(name, index); }
  uint32_t HelpId(const char* name, std::optional<int> index = std::nullopt) {
    return qv::ui::FindControl(form.Widget(), name, index).HelpContextID();
  }
};

TEST_F(CameraSetupLoad, EachCameraTypeGetsItsGainAndScaleControls) {
  struct {
    const char* model;
    int gainSteps;  // highest step shown, -1 for the sensor line cameras
    bool scaleMode;
  } cases[] = {
      {"1", 3, false}, {"2", 3, false}, {"3", 2, false}, {"4", 2, false},
      {"5", 2, false}, {"7500", -1, true}, {"5424", -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    // Each row starts from a fresh connection, so no state of the previous camera can decide what
    // the next load shows.
    Disconnect();
    ResetCamState();
    Install();
    Camera(c.model);
    QWidget* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(App().glngCamDialogState, 0);
    EXPECT_EQ(App().gbolCamSetupOpen, -1);
    const bool vymar = c.gainSteps < 0;
    EXPECT_EQ(C("picVymar").visible, vymar);
    // With 3 gain steps, options 0 to 3 show and 4 to 6 stay hidden; with -1 no k qualifies, so
    // all seven must be hidden.
    for (int k = 0; k < 7; ++k) EXPECT_EQ(C("optGain", k).visible, k <= c.gainSteps) << k;
    EXPECT_EQ(C("picScalemode").visible, c.scaleMode);
    // isVisibleTo asks for visibility relative to the window, so the result does not depend on the
    // window itself being on screen.
    EXPECT_TRUE(w->findChild<QWidget*>("picVymar")->isVisibleTo(w) == vymar);
    EXPECT_FALSE(Screenshot(w, QString("frmCamera_") + c.model).isEmpty());
    form.Unload();
    EXPECT_EQ(App().gbolCamSetupOpen, 0);
  }
}

// Every caption of the dialog fits its control for every camera type, in
// both languages and with the service start's buttons.
TEST_F(CameraSetupLoad, EveryCaptionFitsForEachCameraTypeInBothLanguages) {
  for (int16_t language : {int16_t{0}, int16_t{1}}) {
    App().gLanguage = language;
    // The language number and the matching text file are both in place before Open, because the
    // captions to be measured come from them.
    App().gstrLangTextFile = KGRAB::LanguageTextFilePath(language);
    ASSERT_EQ(KGRAB::LoadLanguageFile(), 0);
    for (const char* model : {"1", "2", "3", "4", "5", "7500", "5424"}) {
      for (uint32_t flags : {0u, static_cast<uint32_t>(FLAG_SERVICE)}) {
        SCOPED_TRACE(std::string(model) + (language == 0 ? " English" : " German") + (flags != 0 ? " service" : ""));
        Disconnect();
        ResetCamState();
        Install();
        App().gLogFlags = flags;
        Camera(model);
        QWidget* w = Open();
        ASSERT_NE(w, nullptr);
        // Comparing with an empty list, rather than testing for emptiness, makes a failure print
        // the captions that were cut.
        EXPECT_EQ(qv::ui::testing::CutCaptions(w), std::vector<std::string>{});
        // Two models in two languages without the service flag: 4 pictures out of the 28
        // combinations.
        if (flags == 0 && (std::string(model) == "2" || std::string(model) == "5424"))
          Screenshot(w, QString("frmCamera_%1_%2").arg(model, language == 0 ? "en" : "de"));
        form.Unload();
      }
    }
  }
}

TEST_F(CameraSetupLoad, TheScaleModesOfType6FollowItsFpgaAndThoseOfType7TheCommandLine) {
  const nvi::EmuCameraRow& row = *nvi::EmuCameraModel::Find("7500");
  // This version string and the one below differ only in their V part, 4.70 against 4.00, so the
  // FPGA alone accounts for the missing scale modes there.
  Camera(nvi::EmuCameraModel::WithVersions(row, "V60001-B1.00-V4.70-F3.10", row.extended));
  Cam().CamVers.gaFrameSourceSteps[0] = {1, 1, 1, 1};
  Open();
  EXPECT_TRUE(C("picScalemode").visible);
  EXPECT_TRUE(C("optScale", 0).visible);
  EXPECT_FALSE(C("optScale", 1).visible);
  // The distance between two frame rate options serves as the row pitch. Option 1 is hidden, so
  // option 2 moves up into the second row, at 130 + d.
  const int32_t d = C("optFrameRate", 1).top - C("optFrameRate", 0).top;
  EXPECT_EQ(C("optScale", 0).top, 130);
  EXPECT_EQ(C("optScale", 2).top, 130 + d) << "Quad Mode directly below Normal Mode";
  EXPECT_EQ(C("optScale", 0).value, 1) << "1/1 in force";
  form.Unload();

  Disconnect();
  ResetCamState();
  Install();
  Camera(nvi::EmuCameraModel::WithVersions(row, "V60001-B1.00-V4.00-F3.10", row.extended));
  Open();
  EXPECT_FALSE(C("picScalemode").visible) << "FPGA 4.00";
  form.Unload();

  Disconnect();
  ResetCamState();
  Install();
  // The same model shows its scale modes in the first test, where compression is not switched off.
  App().gbolCompressionAllowed = 0;
  Camera("5424");
  Open();
  EXPECT_FALSE(C("picScalemode").visible) << "NoCompressionMode";
  EXPECT_FALSE(C("optScale", 2).visible);
}

TEST_F(CameraSetupLoad, WithoutTheServiceFlagThreeButtonsFillTheRow) {
  Camera("2");
  Open();
  EXPECT_FALSE(C("cmdCamPar").visible);
  EXPECT_FALSE(C("cmdWriteFile").visible);
  EXPECT_EQ(C("cmdPlot").left, 40);
  // The row is computed from the neighbouring controls: Plot takes the width of the gain frame
  // less two margins, and Assign and Close share the rest equally with gaps of 85.
  EXPECT_EQ(C("cmdPlot").width, C("fraGain").width - 2 * C("cmdDefault").left);
  EXPECT_EQ(C("cmdAssign").left, C("cmdPlot").left + C("cmdPlot").width + 85);
  EXPECT_EQ(C("cmdClose").left, C("cmdAssign").left + C("cmdAssign").width + 85);
  EXPECT_EQ(C("cmdAssign").width, (C("picButtons").width - C("cmdPlot").width - 75) / 2 - 75);
  EXPECT_EQ(C("cmdClose").width, C("cmdAssign").width);
  EXPECT_EQ(C("cmdDefault").caption, LangText(237));
  // The buttons are placed during the load, so the service flag takes effect only after an unload
  // and a new Open.
  form.Unload();

  App().gLogFlags = FLAG_SERVICE;
  App().gbolDiagnoseMode = -1;
  Open();
  EXPECT_TRUE(C("cmdCamPar").visible);
  EXPECT_EQ(C("cmdPlot").left, 40) << "the designed places";
  EXPECT_EQ(C("cmdCamPar").top, C("cmdPlot").top);
  EXPECT_EQ(C("cmdAssign").left, 2760);
  EXPECT_EQ(C("cmdDefault").caption, LangText(237) + " / Repair");
  EXPECT_FALSE(Screenshot(form.Widget(), "frmCamera_service").isEmpty());
}

TEST_F(CameraSetupLoad, DuringTheStartUpOnlyTheOpenFlagAndThePixelClockBoxAreSet) {
  Camera("2");
  // Connecting the camera may already have logged requests; only those made by the load count
  // here.
  ClearLog();
  App().gbolStartingUp = 1;
  // Request logging has to be on, or the empty log checked below would prove nothing.
  App().gLogFlags = LOG_CAMERA_REQUEST;
  form.Load();
  EXPECT_EQ(App().gbolCamSetupOpen, -1);
  EXPECT_EQ(App().glngCamDialogState, 0);
  EXPECT_TRUE(C("picClocks").visible);
  EXPECT_EQ(C("txtPixelFaktor").caption, "1.1");
  EXPECT_EQ(C("cmdAssign").caption, "&Assign") << "the design caption";
  EXPECT_FALSE(C("fraCamera").visible);
  EXPECT_EQ(C("optCamName", 0).caption, "");
  EXPECT_TRUE(Logged({"Request("}).empty());
  // A second load with the start-up flag cleared shows that the pixel clock box belongs to the
  // start-up alone.
  form.Unload();
  App().gLogFlags = 0;
  App().gbolStartingUp = 0;
  form.Load();
  EXPECT_FALSE(C("picClocks").visible);
}

TEST_F(CameraSetupLoad, HelpContextsPartHeightsAndTheWantedCentre) {
  Camera("2");
  Open();
  EXPECT_EQ(qv::ui::ControlRef(form.Widget()).HelpContextID(), 2000u);
  EXPECT_EQ(HelpId("txtSensorParams", 0), 2000u);
  EXPECT_EQ(HelpId("fraUsr"), 2000u);
  EXPECT_EQ(HelpId("fraGain"), 2201u);
  EXPECT_EQ(HelpId("txtRegA", 6), 2202u);
  EXPECT_EQ(HelpId("chkLowLight"), 2305u);
  EXPECT_EQ(HelpId("chkSyncIn"), 2401u);
  EXPECT_EQ(HelpId("optEdge", 1), 2401u);
  EXPECT_EQ(HelpId("optSyncOrARM", 0), 2402u);
  EXPECT_EQ(HelpId("optTriggerEdge", 0), 5510u);
  EXPECT_EQ(HelpId("cmdOK"), 0u);
  EXPECT_EQ(HelpId("fraCamera"), 0u);
  // The help button opens the topic of the window itself, 2000, not that of a single control.
  Dialog().cmdHelp_Click();
  ASSERT_EQ(ui.HelpCalls().size(), 1u);
  EXPECT_EQ(ui.HelpCalls()[0].id, 2000u);

  CameraSetup& d = Dialog();
  // Parts 0 and 5 have no height, and part 4 is parts 1 and 2 together.
  EXPECT_EQ(d.GetFrmCameraPartHeight(0), 0);
  EXPECT_EQ(d.GetFrmCameraPartHeight(5), 0);
  EXPECT_EQ(d.GetFrmCameraPartHeight(4), d.GetFrmCameraPartHeight(2) + d.GetFrmCameraPartHeight(1));
  EXPECT_EQ(d.GetFrmCameraPartHeight(2), C("fraFramerate").top + C("fraFramerate").height + 240);
  EXPECT_EQ(C("fraVariableFrameTime").top, d.GetFrmCameraPartHeight(2));

  CamParRecord& record = App().gaCamParRecords[0];
  // The wanted centre is the offset plus half the size: 10 + 5 / 2 = 12.5 and 7 + 3 / 2 = 8.5.
  // Both end in a half on purpose, as rounding halves up would give 13 and 9.
  record.lngFrameLeft = 10;
  record.lngDisplayLineLen = 5;
  record.lngFrameTop = 7;
  record.lngDisplayNumLin = 3;
  d.setWanted();
  EXPECT_EQ(record.lngWantedX, 12) << "12.5 to the even 12";
  EXPECT_EQ(record.lngWantedY, 8) << "8.5 to the even 8";
}

TEST_F(CameraSetupLoad, ReachingTheDialogThroughItsNeighbourLoadsIt) {
  Camera("2");
  // Set while the form is still unloaded, so the answer 1 below shows that the load took the value
  // over from the parameters.
  App().gaCamPar(0, CP_UseLowLight) = 1;
  EXPECT_FALSE(::Setup().CameraWindowLoaded());
  EXPECT_EQ(::Setup().LowLightCheckBox(), 1) << "loaded to answer";
  EXPECT_TRUE(form.IsLoaded());
  // Asking for a value loads the form but must not bring its window up.
  EXPECT_FALSE(form.Widget()->isVisible());
  ::Setup().SetTriggerLabelsBackColor(0x00FF00);
  EXPECT_EQ(C("lblSyncIn").backColor, 0x00FF00u);
  EXPECT_EQ(C("lblTrigger").backColor, 0x00FF00u);
  App().gbolApplyingProfile = -1;
  EXPECT_TRUE(::Setup().CameraSetupBusy());
  App().gbolApplyingProfile = 0;
  EXPECT_EQ(::Setup().MinFreq(0), 11);
}

}  // namespace
