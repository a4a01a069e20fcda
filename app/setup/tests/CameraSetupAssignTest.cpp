/*
 * Checks what the camera setup dialog's Assign, defaults and Cancel do to an emulated camera, the
 * parameter records and the camera file. A case connects a model, loads the form, clears the
 * change flags and sets those it is about; Assign() then returns the traced requests and file
 * writes in order. The same run is seen from two sides: the program's log gives the requests, the
 * emulated camera the commands that reached it. The flags decide which steps run, so they have to
 * be cleared after the load and set after that.
 */
#include <gtest/gtest.h>

#include <QSettings>

#include "CameraSetupFixture.h"
#include "log/LogFlags.h"
#include "testing/FakeForm.h"
#include "vb/VbNumbers.h"

namespace {

// The texts that Logged() picks from the log. "Request(3" is left open to cover all requests
// numbered from 300, while the memory calls are named in full.
const std::vector<std::string> kTrace = {"Request(3", "WriteSettings", "SendTriggerValues", "Memory(207)",
                                         "Memory(238)", "Memory(239)", "Memory(242)"};

class CameraSetupAssign : public CameraSetupFixture {
 protected:
  // Assign from the flags the case sets (those the load left are cleared).
  void NoFlags() {
    // The flags hold 0 for unchanged and -1 for changed, which is why the cases set -1.
    AppState& app = App();
    app.gbolCamParChanged = app.gbolGainChanged = app.gbolTriggerOptionsChanged = app.gbolExposureChanged = 0;
    app.gbolBlackLevelChanged = app.gbolLowLightChanged = app.gbolVymarGainChanged = app.gbolSlopeChanged = 0;
  }
  std::vector<std::string> Assign() {
    // Log and mark are renewed together, so the returned trace and a later Commands(mark) both
    // start at this Assign and leave out what the load sent.
    ClearLog();
    mark = camera->Mark();
    Dialog().assign.cmdAssign_Click();
    return Logged(kTrace);
  }
  int Count(const std::vector<std::string>& texts, const std::string& text) {
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
  }
  int StoreCommands() {
    int n = 0;
    // rfind from position 0 is a test for the beginning of the text: commands that merely contain
    // ":pc" do not count.
    for (const std::string& t : Commands(mark)) n += t.rfind(":pc", 0) == 0 ? 1 : 0;
    return n;
  }
  nvi::EmuCameraMark mark;
};

TEST_F(CameraSetupAssign, AHiddenDialogWithoutEditsSendsAndWritesNothing) {
  Camera("2");
  form.Load();
  NoFlags();
  const auto trace = Assign();
  // The text after << is evaluated only if the check fails, so front() is not called on an empty
  // trace.
  EXPECT_TRUE(trace.empty()) << trace.front();
  EXPECT_EQ(StoreCommands(), 0);
  EXPECT_EQ(App().gbolCamSetupAssigning, 0);
  EXPECT_TRUE(Dialog().c("cmdAssign").enabled);
  EXPECT_TRUE(Dialog().c("cmdClose").enabled);
}

TEST_F(CameraSetupAssign, AGainEditSendsGainAndAmplifierWritesOnceAndStores) {
  Camera("2");
  form.Load();
  NoFlags();
  App().gbolGainChanged = -1;
  const auto trace = Assign();
  // Compared as a whole, so the order counts too: both requests, then the file, and 308 last, the
  // step that goes with the single ":pc" command.
  EXPECT_EQ(trace, std::vector<std::string>({"Request(305)", "Request(306)", "WriteSettings", "Request(308)"}));
  EXPECT_EQ(StoreCommands(), 1);
  EXPECT_EQ(App().gbolGainChanged, 0);
}

TEST_F(CameraSetupAssign, GainAndGeometryApplyTheProfileInsteadOfTheGainRequests) {
  for (const char* model : {"2", "4"}) {
    SCOPED_TRACE(model);
    // Each model starts from a fresh connection and state; the form was unloaded at the end of the
    // pass before, so no dialog is open across the change.
    Disconnect();
    ResetCamState();
    Install();
    Camera(model);
    form.Load();
    NoFlags();
    App().gbolGainChanged = -1;
    App().gbolCamParChanged = -1;
    const auto trace = Assign();
    std::vector<std::string> expected = {"Memory(207)", "Request(301)"};
    if (std::string(model) == "4") expected.push_back("Request(338)");
    expected.insert(expected.end(), {"Memory(242)", "SendTriggerValues(0,-1,-1,-1)", "Memory(239)", "Memory(238)",
                                     "Request(308)"});
    // In this order, with the camera control's own steps between.
    auto at = trace.begin();
    // The search goes on from where the last step was found, so a step in the wrong place counts
    // as missing. After one miss the position stays at the end and the remaining steps fail as
    // well.
    for (const std::string& step : expected) {
      at = std::find(at, trace.end(), step);
      EXPECT_NE(at, trace.end()) << step << " in order";
    }
    EXPECT_EQ(trace.back(), "Request(308)");
    // The profile already carries the gain, so the separate requests of the gain-only case must
    // not come on top.
    EXPECT_EQ(Count(trace, "Request(305)"), 0);
    EXPECT_EQ(Count(trace, "Request(306)"), 0);
    EXPECT_EQ(StoreCommands(), 1);
    EXPECT_EQ(App().gbolLiveRestartRequested, -1);
    EXPECT_EQ(App().gbolCamParChanged, 0);
    form.Unload();
  }
}

TEST_F(CameraSetupAssign, TriggerOptionsAloneWriteTheFileAndStore) {
  Camera("2");
  form.Load();
  NoFlags();
  App().gbolTriggerOptionsChanged = -1;
  EXPECT_EQ(Assign(), std::vector<std::string>({"WriteSettings", "Request(308)"}));
  EXPECT_EQ(StoreCommands(), 1);
}

TEST_F(CameraSetupAssign, AGeometryChangeInLowLightSetsTheFrameRateAfterStoring) {
  Camera("2");
  // Set before the load, so that the dialog comes up in low light; the added Request(316) depends
  // on it.
  App().gaCamPar(0, CP_UseLowLight) = 1;
  form.Load();
  NoFlags();
  App().gbolCamParChanged = -1;
  const auto trace = Assign();
  auto store = std::find(trace.begin(), trace.end(), "Request(308)");
  ASSERT_NE(store, trace.end());
  // Makes sure there is an entry after the store before the next line reads it.
  ASSERT_NE(store + 1, trace.end());
  EXPECT_EQ(*(store + 1), "Request(316)");
  EXPECT_EQ(trace.end() - store, 2) << "nothing but 316 after the store";
  const auto commands = Commands(mark);
  auto pc = std::find_if(commands.begin(), commands.end(), [](const std::string& t) { return t.rfind(":pc", 0) == 0; });
  ASSERT_NE(pc, commands.end());
  EXPECT_EQ(StoreCommands(), 1);
}

TEST_F(CameraSetupAssign, ABlackLevelOfType6AloneIsWrittenAndStored) {
  Camera("7500");
  Open();
  NoFlags();
  ClearLog();
  Dialog().c.SetText("txtBlacklevelVymar", "120");
  // Setting the text by code moves no focus, so the event that ends the entry is called by hand.
  Dialog().gain.txtBlacklevelVymar_LostFocus();
  EXPECT_EQ(Logged({"Request(3"}).back(), "Request(306)") << "sent at once";
  // The flags were cleared before the entry, so what Assign does here follows from the black level
  // alone.
  const auto trace = Assign();
  EXPECT_EQ(Count(trace, "WriteSettings"), 1);
  EXPECT_EQ(Count(trace, "Request(308)"), 1);
  EXPECT_EQ(StoreCommands(), 1) << ::testing::PrintToString(Commands(mark));
  QSettings file(QString::fromStdString(App().gstrCamFile), QSettings::IniFormat);
  QString stored;
  // The key is found by its ending, whatever group it stands in.
  for (const QString& key : file.allKeys())
    if (key.endsWith("BlackLevel")) stored = file.value(key).toString();
  EXPECT_EQ(stored, "120");
}

TEST_F(CameraSetupAssign, TheExposureOfTheModeNotInUseGoesToTheRecordOfTheTypeInForce) {
  Camera("2");
  AppState& app = App();
  // The user-defined set of type 0 at base 2: a record index it is not.
  app.gaCamParSetIndex[0] = {1, 2, 0, 0, 0};
  // Gives set 2 the values of set 0, the last row left out, so that the profile has a usable set
  // to read; PhotoLow is then made different.
  for (int row = 0; row < CP_COUNT - 1; ++row) app.gaCamPar(2, row) = app.gaCamPar(0, row);
  app.gaCamPar(2, CP_PhotoLow) = 40;
  form.Load();
  app.gaCamParRecords[0].lngExposureLow = 12345;  // to be written
  // Marks for the record that must stay as it is: a write to the wrong index would replace 777 or
  // 778.
  app.gaCamParRecords[1].lngExposureLow = 777;
  app.gaCamParRecords[1].lngExposure = 778;
  // Called directly, without Assign's flags and requests, as only the choice of the record is in
  // question.
  Dialog().assign.ApplyProfile();
  EXPECT_NE(app.gaCamParRecords[0].lngExposureLow, 12345);
  EXPECT_EQ(app.gaCamParRecords[0].lngExposureLow, vb::CLng(app.gaCamPar(2, CP_PhotoLow)));
  EXPECT_EQ(app.gaCamParRecords[0].lngExposure, vb::CLng(app.gaCamPar(2, CP_Photo)));
  EXPECT_EQ(app.gaCamParRecords[1].lngExposureLow, 777) << "the other record is left";
  EXPECT_EQ(app.gaCamParRecords[1].lngExposure, 778);
}

TEST_F(CameraSetupAssign, TheDefaultsOfType3InDiagnoseModeAndOfType6) {
  Camera("3");
  App().gaCamPar(0, CP_TotalGain) = 2;
  App().gbolDiagnoseMode = -1;
  Open();
  ClearLog();
  mark = camera->Mark();
  Dialog().c.Press("cmdDefault");
  const nvi::EmuCameraSettings settings = camera->Settings();
  // Counted from index 1, so the eight expected values are those of amp[1] to amp[8].
  EXPECT_EQ(std::vector<int>(settings.amp.begin() + 1, settings.amp.end()),
            std::vector<int>({97, 92, 236, 54, 228, 19, 199, 125}));
  const auto trace = Logged({"Request(3"});
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.front(), "Request(305)") << "the gain request after the amplifier registers";
  form.Unload();

  Disconnect();
  ResetCamState();
  Install();
  Camera("7500");
  Open();
  mark = camera->Mark();
  Dialog().c.Press("cmdDefault");
  const auto commands = Commands(mark);
  // Looked up one by one, so neither their order nor other commands between them matter.
  for (const char* command : {":Q0400", ":on1", ":od01", ":B80"})
    EXPECT_NE(std::find(commands.begin(), commands.end(), command), commands.end()) << command;
}

TEST_F(CameraSetupAssign, CancelSendsNothingMoreAndPutsDoubleSpeedAndScaleBack) {
  Camera("7500");
  Open();
  CamVersRecord& vers = Cam().CamVers;
  vers.bolDoubleSpeedActive = 0;
  // Chosen differs from active and the steps differ from 1, so Cancel has something to put back in
  // both.
  vers.bolDoubleSpeedChosen = -1;
  vers.gaFrameSourceSteps[0] = {2, 2, 1, 1};
  App().gbolCamParChanged = -1;
  ClearLog();
  Dialog().c.Press("cmdClose");
  // The form need not be gone when the press returns, so the case waits for it before looking at
  // the state.
  ASSERT_TRUE(qv::ui::testing::WaitUntil([this] { return !form.IsLoaded(); }));
  EXPECT_TRUE(Logged({"Request(", "Memory("}).empty());
  EXPECT_EQ(vers.bolDoubleSpeedChosen, 0);
  EXPECT_EQ(vers.gaFrameSourceSteps[0], (std::array<int32_t, 4>{1, 1, 1, 1}));
  EXPECT_EQ(App().gbolCamParChanged, -1) << "the flags stay for a later Assign";
}

TEST_F(CameraSetupAssign, AnUnchangedFrameSizeKeepsThePlayListOpen) {
  Camera("2");
  FakeForm play("frmPlay");
  form.Load();
  // The frame size in force is the set's, as after the connection.
  Cam().glngLineLen = vb::CLng(App().gaCamPar(0, CP_LineLen));
  // With line length and line count both equal to the set's, the changed flag alone must not count
  // as a new size.
  Cam().glngNumLin = vb::CLng(App().gaCamPar(0, CP_NumLin));
  App().gbolCamParChanged = -1;
  Assign();
  EXPECT_TRUE(play.loaded);
  EXPECT_TRUE(Logged({"frmMain.Width("}).empty()) << "no new main-window layout";

  // A new size lays the main window out anew and closes the play list.
  CamParRecord& record = App().gaCamParRecords[0];
  // Halving the lines is enough for a new size; the displayed count follows so that the record
  // stays consistent. The flag is set again because Assign clears it.
  record.lngNumLin /= 2;
  record.lngDisplayNumLin = record.lngNumLin;
  App().gbolCamParChanged = -1;
  Assign();
  EXPECT_FALSE(play.loaded);
  EXPECT_EQ(App().glngDisplayFirstFrame, 1);
  EXPECT_EQ(Logged({"frmMain.Width("}).size(), 1u);
}

}  // namespace
