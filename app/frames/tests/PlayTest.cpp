// The play list and the play dialog, offscreen by control name, and the
// raw-file playback of .rec files that the record file class writes (a head
// area of 0x140000 bytes, then frames whose bytes show row, column and the
// frame number), read back with RecStream bound beside the test program.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <fstream>

#include "AppState.h"
#include "CamState.h"
#include "CommonSlider.h"
#include "FilesState.h"
#include "UiTest.h"
#include "display/DisplayHelpers.h"
#include "log/LogFlags.h"
#include "neighbours/Neighbours.h"
#include "play/PlayForm.h"
#include "play/RawPlayback.h"
#include "play/frmPlay.h"
#include "readout/FrameReadoutModule.h"
#include "readout/FramesState.h"
#include "readout/GrabberAccess.h"
#include "readout/ReadAndShowFrame.h"
#include "rec/RecStreamClass.h"
#include "save/PathHelpers.h"
#include "testing/FilesFixture.h"
#include "vb/VbText.h"

using qv::ui::testing::FindAs;
using qv::ui::testing::Press;
using qv::ui::testing::Screenshot;
using qv::ui::testing::Text;

namespace {

class Play : public FilesFixture {
 protected:
  void SetUp() override {
    FilesFixture::SetUp();
    ResetFramesState();
    ResetPlayModel();
    auto& n = *neighbours;
    InstallNeighbours(
        {&n.camera, &n.main, &n.trigger, &n.files, &module, &n.setup, &n.picture, &n.service, &n.profile});
    n.files.onSelectFrameSource = [](int32_t source) { Cam().CamVers.gFrameSource = source; };
    n.main.sliderMax = 100000;
  }
  void TearDown() override {
    ResetPlayModel();
    ResetFramesState();
    FilesFixture::TearDown();
  }
  // A .rec file of `count` frames of width x height in `sequences` of equal
  // size, each sequence with the reference time 1000 x (its index + 1).
  std::string RecFile(const std::string& name, int32_t width, int32_t height, int32_t count, int32_t sequences = 1) {
    SaverHeader(width, height, sequences);
    auto& h = FilesMod().RawHeader;
    std::vector<int32_t> frames;
    for (int32_t s = 0; s < sequences; ++s) {
      frames.push_back(count / sequences);
      h.Sequences[static_cast<size_t>(s)].Reftime = 1000.0 * (s + 1);
      h.Sequences[static_cast<size_t>(s)].strDate = "15.12.2024";
      h.Sequences[static_cast<size_t>(s)].strTime = "07:54:00";
    }
    const std::string file = (recFolder / name).string();
    EXPECT_EQ(WriteRecFile(file, count, frames), 0);
    FilesMod().RawHeader = RawHeader();
    return file;
  }
  static std::vector<uint8_t> FileBytes(const std::string& file, int64_t offset, size_t size) {
    std::ifstream in(file, std::ios::binary);
    in.seekg(offset);
    std::vector<uint8_t> bytes(size);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    return bytes;
  }
  intptr_t Read(const std::string& file, int32_t record, int32_t& status) {
    FilesMod().AutoSaveParam.lngRawRecordNumber = record;
    return RawPlayback::GetRawDatafromOpenedFile(status, file);
  }
  int Count(const std::string& call) {
    return static_cast<int>(std::count(neighbours->log.calls.begin(), neighbours->log.calls.end(), call));
  }

  FrameReadoutModule module;
};

TEST_F(Play, TheListBoxEntriesBecomeThePlayList) {
  PlayForm& play = PlayModel();
  for (const char* entry : {"5", "10-20", "30-25", "0", "abc", "7-", "-9", "5"}) ASSERT_TRUE(play.addToFrameList(entry));
  const auto& list = App().gudtPlayList;
  ASSERT_EQ(list.count, 8);
  const int32_t from[] = {5, 10, 30, 1, 1, 7, 0, 5}, to[] = {0, 20, 25, 0, 0, 0, 9, 0};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(list.fromFrame[static_cast<size_t>(i + 1)], from[i]) << i;
    EXPECT_EQ(list.toFrame[static_cast<size_t>(i + 1)], to[i]) << i;
  }
  EXPECT_EQ(play.lstFrames[3].text, "1");
  EXPECT_EQ(play.lstFrames[4].text, "1");
  for (auto& entry : play.lstFrames) entry.selected = true;
  play.cmdDel_Click();
  EXPECT_EQ(list.count, 0);
  EXPECT_TRUE(play.lstFrames.empty());
}

TEST_F(Play, TheListMirrorsIntoTheOpenFileAndAviDialogsAndRefusesA5001stEntry) {
  auto& files = neighbours->files;
  files.listLoaded[0] = files.listLoaded[1] = true;
  PlayForm& play = PlayModel();
  play.AddRangeToFrameList(" 3 ", "9 ");
  play.addToFrameList("12");
  EXPECT_EQ(files.lists[0], (std::vector<std::string>{"3-9", "12"}));
  EXPECT_EQ(files.lists[1], files.lists[0]);
  EXPECT_EQ(files.listHeight[0], 500);
  play.lstFrames[0].selected = true;
  play.cmdDel_Click();
  EXPECT_EQ(files.lists[0], std::vector<std::string>{"12"});
  EXPECT_EQ(files.listHeight[1], 400);

  files.listLoaded[0] = files.listLoaded[1] = false;
  while (play.lstFrames.size() < PlayList::MAX_ENTRIES) play.lstFrames.push_back({"1", false});
  EXPECT_FALSE(play.addToFrameList("77"));
  EXPECT_EQ(play.lstFrames.size(), 5000u);
  EXPECT_TRUE(Logged("play list full: entry 77 not added"));
}

TEST_F(Play, TheDialogTakesTheDelayTheSingleFrameAndThePlayModeByControlName) {
  neighbours->trigger.firstFrame = 1;
  neighbours->trigger.lastFrame = 50;
  App().gaLangText[0][17] = "Play";
  App().gaLangText[0][19] = "single frame";
  App().gaLangText[0][28] = "from";
  App().gaLangText[0][21] = "play frame list";
  App().gaLangText[0][27] = "Close";
  App().gaLangText[0][22] = "Delay";
  App().gaLangText[0][167] = "Frames";
  App().gaLangText[0][24] = "Add";
  App().gaLangText[0][25] = "Add";
  App().gaLangText[0][26] = "Delete";
  App().gaLangText[0][29] = "to";
  App().gaLangText[0][18] = "last frame:";
  Readout().gPlayMode = 1;
  frmPlay form;
  form.Load();
  form.Show(nullptr);
  QWidget* w = form.Widget();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(FindAs<QRadioButton>(w, "optPlayMode", 1)->isChecked());
  EXPECT_EQ(Readout().gbolfrmPlayLoaded, -1);
  EXPECT_EQ(Text(w, "lblMaxFrame"), "50");

  auto* delay = FindAs<QLineEdit>(w, "txtDelay");
  delay->setText("300");
  EXPECT_EQ(Readout().gPlayDelay, 300);
  EXPECT_EQ(FindAs<qv::ui::CommonSlider>(w, "hsbDelay")->Value(), 300);
  delay->setText("1500");
  EXPECT_EQ(delay->text(), "300") << "above the slider's maximum: the last delay back";
  EXPECT_EQ(Readout().gPlayDelay, 300);

  auto* single = FindAs<QLineEdit>(w, "txtSingle");
  single->setText("");
  single->setFocus();
  QCoreApplication::processEvents();
  QTest::keyClicks(single, "8x0");
  EXPECT_EQ(single->text(), "80") << "digits only";
  ASSERT_TRUE(Press(w, "optPlayMode", 0));
  QTest::keyClick(single, Qt::Key_Return);
  EXPECT_EQ(single->text(), "50") << "limited to the source";
  EXPECT_EQ(neighbours->main.currentFrame, 50);

  // Mode 2 with the file dialog on a .rec file leaves its options.
  neighbours->files.listLoaded[0] = true;
  neighbours->files.fileTypeNotRec = 0;
  neighbours->log.calls.clear();
  ASSERT_TRUE(Press(w, "optPlayMode", 2));
  EXPECT_EQ(Count("frmFile.optFromTo(0),optList(1)"), 0);
  EXPECT_EQ(Readout().gPlayMode, 2);
  ASSERT_TRUE(Press(w, "optPlayMode", 1));
  EXPECT_EQ(Count("frmFile.optFromTo(1),optList(0)"), 1);

  ASSERT_TRUE(qv::ui::testing::SetText(w, "txtSingle", "7"));
  ASSERT_TRUE(Press(w, "cmdAdd"));
  EXPECT_EQ(FindAs<QListWidget>(w, "lstFrames")->count(), 1);
  EXPECT_FALSE(Screenshot(w, "frmPlay").isEmpty());
  ASSERT_TRUE(Press(w, "cmdClose"));
  qv::ui::testing::WaitUntil([&] { return !form.IsLoaded(); });
  EXPECT_EQ(Readout().gbolfrmPlayLoaded, 0);

  // On a source without frames the dialog closes at once.
  neighbours->trigger.lastFrame = 0;
  form.Load();
  qv::ui::testing::WaitUntil([&] { return !form.IsLoaded(); });
  EXPECT_FALSE(form.IsLoaded());
}

// The add buttons take only frames of the source (1 .. its last frame): a
// number typed past it, or 0, is refused with a beep where it is entered.
TEST_F(Play, EntriesOutsideTheSourcesFramesAreRefusedWhereTheyAreEntered) {
  neighbours->trigger.firstFrame = 1;
  neighbours->trigger.lastFrame = 50;
  frmPlay form;
  form.Load();
  form.Show(nullptr);
  QWidget* w = form.Widget();
  ASSERT_NE(w, nullptr);
  auto* single = FindAs<QLineEdit>(w, "txtSingle");
  auto* add = FindAs<QPushButton>(w, "cmdAdd");
  auto* list = FindAs<QListWidget>(w, "lstFrames");
  struct Case {
    const char* typed;
    bool taken;
  } cases[] = {{"51", false}, {"2147483647", false}, {"0", false}, {"50", true}, {"1", true}};
  int entries = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    single->setFocus();
    single->selectAll();
    QTest::keyClick(single, Qt::Key_Backspace);
    QTest::keyClicks(single, c.typed);
    const int beeps = ui.Beeps();
    QTest::mouseClick(add, Qt::LeftButton);
    if (c.taken) ++entries;
    EXPECT_EQ(list->count(), entries);
    EXPECT_EQ(App().gudtPlayList.count, entries);
    EXPECT_EQ(ui.Beeps(), beeps + (c.taken ? 0 : 1));
  }
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), "50");
  EXPECT_EQ(App().gudtPlayList.fromFrame[1], 50);
  EXPECT_FALSE(Screenshot(w, "frmPlay-refused").isEmpty());

  // A range both of whose ends are frames of the source, and only such.
  PlayForm& play = PlayModel();
  const std::array<std::string, 2> ranges[] = {{"3", "60"}, {"0", "9"}, {"60", "3"}, {"3", "9"}};
  for (const auto& range : ranges) {
    play.txtFrameNr = range;
    EXPECT_EQ(play.cmdAddRange_Click(), range[1] == "9" && range[0] == "3") << range[0] << "-" << range[1];
  }
  ASSERT_EQ(play.lstFrames.size(), 3u);
  EXPECT_EQ(play.lstFrames[2].text, "3-9");
  EXPECT_EQ(App().gudtPlayList.count, 3);
  // A source that shrank refuses what it no longer holds.
  neighbours->trigger.lastFrame = 5;
  EXPECT_FALSE(play.cmdAddRange_Click());
  EXPECT_EQ(play.lstFrames.size(), 3u);
}

// A range typed into the from and to boxes is added by one click on Add
// range, also when the release of that click is already queued while its
// press is handled (the to box's lost focus shows the range on the frame
// slider and lets pending events run); a box emptied with Delete counts as
// edited. The list shows each of its entries, a row each, up to four.
TEST_F(Play, OneClickOnAddRangeAfterTypingAddsTheRangeAndTheListShowsItsRows) {
  neighbours->trigger.firstFrame = 1;
  neighbours->trigger.lastFrame = 50;
  frmPlay form;
  struct Unloader {
    frmPlay& form;
    ~Unloader() { form.Unload(); }  // the window goes before the form
  } unloader{form};
  form.Load();
  form.Show(nullptr);
  QWidget* w = form.Widget();
  ASSERT_NE(w, nullptr);
  QApplication::setActiveWindow(w);
  auto* from = FindAs<QLineEdit>(w, "txtFrameNr", 0);
  auto* to = FindAs<QLineEdit>(w, "txtFrameNr", 1);
  auto* addRange = FindAs<QPushButton>(w, "cmdAddRange");
  auto* list = FindAs<QListWidget>(w, "lstFrames");
  auto clickWithQueuedRelease = [&] {
    const QPoint centre = addRange->rect().center();
    QCoreApplication::postEvent(addRange, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(centre),
                                                          QPointF(addRange->mapToGlobal(centre)), Qt::LeftButton,
                                                          Qt::NoButton, Qt::NoModifier));
    QTest::mousePress(addRange, Qt::LeftButton, {}, centre);
  };
  const std::array<std::array<const char*, 2>, 2> ranges = {{{"3", "9"}, {"12", "20"}}};
  int entries = 0;
  for (const auto& range : ranges) {
    SCOPED_TRACE(range[0]);
    from->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(qv::ui::testing::WaitUntil([&] { return from->hasFocus(); }));
    QTest::keyClick(from, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(from, range[0]);
    QTest::keyClick(from, Qt::Key_Tab);
    ASSERT_TRUE(qv::ui::testing::WaitUntil([&] { return to->hasFocus(); }));
    QTest::keyClick(to, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(to, Qt::Key_Delete);
    QTest::keyClicks(to, range[1]);
    clickWithQueuedRelease();
    ++entries;
    EXPECT_TRUE(qv::ui::testing::WaitUntil([&] { return list->count() == entries; })) << "one click adds the range";
    EXPECT_EQ(KGRAB::CutRangeTo(-1), std::stoi(range[1]));
  }
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(1)->text(), "12-20");
  // Both rows in view.
  EXPECT_GE(list->viewport()->height(), list->visualItemRect(list->item(1)).bottom());
  EXPECT_FALSE(Screenshot(w, "frmPlay-two-ranges").isEmpty());

  // The emptied from box, left with Tab, is limited to the first frame.
  from->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(qv::ui::testing::WaitUntil([&] { return from->hasFocus(); }));
  QTest::keyClick(from, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(from, Qt::Key_Delete);
  QTest::keyClick(from, Qt::Key_Tab);
  EXPECT_TRUE(qv::ui::testing::WaitUntil([&] { return from->text() == "1"; }));
  EXPECT_EQ(KGRAB::CutRangeFrom(-1), 1);
  EXPECT_EQ(ui.Beeps(), 0);
}

// The form destroyed while its window is open (the program goes without
// unloading it): the window goes first, and a box that had the focus runs
// no handler on a form that is half gone.
TEST_F(Play, AFormDestroyedWithItsWindowOpenRunsNoHandlerOfItsBoxes) {
  neighbours->trigger.firstFrame = 1;
  neighbours->trigger.lastFrame = 50;
  const int to = KGRAB::CutRangeTo(-1);
  auto form = std::make_unique<frmPlay>();
  form->Load();
  form->Show(nullptr);
  QWidget* w = form->Widget();
  ASSERT_NE(w, nullptr);
  QApplication::setActiveWindow(w);
  auto* box = FindAs<QLineEdit>(w, "txtFrameNr", 1);
  box->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(qv::ui::testing::WaitUntil([&] { return box->hasFocus(); }));
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(box, "33");
  const QPointer<QWidget> window(w);
  form.reset();
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(KGRAB::CutRangeTo(-1), to) << "the to box's lost focus did not run";
}

TEST_F(Play, FramesOfARecFileAreReadFromTheirPlaceAndTheFileIsOpenedOnce) {
  const std::string file = RecFile("a.rec", 512, 400, 300, 3);
  int32_t status = 1;
  const auto* first = reinterpret_cast<const uint8_t*>(Read(file, 1, status));
  ASSERT_EQ(status, 0);
  EXPECT_EQ(std::vector<uint8_t>(first, first + 204800), FileBytes(file, 0x140000, 204800));
  EXPECT_EQ(Count("SelectFrameSource(2)"), 1);
  EXPECT_EQ(Cam().CamVers.gFrameSource, FRAME_SOURCE_RAW_FILE);
  // The reader of the open file, watched without keeping it alive: it lives
  // as long as the module keeps the file open.
  const std::weak_ptr<RecStreamClass> opened = Readout().objRecStream;
  ASSERT_FALSE(opened.expired());
  const auto* second = reinterpret_cast<const uint8_t*>(Read(file, 2, status));
  ASSERT_EQ(status, 0);
  EXPECT_EQ(std::vector<uint8_t>(second, second + 204800), FileBytes(file, 0x140000 + 204800, 204800));
  EXPECT_FALSE(opened.expired()) << "the same file is not opened again";
  EXPECT_EQ(Count("SelectFrameSource(2)"), 1);

  const std::string other = RecFile("b.rec", 512, 400, 10);
  Read(other, 3, status);
  EXPECT_TRUE(opened.expired()) << "the first file's reader is gone";
  ASSERT_NE(Readout().objRecStream, nullptr);
  EXPECT_EQ(vb::Trim(Readout().objRecStream->GetrecstreamFileName()), other);
  EXPECT_EQ(Count("SelectFrameSource(2)"), 2);
}

TEST_F(Play, TheRecordNumberIsLimitedWhenAFileIsOpened) {
  const std::string file = RecFile("a.rec", 64, 16, 20);
  // Into 1 .. the file's 20 frames, and no further than the slider goes.
  struct Case {
    int32_t record, sliderMax, limited;
  } cases[] = {{0, 100000, 1},  {-3, 100000, 1}, {1, 100000, 1},  {20, 100000, 20},
               {21, 100000, 20}, {25, 100000, 20}, {15, 12, 12}, {12, 12, 12}};
  for (const Case& c : cases) {
    Readout().objRecStream.reset();
    neighbours->main.sliderMax = c.sliderMax;
    int32_t status = 0;
    Read(file, c.record, status);
    EXPECT_EQ(FilesMod().AutoSaveParam.lngRawRecordNumber, c.limited) << c.record << " / " << c.sliderMax;
  }
}

TEST_F(Play, TheHeadersScaleParametersBecomeTheSourcesFactors) {
  struct Case {
    double x, y;
    std::array<int32_t, 4> steps;
  } cases[] = {{2, 1, {2, 1, 2, 1}}, {3, 1, {1, 1, 1, 1}}, {2, 2, {2, 2, 2, 2}}, {1, 3, {1, 1, 1, 1}}};
  int n = 0;
  for (const Case& c : cases) {
    SaverHeader(64, 16);
    auto& h = FilesMod().RawHeader;
    h.Param_1 = c.x;
    h.Param_2 = c.y;
    const std::string file = (recFolder / ("s" + std::to_string(++n) + ".rec")).string();
    ASSERT_EQ(WriteRecFile(file, 3), 0);
    int32_t status = 0;
    Read(file, 1, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Cam().CamVers.gaFrameSourceSteps[FRAME_SOURCE_RAW_FILE], c.steps) << c.x << "/" << c.y;
  }
}

TEST_F(Play, AFrameIsShownWithTheFilesSettingsWhichThenGoBack) {
  const std::string file = RecFile("a.rec", 512, 400, 300, 3);
  int32_t status = 0;
  const intptr_t address = Read(file, 250, status);
  ASSERT_EQ(status, 0);
  auto& cam = Cam();
  cam.glngLineLen = 1280;
  cam.glngNumLin = 1024;
  cam.CamVers.CameraType = 6;
  cam.CamVers.dblTriggerTime = 77;
  cam.gdblTimerBasis = 0.5;
  neighbours->log.calls.clear();
  neighbours->main.SetCurrentFrame(7);
  RawPlayback::ShowFrameFromRawData(address, false);
  EXPECT_EQ(neighbours->main.aviSequence, 2) << "frame 250 of 3 x 100";
  EXPECT_EQ(neighbours->picture.sourceWidth, 512) << "shown at the file's geometry";
  EXPECT_EQ(neighbours->main.frameNumberCaption, "250");
  EXPECT_EQ(Count("hsbFrame.Value(250)"), 0) << "the slider stays";
  EXPECT_EQ(cam.glngLineLen, 1280);
  EXPECT_EQ(cam.glngNumLin, 1024);
  EXPECT_EQ(cam.CamVers.CameraType, 6);
  EXPECT_EQ(cam.CamVers.dblTriggerTime, 77);
  EXPECT_EQ(cam.gdblTimerBasis, 0.5);
  EXPECT_EQ(neighbours->main.CurrentFrame(), 7);
  RawPlayback::ShowFrameFromRawData(address, true);
  EXPECT_EQ(Count("hsbFrame.Value(250)"), 1);
  EXPECT_EQ(neighbours->main.CurrentFrame(), 250) << "the steps go on from the frame shown";
  // The sequence's reference time went to the time label on the way.
  EXPECT_NE(neighbours->main.timeStamp, "");
  // Each sequence's first and last frame belong to it: 1..100, 101..200 and
  // 201..300.
  const std::pair<int32_t, int32_t> edges[] = {{1, 0}, {100, 0}, {101, 1}, {200, 1}, {201, 2}, {300, 2}};
  for (const auto& [frame, sequence] : edges) {
    const intptr_t shown = Read(file, frame, status);
    ASSERT_EQ(status, 0) << frame;
    neighbours->main.aviSequence = -1;
    RawPlayback::ShowFrameFromRawData(shown, false);
    EXPECT_EQ(neighbours->main.aviSequence, sequence) << frame;
    EXPECT_EQ(neighbours->main.aviFrame, frame);
  }
}

TEST_F(Play, MissingEmptyAndNamelessFilesAndAFileCutInsideAFrame) {
  int32_t status = 0;
  EXPECT_EQ(Read((recFolder / "none.rec").string(), 1, status), 0);
  EXPECT_EQ(status, -20);
  WriteFile(recFolder / "empty.rec", "");
  Read((recFolder / "empty.rec").string(), 1, status);
  EXPECT_EQ(status, -31);
  FilesMod().gbolTestRaw = true;
  FilesMod().AutoSaveParam.strRawFilename.clear();
  EXPECT_EQ(RawPlayback::GetRawData(status), 0);
  EXPECT_EQ(status, -21);
  EXPECT_TRUE(Logged("getRawData...no file name "));

  // Three frames of 64 x 16 and half of the fourth: frame 4 is not shown,
  // and the status bar says why.
  const std::string file = RecFile("cut.rec", 64, 16, 4);
  std::filesystem::resize_file(file, 0x140000 + 3 * 1024 + 512);
  FilesMod().AutoSaveParam.strDrive = "C:";
  FilesMod().AutoSaveParam.strRawFilename = "cut";
  FilesMod().gstrLastRecFile = file;
  neighbours->main.sliderMax = 4;
  ExpectBox(QString::fromStdString(file + " holds 3 of the 4 frames its header names."), 1);
  Read(file, 3, status);
  ASSERT_EQ(status, 0);
  RawPlayback::GetFromRawData_Show_Free(true);
  EXPECT_EQ(neighbours->main.frameNumberCaption, "3");
  const int pictures = neighbours->picture.pictures;
  FilesMod().AutoSaveParam.lngRawRecordNumber = 4;
  RawPlayback::GetFromRawData_Show_Free(true);
  EXPECT_EQ(neighbours->picture.pictures, pictures) << "a short frame is not shown";
  EXPECT_EQ(neighbours->main.frameNumberCaption, "3") << "the labels stay";
  EXPECT_EQ(neighbours->main.panelText[3], "Frame 4 is not in the file: it holds 3 frames.");
}

// A .rec file whose text header lost its "End of header" line (blanked where
// it stood) still reads as a recording: its frames are read and shown.
TEST_F(Play, AFileWhoseHeaderLacksItsEndMarkerStillPlays) {
  const std::string file = RecFile("unended.rec", 64, 16, 5);
  {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    std::string head(0x140000, '\0');
    f.read(head.data(), static_cast<std::streamsize>(head.size()));
    const size_t end = head.find("End of header");
    ASSERT_NE(end, std::string::npos);
    f.seekp(static_cast<std::streamoff>(end));
    f.write("             ", 13);
  }
  FilesMod().AutoSaveParam.strDrive = "C:";
  FilesMod().AutoSaveParam.strRawFilename = "unended";
  FilesMod().gstrLastRecFile = file;
  neighbours->main.sliderMax = 5;
  int32_t status = 1;
  const auto* frame = reinterpret_cast<const uint8_t*>(Read(file, 4, status));
  ASSERT_EQ(status, 0);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(frame, frame + 1024), FileBytes(file, 0x140000 + 3 * 1024, 1024));
  EXPECT_EQ(Readout().gSourceFrameCount, 5);
  EXPECT_EQ(Cam().CamVers.gFrameSource, FRAME_SOURCE_RAW_FILE);
  const int pictures = neighbours->picture.pictures;
  RawPlayback::GetFromRawData_Show_Free(true);
  EXPECT_EQ(neighbours->picture.pictures, pictures + 1);
  EXPECT_EQ(neighbours->main.frameNumberCaption, "4");
}

// A .rec file shorter on disk than its header says (30.5 of 40 frames): its
// 30 frames load and the operator is told so on load; a frame beyond them
// says so in the status bar instead of showing the last frame again, until
// a frame of the file is read again.
TEST_F(Play, AFileShorterThanItsHeaderSaysHowManyFramesItHolds) {
  const std::string file = RecFile("short.rec", 64, 16, 40);
  std::filesystem::resize_file(file, 0x140000 + 30 * 1024 + 512);
  FilesMod().AutoSaveParam.strDrive = "C:";
  FilesMod().AutoSaveParam.strRawFilename = "short";
  FilesMod().gstrLastRecFile = file;
  neighbours->main.sliderMax = 40;
  const QString told = QString::fromStdString(file + " holds 30 of the 40 frames its header names.");
  ExpectBox(told, 1);
  int32_t status = 1;
  const auto* frame = reinterpret_cast<const uint8_t*>(Read(file, 30, status));
  ASSERT_EQ(status, 0);
  EXPECT_EQ(std::vector<uint8_t>(frame, frame + 1024), FileBytes(file, 0x140000 + 29 * 1024, 1024));
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].style, 48u);
  EXPECT_EQ(neighbours->main.panelText[3], told.toStdString());
  EXPECT_EQ(Readout().gSourceFrameCount, 40) << "the header's count stays the source's";
  EXPECT_TRUE(Logged(told.toStdString()));
  RawPlayback::GetFromRawData_Show_Free(true);
  EXPECT_EQ(neighbours->main.frameNumberCaption, "30");
  const int pictures = neighbours->picture.pictures;
  for (int32_t beyond : {31, 40, INT32_MAX}) {  // the last: a frame number without a record
    FilesMod().AutoSaveParam.lngRawRecordNumber = beyond;
    RawPlayback::GetFromRawData_Show_Free(true);
    EXPECT_EQ(neighbours->picture.pictures, pictures) << beyond;
    EXPECT_EQ(neighbours->main.panelText[3],
              "Frame " + std::to_string(beyond) + " is not in the file: it holds 30 frames.");
  }
  FilesMod().AutoSaveParam.lngRawRecordNumber = 5;
  RawPlayback::GetFromRawData_Show_Free(true);
  EXPECT_EQ(neighbours->main.frameNumberCaption, "5");
  EXPECT_EQ(neighbours->main.panelText[3], "");
  // The file is told once, when it is opened.
  EXPECT_EQ(ui.Boxes().size(), 1u);
}

// The reproducer: a good file, then a damaged one (a head area without a text
// header, whose older binary header is not valid either). The damaged file is
// refused as a file without a frame geometry (its load shows text 401) and the
// good file stays the source, with its own header, geometry and frames.
TEST_F(Play, ADamagedFileOpenedAfterAGoodOneIsRefusedAndTheGoodOneStaysShown) {
  const std::string good = RecFile("good.rec", 512, 400, 30, 3);
  const std::string damaged = (recFolder / "damaged.rec").string();
  WriteFile(damaged, std::string(0x140000 + 4 * 204800, '\x5a'));
  int32_t status = 1;
  Read(good, 2, status);
  ASSERT_EQ(status, 0);
  const std::shared_ptr<RecStreamClass> reader = Readout().objRecStream;
  const auto sequences = FilesMod().gaRecFileSequences.size();
  auto& param = FilesMod().AutoSaveParam;
  Readout().gLoadSource = 0;
  param.strLastAutosaveDir = recFolder.string() + "/";
  param.strRawFilename = "good";
  ASSERT_NE(RawPlayback::GetRawData(status), 0);
  ASSERT_EQ(status, 0);
  neighbours->log.calls.clear();
  param.strRawFilename = "damaged";
  EXPECT_EQ(RawPlayback::GetRawData(status), 0);
  EXPECT_EQ(status, -22);
  EXPECT_TRUE(Logged("GetRawData_fromFile: >" + damaged + "< cannot be read as a raw sequence file (header -1)"));
  // The good file is still the one played, as it was.
  EXPECT_EQ(Readout().objRecStream, reader);
  EXPECT_EQ(FilesMod().gstrLastRecFile, good);
  EXPECT_EQ(FilesMod().RawHeader.FrameWidthInPixel, 512);
  EXPECT_EQ(FilesMod().RawHeader.FrameHeightInPixel, 400);
  EXPECT_EQ(FilesMod().gaRecFileSequences.size(), sequences);
  EXPECT_EQ(Readout().gSourceFrameCount, 30);
  EXPECT_EQ(Count("SelectFrameSource(2)"), 0);
  // Its next frame comes from its own bytes and is shown at its geometry.
  param.lngRawRecordNumber = 25;
  const intptr_t address = RawPlayback::GetRawDatafromOpenedFile(status, "");
  ASSERT_EQ(status, 0);
  const auto* frame = reinterpret_cast<const uint8_t*>(address);
  EXPECT_EQ(std::vector<uint8_t>(frame, frame + 204800), FileBytes(good, 0x140000 + 24 * 204800, 204800));
  RawPlayback::ShowFrameFromRawData(address, false);
  EXPECT_EQ(neighbours->picture.sourceWidth, 512);
  EXPECT_EQ(neighbours->main.aviSequence, 2) << "frame 25 of 3 x 10";
  // A file whose save was killed: its head area still all zero bytes, read
  // as an older binary header of no geometry. Refused the same way.
  const std::string killed = (recFolder / "killed.rec").string();
  WriteFile(killed, std::string(0x140000, '\0') + std::string(4 * 204800, '\x5a'));
  param.strRawFilename = "killed";
  EXPECT_EQ(RawPlayback::GetRawData(status), 0);
  EXPECT_EQ(status, -22);
  EXPECT_EQ(Readout().objRecStream, reader);
  EXPECT_EQ(FilesMod().RawHeader.FrameWidthInPixel, 512);
  EXPECT_EQ(FilesMod().RawHeader.FrameHeightInPixel, 400);
  EXPECT_EQ(FilesMod().gstrLastRecFile, good);
  // Opened first, either is refused as well: no source.
  for (const std::string& file : {damaged, killed}) {
    Readout().objRecStream.reset();
    EXPECT_EQ(Read(file, 1, status), 0);
    EXPECT_EQ(status, -22);
    EXPECT_EQ(Readout().objRecStream, nullptr);
  }
}

// A file loaded from a Linux folder, split as the load splits it (the root
// as the drive): it is read by its Linux path and stepped through.
TEST_F(Play, AFileLoadedFromALinuxFolderIsSteppedThrough) {
  const std::string file = RecFile("take.rec", 64, 16, 3);
  auto& p = FilesMod().AutoSaveParam;
  p.strDrive = DeclaretionsMod::GetDrivePart(recFolder.string(), "C:");
  p.strDirectory = recFolder.string() + "/";
  p.strRawFilename = "take";
  p.lngRawRecordNumber = 1;
  Readout().gLoadSource = 1;
  int32_t status = 0;
  EXPECT_NE(RawPlayback::GetRawData(status), 0);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(FilesMod().gstrLastRecFile, file);
  neighbours->main.sliderMax = 3;
  for (int32_t frame : {2, 3, 1}) {
    p.lngRawRecordNumber = frame;
    RawPlayback::GetFromRawData_Show_Free(true);
    EXPECT_EQ(neighbours->main.frameNumberCaption, std::to_string(frame));
  }
}

TEST_F(Play, AHeaderAskingForMoreThanItsFileHoldsGivesNoGeometry) {
  const std::string file = RecFile("a.rec", 64, 16, 3);
  int32_t status = 0;
  Read(file, 1, status);
  ASSERT_EQ(status, 0);
  FilesMod().RawHeader.FrameWidthInPixel = 30000;
  FilesMod().RawHeader.FrameHeightInPixel = 30000;
  EXPECT_EQ(Read(file, 2, status), 0);
  EXPECT_EQ(status, -22);
  FilesMod().RawHeader.FrameWidthInPixel = 40000;
  FilesMod().RawHeader.FrameHeightInPixel = 1;
  Read(file, 2, status);
  EXPECT_EQ(status, -22);
}

TEST_F(Play, ThePictureForgetsTheReadersBufferBeforeItIsFreedOrReplacedByALargerOne) {
  const std::string small = RecFile("s.rec", 64, 16, 3);
  const std::string large = RecFile("l.rec", 128, 16, 3);
  int32_t status = 0;
  CamControl::EnsureFrameBufferSize(128, 16);  // the frame array needs not grow
  neighbours->log.calls.clear();
  Read(small, 1, status);
  EXPECT_EQ(Count("ResetImagePointers"), 1);
  Read(small, 2, status);
  EXPECT_EQ(Count("ResetImagePointers"), 1) << "a record of the same size";
  Read(large, 1, status);
  EXPECT_EQ(Count("ResetImagePointers"), 2) << "a larger record";
  CamControl::ReadAndShowFrame(0, FC_SOURCE_CAMERA);
  neighbours->log.calls.clear();
  RawPlayback::GetFromRawData_Free();
  EXPECT_EQ(Count("ResetImagePointers"), 1);
  EXPECT_EQ(module.GetShownFramePtr(), 0);
}

}  // namespace
