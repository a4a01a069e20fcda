// The trigger dialog: its layout by the camera's gates, the trigger modes
// and what they send, the record settings file, the frames before the
// trigger, the sequence count, the store, adjust and power-on buttons, and
// the dialog offscreen by control names.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "AppState.h"
#include "CamState.h"
#include "FormControls.h"
#include "TriggerFixture.h"
#include "dialogs/TriggerForm.h"
#include "dialogs/TriggerFormView.h"
#include "frames/FrameRanges.h"
#include "texts/LanguageFile.h"
#include "UiTest.h"

namespace {

// Tests the trigger dialog's model against camera flags set by hand, then the same dialog as an
// offscreen window. Model tests write the camera record, the parameter set or a caption, call one
// method of the form, and read back positions, visibility, captions and stored parameters. Window
// tests first set up the camera and the recording mode, because loading the view lays the dialog
// out from them, and then act through widgets found by name. Both kinds work on the one shared
// form. Its flags for changed settings and edited boxes decide whether closing the dialog or
// leaving a box stores anything.
class TriggerFormTest : public TriggerFixture {
 protected:
  void SetUp() override {
    TriggerFixture::SetUp();
    // Each caption spells its own index, so a test can tell which text a control took: T0 is on
    // the Close button, T87 and T366 are entries of the mode list.
    for (int n : {0, 60, 85, 86, 87, 92, 93, 111, 131, 304, 305, 345, 346, 350, 366, 367, 368, 369, 370, 371, 372,
                  374, 430, 448, 449, 459, 460})
      App().gaLangText[0][n] = "T" + std::to_string(n);
  }
  TriggerForm& form = frmTrigger();
  DialogModel& c = frmTrigger().Controls();
};

TEST_F(TriggerFormTest, TheBurstOptionOfABurstValue) {
  // The edges are 0, 1, 1022 and 1023: 0 gives option 0, a count up to 1022 option 1, anything
  // above it option 2. A negative value falls under option 1.
  const std::pair<int32_t, int16_t> cases[] = {{0, 0}, {1, 1}, {1022, 1}, {-5, 1}, {1023, 2}, {5000, 2}};
  for (const auto& [value, option] : cases) EXPECT_EQ(form.BurstValue2RadioButton(value), option) << value;
}

TEST_F(TriggerFormTest, TheAfterRecordingGroupFollowsTheGates) {
  auto& vers = Cam().CamVers;
  struct Case {
    bool sb, sd;
    // A top of -1 means that the position is not checked. One option alone sits at 660; with both,
    // the SD box takes 660 and standby moves 300 down to 960, which raises the height from 1100 to
    // 1400.
    int32_t height, standbyTop, sdTop;
  } cases[] = {{false, false, 740, 660, -1}, {true, false, 1100, 660, -1}, {false, true, 1100, -1, 660},
               {true, true, 1400, 960, 660}};
  for (const Case& k : cases) {
    vers.CameraType = 6;
    vers.dblVersion3 = 2.0;
    vers.dblVersion2 = 4.5;
    // Camera flags use -1 for true and 0 for false, hence the conversion from bool.
    vers.bolOptionSB = k.sb ? -1 : 0;
    vers.bolOptionSD = k.sd ? -1 : 0;
    form.setfrmTriggerHeight(5);
    EXPECT_EQ(c("fraStandby").height, k.height) << k.sb << k.sd;
    EXPECT_EQ(c("chkStandby").visible, k.sb);
    EXPECT_EQ(c("chkAutoSave2SD").visible, k.sd);
    if (k.standbyTop >= 0) EXPECT_EQ(c("chkStandby").top, k.standbyTop);
    if (k.sdTop >= 0) EXPECT_EQ(c("chkAutoSave2SD").top, k.sdTop);
    // The area below is checked relative to the group, so it has to follow the group at each of
    // the heights.
    EXPECT_EQ(c("picTrigPar").top, c("fraStandby").Bottom() + 60);
    EXPECT_EQ(c.width, 6105);
  }
  // Power-on recording: its group above, the standby group below it.
  vers.bolOptionPR = -1;
  vers.dblVersion2 = 4.66;
  form.setfrmTriggerHeight(5);
  EXPECT_TRUE(c("fraPowerUp").visible);
  EXPECT_EQ(c("fraPowerUp").top, c("lblModeDescr").Bottom());
  EXPECT_EQ(c("fraStandby").top, c("fraPowerUp").Bottom());
}

TEST_F(TriggerFormTest, ModeZeroWithAndWithoutTheBurstGate) {
  auto& vers = Cam().CamVers;
  vers.CameraType = 3;  // no burst trigger
  App().gintRecordingMode = 0;
  form.ActivateFields();
  EXPECT_FALSE(c("picTrigPar").visible);
  EXPECT_FALSE(c("fraBurstTrigger").visible);
  EXPECT_EQ(c("cmbTrigger").listIndex, 1);
  // With it: the burst group, the count shown for option 1 only.
  vers.CameraType = 7;
  const int16_t set = KGRAB::GetCamParSetBase();
  // The two parameters play different parts: the 12 only selects option 1, while the count shown
  // comes from the frames per trigger. That count is limited to 1022 and written back.
  App().gaCamPar(set, CP_Burst_Trigger_Value) = 12;
  App().gaCamPar(set, CP_Frames_per_Trigger) = 5000;  // beyond what a burst can count
  form.ActivateFields();
  EXPECT_TRUE(c("fraBurstTrigger").visible);
  EXPECT_EQ(c("fraBurstTrigger").top, c("picTrigPar").top);
  EXPECT_EQ(c("optBurstTrigger(1)").value, 1);
  EXPECT_TRUE(c("sldFramesInBurst").visible);
  EXPECT_EQ(c("txtFramesPerTrigger").caption, "1022");
  EXPECT_EQ(App().gaCamPar(set, CP_Frames_per_Trigger), 1022);
  EXPECT_EQ(c("sldFramesInBurst").value, 1022);
  EXPECT_EQ(c("lblBurstMax").caption, "1022");
  EXPECT_EQ(c("lblBurstMin").caption, "1");
  // The count is limited from below as well: 0 is shown as 1. A burst value of 0 selects option 0,
  // which hides the slider.
  App().gaCamPar(set, CP_Frames_per_Trigger) = 0;
  App().gaCamPar(set, CP_Burst_Trigger_Value) = 0;
  form.ActivateFields();
  EXPECT_EQ(c("txtFramesPerTrigger").caption, "1");
  EXPECT_EQ(c("optBurstTrigger(0)").value, 1);
  EXPECT_EQ(c("optBurstTrigger(1)").value, 0);
  EXPECT_FALSE(c("picTrigSources").visible);
  EXPECT_FALSE(c("sldFramesInBurst").visible);
  // An unknown recording mode is shown and kept as 0.
  App().gintRecordingMode = 3;
  form.ActivateFields();
  EXPECT_EQ(App().gintRecordingMode, 0);
  EXPECT_EQ(c("lblModeDescr").caption, "T92");
}

TEST_F(TriggerFormTest, ClosingTwiceWritesTheRecordSettingsOnce) {
  const std::filesystem::path file = std::filesystem::path(App().gstrDataPath) / "PaRecSer.DAT";
  // A file left from earlier would hide a missing write. Removing one that does not exist is no
  // error.
  std::filesystem::remove(file);
  App().gintRecordingMode = 5;
  Cam().CamVers.lngTrailerCount = 40;
  Cam().CamVers.lngFramesBeforeTrigger = 60;
  form.recordSettingsChanged = true;
  form.cmdClose_Click();
  // Binary mode keeps the line ends as written, so the comparison covers the exact bytes,
  // including each CR LF.
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "\"Recording mode: \",5\r\n\"frames after trigger: \",40\r\n\"frames before trigger: \",60\r\n");
  EXPECT_EQ(App().gTriggerFormClosed, -1);
  // With the file gone, its absence after the second close proves that the first close cleared the
  // change flag.
  std::filesystem::remove(file);
  form.cmdClose_Click();
  EXPECT_FALSE(std::filesystem::exists(file));
  form.recordSettingsChanged = true;
  // Unloading the form writes the file too, once the flag is set again, so the settings are not
  // lost when the dialog goes away without its Close button.
  form.Form_Unload();
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(TriggerFormTest, AFramesBeforeValueAboveTheSliderIsStoredAsItsMax) {
  auto& slider = c("vsbFrameBefore");
  // The slider's 1 to 900 is the range for the frames before the trigger. It is narrower than the
  // sequence's 1000 frames, so the result shows that the slider limits the value.
  slider.min = 1;
  slider.max = 900;
  Cam().CamVers.lngFramesPerSequence = 1000;
  // With this flag set, one more frame is taken off the rest: 1000 - 900 - 1 leaves 99 frames
  // after the trigger. The trailer count starts at 0 so that the new value stands out.
  Cam().CamVers.bolLastFrameFlag = -1;
  camera.SetTrailerCount(0);
  EXPECT_EQ(form.WorkNewFrameBefore(5000), 900);
  EXPECT_EQ(Cam().CamVers.lngFramesBeforeTrigger, 900);
  EXPECT_EQ(Cam().CamVers.lngTrailerCount, 1000 - 900 - 1);
  EXPECT_EQ(c("txtFrameBefore").caption, "900");
  EXPECT_EQ(slider.value, 900);
  // The return value is the count actually stored, here the slider's minimum.
  EXPECT_EQ(form.WorkNewFrameBefore(-3), 1);
}

TEST_F(TriggerFormTest, TheSequenceCount) {
  auto& vers = Cam().CamVers;
  const int16_t set = KGRAB::GetCamParSetBase();
  // A count of 8 stored earlier must fall back to 1 on a camera without sequences, where the box
  // and its label are hidden.
  App().gaCamPar(set, CP_Sequence_Count) = 8;
  vers.bolMultiSequence = 0;
  form.initSequenceCountCombo();
  EXPECT_EQ(App().gaCamPar(set, CP_Sequence_Count), 1);
  EXPECT_FALSE(c("cmbSequenceCount").visible);
  EXPECT_FALSE(c("cmbSequenceCount").enabled);
  EXPECT_FALSE(c("lblSequenceCount").visible);

  vers.bolMultiSequence = -1;
  // A stored 0 is not among the offered counts and is shown as 1.
  App().gaCamPar(set, CP_Sequence_Count) = 0;
  form.initSequenceCountCombo();
  EXPECT_EQ(c("cmbSequenceCount").items, (std::vector<std::string>{"1", "2", "4", "8", "16"}));
  EXPECT_EQ(c("cmbSequenceCount").caption, "1");
  EXPECT_TRUE(c("cmbSequenceCount").visible);
  c("cmbSequenceCount").caption = "5";
  // A digit passes through and only marks the box as edited. Any other character is swallowed by
  // setting the key to 0.
  int16_t key = '7';
  form.cmbSequenceCount_KeyPress(key);
  EXPECT_EQ(key, '7');
  EXPECT_TRUE(form.sequenceCountEdited);
  key = 'x';
  form.cmbSequenceCount_KeyPress(key);
  EXPECT_EQ(key, 0);
  // Enter applies the edit: 5 is not offered, so the next lower count, 4, is stored and shown. The
  // key is swallowed and the edit mark is cleared.
  key = 13;
  form.cmbSequenceCount_KeyPress(key);
  EXPECT_EQ(key, 0);
  EXPECT_FALSE(form.sequenceCountEdited);
  EXPECT_EQ(c("cmbSequenceCount").caption, "4");
  EXPECT_EQ(App().gaCamPar(set, CP_Sequence_Count), 4);
  EXPECT_TRUE(form.recordSettingsChanged);
  // Leaving the box applies an edit once.
  c("cmbSequenceCount").caption = "20";
  key = '0';
  form.cmbSequenceCount_KeyPress(key);
  form.cmbSequenceCount_LostFocus();
  EXPECT_EQ(c("cmbSequenceCount").caption, "16");
  // No key came before this caption, so the box does not count as edited: it keeps its 2 while the
  // parameter stays at 16.
  c("cmbSequenceCount").caption = "2";
  form.cmbSequenceCount_LostFocus();
  EXPECT_EQ(c("cmbSequenceCount").caption, "2");
  EXPECT_EQ(App().gaCamPar(set, CP_Sequence_Count), 16);
}

TEST_F(TriggerFormTest, AdjustingTheImageTriggerOnlyInLiveMode) {
  App().gaLangText[0][304] = "still running";
  App().gaLangText[0][305] = "live only";
  App().gstrMsgTitle = "Tachyra";
  // The message is announced before the click that brings it up, together with the answer it gets.
  ExpectBox("live only", 1);
  form.cmdAutoAdjust_Click();
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].style, 48u);
  App().gActionState = ACTION_LIVE;
  // In live mode the click starts the adjustment without a message. The total of two boxes at the
  // end confirms that.
  form.cmdAutoAdjust_Click();
  EXPECT_EQ(App().gGlintraAdjustState, 1);
  ExpectBox("still running", 1);
  // The state set by the click before is still 1, so a further click is refused.
  form.cmdAutoAdjust_Click();
  EXPECT_EQ(ui.Boxes().size(), 2u);
}

TEST_F(TriggerFormTest, TheAfterRecordingBoxes) {
  form.SetCheck("chkStandby", 1);
  EXPECT_EQ(Cam().CamVers.bolStandby, -1);
  form.SetCheck("chkAutoSave2SD", 1);
  EXPECT_EQ(Cam().CamVers.bolAutoSaveToSd, -1);
  form.SetCheck("chkStandby", 0);
  EXPECT_EQ(Cam().CamVers.bolStandby, 0);
  form.SetCheck("chkAutosave", 1);
  // The auto-save mode is kept by the files neighbour and not in the camera record, so the test
  // reads it there and checks that it was also saved.
  EXPECT_EQ(neighbours->files.autoSaveMode, 1);
  EXPECT_TRUE(Called("SaveAutoSaveParam(17)"));
  // Quiet while the dialog fills its own boxes.
  Calls().clear();
  // Clearing the log first makes an empty log mean that this SetCheck called no neighbour. The
  // mode staying at 1 shows that the handler did nothing.
  form.suppressEvents = true;
  form.SetCheck("chkAutosave", 0);
  EXPECT_EQ(neighbours->files.autoSaveMode, 1);
  EXPECT_TRUE(Calls().empty());
}

// The trigger sources' captions in both languages: none is cut, in mode 5
// with every option (the sequence count beside the first box) and on a camera
// without sequences and image trigger, where the first box lies whole inside
// its area, above the Close row.
TEST_F(TriggerFormTest, TheTriggerSourcesShowWholeInBothLanguages) {
  auto& vers = Cam().CamVers;
  FakeForm main("frmMain");
  main.width = 12000;
  // Two languages with two cameras each make four passes over the same form.
  for (int16_t language : {int16_t{0}, int16_t{1}}) {
    for (bool everyOption : {true, false}) {
      SCOPED_TRACE(std::to_string(language) + (everyOption ? " every option" : " no sequences, no image trigger"));
      // The camera is set up anew in each pass because the reduced case changes its type and its
      // sequence flag. The image trigger flag is not part of that setup and is set separately.
      CameraWithEveryOption();
      vers.bolGlintra = everyOption ? -1 : 0;
      if (!everyOption) {
        vers.CameraType = 5;
        vers.bolMultiSequence = 0;
      }
      App().gintRecordingMode = 5;
      App().gLanguage = language;
      // The path has to be set before loading. The loaded file then supplies the real captions,
      // whose lengths this test is about, in place of the short T texts.
      App().gstrLangTextFile = KGRAB::LanguageTextFilePath(language);
      ASSERT_EQ(KGRAB::LoadLanguageFile(), 0);
      TriggerFormView view(form);
      view.Load();
      view.Show(nullptr);
      QWidget* window = view.Widget();
      ASSERT_NE(window, nullptr);
      QWidget* box = qv::ui::testing::FindAs<QWidget>(window, "chkTriggerSource", 0);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->property("text").toString(), QString::fromStdString(LangText(294)));
      for (const std::string& cut : qv::ui::testing::CutCaptions(window))
        EXPECT_EQ(cut.rfind("chkTriggerSource", 0), std::string::npos) << cut;
      QWidget* sources = qv::ui::testing::FindAs<QWidget>(window, "picTrigSources");
      QWidget* close = qv::ui::testing::FindAs<QWidget>(window, "cmdClose");
      ASSERT_TRUE(sources != nullptr && close != nullptr);
      // The widgets have different parents, so their positions are converted to window coordinates
      // before they are compared.
      const QRect boxArea(box->mapTo(window, QPoint(0, 0)), box->size());
      EXPECT_TRUE(QRect(sources->mapTo(window, QPoint(0, 0)), sources->size()).contains(boxArea))
          << "the first box whole inside the sources' area";
      EXPECT_LT(boxArea.bottom(), close->mapTo(window, QPoint(0, 0)).y()) << "above the Close row";
      for (const char* other : {"lblSequenceCount", "cmbSequenceCount"}) {
        QWidget* w = qv::ui::testing::FindAs<QWidget>(window, other);
        // The sequence controls take up room only while they are shown, so hidden ones may share
        // the box's area.
        if (w != nullptr && w->isVisibleTo(window))
          EXPECT_FALSE(boxArea.intersects(QRect(w->mapTo(window, QPoint(0, 0)), w->size()))) << other;
      }
      qv::ui::testing::Screenshot(window, QString("frmTrigger_sources_%1_%2")
                                              .arg(language == 0 ? "en" : "de")
                                              .arg(everyOption ? "every_option" : "type5"));
      // The next pass puts a new view on the same form, so this one is unloaded first.
      view.Unload();
    }
  }
}

TEST_F(TriggerFormTest, TheDialogOffscreenByControlNames) {
  auto& vers = Cam().CamVers;
  CameraWithEveryOption();
  vers.bolGlintra = -1;
  App().gintRecordingMode = 5;
  FakeForm main("frmMain");
  main.width = 12000;
  TriggerFormView view(form);
  view.Load();
  view.Show(nullptr);
  QWidget* window = view.Widget();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->objectName(), "frmTrigger");
  // isVisibleTo asks whether a control would show with the window, so hidden parents count as
  // well. A control that is not found counts as not shown.
  const auto shown = [&](const char* name) {
    QWidget* w = qv::ui::testing::FindAs<QWidget>(window, name);
    return w != nullptr && w->isVisibleTo(window);
  };
  EXPECT_TRUE(shown("fraBeforeTrigger"));
  EXPECT_TRUE(shown("cmbSequenceCount"));
  EXPECT_TRUE(shown("fraPowerUp"));
  EXPECT_FALSE(shown("fraBurstTrigger"));
  EXPECT_TRUE(shown("cmdStoreProfile"));
  EXPECT_EQ(qv::ui::testing::Text(window, "cmdClose"), "T0");
  EXPECT_EQ(qv::ui::testing::Text(window, "chkStandby"), "T459");
  EXPECT_NE(qv::ui::FindControl(window, "IGlintraControl1").Widget(), nullptr);
  EXPECT_FALSE(qv::ui::testing::Screenshot(window, "frmTrigger_mode5").isEmpty());
  // Mode 0 by the mode box, as the operator picks it.
  ASSERT_TRUE(qv::ui::testing::Select(window, "cmbTrigger", "T366"));
  EXPECT_EQ(App().gintRecordingMode, 0);
  EXPECT_TRUE(shown("fraBurstTrigger"));
  EXPECT_FALSE(shown("fraBeforeTrigger"));
  EXPECT_FALSE(qv::ui::testing::Screenshot(window, "frmTrigger_mode0").isEmpty());
  // Burst option 1 shows the count and its slider.
  ASSERT_TRUE(qv::ui::testing::Press(window, "optBurstTrigger", 1));
  EXPECT_TRUE(shown("sldFramesInBurst"));
  EXPECT_TRUE(shown("txtFramesPerTrigger"));
  EXPECT_EQ(qv::ui::testing::FindAs<QRadioButton>(window, "optBurstTrigger", 0)->isChecked(), false);
  EXPECT_FALSE(qv::ui::testing::Screenshot(window, "frmTrigger_mode0_burst1").isEmpty());
  // Mode 5 in percent mode.
  ASSERT_TRUE(qv::ui::testing::Select(window, "cmbTrigger", "T87"));
  ASSERT_TRUE(qv::ui::testing::Press(window, "optBefore", 1));
  EXPECT_TRUE(qv::ui::testing::FindAs<QWidget>(window, "txtFrameBeforeRelativ")->isEnabled());
  EXPECT_FALSE(qv::ui::testing::FindAs<QWidget>(window, "txtFrameBefore")->isEnabled());
  EXPECT_FALSE(qv::ui::testing::Screenshot(window, "frmTrigger_mode5_percent").isEmpty());
  // Without the after-recording gates.
  vers.bolOptionSB = vers.bolOptionSD = vers.bolOptionPR = 0;
  form.setfrmTriggerHeight(0);
  EXPECT_FALSE(shown("chkStandby"));
  EXPECT_FALSE(shown("fraPowerUp"));
  EXPECT_FALSE(qv::ui::testing::Screenshot(window, "frmTrigger_no_gates").isEmpty());
  view.Unload();
  EXPECT_FALSE(form.IsOpen());
}

// The frames before the trigger pasted into their box, with no key typed,
// are taken when the box is left, as typed ones are.
TEST_F(TriggerFormTest, AFramesBeforeCountPastedIntoItsBoxIsTakenWhenTheBoxIsLeft) {
  CameraWithEveryOption();
  App().gintRecordingMode = 5;
  FakeForm main("frmMain");
  main.width = 12000;
  TriggerFormView view(form);
  view.Load();
  view.Show(nullptr);
  QWidget* window = view.Widget();
  ASSERT_NE(window, nullptr);
  // Qt gives keyboard focus only inside the active window, and nobody clicks on this one, so it is
  // activated by hand.
  QApplication::setActiveWindow(window);
  // Choosing the count instead of the percentage enables the box, which otherwise could not take
  // the focus.
  ASSERT_TRUE(qv::ui::testing::Press(window, "optBefore", 0));
  auto* box = qv::ui::testing::FindAs<QLineEdit>(window, "txtFrameBefore");
  ASSERT_TRUE(box != nullptr && box->isEnabled());
  box->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(qv::ui::testing::WaitUntil([&] { return box->hasFocus(); }));
  // Earlier steps may have set the flag, so it is cleared to tie the later change to this box
  // alone.
  form.recordSettingsChanged = false;
  // The pasted count must differ from the one shown, or the paste would change nothing.
  const QString wanted = box->text() == "50" ? "40" : "50";
  QApplication::clipboard()->setText(wanted);
  // Select all and paste replace the whole text without any digit key, so a handler that waits for
  // typed digits gets none.
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(box->text(), wanted);
  // Pasting alone stores nothing; the Tab key below moves the focus away, and that makes the form
  // take the count.
  EXPECT_FALSE(form.recordSettingsChanged);
  QTest::keyClick(box, Qt::Key_Tab);
  EXPECT_TRUE(form.recordSettingsChanged) << "the pasted count was taken and stored";
  view.Unload();
}

// A sequence count pasted into the count box, with no key typed, is taken
// (limited to the counts the camera offers) when the box is left.
TEST_F(TriggerFormTest, ASequenceCountPastedIntoItsBoxIsTakenWhenTheBoxIsLeft) {
  CameraWithEveryOption();
  App().gintRecordingMode = 5;
  const int16_t set = KGRAB::GetCamParSetBase();
  // Starting from 1 means that the 4 at the end can only come from the pasted 5.
  App().gaCamPar(set, CP_Sequence_Count) = 1;
  FakeForm main("frmMain");
  main.width = 12000;
  TriggerFormView view(form);
  view.Load();
  view.Show(nullptr);
  QWidget* window = view.Widget();
  ASSERT_NE(window, nullptr);
  QApplication::setActiveWindow(window);
  auto* combo = qv::ui::testing::FindAs<QComboBox>(window, "cmbSequenceCount");
  // Only an editable combo box has a line edit, and the paste needs one.
  ASSERT_TRUE(combo != nullptr && combo->isVisible() && combo->lineEdit() != nullptr);
  QLineEdit* box = combo->lineEdit();
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
  // The line edit passes its focus on to the combo box. hasFocus() follows that link, so it is
  // true here although the focused widget below is the combo box.
  ASSERT_TRUE(qv::ui::testing::WaitUntil([&] { return box->hasFocus(); }));
  QApplication::clipboard()->setText("5");
  // Keys go where the platform sends them: to the focused combo box.
  ASSERT_EQ(QApplication::focusWidget(), combo);
  QTest::keyClick(combo, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(combo, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(combo->currentText(), "5");
  EXPECT_EQ(App().gaCamPar(set, CP_Sequence_Count), 1) << "nothing taken before the box is left";
  QTest::keyClick(combo, Qt::Key_Tab);
  // As with typed input, 5 becomes the next lower count offered, 4, and the box is corrected to
  // match.
  EXPECT_EQ(App().gaCamPar(set, CP_Sequence_Count), 4) << "the pasted count was taken";
  EXPECT_EQ(combo->currentText(), "4");
  view.Unload();
}

}  // namespace
