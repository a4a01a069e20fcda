#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QScrollBar>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QTreeView>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "AppState.h"
#include "ControlRef.h"
#include "CamState.h"
#include "Environment.h"
#include "FilesState.h"
#include "display/DisplayHelpers.h"
#include "filedialog/FileDialog.h"
#include "filedialog/frmFile.h"
#include "forms/MessageBox.h"
#include "neighbours/MainWindow.h"
#include "takegeo/frmSetTakeGeo.h"
#include "texts/SaveTexts.h"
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
using qv::ui::testing::WaitUntil;
using qv::ui::testing::Text;

// The File menu's four ways into the dialog.
enum class Mode { SaveRec, SaveBitmaps, LoadBitmaps, LoadRec };

class FileDialogTest : public SaverFixture {
 protected:
  void SetUp() override {
    SaverFixture::SetUp();
    for (int n : {0, 57, 58, 59, 61, 62, 64, 154, 199, 212, 319, 320, 321, 364, 390, 391, 397, 398, 399, 401}) {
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
  QTreeView* Tree() { return FindAs<QTreeView>(Window(), "dirList"); }
  QFileSystemModel* Folders() { return qobject_cast<QFileSystemModel*>(Tree()->model()); }
  // Whether the tree has read every subfolder of `folder`.
  bool AllRead(const QString& folder) {
    const int onDisk = static_cast<int>(QDir(folder).entryList(QDir::AllDirs | QDir::NoDotAndDotDot).size());
    const QModelIndex index = Folders()->index(folder);
    return index.isValid() && Folders()->rowCount(index) == onDisk;
  }
  // The row of `folder`, read and within the tree's window.
  QRect RowInView(const QString& folder) {
    QRect rect;
    qv::ui::testing::WaitUntil([&] {
      // Shown as a folder once the tree has read the folder above it.
      const QModelIndex index = Folders()->index(folder);
      if (!index.isValid() || !AllRead(QFileInfo(folder).path()) || !Folders()->hasChildren(index)) return false;
      rect = Tree()->visualRect(index);
      if (!rect.isValid()) return false;
      if (Tree()->viewport()->rect().contains(rect)) return true;
      // As the operator drags the scroll bar until the row is there.
      Tree()->scrollTo(index, QAbstractItemView::PositionAtCenter);
      return false;
    });
    return rect;
  }
  // The operator opens the folders from `from` down to the parent of
  // `folder` by clicks on their branch marks, then clicks `folder`'s row
  // where it is half cut off at the tree's bottom edge when the tree can
  // show it so (a press there would scroll the tree), else in its middle.
  void ChooseInTree(const std::filesystem::path& from, const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> steps;
    for (std::filesystem::path p = folder.parent_path(); p != from.parent_path() && p != p.root_path();
         p = p.parent_path()) {
      steps.insert(steps.begin(), p);
      if (p == from) break;
    }
    for (const std::filesystem::path& step : steps) {
      const QString path = QString::fromStdString(step.string());
      const QRect rect = RowInView(path);
      ASSERT_TRUE(rect.isValid()) << step;
      // A click on the row's branch mark opens a closed folder; the tree
      // reads it, and the row stays under the pointer.
      if (!Tree()->isExpanded(Folders()->index(path))) {
        bool loaded = false;
        const QMetaObject::Connection watch = QObject::connect(
            Folders(), &QFileSystemModel::directoryLoaded, [&](const QString& folder) { loaded |= folder == path; });
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {},
                          QPoint(rect.x() - Tree()->indentation() / 2, rect.center().y()));
        EXPECT_TRUE(qv::ui::testing::WaitUntil([&] { return loaded; })) << step;
        QCoreApplication::processEvents();
        QObject::disconnect(watch);
        EXPECT_EQ(Tree()->visualRect(Folders()->index(path)), rect) << step << ": the row moved under the pointer";
      }
      ASSERT_TRUE(qv::ui::testing::WaitUntil([&] { return Tree()->isExpanded(Folders()->index(path)) && AllRead(path); }))
          << step << " expanded " << Tree()->isExpanded(Folders()->index(path)) << " rows "
          << Folders()->rowCount(Folders()->index(path)) << " at " << rect.x() << "," << rect.y() << " current "
          << Folders()->filePath(Tree()->currentIndex()).toStdString();
    }
    const QString path = QString::fromStdString(folder.string());
    QRect rect = RowInView(path);
    ASSERT_TRUE(rect.isValid());
    QScrollBar* bar = Tree()->verticalScrollBar();
    const int bottom = Tree()->viewport()->height();
    for (int value = bar->minimum(); value <= bar->maximum(); ++value) {
      bar->setValue(value);
      const QRect at = Tree()->visualRect(Folders()->index(path));
      if (at.top() < bottom - 2 && at.bottom() >= bottom) {
        rect = at;
        break;
      }
    }
    if (rect.bottom() >= bottom) {
      cutRow = true;
      rect.setBottom(bottom - 1);
    } else {
      rect = RowInView(path);
    }
    lastPoint = rect.center();
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, lastPoint);
    QCoreApplication::processEvents();
  }
  bool cutRow = false;  // the last click was on a row cut off at the bottom
  QPoint lastPoint;     // where it was, in the tree's window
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
      // After a raw file's loading, which shows no method panel.
      {Mode::SaveBitmaps, "Bitmaps - Save", "Save", ".bmp", 1, "frmFile_save_bitmaps_after_loading"},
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
  // A name of the operator's own, without a frame number, is the stem of
  // the series to save.
  for (const auto& [chosen, stem] : {std::pair{"/data/ab.bmp", "ab"}, std::pair{"/data/desk.bmp", "desk"},
                                     std::pair{"/data/landscape.bmp", "landscape"}}) {
    ui.ExpectSaveFile({true, chosen, 1});
    EXPECT_TRUE(Press(Window(), "cmdFileDialog"));
    EXPECT_EQ(Dialog().c.dirListPath, "/data");
    EXPECT_EQ(Text(Window(), "txtSearchSpec"), stem) << chosen;
  }
  SetText(Window(), "txtSearchSpec", "kept");
  ui.ExpectSaveFile({false, {}, 1});
  EXPECT_TRUE(Press(Window(), "cmdFileDialog"));
  EXPECT_EQ(Dialog().c.dirListPath, "/data");
  EXPECT_EQ(Text(Window(), "txtSearchSpec"), "kept");
  ASSERT_FALSE(ui.FileRequests().empty());
  EXPECT_EQ(ui.FileRequests()[0].request.filter, "t320 (.bmp)|*.bmp|t321 (*.*)|*.*");
}

// Loading takes a series by one of its files: the stem is what stands
// before the frame number, whatever the name's last five characters are.
TEST_F(FileDialogTest, TheLoadingDialogTakesTheStemBeforeTheFrameNumber) {
  Open(Mode::LoadBitmaps);
  for (const auto& [chosen, stem] : {std::pair{"/data/img00007.bmp", "img"}, std::pair{"/data/desk.bmp", ""},
                                     std::pair{"/data/landscape.bmp", "land"}}) {
    ui.ExpectOpenFile({true, chosen, 1});
    EXPECT_TRUE(Press(Window(), "cmdFileDialog"));
    EXPECT_EQ(Text(Window(), "txtSearchSpec"), stem) << chosen;
  }
}

// A click on a folder of the tree selects it and lists its files; the tree
// stays on it (the folder list's path changes with a double click).
TEST_F(FileDialogTest, AClickedFolderStaysSelectedInTheTree) {
  std::filesystem::create_directories(recFolder / "first");
  std::filesystem::create_directories(recFolder / "second");
  Open(Mode::SaveBitmaps);
  // A file the list's pattern takes, whatever stem the settings gave it.
  std::string listed = Dialog().c.filListPattern;
  for (char& ch : listed) ch = ch == '*' ? 'x' : ch;
  WriteFile(recFolder / "second" / listed, "x");
  Dialog().dirList_Change((recFolder / "first").string());
  Form().Sync();
  auto* tree = FindAs<QTreeView>(Window(), "dirList");
  ASSERT_NE(tree, nullptr);
  auto* folders = qobject_cast<QFileSystemModel*>(tree->model());
  ASSERT_NE(folders, nullptr);
  const QString second = QString::fromStdString((recFolder / "second").string());
  // The tree reads its folders as they are shown.
  ASSERT_TRUE(qv::ui::testing::WaitUntil([&] {
    const QModelIndex index = folders->index(second);
    if (!index.isValid()) return false;
    tree->scrollTo(index);
    return tree->visualRect(index).isValid();
  }));
  const QModelIndex index = folders->index(second);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
  QCoreApplication::processEvents();  // the click is handled once it is done
  EXPECT_EQ(folders->filePath(tree->currentIndex()), second);
  EXPECT_EQ(Dialog().c.filListPath, second.toStdString());
  EXPECT_EQ(Dialog().c.filListItems, (std::vector<std::string>{listed}));
  // The tree has one chosen folder: the one clicked is the dialog's folder.
  EXPECT_EQ(Dialog().c.dirListPath, second.toStdString());
  Screenshot(Window(), "frmFile_folder_clicked");
}

// The label of the composed name or the end text shows nothing of an
// earlier opening's work ("File saved." of the save before).
TEST_F(FileDialogTest, ANewOpeningShowsNothingOfTheLastOnesWork) {
  Open(Mode::SaveRec);
  Dialog().SetCompFileCaption("saved");
  EXPECT_EQ(Text(Window(), "lblCompFile"), "saved");
  Form().Unload();
  Open(Mode::SaveBitmaps);
  EXPECT_EQ(Text(Window(), "lblCompFile").trimmed(), "");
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
  EXPECT_EQ(FilesMod().AutoSaveParam.strDrive, "/");  // loaded from "/": the root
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
    if (frame == 4) Screenshot(Window(), "frmFile_save_rec_running");
    if (frame == 5) Press(Window(), "cmdCancel");  // stops after the current frame
  };
  // The save's yields run the pending events, as the program's message loop
  // does: Close's unload takes the window away while OK's handler still runs.
  waits->OnClockMoved([](int64_t) { QCoreApplication::processEvents(); });
  neighbours->log.calls.clear();
  EXPECT_TRUE(Press(Window(), "cmdOK"));
  EXPECT_FALSE(Form().IsLoaded()) << "unloaded during the save";
  EXPECT_EQ(states, (std::vector<int16_t>(5, 8)));
  EXPECT_EQ(App().gLastAction, 0);
  const auto& calls = neighbours->log.calls;
  const auto off = std::find(calls.begin(), calls.end(), "Dis_EnableButtonsForSave(False,False)");
  const auto on = std::find(calls.begin(), calls.end(), "Dis_EnableButtonsForSave(True,False)");
  EXPECT_NE(off, calls.end());
  EXPECT_NE(on, calls.end());
  EXPECT_LT(off, on);
  EXPECT_EQ(RecCheck((recFolder / "take.rec").string(), ExpectedFrames({1, 2, 3, 4, 5}))["whole_frames"].toInt(), 5);
  EXPECT_EQ(FilesMod().gSaveFrameDestination, 0);
}

// The camera stops answering after frame 4 of 8: the box names the file and
// how many frames it holds, and the dialog's status says the same instead of
// "File saved.".
TEST_F(FileDialogTest, ASaveCutShortByTheCameraSaysHowManyFramesTheFileHolds) {
  FilesMod().AutoSaveParam.strDrive = "";
  FilesMod().AutoSaveParam.strDirectory = recFolder.string();
  Open(Mode::SaveRec);
  Dialog().dirList_Change(recFolder.string());
  SetText(Window(), "txtSearchSpec", "take");
  SetText(Window(), "txtFrom", "1");
  SetText(Window(), "txtTo", "8");
  memory.failingReads = {5, 6, 7, 8};
  const std::string file = (recFolder / "take.rec").string();
  ExpectBox(QString::fromStdString(file + "\r\n4 of 8 frames saved: the camera did not answer"), 1);
  EXPECT_TRUE(Press(Window(), "cmdOK"));
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(Text(Window(), "lblCompFile"), "4 of 8 frames saved: the camera did not answer");
  EXPECT_FALSE(Screenshot(Window(), "frmFile_save_rec_short").isEmpty());
  EXPECT_EQ(RecCheck(file, ExpectedFrames({1, 2, 3, 4}))["whole_frames"].toInt(), 4);
  // Every frame there: "File saved.".
  memory.failingReads.clear();
  ExpectBox(QString::fromStdString(file + " exists. Overwrite?"), 6);
  EXPECT_TRUE(Press(Window(), "cmdOK"));
  EXPECT_EQ(Text(Window(), "lblCompFile"), "saved");
  EXPECT_EQ(RecCheck(file)["whole_frames"].toInt(), 8);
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

TEST_F(FileDialogTest, TheTextBoxesDropOtherKeysWithABeep) {
  struct Case {
    void (FileDialog::*press)(int16_t&);
    char key;
    bool kept;
  } cases[] = {
      {&FileDialog::txtSearchSpec_KeyPress, 'a', true},  {&FileDialog::txtSearchSpec_KeyPress, '7', true},
      {&FileDialog::txtSearchSpec_KeyPress, '*', true},  {&FileDialog::txtSearchSpec_KeyPress, '_', true},
      {&FileDialog::txtSearchSpec_KeyPress, '-', true},  {&FileDialog::txtSearchSpec_KeyPress, '+', true},
      {&FileDialog::txtSearchSpec_KeyPress, ' ', true},  {&FileDialog::txtSearchSpec_KeyPress, '.', true},
      {&FileDialog::txtSearchSpec_KeyPress, 8, true},    {&FileDialog::txtSearchSpec_KeyPress, '/', false},
      {&FileDialog::txtSearchSpec_KeyPress, '?', false}, {&FileDialog::txtSearchSpec_KeyPress, '\\', false},
      {&FileDialog::txtFileExtension_KeyPress, '.', true}, {&FileDialog::txtFileExtension_KeyPress, 'b', true},
      {&FileDialog::txtFileExtension_KeyPress, '*', true}, {&FileDialog::txtFileExtension_KeyPress, 8, true},
      {&FileDialog::txtFileExtension_KeyPress, '_', false}, {&FileDialog::txtFileExtension_KeyPress, ' ', false},
  };
  Open(Mode::SaveBitmaps);
  for (const Case& c : cases) {
    const int beeps = ui.Beeps();
    int16_t key = c.key;
    (Dialog().*c.press)(key);
    EXPECT_EQ(key != 0, c.kept) << int(c.key);
    EXPECT_EQ(ui.Beeps() - beeps, c.kept ? 0 : 1) << int(c.key);
  }
  // Enter applies an allowed extension and beeps at another; leaving the
  // box with another one beeps and keeps it.
  Dialog().c.txtSearchSpec = "shot";
  Dialog().c.txtFileExtension = ".rec";
  int16_t enter = 13;
  Dialog().txtFileExtension_KeyPress(enter);
  EXPECT_EQ(enter, 0);
  EXPECT_EQ(Dialog().c.filListPattern, "shot*.rec");
  const int beeps = ui.Beeps();
  Dialog().c.txtFileExtension = ".tif";
  enter = 13;
  Dialog().txtFileExtension_KeyPress(enter);
  EXPECT_EQ(Dialog().c.filListPattern, "shot*.rec");
  Dialog().txtFileExtension_LostFocus();
  EXPECT_EQ(ui.Beeps(), beeps + 2);
  EXPECT_EQ(Dialog().c.txtFileExtension, ".tif");
  EXPECT_EQ(Dialog().chkFileType(), 1) << "the mode stays";
}

// The range boxes as an operator edits them: Ctrl+A in a digits-only box
// selects its text, and the digit typed then replaces it; a box emptied with
// Delete and left is taken over as a typed one. Esc closes the dialog as
// Cancel does.
TEST_F(FileDialogTest, TheEditingKeysPassTheRangeBoxesAndEscClosesAsCancel) {
  Open(Mode::SaveBitmaps);
  QWidget* w = Window();
  QApplication::setActiveWindow(w);
  auto* from = FindAs<QLineEdit>(w, "txtFrom");
  auto* to = FindAs<QLineEdit>(w, "txtTo");
  ASSERT_NE(to, nullptr);
  from->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(WaitUntil([&] { return from->hasFocus(); }));
  QTest::keyClick(from, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(from, "5");
  QTest::keyClick(from, Qt::Key_Tab);
  EXPECT_EQ(from->text(), "5");
  QTest::mouseClick(to, Qt::LeftButton, {}, QPoint(to->width() - 4, to->height() / 2));
  ASSERT_TRUE(WaitUntil([&] { return to->hasFocus(); }));
  QCoreApplication::processEvents();
  to->end(false);  // the click put the caret behind the text
  QTest::keyClick(to, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(to, "7");
  EXPECT_EQ(to->text(), "7") << "Ctrl+A selected the box";
  EXPECT_EQ(ui.Beeps(), 0);
  QTest::keyClick(to, Qt::Key_Tab);  // taken over
  to->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(WaitUntil([&] { return to->hasFocus(); }));
  QTest::keyClick(to, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(to, Qt::Key_Delete);
  EXPECT_EQ(Dialog().c.txtTo, "");
  QTest::keyClick(to, Qt::Key_Tab);
  EXPECT_NE(Dialog().c.txtTo, "") << "the emptied box was taken over when it was left, as a typed one";

  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr);
  QTest::keyClick(focused, Qt::Key_Escape);
  EXPECT_TRUE(WaitUntil([&] { return !Form().IsLoaded(); })) << "Esc closes the dialog";
  EXPECT_TRUE(FilesMod().gbolFileAbort) << "as Cancel does";
}

// OK pressed by its mnemonic while a range box still has the focus: the
// box is never left, yet the save takes the range typed into it, limited to
// the recording as leaving the box would limit it.
TEST_F(FileDialogTest, OkTakesTheRangeTypedIntoTheBoxThatStillHasTheFocus) {
  App().gaLangText[0][58] = "&Save";
  layout.lastFrame = 8;  // the recording's last frame
  FilesMod().AutoSaveParam.strDrive = "";
  FilesMod().AutoSaveParam.strDirectory = recFolder.string();
  Open(Mode::SaveRec);
  Dialog().dirList_Change(recFolder.string());
  QWidget* w = Window();
  QApplication::setActiveWindow(w);
  auto* name = FindAs<QLineEdit>(w, "txtSearchSpec");
  auto* from = FindAs<QLineEdit>(w, "txtFrom");
  auto* to = FindAs<QLineEdit>(w, "txtTo");
  ASSERT_TRUE(name != nullptr && from != nullptr && to != nullptr);
  const auto typeInto = [&](QLineEdit* box, const char* text) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
    ASSERT_TRUE(WaitUntil([&] { return box->hasFocus(); }));
    QCoreApplication::processEvents();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
  };
  typeInto(name, "take");
  typeInto(from, "2");
  // A stop beyond the recording typed, and OK by Alt+S.
  typeInto(to, "99");
  const std::string file = (recFolder / "take.rec").string();
  QTest::keyClick(to, Qt::Key_S, Qt::AltModifier);
  ASSERT_TRUE(WaitUntil([&] { return Text(w, "lblCompFile") == "saved"; }));
  EXPECT_TRUE(to->hasFocus()) << "the box was never left";
  EXPECT_EQ(to->text(), "8") << "limited to the recording's last frame";
  EXPECT_EQ(RecCheck(file, ExpectedFrames({2, 3, 4, 5, 6, 7, 8}))["whole_frames"].toInt(), 7);
}

TEST_F(FileDialogTest, ThePointerIsBusyWhileTheFileListIsFilled) {
  Open(Mode::SaveBitmaps);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "loading gave the pointer back";
  std::vector<int> shapes;  // the pointer's shape at each change
  const auto view = Dialog().setBusy;
  Dialog().setBusy = [&](bool busy) {
    view(busy);
    const QCursor* cursor = QApplication::overrideCursor();
    shapes.push_back(cursor == nullptr ? -1 : cursor->shape());
  };
  SetText(Window(), "txtSearchSpec", "shot");
  Key("txtSearchSpec", Qt::Key_Return);
  Dialog().dirList_Click(recFolder.string());
  EXPECT_EQ(shapes, (std::vector<int>{Qt::WaitCursor, -1, Qt::WaitCursor, -1}));
}

TEST_F(FileDialogTest, LoadingARecSaysWhichFileFailedAndWhy) {
  struct Case {
    int32_t error;
    std::string message;  // after the file's name
    bool composed;        // the name composed before the read
  } cases[] = {{-21, "t399", true}, {-20, "t64", false}, {-31, "t398", false}, {-22, "t401", false}, {-7, "", false}};
  FilesMod().AutoSaveParam.strRecFile = "/srv/none.rec";
  Open(Mode::LoadRec);
  Dialog().dirList_Change(recFolder.string());
  SetText(Window(), "txtSearchSpec", "take");
  for (const Case& c : cases) {
    neighbours->main.rawDataError = c.error;
    const std::string name = c.composed ? (recFolder / "take").string() : "/srv/none.rec";
    ExpectBox(QString::fromStdString(name + c.message), 1);
    EXPECT_TRUE(Press(Window(), "cmdOK"));
    EXPECT_EQ(ui.Boxes().back().style, uint32_t{KGRAB::vbExclamation}) << c.error;
  }
  const auto& calls = neighbours->log.calls;
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "ShowFrameFromRawData(buffer,True)"), calls.end());
}

TEST_F(FileDialogTest, TheRecStandardDialogOpensAndTakesTheStem) {
  FilesMod().AutoSaveParam.strDrive = "C:\\";
  Open(Mode::LoadRec);
  ui.ExpectOpenFile({true, QString::fromStdString((recFolder / "take.rec").string()), 1});
  EXPECT_TRUE(Press(Window(), "cmdFileDialog"));
  ASSERT_EQ(ui.FileRequests().size(), 1u);
  EXPECT_EQ(ui.FileRequests()[0].request.title, "Raw-files");
  EXPECT_EQ(ui.FileRequests()[0].request.filter, "Raw-files (*.rec)|*.rec|t321 (*.*)|*.*");
  EXPECT_EQ(FilesMod().AutoSaveParam.strDrive, "C:");
  EXPECT_EQ(Dialog().c.dirListPath, recFolder.string());
  EXPECT_EQ(Text(Window(), "txtSearchSpec"), "take");
}

TEST_F(FileDialogTest, FoldersThatCannotBeReadKeepTheListsWhereTheyWere) {
  Open(Mode::SaveBitmaps);
  Dialog().dirList_Change(recFolder.string());
  const std::string drive = Dialog().c.drvListDrive;
  Dialog().drvList_Change("/no/such/drive");
  EXPECT_EQ(Dialog().c.drvListDrive, drive);
  EXPECT_EQ(Dialog().c.dirListPath, recFolder.string());
  const std::string gone = (recFolder / "gone").string();
  ExpectBox(QString::fromStdString(gone + ": " + std::strerror(ENOENT)), 1);
  Dialog().dirList_Click(gone);
  ASSERT_FALSE(ui.Boxes().empty());
  EXPECT_EQ(ui.Boxes().back().style, 16u);
}

TEST_F(FileDialogTest, ARecSavesRangeIsCheckedAgainstTheFreeSpace) {
  // Room for about one frame of 64 x 32: a range of two does not fit.
  SaverHeader(64, 32);
  freeBytes = 3 * 1024;
  struct Case {
    Mode mode;
    size_t boxes;
  } cases[] = {{Mode::SaveRec, 1}, {Mode::SaveBitmaps, 0}};
  for (const Case& c : cases) {
    Open(c.mode);
    const size_t before = ui.Boxes().size();
    if (c.boxes != 0) ExpectBox("t397", 1);
    Dialog().c.txtFrom = "1";
    Dialog().txtRange_GotFocus(1);
    Dialog().c.txtTo = "9";
    int16_t digit = '9';
    Dialog().txtRange_KeyPress(1, digit);
    int16_t enter = 13;
    Dialog().txtRange_KeyPress(1, enter);
    EXPECT_EQ(enter, 0);
    EXPECT_EQ(ui.Boxes().size() - before, c.boxes);
    Form().Unload();
  }
}

TEST_F(FileDialogTest, TheDialogIsPlacedBelowThePictureWithTheHelpOfItsMode) {
  neighbours->main.SetControlProperty("picRingInfo", -1, MainWindow::ControlProp::Top, 1200);
  neighbours->main.SetControlProperty("picRingInfo", -1, MainWindow::ControlProp::Height, 3000);
  App().gaToolTipText[193] = "the play list";
  struct Case {
    Mode mode;
    uint32_t help;
  } cases[] = {{Mode::SaveBitmaps, 3500}, {Mode::LoadBitmaps, 3000}};
  for (const Case& c : cases) {
    Open(c.mode);
    EXPECT_NEAR(Form().Top(), 1200 + 3000 + 800, 15) << "to a pixel";
    EXPECT_EQ(qv::ui::ControlRef(Window()).HelpContextID(), c.help);
    for (const char* name : {"txtFrom", "optList", "lstFrames", "cmdOK"})
      EXPECT_EQ(qv::ui::FindControl(Window(), name).HelpContextID(), 0u) << name;
    EXPECT_EQ(FindAs<QRadioButton>(Window(), "optList")->toolTip(), "the play list");
    EXPECT_EQ(FindAs<QListWidget>(Window(), "lstFrames")->toolTip(), "the play list");
    Form().Unload();
  }
}

TEST_F(FileDialogTest, ASaveClosesTheExportDialogsAndTheDisplayCanBeSwitchedWhileItRuns) {
  files.TakeGeometryForm().Load();
  ASSERT_TRUE(FilesMod().gSetTakeGeoFormOpen);
  Open(Mode::SaveBitmaps);
  Dialog().dirList_Change(recFolder.string());
  SetText(Window(), "txtSearchSpec", "shot");
  SetText(Window(), "txtFrom", "1");
  SetText(Window(), "txtTo", "3");
  // The picture neighbour writes nothing: each frame's "not written"
  // question is answered Yes, so the save goes on.
  App().gaLangText[0][66] = "|66";
  App().gaLangText[0][67] = "|67";
  for (int frame : {1, 2, 3}) {
    const std::string file = (recFolder / ("shot0000" + std::to_string(frame) + ".bmp")).string();
    ExpectBox(QString::fromStdString(file + "|66|67"), 6);
  }
  std::vector<bool> noDisplay;
  memory.beforeRead = [&](int32_t frame) {
    noDisplay.push_back(FilesMod().gbolNoFrameDisplay);
    if (frame == 2) Press(Window(), "chkFileSaveDisplay");  // switched on
  };
  EXPECT_TRUE(Press(Window(), "cmdOK"));
  EXPECT_FALSE(files.TakeGeometryForm().IsLoaded());
  EXPECT_FALSE(FilesMod().gSetTakeGeoFormOpen);
  EXPECT_EQ(noDisplay, (std::vector<bool>{true, true, false}));
  EXPECT_FALSE(FilesMod().gbolNoFrameDisplay) << "after the save";
  // Outside a save the box leaves the display on.
  Press(Window(), "chkFileSaveDisplay");
  EXPECT_FALSE(FilesMod().gbolNoFrameDisplay);
}

// The standard dialog's name lists the files of its stem, as a typed name
// does, and after a save the list shows the file it wrote.
TEST_F(FileDialogTest, TheFileListShowsTheChosenNamesFilesAndWhatASaveWrote) {
  WriteFile(recFolder / "other.rec", "x");
  Open(Mode::SaveRec);
  ui.ExpectSaveFile({true, QString::fromStdString((recFolder / "take.rec").string()), 1});
  EXPECT_TRUE(Press(Window(), "cmdFileDialog"));
  EXPECT_EQ(Dialog().c.dirListPath, recFolder.string());
  EXPECT_EQ(Text(Window(), "txtSearchSpec"), "take");
  EXPECT_EQ(Dialog().c.filListPattern, "take*.rec");
  auto* list = FindAs<QListWidget>(Window(), "filList");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 0) << "other.rec is not of the name";
  SetText(Window(), "txtFrom", "1");
  SetText(Window(), "txtTo", "2");
  EXPECT_TRUE(Press(Window(), "cmdOK"));
  ASSERT_TRUE(Form().IsLoaded());
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), "take.rec");
  Screenshot(Window(), "frmFile_saved_file_listed");
}

// The folder tree opens at the folder of the last save, in view and
// selected, once it has read the folders above it.
TEST_F(FileDialogTest, TheFolderTreeOpensAtTheLastSavesFolder) {
  const std::filesystem::path deep = recFolder / "day1" / "take";
  std::filesystem::create_directories(deep);
  FilesMod().AutoSaveParam.strDrive = "/";
  FilesMod().AutoSaveParam.strDirectory = deep.string() + "/";
  for (int16_t key : {ASK_DIRECTORY, ASK_DRIVE}) modAutoSave::SaveAutoSaveParams(key);
  Open(Mode::SaveRec);
  ASSERT_EQ(Dialog().c.dirListPath, deep.string());
  auto* tree = FindAs<QTreeView>(Window(), "dirList");
  ASSERT_NE(tree, nullptr);
  auto* folders = qobject_cast<QFileSystemModel*>(tree->model());
  ASSERT_NE(folders, nullptr);
  const QString wanted = QString::fromStdString(deep.string());
  auto inView = [&] {
    const QModelIndex index = folders->index(wanted);
    const QRect rect = tree->visualRect(index);
    return tree->currentIndex() == index && rect.isValid() && tree->viewport()->rect().contains(rect.center());
  };
  // The tree reads the folders above it one after the other, their rows
  // coming as they are read: it is in view once all are there.
  auto allRead = [&] {
    for (QString folder = QFileInfo(wanted).path();; folder = QFileInfo(folder).path()) {
      const int onDisk = static_cast<int>(QDir(folder).entryList(QDir::AllDirs | QDir::NoDotAndDotDot).size());
      if (folders->rowCount(folders->index(folder)) != onDisk) return false;
      if (folder == "/") return true;
    }
  };
  EXPECT_TRUE(qv::ui::testing::WaitUntil([&] { return allRead() && inView(); }, 20000))
      << "read: " << allRead() << ", in view: " << inView();
  Screenshot(Window(), "frmFile_tree_at_the_last_folder");
}

TEST_F(FileDialogTest, AShortenedNameIsMeasuredOncePerLength) {
  Open(Mode::SaveBitmaps);
  int measured = 0;
  Dialog().compFileWidth = [] { return 100; };
  Dialog().compFileTextWidth = [&](const std::string& text) {
    ++measured;
    return static_cast<int32_t>(text.size()) * 10;
  };
  const std::string a = "/srv/data/img0007.bmp", b = "/srv/data/abc0008.bmp";  // 21 characters
  Dialog().showBmpFileName(a);
  EXPECT_EQ(Dialog().c.lblCompFile, "..." + a.substr(a.size() - 5));  // 100 x 21 / 210 - 5
  Dialog().showBmpFileName(b);
  EXPECT_EQ(Dialog().c.lblCompFile, "..." + b.substr(b.size() - 5));
  EXPECT_EQ(measured, 1);
  Dialog().showBmpFileName(a + "x");
  EXPECT_EQ(measured, 2);
}

}  // namespace

namespace {

// A folder five levels down, names with blanks and letters beyond ASCII,
// among sibling folders enough to fill the tree: chosen in the tree with
// the mouse as an operator does (each level opened by a click on its
// branch mark, the last one clicked where its row is cut off at the tree's
// edge, so that a press there would scroll the tree), it is the folder the .rec goes into,
// the dialog says so, and the load dialog loads it back from the same
// folder chosen the same way.
TEST_F(FileDialogTest, AFolderChosenInTheTreeIsTheOneSavedIntoAndLoadedFrom) {
  const std::filesystem::path first = recFolder / "Erste Ebene";
  std::filesystem::path deep = first;
  for (const char* name : {"zweite Stufe \xC3\xA4", "Dritte \xC3\xB6 \xC3\x9C", "vier \xC3\x9F", "F\xC3\xBCnfte \xC3\xA9"}) {
    for (int k = 0; k < 4; ++k) std::filesystem::create_directories(deep / ("Nachbar " + std::to_string(k)));
    deep /= name;
  }
  std::filesystem::create_directories(deep);
  // The last save went into a folder beside and below the first level: the
  // tree opens there, and keeps it in view while it reads the folders above
  // it, until the operator works the tree.
  const std::filesystem::path last = recFolder / "Zweig" / "tief";
  std::filesystem::create_directories(last);
  FilesMod().AutoSaveParam.strDrive = "/";
  FilesMod().AutoSaveParam.strDirectory = last.string() + "/";
  for (int16_t key : {ASK_DIRECTORY, ASK_DRIVE}) modAutoSave::SaveAutoSaveParams(key);

  Open(Mode::SaveRec);
  ASSERT_EQ(Dialog().c.dirListPath, last.string());
  ASSERT_TRUE(qv::ui::testing::WaitUntil([&] {
    const QModelIndex shown = Folders()->index(QString::fromStdString(last.string()));
    return AllRead(QString::fromStdString(recFolder.string())) && Tree()->currentIndex() == shown &&
           Tree()->viewport()->rect().contains(Tree()->visualRect(shown).center());
  }));
  ASSERT_NO_FATAL_FAILURE(ChooseInTree(first, deep));
  const QString chosen = Folders()->filePath(Tree()->currentIndex());
  EXPECT_EQ(chosen.toStdString(), deep.string()) << "the row under the pointer is the one chosen";
  EXPECT_EQ(Dialog().c.dirListPath, deep.string());
  EXPECT_EQ(Dialog().c.filListPath, deep.string());
  EXPECT_TRUE(cutRow) << "the tree could show the row only whole";
  // The row stays under the pointer: a double click there opens it, not
  // the row that a scroll would have moved there.
  EXPECT_EQ(Folders()->filePath(Tree()->indexAt(lastPoint)).toStdString(), deep.string());
  QTest::mouseDClick(Tree()->viewport(), Qt::LeftButton, {}, lastPoint);
  QCoreApplication::processEvents();
  EXPECT_EQ(Dialog().c.dirListPath, deep.string());
  EXPECT_EQ(Folders()->filePath(Tree()->currentIndex()).toStdString(), deep.string());
  Screenshot(Window(), "frmFile_deep_folder_chosen");
  SetText(Window(), "txtSearchSpec", "take");
  SetText(Window(), "txtFrom", "1");
  SetText(Window(), "txtTo", "3");
  EXPECT_TRUE(Press(Window(), "cmdOK"));
  const std::string file = (deep / "take.rec").string();
  ASSERT_TRUE(std::filesystem::exists(file)) << "not in the folder chosen";
  EXPECT_FALSE(std::filesystem::exists(first / "take.rec"));
  EXPECT_EQ(RecCheck(file, ExpectedFrames({1, 2, 3}))["whole_frames"].toInt(), 3);
  qv::ui::SaveOutcome whole(3);
  whole.SetWritten(3);
  EXPECT_EQ(Text(Window(), "lblCompFile").toStdString(), KGRAB::SaveOutcomeText(whole, KGRAB::SaveUnit::FRAMES));
  Screenshot(Window(), "frmFile_deep_folder_saved");
  Form().Unload();

  // Loading it back: the load dialog opens where the settings say, the
  // operator goes down to the folder in the tree and loads the file there.
  FilesMod().AutoSaveParam.strDrive = "/";
  FilesMod().AutoSaveParam.strDirectory = first.string() + "/";
  for (int16_t key : {ASK_DIRECTORY, ASK_DRIVE}) modAutoSave::SaveAutoSaveParams(key);
  std::string opened;
  neighbours->main.onGetRawData = [&](int32_t& error) -> intptr_t {
    // As the main window composes the name it opens.
    const AutoSaveParams& p = FilesMod().AutoSaveParam;
    opened = qv::platform::LocalPath(p.strDrive + "\\" + p.strDirectory + "\\" + p.strRawFilename + ".rec").string();
    error = std::filesystem::exists(opened) ? 0 : -20;
    return 0;
  };
  Open(Mode::LoadRec);
  ASSERT_EQ(Dialog().c.dirListPath, first.string());
  ASSERT_NO_FATAL_FAILURE(ChooseInTree(first, deep));
  EXPECT_EQ(Folders()->filePath(Tree()->currentIndex()).toStdString(), deep.string());
  SetText(Window(), "txtSearchSpec", "take");
  const size_t boxes = ui.Boxes().size();
  EXPECT_TRUE(Press(Window(), "cmdOK"));
  EXPECT_EQ(opened, file);
  EXPECT_EQ(ui.Boxes().size(), boxes) << "no box saying the file does not exist";
  neighbours->main.onGetRawData = nullptr;
}

// After the standard dialog's new name, the label says nothing of the save
// before it.
TEST_F(FileDialogTest, ANewNameFromTheStandardDialogClearsTheLastSavesWord) {
  Open(Mode::SaveRec);
  Dialog().dirList_Change(recFolder.string());
  SetText(Window(), "txtSearchSpec", "take");
  SetText(Window(), "txtFrom", "1");
  SetText(Window(), "txtTo", "2");
  EXPECT_TRUE(Press(Window(), "cmdOK"));
  ASSERT_NE(Text(Window(), "lblCompFile").trimmed(), "");
  ui.ExpectSaveFile({true, QString::fromStdString((recFolder / "other.rec").string()), 1});
  EXPECT_TRUE(Press(Window(), "cmdFileDialog"));
  EXPECT_EQ(Text(Window(), "txtSearchSpec"), "other");
  EXPECT_EQ(Text(Window(), "lblCompFile").trimmed(), "");
}

// A save into a folder that is not there, or is no folder, keeps the
// failure's text and adds the system's reason.
TEST_F(FileDialogTest, ASaveThatCannotMakeItsFileSaysWhy) {
  WriteFile(recFolder / "plain", "x");
  struct Case {
    std::filesystem::path folder;
    int error;
  } cases[] = {{recFolder / "gone", ENOENT}, {recFolder / "plain", ENOTDIR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    Open(Mode::SaveRec);
    ui.ExpectSaveFile({true, QString::fromStdString((c.folder / "take.rec").string()), 1});
    EXPECT_TRUE(Press(Window(), "cmdFileDialog"));
    SetText(Window(), "txtFrom", "1");
    SetText(Window(), "txtTo", "2");
    const std::string file = (c.folder / "take.rec").string();
    ExpectBox(QString::fromStdString("Error in OpenRSFile >" + file + "<,  General Failure, Retcode = -1 (" +
                                     std::strerror(c.error) + ")"),
              1);
    EXPECT_TRUE(Press(Window(), "cmdOK"));
    ASSERT_FALSE(ui.Boxes().empty());
    EXPECT_EQ(ui.Boxes().back().text.toStdString(),
              "Error in OpenRSFile >" + file + "<,  General Failure, Retcode = -1 (" + std::strerror(c.error) + ")");
    Form().Unload();
  }
}

}  // namespace

// The tree opened at the last save's folder; the operator opens that
// folder by its branch mark. The tree goes on reading and sorting folders
// for a while; the row stays where it was pressed the whole time.
TEST_F(FileDialogTest, ThePressedRowStaysPutWhileTheTreeReadsAndSortsFolders) {
  const std::filesystem::path last = recFolder / "Ziel";
  std::filesystem::create_directories(last / "Erste" / "Zweite");
  for (int k = 0; k < 30; ++k) std::filesystem::create_directories(recFolder / ("Nachbar " + std::to_string(k)));
  FilesMod().AutoSaveParam.strDrive = "/";
  FilesMod().AutoSaveParam.strDirectory = last.string() + "/";
  for (int16_t key : {ASK_DIRECTORY, ASK_DRIVE}) modAutoSave::SaveAutoSaveParams(key);
  Open(Mode::SaveRec);
  const QString path = QString::fromStdString(last.string());
  ASSERT_TRUE(qv::ui::testing::WaitUntil([&] {
    const QModelIndex shown = Folders()->index(path);
    return AllRead(QString::fromStdString(recFolder.string())) && Tree()->currentIndex() == shown &&
           Tree()->viewport()->rect().contains(Tree()->visualRect(shown).center());
  }));
  QTest::qWait(300);
  const QModelIndex index = Folders()->index(path);
  const QRect rect = Tree()->visualRect(index);
  QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, QPoint(rect.x() - Tree()->indentation() / 2, rect.center().y()));
  for (int k = 0; k < 10; ++k) {
    QTest::qWait(100);
    EXPECT_EQ(Tree()->visualRect(index), rect) << "after " << (k + 1) * 100 << " ms: the row moved under the pointer";
  }
  EXPECT_TRUE(Tree()->isExpanded(index));
  EXPECT_EQ(Folders()->filePath(Tree()->indexAt(rect.center())).toStdString(), last.string());
}

// The operator has moved the tree by the wheel; folders appear and vanish
// above the rows it shows (other programs work in the same folder). The
// rows stay where they are, and a click on a branch mark opens that row.
TEST_F(FileDialogTest, FoldersAppearingAboveTheShownRowsDoNotMoveThem) {
  const std::filesystem::path last = recFolder / "Ziel";
  std::filesystem::create_directories(last / "Erste" / "Zweite");
  for (int k = 0; k < 20; ++k) std::filesystem::create_directories(recFolder / ("Nachbar " + std::to_string(k)));
  FilesMod().AutoSaveParam.strDrive = "/";
  FilesMod().AutoSaveParam.strDirectory = last.string() + "/";
  for (int16_t key : {ASK_DIRECTORY, ASK_DRIVE}) modAutoSave::SaveAutoSaveParams(key);
  Open(Mode::SaveRec);
  const QString path = QString::fromStdString(last.string());
  const QPersistentModelIndex index = Folders()->index(path);
  ASSERT_TRUE(qv::ui::testing::WaitUntil([&] {
    return AllRead(QString::fromStdString(recFolder.string())) && QPersistentModelIndex(Tree()->currentIndex()) == index &&
           Tree()->viewport()->rect().contains(Tree()->visualRect(index).center());
  })) << AllRead(QString::fromStdString(recFolder.string())) << " current " << Folders()->filePath(Tree()->currentIndex()).toStdString()
       << " at " << Tree()->visualRect(index).y() << " in " << Tree()->viewport()->height() << " bar " << Tree()->verticalScrollBar()->value() << "/" << Tree()->verticalScrollBar()->maximum();;
  QTest::qWait(300);
  const QPoint centre = Tree()->viewport()->rect().center();
  QWheelEvent wheel(centre, Tree()->viewport()->mapToGlobal(centre), {}, {0, -120}, Qt::NoButton, {},
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(Tree()->viewport(), &wheel);
  QCoreApplication::processEvents();
  const QRect rect = Tree()->visualRect(index);
  ASSERT_TRUE(Tree()->viewport()->rect().contains(rect.center()));
  for (int k = 0; k < 5; ++k) std::filesystem::create_directories(recFolder / ("Anfang " + std::to_string(k)));
  std::filesystem::remove(recFolder / "Nachbar 3");
  EXPECT_TRUE(qv::ui::testing::WaitUntil([&] { return AllRead(QString::fromStdString(recFolder.string())); }));
  QTest::qWait(300);
  EXPECT_EQ(Tree()->visualRect(index), rect) << "the rows moved under the pointer";
  QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, QPoint(rect.x() - Tree()->indentation() / 2, rect.center().y()));
  QTest::qWait(300);
  EXPECT_TRUE(Tree()->isExpanded(index));
  EXPECT_EQ(Tree()->visualRect(index), rect);
}
