#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "AppState.h"
#include "CamState.h"
#include "Environment.h"
#include "FilesState.h"
#include "Pictor.h"
#include "display/DisplayHelpers.h"
#include "filedialog/BitmapSeries.h"
#include "filedialog/FileDialog.h"
#include "filedialog/frmFile.h"
#include "neighbours/MainWindow.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "testing/SaverFixture.h"
#include "testing/UiTest.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 64, kHeight = 32;

uint8_t Sample(int32_t frame, int x, int y) { return static_cast<uint8_t>(frame * 7 + x + 3 * y); }
// The picture as shown, row 0 on top: the frame buffer holds the bottom row
// first.
uint8_t Shown(int32_t frame, int x, int y) { return Sample(frame, x, kHeight - 1 - y); }

// Test equipment: the picture control as the series sees it, a real Pictor
// control behind it; Show puts frame n's pattern on display.
class ShownPicture : public IPictureView {
 public:
  void Show(int32_t frame) {
    m_pixels.assign(size_t(kWidth) * kHeight, 0);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) m_pixels[size_t(y) * kWidth + x] = Sample(frame, x, y);
    }
    control.SetColorPicture(reinterpret_cast<qintptr>(m_pixels.data()), kWidth, kHeight, 8);
    shown = frame;
  }
  int32_t ImageWidth() const override { return control.GetImageWidth(); }
  int32_t ImageFullHeight() const override { return control.GetImageFullHeight(); }
  int32_t ImageBits() const override { return control.GetImageBits(); }
  bool BMPsave(const std::string& file) override {
    saves.push_back(shown);
    if (failInPlace.count(shown) != 0) {
      // A control that writes in place and fails half-way.
      std::ofstream(file, std::ios::binary) << "BM\x36\x04";
      return false;
    }
    return control.BMPsave(QString::fromStdString(file));
  }
  bool CopyToClipboard() override {
    ++clipboardCopies;
    return control.CopyToClipboard();
  }
  bool GetFileInfo(const std::string& file, int32_t& width, int32_t& height, int32_t& byteWidth,
                   int32_t& bpp) override {
    return control.GetFileInfo(QString::fromStdString(file), &width, &height, &byteWidth, &bpp);
  }

  Pictor control;
  int32_t shown = 0;
  std::vector<int32_t> saves;
  std::set<int32_t> failInPlace;
  int clipboardCopies = 0;

 private:
  std::vector<uint8_t> m_pixels;
};

// Test equipment: the main window's raw play-back of an open .rec file of
// `frames` frames: the slider's maximum, reads that fail with a code, the
// frame shown put on the picture, buffers released counted.
class RecPlaybackFake : public MainWindow {
 public:
  explicit RecPlaybackFake(ShownPicture& picture) : m_picture(picture) {}
  int32_t FrameSliderMax() const override { return frames; }
  void SetFrameSliderValue(int32_t value) override { slider = value; }
  intptr_t GetRawDatafromOpenedFile(int32_t& rc, const std::string& file) override {
    (void)file;
    const int32_t frame = FilesMod().AutoSaveParam.lngRawRecordNumber;
    reads.push_back(frame);
    rc = failing.count(frame) != 0 ? -31 : frame > frames ? -31 : 0;
    return rc == 0 ? frame : 0;
  }
  void ShowFrameFromRawData(intptr_t address, bool show) override {
    (void)show;
    m_picture.Show(static_cast<int32_t>(address));
  }
  void GetFromRawData_Free() override { ++frees; }
  bool MainLoaded() const override { return true; }
  void SetSaveRawMenuChecked(bool checked) override { saveRawChecked = checked; }

  int32_t frames = 20;
  int32_t slider = 0;
  std::set<int32_t> failing;
  std::vector<int32_t> reads;
  int frees = 0;
  bool saveRawChecked = true;

 private:
  ShownPicture& m_picture;
};

// Test equipment: the layout with the source's frame range as stored.
class RangeLayout : public LayoutFake {
 public:
  void StoreFrameRange(int16_t mode, int32_t value) override { (mode == 0 ? first : last) = value; }
  int32_t first = -1, last = -1;
};

class BitmapSeriesTest : public SaverFixture {
 protected:
  void SetUp() override {
    SaverFixture::SetUp();
    Neighbours set{&neighbours->camera, &playback, &range,           &files,           &memory,
                   &neighbours->setup,  &picture,  &neighbours->service, &neighbours->profile};
    InstallNeighbours(set);
    memory.beforeRead = [this](int32_t frame) { picture.Show(frame); };
    folder = root / "bmp";
    fs::create_directories(folder);
    FilesMod().gstrLastFilePath = folder.string();
    Dialog().SetSaveFlag(true);
    Dialog().c.txtSearchSpec = "shot";
    Dialog().c.txtFileExtension = ".bmp";
    Dialog().c.optFromToValue = true;
    FilesMod().gbolNoFrameDisplay = true;
    for (int n : {63, 64, 65, 66, 67, 310, 356}) App().gaLangText[0][n] = "|" + std::to_string(n);
  }

  FileDialog& Dialog() { return files.FileDialogForm().Model(); }
  int16_t Run(const std::string& from, const std::string& to) {
    Dialog().c.txtFrom = from;
    Dialog().c.txtTo = to;
    std::string name;
    return Dialog().DoFileActions(1, 100, 0, name);
  }
  std::string File(int32_t frame, const std::string& stem = "shot") const {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%05d", frame);
    return (folder / (stem + digits + ".bmp")).string();
  }
  std::vector<std::string> Bitmaps() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The file read by Qt's reader: the picture of frame n, 8 bits deep.
  void ExpectPicture(const std::string& file, int32_t frame) {
    SCOPED_TRACE(file);
    QImageReader reader(QString::fromStdString(file));
    ASSERT_EQ(reader.format(), "bmp");
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.width(), kWidth);
    EXPECT_EQ(image.height(), kHeight);
    EXPECT_EQ(image.depth(), 8);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) wrong += qGray(image.pixel(x, y)) != Shown(frame, x, y);
    }
    EXPECT_EQ(wrong, 0) << "rows equal to frame " << frame;
  }
  static void Write(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  ShownPicture picture;
  RecPlaybackFake playback{picture};
  RangeLayout range;
  fs::path folder;
};

TEST_F(BitmapSeriesTest, ARangeBecomesOneNamedBitmapPerFrameEitherWayRound) {
  for (auto [from, to] : {std::pair{"7", "9"}, std::pair{"9", "7"}}) {
    SCOPED_TRACE(std::string(from) + " to " + to);
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
    memory.reads.clear();
    EXPECT_EQ(Run(from, to), 0);
    EXPECT_EQ(Bitmaps(), (std::vector<std::string>{"shot00007.bmp", "shot00008.bmp", "shot00009.bmp"}));
    for (int32_t frame : {7, 8, 9}) ExpectPicture(File(frame), frame);
    EXPECT_EQ(memory.reads, (std::vector<int32_t>{7, 8, 9}));
    EXPECT_EQ(Dialog().c.lblCompFile, "|356");
    EXPECT_FALSE(FilesMod().gbolFileSaving);
  }
  const AutoSaveParams& p = FilesMod().AutoSaveParam;
  EXPECT_EQ(p.strFilenameBmp, "shot");
  EXPECT_EQ(p.strDirectoryBmp, folder.string());
  EXPECT_TRUE(ui.Boxes().empty());
}

TEST_F(BitmapSeriesTest, YesOverwritesAllLaterFilesNoSkipsOneCancelStops) {
  Write(File(2), "old2");
  Write(File(4), "old4");
  ExpectBox(QString::fromStdString(File(2) + "|63|65"), 6);
  EXPECT_EQ(Run("1", "5"), 0);
  ASSERT_EQ(ui.Boxes().size(), 1u) << "no question for frame 4 after Yes";
  for (int32_t frame : {1, 2, 3, 4, 5}) ExpectPicture(File(frame), frame);

  for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
  Write(File(2), "old2");
  Write(File(4), "old4");
  ExpectBox(QString::fromStdString(File(2) + "|63|65"), 7);
  ExpectBox(QString::fromStdString(File(4) + "|63|65"), 2);
  EXPECT_EQ(Run("1", "5"), 0);
  EXPECT_EQ(Read(File(2)), "old2") << "No skips that file";
  EXPECT_EQ(Read(File(4)), "old4");
  EXPECT_FALSE(fs::exists(File(5))) << "Cancel stops";
  // Files 1 and 3 of 5: the operator kept one and stopped; no box says so.
  EXPECT_EQ(Dialog().c.lblCompFile, "2 of 5 files saved: the save was stopped");
  const uint32_t style = ui.Boxes().back().style;
  EXPECT_EQ(style & 0xF, 3u);
  EXPECT_EQ(style & 0x300, 256u) << "the second button is the default";
}

TEST_F(BitmapSeriesTest, ARecFileSourceEndsAtItsLastFrameAndSaysWhichFrameFailed) {
  Cam().CamVers.gFrameSource = FRAME_SOURCE_RAW_FILE;
  AutoSaveParams& p = FilesMod().AutoSaveParam;
  // A Linux folder, as the file dialog splits it.
  p.strDrive = "/";
  p.strDirectory = "/srv/data/";
  p.strRawFilename = "take";
  // 16 frames asked of a file of 20: 6 files, and the operator is told.
  ExpectBox("6 of 16 files saved: the source holds no more frames", 1);
  EXPECT_EQ(Run("15", "30"), 0);
  EXPECT_EQ(Dialog().c.lblCompFile, "6 of 16 files saved: the source holds no more frames");
  EXPECT_EQ(playback.reads, (std::vector<int32_t>{15, 16, 17, 18, 19, 20}));
  EXPECT_EQ(Bitmaps().size(), 6u);
  ExpectPicture(File(20), 20);
  EXPECT_EQ(playback.slider, 20);
  EXPECT_EQ(playback.frees, 6) << "every buffer released";

  for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
  playback.failing = {17};
  ExpectBox("Error -31 reading frame 17 in rec-file >/srv/data/take<", 1);  // the path as this system writes it
  EXPECT_EQ(Run("15", "30"), 0);
  EXPECT_EQ(Bitmaps(), (std::vector<std::string>{"shot00015.bmp", "shot00016.bmp"}));
  EXPECT_EQ(ui.Boxes().back().title, "");
  EXPECT_EQ(ui.Boxes().back().style & 0xF0, 16u) << "critical";
  // The box named the failure; the dialog says how many.
  EXPECT_EQ(Dialog().c.lblCompFile, "2 of 16 files saved: a frame could not be read");
}

// "File saved." stands for every file asked for: a series whose first frame
// cannot be read writes none and says so; each file written is shown as the
// series goes on.
TEST_F(BitmapSeriesTest, FileSavedIsShownOnlyAfterAFileWasWritten) {
  Cam().CamVers.gFrameSource = FRAME_SOURCE_RAW_FILE;
  AutoSaveParams& p = FilesMod().AutoSaveParam;
  p.strDrive = "C:";
  p.strDirectory = "\\data";
  p.strRawFilename = "take";
  playback.failing = {15};
  ExpectBox(QString::fromStdString("Error -31 reading frame 15 in rec-file >" +
                                    (qv::platform::HomeFolder() / "data" / "take").string() + "<"),
            1);
  Dialog().c.lblCompFile = "|356";  // what an earlier save left
  EXPECT_EQ(Run("15", "17"), 0);
  EXPECT_TRUE(Bitmaps().empty());
  EXPECT_EQ(Dialog().c.lblCompFile, "0 of 3 files saved: a frame could not be read");

  playback.failing = {};
  std::vector<std::string> shown;
  Dialog().progressChanged = [&] { shown.push_back(Dialog().c.lblCompFile); };
  EXPECT_EQ(Run("15", "16"), 0);
  Dialog().progressChanged = nullptr;
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown.front(), "");
  EXPECT_TRUE(shown[1].ends_with("shot00015.bmp")) << shown[1];
  EXPECT_TRUE(shown[2].ends_with("shot00016.bmp")) << shown[2];
  EXPECT_EQ(shown.back(), "|356");
}

// A camera lost in the middle of the series (every read from frame 6 on
// fails): five files, and the dialog and a box say so.
TEST_F(BitmapSeriesTest, ACameraLostMidSeriesSaysHowManyFilesWereSaved) {
  for (int32_t frame = 6; frame <= 40; ++frame) memory.failingReads.insert(frame);
  ExpectBox("5 of 40 files saved: the camera did not answer", 1);
  EXPECT_EQ(Run("1", "40"), 0);
  EXPECT_EQ(Bitmaps().size(), 5u);
  for (int32_t frame : {1, 5}) ExpectPicture(File(frame), frame);
  EXPECT_EQ(Dialog().c.lblCompFile, "5 of 40 files saved: the camera did not answer");
  EXPECT_EQ(ui.Boxes().back().style & 0xF0, 48u) << "exclamation";
}

TEST_F(BitmapSeriesTest, DrawnFramesGoToTheClipboardOthersLeaveItAlone) {
  QGuiApplication::clipboard()->setText("kept");
  EXPECT_EQ(Run("1", "3"), 0);
  EXPECT_EQ(picture.clipboardCopies, 0);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");

  FilesMod().gbolNoFrameDisplay = false;
  EXPECT_EQ(Run("4", "6"), 0) << "answers no question: new files";
  EXPECT_EQ(picture.clipboardCopies, 3);
  const QImage held = QGuiApplication::clipboard()->image();
  ASSERT_EQ(held.width(), kWidth);
  EXPECT_EQ(qGray(held.pixel(5, 2)), Shown(6, 5, 2)) << "the last picture";
}

TEST_F(BitmapSeriesTest, AFullDiskLeavesNoBrokenFileAndAsksWhetherToGoOn) {
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto* handler = std::signal(SIGXFSZ, SIG_IGN);
  memory.beforeRead = [&](int32_t frame) {
    picture.Show(frame);
    if (frame == 3) {
      rlimit limit = old;
      limit.rlim_cur = 1500;  // the head and the palette, not the rows
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
  };
  ExpectBox(QString::fromStdString(File(3) + "|66|67"), 7);
  const int16_t result = Run("1", "5");
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, handler);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Bitmaps(), (std::vector<std::string>{"shot00001.bmp", "shot00002.bmp"})) << "no file of frame 3";
  for (int32_t frame : {1, 2}) ExpectPicture(File(frame), frame);
  EXPECT_EQ(memory.reads, (std::vector<int32_t>{1, 2, 3})) << "No stops";
  EXPECT_EQ(Dialog().c.lblCompFile, "2 of 5 files saved: the file could not be written");

  // A failed save that left part of a file: the part goes, Yes goes on.
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
  memory.beforeRead = [&](int32_t frame) { picture.Show(frame); };
  // A file that was there before stays, but its failed save is asked about
  // too (Yes to 66 also answered the overwrite question).
  picture.failInPlace = {2, 4};
  Write(File(4), "old4");
  ExpectBox(QString::fromStdString(File(2) + "|66|67"), 6);
  ExpectBox(QString::fromStdString(File(4) + "|66|67"), 6);
  EXPECT_EQ(Run("1", "4"), 0);
  EXPECT_EQ(Bitmaps(), (std::vector<std::string>{"shot00001.bmp", "shot00003.bmp", "shot00004.bmp"}));
  picture.failInPlace.clear();

  // Room for less than two pictures: text 310, nothing written.
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
  freeBytes = 2 * 1024 * 2 - 1;  // picture 2 KB
  ExpectBox("|310", 1);
  EXPECT_EQ(Run("1", "5"), 0);
  EXPECT_TRUE(Bitmaps().empty());
  EXPECT_EQ(Dialog().c.lblCompFile, "0 of 5 files saved: the disk is full");
  EXPECT_FALSE(FilesMod().gbolFileSaving);
}

// A real full file system: a tmpfs of four pages in a mount namespace of its
// own, where the machine lets one be made; the case then runs again in that
// namespace (this program, this case alone) with QV_FULL_TMPFS naming it.
TEST_F(BitmapSeriesTest, AFullFileSystemKeepsTheWholeFilesAndDropsTheBrokenOne) {
  const char* full = std::getenv("QV_FULL_TMPFS");
  if (full == nullptr) {
    if (::geteuid() != 0 || std::system("unshare -m true >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "no mount namespace can be made here";
    }
    const fs::path mountPoint = root / "tmpfs";
    fs::create_directories(mountPoint);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string command = "QV_FULL_TMPFS='" + mountPoint.string() + "' unshare -m sh -c \"mount -t tmpfs -o size=16k tmpfs '" +
                                mountPoint.string() + "' && exec '" + self +
                                "' --gtest_filter=BitmapSeriesTest.AFullFileSystemKeepsTheWholeFilesAndDropsTheBrokenOne\" 2>&1";
    std::string output;
    FILE* child = ::popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, child)) > 0;) output.append(buffer, n);
    EXPECT_EQ(::pclose(child), 0) << output;
    EXPECT_TRUE(fs::is_empty(mountPoint)) << "the tmpfs was the child's alone";
    return;
  }
  // In the namespace: each picture of 64 x 32 takes one page, the fifth finds
  // the file system full.
  folder = full;
  FilesMod().gstrLastFilePath = folder.string();
  ExpectBox(QString::fromStdString(File(5) + "|66|67"), 7);
  EXPECT_EQ(Run("1", "8"), 0);
  EXPECT_EQ(Bitmaps(), (std::vector<std::string>{"shot00001.bmp", "shot00002.bmp", "shot00003.bmp", "shot00004.bmp"}))
      << "nothing of frame 5, no temporary file";
  for (int32_t frame : {1, 2, 3, 4}) ExpectPicture(File(frame), frame);
  EXPECT_EQ(memory.reads, (std::vector<int32_t>{1, 2, 3, 4, 5})) << "No stops";

  // A file of frame 4 there before takes the fourth page: the overwrite
  // (Yes) finds the file system full. The old file stays as it was, yet the
  // frame counts as not written, so the question comes all the same.
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
  Write(File(4), "old4");
  memory.reads.clear();
  ExpectBox(QString::fromStdString(File(4) + "|63|65"), 6);
  ExpectBox(QString::fromStdString(File(4) + "|66|67"), 7);
  EXPECT_EQ(Run("1", "8"), 0);
  EXPECT_EQ(Bitmaps(), (std::vector<std::string>{"shot00001.bmp", "shot00002.bmp", "shot00003.bmp", "shot00004.bmp"}));
  for (int32_t frame : {1, 2, 3}) ExpectPicture(File(frame), frame);
  EXPECT_EQ(Read(File(4)), "old4");
  EXPECT_EQ(memory.reads, (std::vector<int32_t>{1, 2, 3, 4})) << "No stops";
}

TEST_F(BitmapSeriesTest, LoadingStartsAtTheFirstFileThereAndNamesTheSeriesFrames) {
  Dialog().SetSaveFlag(false);
  Dialog().c.txtSearchSpec = "a";
  for (int32_t frame : {3, 4, 5, 6}) Write(File(frame, "a"), "bmp");
  ExpectBox(QString::fromStdString(File(1, "a") + "|64|67"), 6);
  ExpectBox(QString::fromStdString(File(2, "a") + "|64|67"), 6);
  Dialog().c.txtFrom = "1";
  Dialog().c.txtTo = "6";
  std::string name;
  EXPECT_EQ(Dialog().DoFileActions(1, 100, 0, name), 0);
  EXPECT_EQ(name, File(3, "a"));
  EXPECT_EQ(KGRAB::CutRangeFrom(-1), 3);
  EXPECT_EQ(KGRAB::CutRangeTo(-1), 6);
  const FrameReadout::BitmapPlayRange& r = Frames().BitmapRange();
  EXPECT_EQ(r.first, 3);
  EXPECT_EQ(r.last, 6);
  EXPECT_EQ(r.actual, 3);
  EXPECT_EQ(r.count, 4);
  EXPECT_EQ(range.first, 3);
  EXPECT_EQ(range.last, 6);
  EXPECT_EQ(memory.reads, (std::vector<int32_t>{3}));

  // Command 2 names frame 5 of that series, whatever the boxes hold now.
  Dialog().c.txtSearchSpec = "other";
  FilesMod().gstrLastFilePath = (root / "elsewhere").string();
  EXPECT_EQ(files.BitmapFileName(5), (folder / "a00005.bmp").string());
  EXPECT_EQ(FilesMod().gstrFileNameStem, "other");

  // "No" gives up with 2; boxes the wrong way round load the same range.
  FilesMod().gstrLastFilePath = folder.string();
  Dialog().c.txtSearchSpec = "a";
  ExpectBox(QString::fromStdString(File(1, "a") + "|64|67"), 7);
  EXPECT_EQ(Dialog().DoFileActions(1, 100, 0, name), 2);
  Dialog().c.txtFrom = "6";
  Dialog().c.txtTo = "3";
  EXPECT_EQ(Dialog().DoFileActions(1, 100, 0, name), 0);
  EXPECT_EQ(Frames().BitmapRange().first, 3);
  EXPECT_EQ(Frames().BitmapRange().last, 6);
}

TEST_F(BitmapSeriesTest, OkLoadingAListHandsOnItsPlaceAndMakesTheListTheCutRange) {
  Dialog().SetSaveFlag(false);
  FilesMod().gLoadFrameSource = FRAME_SOURCE_BITMAP_FILES;
  Dialog().c.txtSearchSpec = "a";
  Dialog().c.optFromToValue = false;
  for (int32_t frame : {4, 5, 8}) Write(File(frame, "a"), "bmp");
  PlayList& list = App().gudtPlayList;
  list.count = 2;
  list.fromFrame[1] = 4;
  list.toFrame[1] = 5;
  list.fromFrame[2] = 8;
  list.toFrame[2] = 0;
  KGRAB::CutRangeFrom(1);
  KGRAB::CutRangeTo(9);
  Dialog().Series().mudtFrameListState.entry = 7;  // stale: the load starts the list anew
  Dialog().cmdOK_Click();
  EXPECT_EQ(memory.reads, (std::vector<int32_t>{4}));
  // The main window steps on from the dialog's place in the list.
  const PlayListCursor handed = Main().PlayListState();
  const PlayListCursor own = Dialog().Series().mudtFrameListState;
  EXPECT_EQ(handed.entry, own.entry);
  EXPECT_EQ(handed.currentFrame, own.currentFrame);
  EXPECT_EQ(handed.fresh, own.fresh);
  EXPECT_NE(handed.entry, 7);
  // The series' first and last frame are the cut range.
  EXPECT_EQ(Frames().BitmapRange().first, 4);
  EXPECT_EQ(Frames().BitmapRange().last, 8);
  EXPECT_EQ(KGRAB::CutRangeFrom(-1), 4);
  EXPECT_EQ(KGRAB::CutRangeTo(-1), 8);

  // A range load leaves the main window's place alone.
  Main().SetPlayListState(PlayListCursor{});
  Dialog().c.optFromToValue = true;
  Dialog().c.txtFrom = "4";
  Dialog().c.txtTo = "5";
  Dialog().cmdOK_Click();
  EXPECT_EQ(Main().PlayListState().entry, 0);
  EXPECT_EQ(KGRAB::CutRangeFrom(-1), 4);
  EXPECT_EQ(KGRAB::CutRangeTo(-1), 5);
}

TEST_F(BitmapSeriesTest, ALoadedEightBitSeriesOffersTheBayerControls) {
  ASSERT_EQ(Run("4", "5"), 0);
  Dialog().SetSaveFlag(false);
  FilesMod().gLoadFrameSource = FRAME_SOURCE_BITMAP_FILES;
  FilesMod().gbolBitmap8Bit = false;
  Dialog().c.bayerVisible = false;
  memory.onReadAndShowFrame = [](int32_t, int16_t command) {
    if (command == FC_SOURCE_BITMAP) Cam().CamVers.gFrameSource = FRAME_SOURCE_BITMAP_FILES;
  };
  Dialog().cmdOK_Click();
  EXPECT_EQ(Cam().CamVers.gFrameSource, FRAME_SOURCE_BITMAP_FILES);
  EXPECT_TRUE(FilesMod().gbolBitmap8Bit) << "the loaded file has 8 bits per pixel";
  EXPECT_TRUE(Dialog().c.bayerVisible);
  EXPECT_FALSE(playback.saveRawChecked) << "the raw-save menu item unchecked";
}

}  // namespace
