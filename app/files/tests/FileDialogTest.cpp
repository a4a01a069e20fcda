#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <fstream>

#include "AppState.h"
#include "CamState.h"
#include "Environment.h"
#include "FilesState.h"
#include "display/DisplayHelpers.h"
#include "filedialog/FileDialog.h"
#include "filedialog/frmFile.h"
#include "neighbours/FrameReadout.h"
#include "rec/RecStreamClass.h"
#include "save/AutoSave.h"
#include "testing/SaverFixture.h"

namespace {

using qv::ui::testing::Find;
using qv::ui::testing::FindAs;
using qv::ui::testing::Press;
using qv::ui::testing::Screenshot;
using qv::ui::testing::SetText;
using qv::ui::testing::Text;

// The File menu's four ways into the dialog.
enum class Mode { SaveRec, SaveBitmaps, LoadBitmaps, LoadRec };

class FileDialogTest : public SaverFixture {
 protected:
  void SetUp() override {
    SaverFixture::SetUp();
    for (int n : {0, 57, 58, 59, 61, 62, 64, 154, 199, 212, 319, 320, 321, 364, 390, 391, 398, 399, 401}) {
      App().gaLangText[0][n] = "t" + std::to_string(n);
    }
    App().gaLangText[0][0] = "&Close";
    App().gaLangText[0][57] = "Bitmaps";
    App().gaLangText[0][58] = "Save";
    App().gaLangText[0][59] = "Load";
    App().gaLangText[0][390] = "Raw file";
    App().gaLangText[0][391] = "Raw data";
    App().gaLangText[0][154] = "From/To";
    App().gaLangText[0][62] = "Frame list";
    App().gaLangText[0][61] = "From          To";
    App().gaLangText[0][212] = "Show frames";
    App().gaLangText[0][364] = "monochrome => Bayer";
    App().gaLangText[0][199] = "Browse...";
  }
  void TearDown() override {
    if (Form().IsLoaded()) Form().Unload();
    SaverFixture::TearDown();
  }
  frmFile& Form() { return files.FileDialogForm(); }
  FileDialog& Dialog() { return Form().Model(); }
  QWidget* Window() { return Form().Widget(); }
  // Loads the dialog as the File menu does.
  void Open(Mode mode) {
    FilesState& st = FilesMod();
    const bool save = mode == Mode::SaveRec || mode == Mode::SaveBitmaps;
    if (save) st.gSaveFrameDestination = mode == Mode::SaveRec ? 1 : 0;
    if (!save) st.gLoadFrameSource = mode == Mode::LoadRec ? 2 : 1;
    Dialog().SetSaveFlag(save);
    st.gbolFileDlgFromMenu = true;
    Form().Load();
    st.gbolFileDlgFromMenu = false;
    Form().Show(nullptr);
  }
  void Key(const QString& control, int key, const QString& text = {}) {
    auto* box = FindAs<QLineEdit>(Window(), control);
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(box, &press);
  }
};

TEST_F(FileDialogTest, TheFourModesTakeTheirTitlesCaptionsAndExtensions) {
  struct Case {
    Mode mode;
    std::string title, ok, extension;
    int32_t type;
    const char* shot;
  } cases[] = {
      {Mode::SaveRec, "Raw data - Save", "Save", ".rec", 0, "frmFile_save_rec"},
      {Mode::SaveBitmaps, "Bitmaps - Save", "Save", ".bmp", 1, "frmFile_save_bitmaps"},
      {Mode::LoadBitmaps, "Bitmaps - Load", "Load", ".bmp", 1, "frmFile_load_bitmaps"},
      {Mode::LoadRec, "Raw file - Load", "Load", ".rec", 0, "frmFile_load_rec"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Open(c.mode);
    EXPECT_EQ(Dialog().Title(), c.title);
    EXPECT_EQ(Window()->windowTitle().toStdString(), c.title);
    EXPECT_EQ(Text(Window(), "cmdOK").toStdString(), c.ok);
    EXPECT_EQ(Text(Window(), "txtFileExtension").toStdString(), c.extension);
    EXPECT_EQ(Dialog().chkFileType(), c.type);
    EXPECT_EQ(FindAs<QFrame>(Window(), "picMethod")->isVisible(), c.mode != Mode::LoadRec);
    EXPECT_EQ(!FindAs<QRadioButton>(Window(), "optList")->isHidden(), c.mode != Mode::SaveRec);
    EXPECT_EQ(!FindAs<QCheckBox>(Window(), "chkFileSaveDisplay")->isHidden(),
              c.mode == Mode::SaveRec || c.mode == Mode::SaveBitmaps);
    EXPECT_TRUE(FilesMod().gbolfrmFileLoaded);
    EXPECT_FALSE(Screenshot(Window(), c.shot).isEmpty());
    Form().Unload();
    EXPECT_FALSE(FilesMod().gbolfrmFileLoaded);
  }
}

TEST_F(FileDialogTest, SavingARecWithoutANameSaysSoAndStartsNothing) {
  Open(Mode::SaveRec);
  SetText(Window(), "txtSearchSpec", "");
  ExpectBox("t399", 1);
  EXPECT_TRUE(Press(Window(), "cmdOK"));
  for (const std::string& call : neighbours->log.calls) EXPECT_EQ(call.find("Dis_EnableButtonsForSave"), 0u - 1) << call;
  EXPECT_TRUE(memory.reads.empty());
}

TEST_F(FileDialogTest, AStoredAutoSaveNameGivesItsStem) {
  struct Case {
    std::string stored, text, pattern;
  } cases[] = {
      {"\\frames_230101_120000", "frames", "frames*.rec"},
      {"frames_120000", "frames_120000", "frames_120000*.rec"},
      {"a_b", "a_b", "a_b*.rec"},
  };
  for (const Case& c : cases) {
    FilesMod().AutoSaveParam.strRawFilename = c.stored;
    modAutoSave::SaveAutoSaveParams(ASK_FILENAME);
    Open(Mode::SaveRec);
    EXPECT_EQ(Text(Window(), "txtSearchSpec").toStdString(), c.text) << c.stored;
    EXPECT_EQ(Dialog().c.filListPattern, c.pattern) << c.stored;
    Form().Unload();
  }
  // A text ending in "*" gets no second one.
  Open(Mode::SaveRec);
  SetText(Window(), "txtSearchSpec", "take*");
  Key("txtSearchSpec", Qt::Key_Return);
  EXPECT_EQ(Dialog().c.filListPattern, "take*.rec");
  EXPECT_EQ(Text(Window(), "txtSearchSpec"), "take*");
}

TEST_F(FileDialogTest, AClickedBitmapGivesItsStemAndFrameNumber) {
  for (const char* name : {"frames00012.bmp", "frames00030.bmp", "ab.bmp"}) WriteFile(recFolder / name, "x");
  // The settings the menu's dialog reads: the series' folder, no stem.
  FilesMod().AutoSaveParam.strDriveBmp = "";
  FilesMod().AutoSaveParam.strDirectoryBmp = recFolder.string();
  FilesMod().AutoSaveParam.strFilenameBmp = "";
  for (int16_t key : {ASK_DIRECTORY_BMP, ASK_DRIVE_BMP, ASK_FILENAME_BMP}) modAutoSave::SaveAutoSaveParams(key);
  Open(Mode::SaveBitmaps);
  auto* list = FindAs<QListWidget>(Window(), "filList");
  ASSERT_EQ(list->count(), 3);
  Dialog().txtRange_GotFocus(0);  // the From box had the focus
  Dialog().filList_Click("frames00012.bmp");
  Form().Sync();
  EXPECT_EQ(Text(Window(), "txtSearchSpec"), "frames");
  EXPECT_EQ(Text(Window(), "txtFrom"), "12");  // the mark, as the cut range writes it
  EXPECT_EQ(FilesMod().AutoSaveParam.lngCamFrom, 12);
  Dialog().filList_Click("ab.bmp");
  Form().Sync();
  EXPECT_EQ(Text(Window(), "txtSearchSpec"), "");

  // The standard dialog: folder and stem of the chosen file.
  ui.ExpectSaveFile({true, QString::fromStdString((recFolder / "img00007.bmp").string()), 1});
  EXPECT_TRUE(Press(Window(), "cmdFileDialog"));
  EXPECT_EQ(Dialog().c.dirListPath, recFolder.string());
  EXPECT_EQ(Text(Window(), "txtSearchSpec"), "img");
  ui.ExpectSaveFile({true, "/data/ab.bmp", 1});
  EXPECT_TRUE(Press(Window(), "cmdFileDialog"));
  EXPECT_EQ(Dialog().c.dirListPath, "/data");
  EXPECT_EQ(Text(Window(), "txtSearchSpec"), "");
  SetText(Window(), "txtSearchSpec", "kept");
  ui.ExpectSaveFile({false, {}, 1});
  EXPECT_TRUE(Press(Window(), "cmdFileDialog"));
  EXPECT_EQ(Dialog().c.dirListPath, "/data");
  EXPECT_EQ(Text(Window(), "txtSearchSpec"), "kept");
  ASSERT_FALSE(ui.FileRequests().empty());
  EXPECT_EQ(ui.FileRequests()[0].request.filter, "t320 (.bmp)|*.bmp|t321 (*.*)|*.*");
}

TEST_F(FileDialogTest, TheLastFolderOfTheBitmapDialogs) {
  Open(Mode::LoadBitmaps);
  EXPECT_EQ(qv::platform::LocalPath(FilesMod().gstrLastFilePath), qv::platform::HomeFolder() / "m_bilder");
  Dialog().dirList_Change(recFolder.string());
  EXPECT_EQ(ReadFile(dataFolder / "PaLoad.DAT"), "\"" + recFolder.string() + "\"\r\n");
  EXPECT_FALSE(std::filesystem::exists(dataFolder / "PaSave.DAT"));
  Form().Unload();
  Open(Mode::LoadBitmaps);
  EXPECT_EQ(FilesMod().gstrLastFilePath, recFolder.string());
  Form().Unload();

  Open(Mode::SaveRec);
  Dialog().dirList_Click(recFolder.string());
  Dialog().dirList_Change(recFolder.string());
  EXPECT_FALSE(std::filesystem::exists(dataFolder / "PaSave.DAT"));
  EXPECT_EQ(FilesMod().AutoSaveParam.strDirectory, recFolder.string());
}

TEST_F(FileDialogTest, LongNamesAreShortenedAndTheBayerBoxKeepsOneDigit) {
  Open(Mode::SaveBitmaps);
  Dialog().showBmpFileName("abcdefghijklmnopqrst");
  EXPECT_EQ(Dialog().c.lblCompFile, "abcdefghijklmnopqrst");
  Dialog().compFileWidth = [] { return 100; };
  Dialog().compFileTextWidth = [](const std::string& text) { return static_cast<int32_t>(text.size()) * 10; };
  const std::string name = "/srv/data/img00007.bmp";  // 22 characters, 220 pixels in 100
  Dialog().showBmpFileName(name);
  EXPECT_EQ(Dialog().c.lblCompFile, "..." + name.substr(name.size() - 5));  // 100 x 22 / 220 - 5

  FilesMod().gbolBitmap8Bit = true;
  Cam().CamVers.gFrameSource = FRAME_SOURCE_BITMAP_FILES;
  Form().Unload();
  Open(Mode::LoadBitmaps);
  auto* box = FindAs<QLineEdit>(Window(), "txtBayerStart");
  ASSERT_TRUE(box->isVisible());
  EXPECT_FALSE(Screenshot(Window(), "frmFile_load_bitmaps_bayer").isEmpty());
  const int beeps = ui.Beeps();
  Key("txtBayerStart", Qt::Key_2, "2");
  EXPECT_EQ(box->text(), "2");
  EXPECT_EQ(FilesMod().gintBitmapBayerStart, 2);
  Key("txtBayerStart", Qt::Key_3, "3");
  EXPECT_EQ(box->text(), "3");
  Key("txtBayerStart", Qt::Key_7, "7");
  Key("txtBayerStart", Qt::Key_Backspace);
  EXPECT_EQ(box->text(), "3");
  EXPECT_EQ(ui.Beeps(), beeps);
  Key("txtBayerStart", Qt::Key_X, "x");
  EXPECT_EQ(ui.Beeps(), beeps + 1);
  EXPECT_EQ(FilesMod().gintBitmapBayerStart, 3);
  EXPECT_TRUE(Press(Window(), "chkBayer"));
  EXPECT_TRUE(FilesMod().gbolBitmapBayer);
}

TEST_F(FileDialogTest, LoadingARecShowsItsFrameOrSaysWhyNot) {
  neighbours->main.rawDataError = -20;
  FilesMod().AutoSaveParam.strRecFile = "/srv/none.rec";
  Open(Mode::LoadRec);
  ExpectBox("/srv/none.rec" + QString("t64"), 1);
  EXPECT_TRUE(Press(Window(), "cmdOK"));
  const auto& calls = neighbours->log.calls;
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "ShowFrameFromRawData(buffer,True)"), calls.end());

  // A good file: its frame, the cut range over its frames, the gamma menu.
  SaverHeader(64, 32);
  FilesMod().RawHeader.GammaRed = 1.8;
  const std::string file = (recFolder / "take.rec").string();
  ASSERT_EQ(WriteRecFile(file, 4, {4}), 0);
  RecStreamClass raw;
  neighbours->main.rawFile = &raw;
  neighbours->main.onGetRawData = [&](int32_t& error) -> intptr_t {
    error = 0;
    raw.SetrecstreamFileName(file);
    Cam().CamVers.gFrameSource = FRAME_SOURCE_RAW_FILE;
    const uint8_t* frame = nullptr;
    raw.ReadRSFile(2, file, frame);
    return reinterpret_cast<intptr_t>(frame);
  };
  Dialog().dirList_Change("/");
  SetText(Window(), "txtSearchSpec", "take");
  EXPECT_TRUE(Press(Window(), "cmdOK"));
  EXPECT_NE(std::find(calls.begin(), calls.end(), "ShowFrameFromRawData(buffer,True)"), calls.end());
  EXPECT_EQ(KGRAB::CutRangeFrom(-1), 1);
  EXPECT_EQ(KGRAB::CutRangeTo(-1), 4);
  EXPECT_TRUE(neighbours->main.GammaCorrectionMenuChecked());
  EXPECT_EQ(FilesMod().AutoSaveParam.strDrive, "");  // loaded from "/": the empty drive
  EXPECT_EQ(FilesMod().AutoSaveParam.strDirectory, "/");
  EXPECT_EQ(FilesMod().AutoSaveParam.strRawFilename, "take");
  raw.RSRecStream_FreeRecord();
  neighbours->main.rawFile = nullptr;
}

TEST_F(FileDialogTest, SavingARecRunsTheSaveBetweenTheMainWindowsLocks) {
  FilesMod().AutoSaveParam.strDrive = "";
  FilesMod().AutoSaveParam.strDirectory = recFolder.string();
  Open(Mode::SaveRec);
  Dialog().dirList_Change(recFolder.string());
  SetText(Window(), "txtSearchSpec", "take");
  SetText(Window(), "txtFrom", "1");
  SetText(Window(), "txtTo", "8");
  std::vector<int16_t> states;
  memory.beforeRead = [&](int32_t frame) {
    states.push_back(App().gLastAction);
    if (frame == 5) Press(Window(), "cmdCancel");  // stops after the current frame
  };
  neighbours->log.calls.clear();
  EXPECT_TRUE(Press(Window(), "cmdOK"));
  EXPECT_EQ(states, (std::vector<int16_t>(5, 8)));
  EXPECT_EQ(App().gLastAction, 0);
  const auto& calls = neighbours->log.calls;
  const auto off = std::find(calls.begin(), calls.end(), "Dis_EnableButtonsForSave(False,False)");
  const auto on = std::find(calls.begin(), calls.end(), "Dis_EnableButtonsForSave(True,False)");
  EXPECT_NE(off, calls.end());
  EXPECT_NE(on, calls.end());
  EXPECT_LT(off, on);
  EXPECT_EQ(RecCheck((recFolder / "take.rec").string(), ExpectedFrames({1, 2, 3, 4, 5}))["whole_frames"].toInt(), 5);
  QTest::qWait(1);  // the cancel's unload runs
  EXPECT_FALSE(Form().IsLoaded());
  EXPECT_EQ(FilesMod().gSaveFrameDestination, 0);
}

TEST_F(FileDialogTest, UnloadingPutsTheMenuGlobalsBack) {
  Cam().CamVers.gFrameSource = FRAME_SOURCE_CAMERA;
  Open(Mode::LoadRec);
  Form().Unload();
  EXPECT_EQ(FilesMod().gLoadFrameSource, FRAME_SOURCE_CAMERA);
  Open(Mode::SaveBitmaps);
  FilesMod().gSaveFrameDestination = 1;
  Form().Unload();
  EXPECT_EQ(FilesMod().gSaveFrameDestination, 0);
  EXPECT_TRUE(FilesMod().gbolFileAbort);
  EXPECT_FALSE(FilesMod().gbolNoFrameDisplay);
}

}  // namespace
