// The trigger dialog's auto-save panel: the frames around the trigger that
// an automatic save keeps, the numbers they show, the dialog's width, the
// after-recording boxes, the target file and the block option, stored in
// "AutoSave.ini" as they change; and the dialog offscreen with and without
// the panel.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <filesystem>

#include "AppState.h"
#include "CamState.h"
#include "Environment.h"
#include "FilesModule.h"
#include "FilesState.h"
#include "TriggerFixture.h"
#include "dialogs/DialogView.h"
#include "dialogs/TriggerForm.h"
#include "dialogs/TriggerFormView.h"
#include "frames/FrameRanges.h"
#include "ini/IniFile.h"
#include "save/AutoSave.h"
#include "save/DiskSpace.h"
#include "texts/LanguageFile.h"
#include "UiTest.h"

namespace {

class AutoSavePanel : public TriggerFixture {
 protected:
  void SetUp() override {
    TriggerFixture::SetUp();
    ResetFilesState();
    auto& n = *neighbours;
    InstallNeighbours({&camera, &n.main, &module, &files, &n.frames, &n.setup, &n.picture, &n.service});
    for (int t : {153, 169, 170, 382, 383, 384, 386, 400}) App().gaLangText[0][t] = "T" + std::to_string(t);
    // Room for every frame the panel can ask for.
    DeclaretionsMod::SetFreeSpaceSourceForTest([](const std::string&) { return int64_t{1} << 40; });
    const int16_t set = KGRAB::GetCamParSetBase();
    App().gaCamPar(set, CP_LineLen) = 640;
    App().gaCamPar(set, CP_NumLin) = 480;
    Cam().CamVers.lngFramesBeforeTrigger = 100;
    Cam().CamVers.lngFramesBeforeLimit = 500;
  }
  void TearDown() override {
    DeclaretionsMod::SetFreeSpaceSourceForTest({});
    ResetFilesState();
    TriggerFixture::TearDown();
  }

  std::filesystem::path Ini() const { return dataFolder / "AutoSave.ini"; }
  std::string Key(const char* key) const {
    return IniFile::ReadIniString(modAutoSave::SECTION, key, "<none>", modAutoSave::GetAutoSaveIniPath());
  }
  void WriteIni(const std::string& lines) { WriteFile(Ini(), "[AutoSave_Params]\r\n" + lines); }
  AutoSaveParams& P() { return FilesMod().AutoSaveParam; }
  // Typing into a box as the operator does: the keys, then Enter.
  void TypeAndEnter(const std::string& box, const std::string& text) {
    c(box).caption.clear();
    for (char ch : text) {
      int16_t key = ch;
      form.KeyPress(box, key);
      if (key != 0) c(box).caption += static_cast<char>(key);
    }
    int16_t enter = 13;
    form.KeyPress(box, enter);
    EXPECT_EQ(enter, 0);
  }

  FilesModule files;
  TriggerForm& form = frmTrigger();
  DialogModel& c = frmTrigger().Controls();
};

TEST_F(AutoSavePanel, TheFramesAroundTheTriggerAndTheNumbersTheyGive) {
  WriteIni("frames before trigger=10\r\nframes after trigger=10\r\n");
  neighbours->main.panelText[2] = "Recording time: 3.5";
  form.load_autosave();
  EXPECT_EQ(Trig().gbolAutoSaveLoaded, -1);
  EXPECT_EQ(Trig().gbolAutoSavePanelReady, -1);
  EXPECT_EQ(c("sldFrameBefore").max, 100);
  EXPECT_EQ(c("sldFrameAfter").min, 101);
  EXPECT_EQ(c("sldFrameAfter").max, 500);
  EXPECT_FALSE(c("chkAllFrames").enabled);

  TypeAndEnter("txtSelectRange(0)", "30");
  EXPECT_EQ(P().lngFramesBefore, 30);
  EXPECT_EQ(Key("frames before trigger"), "30");
  EXPECT_EQ(c("sldFrameBefore").value, 30);
  EXPECT_EQ(c("lblOptions(1)").caption, " 71 ");
  EXPECT_EQ(c("lblOptions(3)").caption, "100 ");
  EXPECT_EQ(c("lblOptions(6)").caption, " 101 ");
  EXPECT_EQ(neighbours->main.panelText[2], "Recording time: 3.5") << "the status bar keeps the recording time";

  TypeAndEnter("txtSelectRange(1)", "1000");
  EXPECT_EQ(c("txtSelectRange(1)").caption, "400");
  EXPECT_EQ(P().lngFramesAfter, 400);
  EXPECT_EQ(Key("frames after trigger"), "400");
  EXPECT_EQ(c("sldFrameAfter").value, 500);
  EXPECT_EQ(c("lblOptions(4)").caption, "500 ");

  // Digits only; nothing before the trigger is one frame.
  int16_t key = 'x';
  form.KeyPress("txtSelectRange(0)", key);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(ui.Beeps(), 1);
  TypeAndEnter("txtSelectRange(0)", "0");
  EXPECT_EQ(c("txtSelectRange(0)").caption, "1");
  EXPECT_EQ(Key("frames before trigger"), "1");
  c("sldFrameBefore").value = 0;
  form.SliderEvent("sldFrameBefore", "Scroll", 0, 0);
  EXPECT_EQ(P().lngFramesBefore, 1);
  EXPECT_EQ(c("txtSelectRange(0)").caption, "1");
  EXPECT_EQ(c("lblOptions(1)").caption, " 100 ");

  // End and Home put the slider at its ends and store what they give.
  form.SliderEvent("sldFrameBefore", "KeyDown", 35, 0);
  EXPECT_EQ(c("txtSelectRange(0)").caption, "100");
  EXPECT_EQ(Key("frames before trigger"), "100");
  form.SliderEvent("sldFrameAfter", "KeyDown", 36, 0);
  EXPECT_EQ(c("sldFrameAfter").value, 101);
  EXPECT_EQ(c("txtSelectRange(1)").caption, "1");
  EXPECT_EQ(Key("frames after trigger"), "1");
  EXPECT_EQ(c("lblOptions(4)").caption, "101 ");
  // A new frames-before count in the camera moves the after slider's range.
  Cam().CamVers.lngFramesBeforeTrigger = 200;
  c("sldFrameAfter").value = 300;
  form.SliderEvent("sldFrameAfter", "Scroll", 0, 0);
  EXPECT_EQ(c("sldFrameAfter").min, 201);
  EXPECT_EQ(c("txtSelectRange(1)").caption, "100");
}

TEST_F(AutoSavePanel, LoadedCountsAreShownFirstAndCutAfterwards) {
  // 450 after the trigger would reach frame 550: the label shows the last
  // frame there is, then the check cuts the count to the frames up to it.
  WriteIni("frames before trigger=150\r\nframes after trigger=450\r\n");
  form.load_autosave();
  EXPECT_EQ(c("lblOptions(1)").caption, " 1 ");
  EXPECT_EQ(c("lblOptions(4)").caption, " 500 ");
  EXPECT_EQ(P().lngFramesBefore, 100);
  EXPECT_EQ(c("txtSelectRange(0)").caption, "100");
  EXPECT_EQ(P().lngFramesAfter, 400);
  EXPECT_EQ(Key("frames after trigger"), "400");
  form.Setsliders_min_max();
  EXPECT_EQ(c("lblOptions(4)").caption, "500 ");
  // Text that is no number counts as 0: one frame before; after the
  // trigger the slider keeps the trigger frame.
  TypeAndEnter("txtSelectRange(0)", "");
  EXPECT_EQ(P().lngFramesBefore, 1);
  TypeAndEnter("txtSelectRange(1)", "");
  EXPECT_EQ(c("sldFrameAfter").value, 101);
  EXPECT_EQ(P().lngFramesAfter, 1);
  EXPECT_EQ(c("txtSelectRange(1)").caption, "1");
  form.unload_autosave();
  EXPECT_EQ(Trig().gbolAutoSaveLoaded, 0);
  EXPECT_EQ(Trig().gbolAutoSavePanelReady, 0);
}

TEST_F(AutoSavePanel, TheDialogsWidthAndTheAfterRecordingBoxes) {
  auto& vers = Cam().CamVers;
  vers.CameraType = 6;
  vers.dblVersion3 = 2.0;
  vers.dblVersion2 = 4.5;
  vers.bolOptionSB = vers.bolOptionSD = -1;
  form.setfrmTriggerHeight(5);
  EXPECT_EQ(c.width, 6105);
  EXPECT_EQ(form.getfrmTriggerWidth(true), 5400 + 6105 + 10);
  form.SetCheck("chkAutosave", 1);
  EXPECT_EQ(P().giAutoSave, 1);
  EXPECT_EQ(Key("giAutoSave"), "1");
  EXPECT_EQ(c.width, 11515);
  EXPECT_FALSE(c("chkAutoSave2SD").enabled);
  EXPECT_FALSE(c("chkStandby").enabled);
  EXPECT_TRUE(c("chkAutoSaveDisplay").visible);
  EXPECT_EQ(c("fraAutoSave(0)").top, c("fraStandby").top);
  EXPECT_EQ(c("fraAutoSave(0)").height, 1580);
  EXPECT_EQ(c("fraAutoSave(1)").top, c("lblTriggermode").top);
  // Under the power-on gate the file frame sits right above the frames'.
  vers.bolOptionPR = -1;
  vers.dblVersion2 = 4.66;
  form.setfrmTriggerHeight(5);
  EXPECT_EQ(c("fraAutoSave(1)").Bottom(), c("fraStandby").top);
  EXPECT_EQ(c("picAutoSavePar").height, 3200);
  EXPECT_EQ(c("picAutoSavePar").top, 0);
  form.SetCheck("chkAutosave", 0);
  EXPECT_EQ(c.width, 6105);
  EXPECT_TRUE(c("chkAutoSave2SD").enabled);
  EXPECT_FALSE(c("chkAutoSaveDisplay").visible);
  // The SD card's box excludes saving to the PC.
  form.SetCheck("chkAutoSave2SD", 1);
  EXPECT_FALSE(c("chkAutosave").enabled);
  form.SetCheck("chkAutoSave2SD", 0);
  form.SetCheck("chkStandby", 1);
  EXPECT_FALSE(c("chkAutosave").enabled);
  form.SetCheck("chkStandby", 0);
  EXPECT_TRUE(c("chkAutosave").enabled);
}

TEST_F(AutoSavePanel, TheDisplayBoxStoresOnlyWhatTheOperatorSets) {
  WriteIni("display frames=5\r\n");
  form.load_autosave();
  EXPECT_EQ(c("chkAutoSaveDisplay").value, 1);
  EXPECT_EQ(Key("display frames"), "5");
  c("chkAutoSaveDisplay").value = 0;
  form.Click("chkAutoSaveDisplay");
  EXPECT_FALSE(P().bolDisplayFrames);
  EXPECT_EQ(Key("display frames"), "0");
  // Not while the panel is being filled.
  Trig().gbolAutoSavePanelReady = 0;
  form.SetCheck("chkAutoSaveDisplay", 1);
  EXPECT_EQ(Key("display frames"), "0");
  // The frame read-out asks the box of a loaded dialog, else the setting.
  EXPECT_FALSE(module.IsLoaded());
  EXPECT_FALSE(module.AutoSaveDisplayChecked());
  P().bolDisplayFrames = true;
  EXPECT_TRUE(module.AutoSaveDisplayChecked());
}

TEST_F(AutoSavePanel, TheTargetFileFromTheFileDialog) {
  WriteIni("AutoSaveDir=D:\\rec\r\nAutoSaveFile=\\frames\r\n");
  form.load_autosave();
  const std::string home = qv::platform::HomeFolder().string();
  EXPECT_EQ(c("txtAutoSaveDirectory").caption, home + "/rec/frames");
  const std::string before = ReadFile(Ini());
  // Cancelled: nothing changes; the button's pictures follow the mouse.
  ui.ExpectSaveFile({});
  EXPECT_EQ(c("picOpen").picture, "imgOpen1");
  form.MouseMove("picOpen");
  EXPECT_EQ(c("picOpen").picture, "imgOpen2");
  form.MouseDown("picOpen", 1, 0);
  EXPECT_EQ(c("picOpen").picture, "imgOpen3");
  form.MouseUp("picOpen", 1, 0);
  EXPECT_EQ(c("picOpen").picture, "imgOpen1");
  ASSERT_EQ(ui.FileRequests().size(), 1u);
  const auto& request = ui.FileRequests()[0];
  EXPECT_TRUE(request.save);
  EXPECT_EQ(request.request.title, "T386");
  EXPECT_EQ(request.request.folder.toStdString(), home + "/rec");
  EXPECT_EQ(request.request.fileName, "frames");
  EXPECT_EQ(request.request.flags, 260u);
  EXPECT_EQ(request.request.filter, "*.rec|*.rec");
  EXPECT_EQ(c("txtAutoSaveDirectory").caption, home + "/rec/frames");
  EXPECT_EQ(ReadFile(Ini()), before);

  // A file chosen: its folder and name without the extension, every key
  // stored.
  const std::string folder = (root / "data").string();
  ui.ExpectSaveFile({true, QString::fromStdString(folder + "/run1.REC"), 1});
  form.MouseDown("picOpen", 1, 0);
  form.MouseUp("picOpen", 1, 0);
  EXPECT_EQ(P().strDrive, "/");
  EXPECT_EQ(P().strAutoSaveDir, folder);
  EXPECT_EQ(P().strDirectory, folder);
  EXPECT_EQ(P().strRawFilename, "run1");
  EXPECT_EQ(P().strAutoSaveFile, "run1");
  EXPECT_EQ(c("txtAutoSaveDirectory").caption, folder + "/run1");
  for (const char* key : {"frames before trigger", "frames after trigger", "millisceonds before trigger",
                          "millisceonds after trigger", "upload mode", "directory", "drive", "filename",
                          "directoryBmp", "driveBmp", "filenameBmp", "BmpFrame", "RawRecordNumber", "LastAutosaveDir",
                          "giAutoSave", "AutoSaveDir", "AutoSaveFile", "RawFrom", "RawTo", "CamFrom", "CamTo",
                          "display frames"})
    EXPECT_NE(Key(key), "<none>") << key;
  EXPECT_EQ(Key("AutoSaveDir"), folder);
  EXPECT_EQ(Key("AutoSaveFile"), "run1");
  EXPECT_EQ(Key("drive"), "/");  // the root: the drive of a Linux folder
  // Losing the focus and the mouse over the dialog give the normal picture.
  c("picOpen").picture = "imgOpen3";
  form.LostFocus("picOpen");
  EXPECT_EQ(c("picOpen").picture, "imgOpen1");
  c("picOpen").picture = "imgOpen2";
  form.MouseMove("fraAutoSave(0)");
  EXPECT_EQ(c("picOpen").picture, "imgOpen1");
}

TEST_F(AutoSavePanel, TheBlockOptionOnlyInTheTestMode) {
  FilesMod().gbolTestRaw = true;
  FilesMod().gintMbBlocks = 0;
  form.load_autosave();
  for (const char* control : {"chkMbBlocks", "txtMbBlocks", "lblBlocks"}) EXPECT_TRUE(c(control).visible) << control;
  EXPECT_EQ(FilesMod().gintMbBlocks, 1);
  EXPECT_EQ(c("txtMbBlocks").caption, "1");
  const std::pair<const char*, int16_t> cases[] = {{"70000", 1}, {"8", 8}, {"0", 8}, {"-3", 8}, {"x", 8},
                                                   {"32767", 32767}, {"32768", 32767}};
  for (const auto& [text, count] : cases) {
    c("txtMbBlocks").caption = text;
    form.LostFocus("txtMbBlocks");
    EXPECT_EQ(FilesMod().gintMbBlocks, count) << text;
    EXPECT_EQ(c("txtMbBlocks").caption, std::to_string(count)) << text;
  }
  c("chkMbBlocks").value = 1;
  form.Click("chkMbBlocks");
  EXPECT_TRUE(FilesMod().gbolMbBlocks);
  EXPECT_EQ(Key("gintMbBlocks"), "<none>");
  // Without the test mode the box is hidden and blocks are off.
  FilesMod().gbolTestRaw = false;
  c("chkMbBlocks").visible = true;
  form.load_autosave();
  EXPECT_FALSE(c("chkMbBlocks").visible);
  EXPECT_FALSE(FilesMod().gbolMbBlocks);
}

TEST_F(AutoSavePanel, NumberBoxesSelectTheirTextOnFocus) {
  c("txtSelectRange(1)").caption = "400";
  form.GotFocus("txtSelectRange(1)");
  EXPECT_EQ(c("txtSelectRange(1)").selStart, 0);
  EXPECT_EQ(c("txtSelectRange(1)").selLength, 3);
  c("txtFrameBefore").caption = "12345";
  form.GotFocus("txtFrameBefore");
  EXPECT_EQ(c("txtFrameBefore").selLength, 5);
  form.GotFocus("txtAutoSaveDirectory");
  EXPECT_EQ(c("txtAutoSaveDirectory").selStart, -1);
}

TEST_F(AutoSavePanel, TheDialogWithAndWithoutThePanelOffscreen) {
  auto& vers = Cam().CamVers;
  CameraWithEveryOption();
  App().gintRecordingMode = 5;
  vers.lngFramesPerSequence = 1000;
  P().giAutoSave = 1;
  WriteIni("giAutoSave=1\r\nframes before trigger=30\r\nframes after trigger=50\r\nAutoSaveDir=C:\\m_bilder\r\n");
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
  // The load computes the frames before from the ring; the panel shows them.
  const int32_t b = vers.lngFramesBeforeTrigger;
  EXPECT_EQ(window->width(), 11515 / 15);
  const auto shown = [&](const char* name, std::optional<int> index = std::nullopt) {
    QWidget* w = qv::ui::testing::FindAs<QWidget>(window, name, index);
    return w != nullptr && w->isVisibleTo(window) && w->mapTo(window, QPoint(w->width() - 1, 0)).x() < window->width();
  };
  EXPECT_TRUE(shown("txtSelectRange", 0));
  EXPECT_TRUE(shown("sldFrameAfter"));
  EXPECT_TRUE(shown("picOpen"));
  // Opened with auto-save on, the boxes exclude each other at once.
  EXPECT_TRUE(shown("chkAutoSaveDisplay"));
  EXPECT_FALSE(qv::ui::testing::FindAs<QWidget>(window, "chkAutoSave2SD")->isEnabled());
  EXPECT_FALSE(shown("chkMbBlocks"));
  EXPECT_EQ(qv::ui::testing::FindAs<QLabel>(window, "lblOptions", 3)->text(), QString::number(b) + " ");
  EXPECT_EQ(qv::ui::testing::Text(window, "txtAutoSaveDirectory"),
            QString::fromStdString(qv::platform::HomeFolder().string() + "/m_bilder/frames"));
  auto* folder = qv::ui::testing::FindAs<QLabel>(window, "picOpen");
  ASSERT_NE(folder, nullptr);
  EXPECT_FALSE(folder->pixmap().isNull());
  // Focus selects the box's text; typed keys and Enter store the count.
  auto* box = qv::ui::testing::FindAs<QLineEdit>(window, "txtSelectRange", 1);
  ASSERT_NE(box, nullptr);
  QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
  QApplication::sendEvent(box, &focus);
  EXPECT_EQ(box->selectedText(), "50");
  QTest::keyClicks(box, "7");
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(P().lngFramesAfter, 7);
  // A letter beyond ASCII is no digit either: the box refuses it.
  const QString typed = box->text();
  for (const QString letter : {QString::fromUtf8("\u00e4"), QString::fromUtf8("\u00e9")}) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, letter);
    QApplication::sendEvent(box, &press);
  }
  EXPECT_EQ(box->text(), typed);
  EXPECT_EQ(Key("frames after trigger"), "7");
  EXPECT_EQ(qv::ui::testing::FindAs<QLabel>(window, "lblOptions", 4)->text(), QString::number(b + 7) + " ");
  EXPECT_FALSE(qv::ui::testing::Screenshot(window, "frmTrigger_autosave").isEmpty());
  // The pressed folder button.
  QTest::mousePress(folder, Qt::LeftButton);
  EXPECT_EQ(folder->pixmap().cacheKey(), qv::ui::testing::FindAs<QLabel>(window, "imgOpen3")->pixmap().cacheKey());
  ui.ExpectSaveFile({});
  QTest::mouseRelease(folder, Qt::LeftButton);
  EXPECT_EQ(folder->pixmap().cacheKey(), qv::ui::testing::FindAs<QLabel>(window, "imgOpen1")->pixmap().cacheKey());
  // Auto-save off: the dialog narrows and the panel lies beyond its edge.
  ASSERT_TRUE(qv::ui::testing::Press(window, "chkAutosave"));
  EXPECT_EQ(window->width(), 6105 / 15);
  EXPECT_FALSE(shown("txtSelectRange", 0));
  EXPECT_FALSE(shown("chkAutoSaveDisplay"));
  EXPECT_TRUE(qv::ui::testing::FindAs<QWidget>(window, "chkStandby")->isEnabled());
  EXPECT_FALSE(qv::ui::testing::Screenshot(window, "frmTrigger_no_autosave").isEmpty());
  view.Unload();
  EXPECT_EQ(Trig().gbolAutoSaveLoaded, 0);
  // In German, with auto-save on again.
  App().gLanguage = 1;
  App().gstrLangTextFile = KGRAB::LanguageTextFilePath(1);
  ASSERT_EQ(KGRAB::LoadLanguageFile(), 0);
  P().giAutoSave = 1;
  view.Load();
  view.Show(nullptr);
  window = view.Widget();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(qv::ui::testing::Text(window, "chkAutoSaveDisplay"), "Bilder anzeigen");
  EXPECT_FALSE(qv::ui::testing::Screenshot(window, "frmTrigger_autosave_de").isEmpty());
  view.Unload();
}

}  // namespace
