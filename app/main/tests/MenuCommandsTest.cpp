/*
 * Drives a frmMain through its menu and key handlers while the parts around it are replaced by
 * recorders, and checks the resulting state, dialog calls and call order. The fixture resets the
 * shared global state, installs the recorders with InstallNeighbours and withdraws them again in
 * TearDown. A test sets globals or the form's model, announces a message box with ExpectBox where
 * one is due, calls a handler and compares. The file and readout recorders and the key hooks write
 * into one log, so their order is visible too. A second fixture does without the recording readout
 * and shows a frame from a .rec file on disk.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppState.h"
#include "CamState.h"
#include "FilesState.h"
#include "TriggerState.h"
#include "VirtualKeys.h"
#include "display/DisplayHelpers.h"
#include "log/LogFlags.h"
#include "menus/FileMenus.h"
#include "menus/KeyMap.h"
#include "menus/MenuCommands.h"
#include "navigation/FrameNavigation.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "neighbours/RecordingFiles.h"
#include "neighbours/ServiceTools.h"
#include "neighbours/TriggerDialog.h"
#include "play/PlayForm.h"
#include "readout/FramesState.h"
#include "requests/RequestObserver.h"
#include "testing/FakeForm.h"
#include "testing/FilesFixture.h"
#include "testing/ServicesFixture.h"
#include "testing/VirtualWaitService.h"
#include "texts/LanguageFile.h"
#include "window/frmMain.h"

namespace {

using Log = std::vector<std::string>;
namespace vk = qv::ui::vk;

// A dialog of another share: its calls and the place number PlaceForm gave
// it (read back from its left edge).
class Dialog : public FakeForm {
 public:
  // The width is fixed because Place() subtracts the same 3000 when it turns a left edge back into
  // a place number; the two must change together.
  explicit Dialog(const std::string& name) : FakeForm(name, false) { width = 3000; }
  QWidget* Widget() override { return widget.get(); }
  // The file dialog's load handler finds the menu's flag set.
  void Load() override {
    // The entry tells the state of the flag at the moment of loading, which a check after the
    // command could not see. A form already marked as loaded adds no entry.
    if (!loaded) calls.push_back(FilesMod().gbolFileDlgFromMenu ? "Load(from menu)" : "Load");
    loaded = true;
  }
  std::unique_ptr<QWidget> widget;
};

// Turns the calls into log text, so a test can compare arguments and order in one step. The log is
// held by reference and must outlive this object.
class RecordingFilesNeighbour : public RecordingFiles {
 public:
  explicit RecordingFilesNeighbour(Log& log) : m_log(log) {}
  void SetFileDialogSaveMode(bool save) override { m_log.push_back(save ? "SaveMode(True)" : "SaveMode(False)"); }
  void SetSaveDestination(int32_t destination) override { m_log.push_back("SaveDestination(" + std::to_string(destination) + ")"); }
  void SaveAutoSaveParam(int16_t key) override { m_log.push_back("SaveAutoSaveParam(" + std::to_string(key) + ")"); }

 private:
  Log& m_log;
};

class RecordingReadout : public FrameReadout {
 public:
  explicit RecordingReadout(Log& log) : m_log(log) {}
  int32_t ReadAndShowFrame(int32_t frame, int16_t command) override {
    // The entry is written before onShow runs, so a key sent from inside onShow finds the outer
    // call already logged.
    m_log.push_back("ReadAndShowFrame(" + std::to_string(frame) + "," + std::to_string(command) + ")");
    if (onShow) onShow();
    return 0;
  }
  std::function<void()> onShow;
  int32_t ReadFrameRetry(int32_t frame) override {
    m_log.push_back("ReadFrameRetry(" + std::to_string(frame) + ")");
    return 0;
  }

 private:
  Log& m_log;
};

// Keeps the lines under rising ids that start at 1, so Lines() returns them in the order they were
// added. Deleting a line removes only its text; its colour, pair count and visibility stay in
// their maps.
class LinePicture : public IPictureView {
 public:
  int32_t ImageHeight() const override { return height; }
  int32_t AddLinePt(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    const int32_t id = ++last;
    lines[id] = std::to_string(x1) + "," + std::to_string(y1) + "-" + std::to_string(x2) + "," + std::to_string(y2);
    return id;
  }
  void DeleteLinePt(int32_t id) override { lines.erase(id); }
  void SetLinePtColor(int32_t id, uint32_t colour) override { colours[id] = colour; }
  void SetLinePtLines(int32_t id, int32_t n) override { pairs[id] = n; }
  void SetLinePtVisible(int32_t id, bool v) override { visible[id] = v; }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const auto& [id, text] : lines) out.push_back(text);
    return out;
  }
  int32_t height = 480, last = 0;
  std::map<int32_t, std::string> lines;
  std::map<int32_t, uint32_t> colours;
  std::map<int32_t, int32_t> pairs;
  std::map<int32_t, bool> visible;
};

// The recording's frames are 1 to 100.
class RangeTrigger : public TriggerDialog {
 public:
  // Mode 3 answers with the last frame and other modes with the first. The 100 has to agree with
  // the slider's maximum and gSourceFrameCount in SetUp, so that the frame range has one end for
  // keys, play and cut range.
  int32_t AccessFrameRange(int16_t mode) override { return mode == 3 ? 100 : 1; }
};

class DownloadTools : public ServiceTools {
 public:
  void setControlsForDownloadOnly() override { ++restricted; }
  int restricted = 0;
};

class MenuCommandsTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    // This state is global and outlasts a test, so values left by an earlier test would otherwise
    // reach this one.
    ResetFramesState();
    ResetFilesState();
    ResetCamState();
    ResetTriggerState();
    ResetPlayModel();
    App().gstrDataPath = dataFolder.string();
    // The entries are matched by position, so a recorder in the wrong order lands in another slot
    // or does not compile; nullptr leaves a slot without a recorder.
    InstallNeighbours({nullptr, &form, &trigger, &files, &readout, nullptr, &picture, &tools});
    // The window is loaded: a play loop that ends goes back to it rather
    // than ending the program.
    App().gbolfrmMainLoaded = -1;
    form.SetLeft(1000), form.SetTop(500);
    auto& slider = form.Model()("hsbFrame");
    // Frame 50 leaves room for a step of 10 in both directions. Tests of the limits set another
    // value first.
    slider.min = 1, slider.max = 100, slider.value = 50, slider.largeChange = 10;
    Readout().gSourceFrameCount = 100;
    // The hooks replace stopping, aborting and repeating a recording with log entries, so the key
    // handler's decision can be checked while no recording runs.
    form.Keys().Hooks().stop = [this] { log.push_back("mnuStop_Click"); };
    form.Keys().Hooks().abortRecording = [this](int16_t mode) { log.push_back("DoAbortRecording(" + std::to_string(mode) + ")"); };
    form.Keys().Hooks().repeatRecord = [this] { log.push_back("gbolRepeatRecord"); };
  }
  void TearDown() override {
    // The recorders are members of this fixture and are destroyed after TearDown, so the pointers
    // to them have to be withdrawn here.
    InstallNeighbours({});
    ResetFilesState();
    ResetFramesState();
    ResetCamState();
    ServicesFixture::TearDown();
  }
  // The place number PlaceForm gave a dialog of width 3000 (main window
  // right edge - width - 360 - n * 100).
  int Place(const Dialog& dialog) const { return (form.Left() + form.Width() - dialog.left - 3000 - 360) / 100; }
  // Returns the code after the handler has run, because the handler can rewrite it: with
  // gbolTestRaw set, F6 comes back as F5.
  int16_t Key(int16_t code, int16_t shift = 0) {
    form.Keys().Form_KeyDown(code, shift);
    return code;
  }
  MenuCommands& menus() { return form.Menus(); }
  FileMenus& fileMenus() { return form.FileItems(); }

  VirtualWaitService waits;
  frmMain form;
  // Stands before the recorders that are built with a reference to it, so it is constructed before
  // them and destroyed after them.
  Log log;
  RecordingFilesNeighbour files{log};
  RecordingReadout readout{log};
  LinePicture picture;
  DownloadTools tools;
  RangeTrigger trigger;
};

// Runs one table over the commands that open a dialog. Whatever the dialog, the last call has to
// be Show(frmMain), a minimised window has to be restored, and the left edge has to match the
// place number or stay untouched.
TEST_F(MenuCommandsTest, EachDialogOpensAtItsPlace) {
  struct Case {
    const char* dialog;
    std::function<void()> command;
    int place;  // -1 not placed
  };
  form.Model()("mnuTestIt", 6).checked = true;  // no questions
  const Case cases[] = {
      {"frmCamera", [&] { menus().mnuCameraSetup_Click(); }, -1},
      {"frmCameraSelect", [&] { form.mnuCameraSelect_Click(); }, 2},
      {"frmAdapterSelect", [&] { menus().mnuAdapterSelect_Click(); }, 3},
      {"frmFactoryDefault", [&] { menus().mnuLoadFactoryProfile_Click(); }, 16},
      {"frmSetTakeGeo", [&] { menus().mnuLastRecordingGeo_Click(); }, 17},
      {"frmWriteFileToCamera", [&] { menus().mnuDownloadFirmware_Click(); }, 11},
      {"frmFilterQuadmode", [&] { menus().LoadFilterForm(); }, 18},
      {"frmGammaCorrection", [&] { menus().mnuGammaCorrection_Click(); }, 14},
      {"frmAVI", [&] { menus().mnuSaveAVI_Click(); }, 6},
      {"frmInfotext", [&] { menus().mnuInfotext_Click(); }, 0},
      {"frmXHair", [&] { menus().mnuCrossHair_Click(); }, -1},
      {"frmAbout", [&] { menus().mnuInfo_Click(); }, -1},
      {"frmPlay", [&] { fileMenus().mnuPlaySettings_Click(); }, 8},
      {"frmTrigger", [&] { fileMenus().mnuRecordSettings_Click(); }, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    Dialog dialog(c.dialog);
    // Starts minimised, so the normal state checked below can only come from the command.
    dialog.state = Form::vbMinimized;
    c.command();
    ASSERT_FALSE(dialog.calls.empty());
    EXPECT_EQ(dialog.calls.back(), "Show(frmMain)");
    EXPECT_EQ(dialog.state, Form::vbNormal);
    // For place 2 the left edge is the main window's right edge less 3000, 360 and 200; Place()
    // takes off the fixed parts and divides the remaining 200 by 100. The check passes over
    // frmTrigger, whose case covers only the show and the window state.
    if (c.place >= 0 && std::string(c.dialog) != "frmTrigger") EXPECT_EQ(Place(dialog), c.place);
    if (c.place < 0) EXPECT_EQ(dialog.left, 0);
  }
  // The count runs over the whole table: one command restricts its dialog to downloading, and it
  // does so once.
  EXPECT_EQ(tools.restricted, 1);
}

TEST_F(MenuCommandsTest, QuestionsBeforeTheCameraDialogs) {
  Dialog camera("frmCamera");
  Dialog defaults("frmFactoryDefault");
  // The second argument is the answer the box gives back: 7 declines and 6 accepts. After a
  // refusal neither the dialog nor the log may show a trace of the command.
  ExpectBox(QString::fromStdString(LangText(247)), 7);
  menus().mnuCameraSetup_Click();
  EXPECT_TRUE(camera.calls.empty());
  EXPECT_TRUE(log.empty());
  ExpectBox(QString::fromStdString(LangText(247)), 6);
  menus().mnuCameraSetup_Click();
  // Accepting adds one read of frame 0 with the camera as source, where the log was still empty
  // after the refusal.
  EXPECT_EQ(log, (Log{"ReadAndShowFrame(0," + std::to_string(FC_SOURCE_CAMERA) + ")"}));
  EXPECT_EQ(camera.calls.back(), "Show(frmMain)");
  ExpectBox(QString::fromStdString(LangText(445)), 7);
  menus().mnuLoadFactoryProfile_Click();
  EXPECT_TRUE(defaults.calls.empty());
  // Nothing recorded: text 174 and no AVI dialog.
  Dialog avi("frmAVI");
  // Overrides the 100 frames from SetUp, with which the same command does open the dialog in the
  // table test.
  Readout().gSourceFrameCount = 0;
  ExpectBox(QString::fromStdString(LangText(174)), 1);
  menus().mnuSaveAVI_Click();
  EXPECT_TRUE(avi.calls.empty());
  // An open download dialog stays unrestricted.
  Dialog download("frmWriteFileToCamera");
  // Marking the dialog as loaded is the one difference from the table test, where the same command
  // raises the count to 1.
  download.loaded = true;
  menus().mnuDownloadFirmware_Click();
  EXPECT_EQ(tools.restricted, 0);
}

// Standby and SD-card writing ask first; No sends nothing. A failed write
// request leaves the writing dialog closed (no camera answers here).
TEST_F(MenuCommandsTest, TheCameraCommandsAskFirst) {
  std::vector<int32_t> sent;
  // Memory requests are filtered out, which leaves the commands themselves. The observer refers to
  // the local vector, so it has to be removed before the test returns.
  CamControl::SetRequestObserverForTest([&](const CamControl::ObservedRequest& r) {
    if (!r.memory) sent.push_back(r.request);
  });
  Dialog writing("frmSDWritingInfo");
  struct Case {
    int text, answer;
    std::function<void()> command;
    std::vector<int32_t> requests;
  };
  const Case cases[] = {
      {373, 7, [&] { menus().mnuCameraStandby_Click(); }, {}},
      {373, 6, [&] { menus().mnuCameraStandby_Click(); }, {340}},
      {435, 7, [&] { menus().mnuSave2SDCard_Click(); }, {}},
      {435, 6, [&] { menus().mnuSave2SDCard_Click(); }, {343}},
  };
  for (const Case& c : cases) {
    // The trace number joins text and answer, so a failure names its case: text 373 with answer 7
    // reads 3737, and 435 with 6 reads 4356.
    SCOPED_TRACE(c.text * 10 + c.answer);
    sent.clear();
    ExpectBox(QString::fromStdString(LangText(c.text)), c.answer);
    c.command();
    EXPECT_EQ(sent, c.requests);
  }
  EXPECT_TRUE(writing.calls.empty());
  CamControl::SetRequestObserverForTest({});
}

// The menu commands unload the file dialog and load it again even when it is already open. That
// makes its load handler run once more, with the mode just chosen and the menu's flag set.
TEST_F(MenuCommandsTest, FileItemsReplaceTheFileDialogInTheirMode) {
  Dialog file("frmFile");
  file.widget = std::make_unique<QWidget>();
  // Qt deletes the line edit together with its parent widget. The object name identifies it to the
  // code under test.
  auto* extension = new QLineEdit(file.widget.get());
  extension->setObjectName("txtFileExtension");
  extension->setToolTip("as the dialog sets it");
  auto& m = form.Model();
  // The three marks start set, so the load command has to clear them for the check below to pass.
  m("mnuSave").checked = m("mnuSaveRaw").checked = m("mnuLoadRaw").checked = true;
  // The source decides whether raw saving is offered: with a raw file the load command disables
  // mnuSaveRaw, and with the camera, further down, the same command enables it.
  Cam().CamVers.gFrameSource = FRAME_SOURCE_RAW_FILE;
  fileMenus().mnuLoad_Click();
  EXPECT_FALSE(m("mnuSaveRaw").enabled);
  EXPECT_FALSE(m("mnuSave").checked || m("mnuSaveRaw").checked || m("mnuLoadRaw").checked);
  EXPECT_EQ(Readout().gLoadSource, FRAME_SOURCE_BITMAP_FILES);
  EXPECT_EQ(FilesMod().gLoadFrameSource, FRAME_SOURCE_BITMAP_FILES);
  EXPECT_EQ(log, (Log{"SaveMode(False)"}));
  EXPECT_EQ(file.calls, (std::vector<std::string>{"Unload", "Load(from menu)", "Show(frmMain)"}));
  // The flag is limited to the load: the Load entry above saw it set, and it is cleared by the
  // time the command returns.
  EXPECT_FALSE(FilesMod().gbolFileDlgFromMenu);
  EXPECT_EQ(Place(file), 5);
  EXPECT_EQ(extension->toolTip(), "as the dialog sets it");
  Cam().CamVers.gFrameSource = FRAME_SOURCE_CAMERA;
  fileMenus().mnuLoad_Click();
  EXPECT_TRUE(m("mnuSaveRaw").enabled);
  // Saving: the mode before the unload, the destination while from the menu.
  log.clear();
  file.calls.clear();
  fileMenus().mnuSaveRaw_Click();
  EXPECT_EQ(log, (Log{"SaveMode(True)", "SaveDestination(1)"}));
  EXPECT_EQ(file.calls, (std::vector<std::string>{"Unload", "Load(from menu)", "Show(frmMain)"}));
  // Saving replaces the tooltip that the load command left as the dialog had set it.
  EXPECT_EQ(extension->toolTip().toStdString(), "Allowed only .bmp  or .rec (for raw[download] files).");
  EXPECT_EQ(Place(file), 5);
  log.clear();
  fileMenus().mnuLoadRaw_Click();
  // The load source is held in two places, and the raw command has to set both, just as
  // mnuLoad_Click did for bitmap files.
  EXPECT_EQ(Readout().gLoadSource, FRAME_SOURCE_RAW_FILE);
  EXPECT_EQ(FilesMod().gLoadFrameSource, FRAME_SOURCE_RAW_FILE);
}

TEST_F(MenuCommandsTest, TheRecordingSettingsShowTheCamerasBoxes) {
  Dialog trigger("frmTrigger");
  trigger.widget = std::make_unique<QWidget>();
  auto* standby = new QCheckBox(trigger.widget.get());
  standby->setObjectName("chkStandby");
  auto* sd = new QCheckBox(trigger.widget.get());
  sd->setObjectName("chkAutoSave2SD");
  form.Model().gbolTriggerFormHidden = true;
  // The two flags have opposite values and swap in the second pass, so a box tied to the wrong
  // flag or left unchanged fails. True is stored as -1 but shown as 1: in the first pass
  // bolStandby -1 gives 1, and bolAutoSaveToSd 0 gives 0.
  for (const bool on : {true, false}) {
    Cam().CamVers.bolStandby = on ? -1 : 0;
    Cam().CamVers.bolAutoSaveToSd = on ? 0 : -1;
    fileMenus().mnuRecordSettings_Click();
    // QCheckBox declares no property called Value, so this reads a dynamic one. An unset property
    // would convert to 0, which is why the passes expecting 1 carry the proof.
    EXPECT_EQ(standby->property("Value").toInt(), on ? 1 : 0);
    EXPECT_EQ(sd->property("Value").toInt(), on ? 0 : 1);
  }
  EXPECT_FALSE(form.Model().gbolTriggerFormHidden);
  EXPECT_EQ(trigger.calls.back(), "Show(frmMain)");
}

TEST_F(MenuCommandsTest, TheFileLogLineOnlyWithTestraw) {
  Dialog file("frmFile");
  App().gstrLogFile = (dataFolder / "qktest.log").string();
  form.Model()("lblLastFrame").caption = "0000123";
  fileMenus().mnuSave_Click();
  // Without gbolTestRaw the log file must not even be created.
  EXPECT_FALSE(std::filesystem::exists(App().gstrLogFile));
  FilesMod().gbolTestRaw = true;
  fileMenus().mnuSave_Click();
  const std::string text = ReadFile(App().gstrLogFile);
  EXPECT_NE(text.find("mnuSave_Click AutoSaveParam.iRawData:0 0000123"), std::string::npos) << text;
  // A single click leaves two lines, one from the menu command and one from the bitmap save behind
  // it. Both end with the caption of lblLastFrame.
  EXPECT_NE(text.find("mnuSaveRaw_Bmp AutoSaveParam.iRawData:0 0000123"), std::string::npos) << text;
}

TEST_F(MenuCommandsTest, MarkerLines) {
  // Choice 4 draws four upright lines, 20 apart from x 10, reaching from y 10 to half the picture
  // height, here 480 / 2 = 240. A later choice replaces the lines already drawn, and choice 0
  // removes them.
  fileMenus().mnuMarker_Click(4);
  EXPECT_EQ(picture.Lines(), (std::vector<std::string>{"10,10-10,240", "30,10-30,240", "50,10-50,240", "70,10-70,240"}));
  // Checked before the next choice, while the recorded colours still belong to existing lines;
  // LinePicture does not drop them on deletion.
  for (const auto& [id, colour] : picture.colours) {
    EXPECT_EQ(colour, 0x00FF00FFu);
    EXPECT_EQ(picture.pairs[id], 1);
    EXPECT_TRUE(picture.visible[id]);
  }
  EXPECT_TRUE(form.Model()("mnuMarker(4)").checked);
  EXPECT_FALSE(form.Model()("mnuMarker(0)").checked);
  fileMenus().mnuMarker_Click(2);
  EXPECT_EQ(picture.Lines(), (std::vector<std::string>{"10,10-10,240", "30,10-30,240"}));
  fileMenus().mnuMarker_Click(0);
  EXPECT_TRUE(picture.Lines().empty());
  // An odd height shows how halves are rounded, namely to the even neighbour: 481 / 2 = 240.5
  // becomes 240, while 483 / 2 = 241.5 becomes 242. Plain truncation would give 241 for the
  // second.
  picture.height = 481;
  fileMenus().mnuMarker_Click(1);
  EXPECT_EQ(picture.Lines(), (std::vector<std::string>{"10,10-10,240"}));
  picture.height = 483;
  fileMenus().mnuMarker_Click(1);
  EXPECT_EQ(picture.Lines(), (std::vector<std::string>{"10,10-10,242"}));
}

TEST_F(MenuCommandsTest, RawTwiceGivesEachSourceItsColourModeBack) {
  auto& sources = Cam().CamVers.gaFrameSourceParams;
  // The alternating modes 0, 1, 0, 1 tell a restore made source by source from one value written
  // to the whole array.
  for (size_t i = 0; i < sources.size(); ++i) sources[i].colorMode = sources[i].colorMode2 = static_cast<int32_t>(i % 2);
  menus().mnuRaw_Click();
  for (const auto& s : sources) EXPECT_EQ(s.colorMode, 0);
  EXPECT_FALSE(form.Model()("mnuHQcolor").enabled);
  EXPECT_FALSE(form.Model()("vsbBright").enabled);
  menus().mnuRaw_Click();
  for (size_t i = 0; i < sources.size(); ++i) EXPECT_EQ(sources[i].colorMode, static_cast<int32_t>(i % 2));
  EXPECT_TRUE(form.Model()("mnuHQcolor").enabled);
  EXPECT_TRUE(form.Model()("vsbBright").enabled);
}

TEST_F(MenuCommandsTest, TogglesAndTheInformationLine) {
  App().gLogFlags = 0;
  menus().mnuBayerBinning_Click();
  // Comparing the whole word, which started at 0, also shows that no other flag was touched.
  EXPECT_EQ(App().gLogFlags, FLAG_BAYER_BINNING);
  menus().mnuFastLiveMode_Click();  // checked: fast live
  // The flag is the inverse of the menu mark: ticking the item clears it and unticking sets it.
  EXPECT_EQ(App().gLogFlags & FLAG_NOT_FAST_LIVE, 0);
  menus().mnuFastLiveMode_Click();
  EXPECT_NE(App().gLogFlags & FLAG_NOT_FAST_LIVE, 0);
  // Three toggles were clicked up to here, but only two redraws are expected.
  EXPECT_EQ(log, (Log{"ReadAndShowFrame(0,3)", "ReadAndShowFrame(0,3)"}));
  menus().mnuHQcolor_Click();
  EXPECT_EQ(picture.BayerFilterMethod(), 3);
  menus().mnuHQcolor_Click();
  EXPECT_EQ(picture.BayerFilterMethod(), 0);
  // The information line redraws the frame of the camera source, not during live.
  log.clear();
  form.SetCurrentFrame(17);
  menus().mnuInfoLine_Click();
  EXPECT_TRUE(picture.InfotextVisible());
  EXPECT_EQ(log, (Log{"ReadAndShowFrame(17,1)"}));
  App().gActionState = ACTION_LIVE;
  menus().mnuInfoLine_Click();
  EXPECT_FALSE(picture.InfotextVisible());
  // The log still holds the one entry from before: during live display the line is switched in the
  // picture, but no frame is read again.
  EXPECT_EQ(log.size(), 1u);
  App().gActionState = ACTION_IDLE;
  // The temperature display: the first reading 50 ms later.
  form.Model()("mnuCameraTemp").checked = false;
  menus().mnuCameraTemp_Click();
  // Asking the wait service for the timer's state lets the test check the start and the interval
  // without waiting for the first reading.
  EXPECT_TRUE(waits.TimerEnabled(WaitService::TMR_CAMERA_TEMP));
  EXPECT_EQ(waits.TimerInterval(WaitService::TMR_CAMERA_TEMP), 50);
  menus().mnuCameraTemp_Click();
  EXPECT_FALSE(waits.TimerEnabled(WaitService::TMR_CAMERA_TEMP));
}

// The information line switched while a .rec file is the frame source: its
// current frame is read from the file and shown again at once.
class InfoLineOnARecFile : public FilesFixture {
 protected:
  void SetUp() override {
    FilesFixture::SetUp();
    ResetFramesState();
    // Only the main window is set here. With no recording readout in between, the frame has to
    // come through the reading code and out of the file.
    Neighbours n;
    n.main = &form;
    InstallNeighbours(n);
  }
  void TearDown() override {
    InstallNeighbours({});
    ResetFramesState();
    FilesFixture::TearDown();
  }
  frmMain form;
};

TEST_F(InfoLineOnARecFile, TheShownFrameIsReadAndShownAgain) {
  SaverHeader(64, 16);
  const std::string file = (recFolder / "a.rec").string();
  ASSERT_EQ(WriteRecFile(file, 5, {5}), 0);
  // The header in memory is emptied once the file is written, so the width of 64 checked at the
  // end must have been read back from the file.
  FilesMod().RawHeader = RawHeader();
  Cam().CamVers.gFrameSource = FRAME_SOURCE_RAW_FILE;
  FilesMod().gstrLastRecFile = file;
  // Record 3 of 5 is the current one. The shown frame number is set to 0 before the click, so a 3
  // afterwards proves a new read.
  FilesMod().AutoSaveParam.lngRawRecordNumber = 3;
  form.Model()("hsbFrame").max = 5;
  Readout().gAviFrameInfo.frameNumber = 0;
  form.Menus().mnuInfoLine_Click();
  EXPECT_TRUE(form.Model().gbolInfoLine);
  EXPECT_EQ(Readout().gAviFrameInfo.frameNumber, 3) << "frame 3 of the file shown again";
  EXPECT_EQ(FilesMod().RawHeader.FrameWidthInPixel, 64) << "the file's header read";
}

TEST_F(MenuCommandsTest, TheLanguageIsWrittenForTheNextStart) {
  ExpectBox(QString::fromStdString(LangText(159)), 1);
  menus().mnuGerman_Click();
  // The file holds the number with a space on either side and a CR LF line end: 1 for German, 0
  // for English.
  EXPECT_EQ(ReadFile(dataFolder / "LANG.DAT"), " 1 \r\n");
  EXPECT_TRUE(form.Model()("mnuGerman").checked);
  EXPECT_FALSE(form.Model()("mnuEnglish").checked);
  EXPECT_EQ(App().gLanguage, 0);  // nothing reloaded
  // The choice goes into the file alone. The running program keeps gLanguage at 0, and
  // ReadLanguageChoice finds the 1 when it is asked.
  EXPECT_EQ(KGRAB::ReadLanguageChoice(), 1) << "the next start reads German";
  ExpectBox(QString::fromStdString(LangText(159)), 1);
  menus().mnuEnglish_Click();
  EXPECT_EQ(ReadFile(dataFolder / "LANG.DAT"), " 0 \r\n");
  EXPECT_EQ(KGRAB::ReadLanguageChoice(), 0);
  // A data folder that cannot be written: the box, the marks unchanged.
  App().gstrDataPath = (dataFolder / "missing" / "folder").string();
  form.Model()("mnuEnglish").checked = true;
  form.Model()("mnuGerman").checked = false;
  // Built after gstrDataPath has been changed, because the message names the full path that could
  // not be opened.
  ExpectBox(QString::fromStdString("runtime-error  75, Path/File access error " + App().gstrDataPath + "/LANG.DAT"), 1);
  menus().mnuGerman_Click();
  EXPECT_TRUE(form.Model()("mnuEnglish").checked);
  EXPECT_FALSE(form.Model()("mnuGerman").checked);
}

TEST_F(MenuCommandsTest, StatusAreaClicksAndTheAviFrameInformation) {
  form.SetInfoLabelTag("kept");
  // A caption that reports an error gives way to the text kept in the tag, while the caption
  // "fine" survives the same click.
  form.SetInfoLabelCaption("Error 5");
  menus().LBLiNFO_Click();
  EXPECT_EQ(form.InfoLabelCaption(), "kept");
  form.SetInfoLabelCaption("fine");
  menus().LBLiNFO_Click();
  EXPECT_EQ(form.InfoLabelCaption(), "fine");
  // Copies the process-wide default locale so that it can be put back right after the call;
  // otherwise later tests would format their dates in US English.
  const QLocale locale;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));  // a locale whose dates are not numeric
  // The serial day 45000 has no fraction, so the time starts at midnight. The 1.5e6 are
  // microseconds, and the resulting 1.5 s is shown rounded as second 02.
  menus().setframeInfoForAvi(12, 2, 45000.0, 1.5e6);
  QLocale::setDefault(locale);
  EXPECT_EQ(Readout().gAviFrameInfo.frameNumber, 12);
  EXPECT_EQ(Readout().gAviFrameInfo.sequenceNumber, 2);
  const std::string text = Readout().gAviFrameInfo.dateTimeText;
  EXPECT_EQ(text, "15.03.2023 00:00:02") << "numeric: the metadata cuts its date and time by position";
  // Zero for date and time keeps the earlier text, while the frame number still moves on to 13.
  menus().setframeInfoForAvi(13, 2, 0, 0);
  EXPECT_EQ(Readout().gAviFrameInfo.frameNumber, 13);
  EXPECT_EQ(Readout().gAviFrameInfo.dateTimeText, text);
}

// ---- Keys ----

TEST_F(MenuCommandsTest, RecordingKeys) {
  // F11 does nothing until an auto-save mode is set. With mode 1 it stops first and then asks for
  // the repeat, and the log fixes that order.
  Key(KeyMap::KEY_F11);
  EXPECT_TRUE(log.empty());
  files.SetAutoSaveMode(1);
  Key(KeyMap::KEY_F11);
  EXPECT_EQ(log, (Log{"mnuStop_Click", "gbolRepeatRecord"}));
  // F6 without "testraw": no action of its own.
  log.clear();
  files.SetAutoSaveMode(0);
  EXPECT_EQ(Key(KeyMap::KEY_F6), KeyMap::KEY_F6);
  EXPECT_TRUE(log.empty());
  FilesMod().gbolTestRaw = true;
  // Besides becoming F5, the key switches auto-save to mode 1, raises gbolKeyAutoSave and stores
  // the setting.
  EXPECT_EQ(Key(KeyMap::KEY_F6), KeyMap::KEY_F5);
  EXPECT_EQ(files.AutoSaveMode(), 1);
  EXPECT_TRUE(form.Model().gbolKeyAutoSave);
  EXPECT_EQ(log, (Log{"SaveAutoSaveParam(17)"}));
  // A second F6 is still turned into F5, but the mode is already on, so nothing is stored again.
  EXPECT_EQ(Key(KeyMap::KEY_F6), KeyMap::KEY_F5);
  EXPECT_EQ(log.size(), 1u);
  log.clear();
  Key(vk::ESCAPE);
  EXPECT_EQ(log, (Log{"DoAbortRecording(1)"}));
}

TEST_F(MenuCommandsTest, TheDemonstrationLoopEndsOnAnyOtherKey) {
  // These four keys leave the loop playing, shown by -1; the keys in the second list end it and
  // leave 0. The braces make the elements int16_t, because the loop needs a list of one single
  // type.
  for (int16_t key : {KeyMap::KEY_F1, KeyMap::KEY_F5, KeyMap::KEY_F12, int16_t{vk::ESCAPE}}) {
    Trig().messe.gbolMesseRecordLoop = -1;
    Trig().messe.gbolMessePlaying = -1;
    Key(key);
    EXPECT_EQ(Trig().messe.gbolMessePlaying, -1) << key;
  }
  for (int16_t key : {KeyMap::KEY_F11, int16_t{'A'}, int16_t{vk::SPACE}, KeyMap::KEY_F6}) {
    Trig().messe.gbolMessePlaying = -1;
    Key(key);
    EXPECT_EQ(Trig().messe.gbolMessePlaying, 0) << key;
  }
  // With this flag F6 counts as F5, one of the keys that keep the loop going, although the same
  // key ended it just above.
  FilesMod().gbolTestRaw = true;
  Trig().messe.gbolMessePlaying = -1;
  Key(KeyMap::KEY_F6);
  EXPECT_EQ(Trig().messe.gbolMessePlaying, -1);
  EXPECT_TRUE(readout.ReadFrameRetry(0) == 0);
}

TEST_F(MenuCommandsTest, SliderZoomAndCutRangeKeys) {
  auto& m = form.Model();
  struct Case {
    int16_t key;
    int32_t from, expected;
  };
  // Keys 1 and 2 move by largeChange, 3 and 4 by one frame, and the result is held within the
  // slider's range: 95 + 10 = 105 stops at 100, and 5 - 10 = -5 stops at 1.
  const Case cases[] = {{'1', 50, 40}, {'2', 50, 60}, {'3', 50, 49}, {'4', 50, 51}, {'2', 95, 100}, {'1', 5, 1}};
  for (const Case& c : cases) {
    m("hsbFrame").value = c.from;
    Key(c.key);
    EXPECT_EQ(form.CurrentFrame(), c.expected) << char(c.key) << c.from;
  }
  m("vsbZoom").value = 1000;
  Key(vk::UP, 2);
  EXPECT_EQ(m("vsbZoom").value, 1001);
  // The zoom is the bar's value divided by 1000, so one key press changes it by 0.001.
  EXPECT_DOUBLE_EQ(picture.ViewZoom(), 1.001);
  // Mask 3 contains the 2 that worked above and still has no effect, so the modifier has to match
  // exactly.
  Key(vk::UP, 3);
  EXPECT_EQ(m("vsbZoom").value, 1001);
  Key(vk::DOWN, 2);
  EXPECT_EQ(m("vsbZoom").value, 1000);
  m("vsbZoom").value = 15000;
  Key(vk::UP, 2);
  // 15000 is the upper end of the bar, and another step up leaves it there.
  EXPECT_EQ(m("vsbZoom").value, 15000);
  // I = B, O = E.
  form.SetCurrentFrame(20);
  Key('I');
  // The argument -1 is used throughout to read an end of the cut range without giving a new one.
  EXPECT_EQ(KGRAB::CutRangeFrom(-1), 20);
  form.SetCurrentFrame(21);
  Key('B');
  EXPECT_EQ(KGRAB::CutRangeFrom(-1), 21);
  form.SetCurrentFrame(30);
  Key('O');
  EXPECT_EQ(KGRAB::CutRangeTo(-1), 30);
  form.SetCurrentFrame(31);
  Key('E');
  EXPECT_EQ(KGRAB::CutRangeTo(-1), 31);
  // Q and W jump to the stored ends, 21 and 31. D and F also move the ends: D takes the first
  // frame as the start, and F, further down, the last frame as the end.
  Key('Q');
  EXPECT_EQ(form.CurrentFrame(), 21);
  Key('W');
  EXPECT_EQ(form.CurrentFrame(), 31);
  Key('D');
  EXPECT_EQ(form.CurrentFrame(), 1);
  EXPECT_EQ(KGRAB::CutRangeFrom(-1), 1);
  // L loads the play dialog and adds the cut range.
  Dialog play("frmPlay");
  Key('L');
  // The dialog is loaded but not shown. The entry reads 1-31 because D has just moved the start
  // from 21 to 1.
  EXPECT_EQ(play.calls, (std::vector<std::string>{"Load"}));
  ASSERT_EQ(PlayModel().lstFrames.size(), 1u);
  EXPECT_EQ(PlayModel().lstFrames[0].text, "1-31");
  Key('F');
  EXPECT_EQ(form.CurrentFrame(), 100);
  EXPECT_EQ(KGRAB::CutRangeTo(-1), 100);
}

TEST_F(MenuCommandsTest, KeysWhileRecordingPlayingOrBusyDoNothing) {
  auto& m = form.Model();
  App().gActionState = ACTION_RECORD;
  form.SetCurrentFrame(50);
  Key('2');
  // Both kinds of key are tried during recording: the slider must stay at 50, and the start of the
  // cut range at its initial 0.
  Key('I');
  EXPECT_EQ(form.CurrentFrame(), 50);
  EXPECT_EQ(KGRAB::CutRangeFrom(-1), 0);
  App().gActionState = ACTION_IDLE;
  // A key while the slider key still shows its frame is ignored.
  int inner = 0;
  // Sends key 4 from inside the display of key 2's frame. The counter limits this to the first
  // call, so a handler that let the key through would still come to an end.
  readout.onShow = [&] {
    if (inner++ == 0) Key('4');
  };
  m("hsbFrame").value = 50;
  Key('2');
  // Letting the inner key through would give 61, and a second display would raise the counter to
  // 2.
  EXPECT_EQ(form.CurrentFrame(), 60);
  EXPECT_EQ(inner, 1);
}

TEST_F(MenuCommandsTest, SpaceStartsAndStopsForwardPlay) {
  form.SetCurrentFrame(98);
  // The play loop runs inside this call, so the last frame is already reached when it returns.
  Key(vk::SPACE);  // forward play to the end of the range
  EXPECT_EQ(form.CurrentFrame(), 100);
  EXPECT_TRUE(log.empty() || log.back() != "mnuStop_Click");
  App().gActionState = ACTION_PLAY_FORWARD;
  Key(vk::SPACE);
  EXPECT_EQ(log.back(), "mnuStop_Click");
  log.clear();
  // Space stops forward play only; during backward play it is ignored.
  App().gActionState = ACTION_PLAY_BACK;
  Key(vk::SPACE);
  EXPECT_TRUE(log.empty());
}

}  // namespace
