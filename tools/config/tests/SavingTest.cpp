// Frame saving: the bitmap files checked by outside readers (Python's struct
// and Qt's image reader), and saves of the Acquisition page against the
// emulated interface on 127.0.157.x: raw, bitmap and id files, the queue
// during a save, Cancel and Escape, and the summary of images not saved.

#include <gtest/gtest.h>

#include <QImage>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "BitmapFile.h"
#include "EmuData.h"
#include "MessageBoxStyle.h"
#include "QvAcquisitionPage.h"
#include "QvGrabber.h"
#include "DriverSharedMemory.h"
#include "QvGrayscale8.h"
#include "QvImageBuffer.h"
#include "QvRGBFilter.h"
#include "QvResultEvent.h"
#include "SavingThread.h"
#include "TavrelFixture.h"

namespace {

using namespace tavrel;
using namespace qv::ui::testing;
using tavrel::testing::TavrelTest;
namespace fs = std::filesystem;

// With one byte per pixel an image is 256 * 64 = 16384 bytes. That is the size of a raw file here,
// and the full-disk test needs its file-size limit to stay below it.
constexpr uint16_t kWidth = 256;
constexpr uint16_t kHeight = 64;

// Reads the whole file in binary mode, so that line ends and zero bytes arrive unchanged. A file
// that cannot be opened gives an empty string, which the size or content checks of the callers
// then turn down.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Python reads the headers field by field and checks them and the rows.
int PythonCheck(const fs::path& file, int width, int height, int bits, int size, int offset) {
  // A row is rounded up to a multiple of four bytes: 10 grey pixels take 10 bytes and are stored
  // as 12, while 10 pixels of 32 bits take 40 and need no padding. Only the 8-bit form has the
  // palette of 256 entries, whose entry i must be the grey i. With no padding the slices compared
  // per row are empty, so that check passes.
  const std::string script =
      "import struct,sys\n"
      "d=open(sys.argv[1],'rb').read()\n"
      "t,fs,r1,r2,off=struct.unpack('<2sIHHI',d[:14])\n"
      "hs,w,h,pl,bpp,comp,isz,xr,yr,used,imp=struct.unpack('<IiiHHIIiiII',d[14:54])\n"
      "W,H,B,S,O=map(int,sys.argv[2:7])\n"
      "row=((W*B//8)+3)//4*4\n"
      "ok=(t==b'BM' and fs==len(d)==S and r1==r2==0 and off==O and hs==40 and w==W and h==H and pl==1 and "
      "bpp==B and comp==0 and isz==row*H and xr==yr==0 and used==(256 if B==8 else 0) and imp==0)\n"
      "if B==8: ok=ok and all(d[54+4*i:58+4*i]==bytes([i,i,i,0]) for i in range(256))\n"
      "pad=row-W*B//8\n"
      "ok=ok and all(d[O+y*row+row-pad:O+(y+1)*row]==bytes(pad) for y in range(H))\n"
      "sys.exit(0 if ok else 1)\n";
  const fs::path py = file.parent_path() / "check_bmp.py";
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before python3 opens it.
  std::ofstream(py) << script;
  const std::string command = "python3 '" + py.string() + "' '" + file.string() + "' " + std::to_string(width) + " " +
                              std::to_string(height) + " " + std::to_string(bits) + " " + std::to_string(size) + " " +
                              std::to_string(offset);
  // The status is 0 only when the shell ran Python and the script found all fields and rows as
  // expected, so callers compare with 0. A missing file or an exception in the script gives
  // another value.
  return std::system(command.c_str());
}

TEST(BitmapFile, GreyAndColourFilesAsOutsideReadersSeeThem) {
  // The process id in the name keeps test programs running at the same time out of each other's
  // files.
  const fs::path folder = fs::temp_directory_path() / ("tavrel_bmp_" + std::to_string(getpid()));
  fs::create_directories(folder);
  // Grey 10 x 3, row y all y * 10 + x.
  std::vector<uint8_t> grey(30);
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(i);
  const fs::path greyFile = folder / "grey.bmp";
  std::FILE* file = std::fopen(greyFile.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  WriteBitmapFile(file, grey.data(), 10, 3, true);
  std::fclose(file);
  const std::string g = Bytes(greyFile);
  // 54 bytes of headers, 256 * 4 = 1024 of palette and 3 rows of 12 bytes make 1114. The pixels
  // therefore start at 54 + 1024 = 1078.
  ASSERT_EQ(g.size(), 1114u);
  // The last row first, each padded with two zero bytes.
  EXPECT_EQ(g.substr(1078, 12), std::string("\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\0\0", 12));
  // The first image row is the third one in the file, 2 * 12 = 24 bytes after the start of the
  // pixels. The length 12 is given to the string because the literal holds zero bytes, at which it
  // would otherwise end.
  EXPECT_EQ(g.substr(1078 + 24, 12), std::string("\0\1\2\3\4\5\6\7\x08\x09\0\0", 12));
  EXPECT_EQ(PythonCheck(greyFile, 10, 3, 8, 1114, 1078), 0);
  QImage greyImage(QString::fromStdString(greyFile.string()));
  ASSERT_FALSE(greyImage.isNull());
  EXPECT_EQ(greyImage.size(), QSize(10, 3));
  EXPECT_EQ(qGray(greyImage.pixel(3, 0)), 3);
  // Row 2, column 9 holds 2 * 10 + 9 = 29. Reading it at y = 2 shows that the reader turns the
  // stored rows the right way up again.
  EXPECT_EQ(qGray(greyImage.pixel(9, 2)), 29);
  // RGB32 10 x 3.
  std::vector<uint8_t> colour(10 * 3 * 4);
  for (size_t i = 0; i < 30; ++i) {
    colour[4 * i] = static_cast<uint8_t>(i);  // blue
    colour[4 * i + 1] = 100;
    colour[4 * i + 2] = 200;
  }
  const fs::path colourFile = folder / "colour.bmp";
  file = std::fopen(colourFile.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  WriteBitmapFile(file, colour.data(), 10, 3, false);
  std::fclose(file);
  // Colour files have no palette: 54 + 3 * 40 = 174 bytes, with the pixels starting directly after
  // the headers at 54.
  EXPECT_EQ(Bytes(colourFile).size(), 174u);
  EXPECT_EQ(PythonCheck(colourFile, 10, 3, 32, 174, 54), 0);
  QImage colourImage(QString::fromStdString(colourFile.string()));
  ASSERT_FALSE(colourImage.isNull());
  // Pixel (5, 1) is number 1 * 10 + 5 = 15, and blue is the first of its four bytes. Red, the
  // third byte, is 200 throughout, so swapped channels would show in the next check.
  EXPECT_EQ(qBlue(colourImage.pixel(5, 1)), 15);
  EXPECT_EQ(qRed(colourImage.pixel(5, 1)), 200);
  // A write that cannot be done: "Cannot write output file".
  file = std::fopen("/dev/full", "wb");
  ASSERT_NE(file, nullptr);
  // Writes to /dev/full fail with "no space left". Without a buffer the failure comes inside
  // WriteBitmapFile; with one, this small file could stay in memory until fclose and nothing would
  // be thrown.
  std::setvbuf(file, nullptr, _IONBF, 0);
  // Checked only after the stream is closed, so that a missing exception still leaves the file
  // handle and the folder cleaned up.
  bool thrown = false;
  try {
    WriteBitmapFile(file, grey.data(), 10, 3, true);
  } catch (const QvErrorInfo& error) {
    thrown = true;
    EXPECT_STREQ(error.Message, "Cannot write output file");
    EXPECT_EQ(error.ResultCode, 16u);
  }
  std::fclose(file);
  EXPECT_TRUE(thrown);
  fs::remove_all(folder);
}

// An image put into the buffer as the grabbing thread puts one: its bytes,
// then its id.
void Feed(QvImageBuffer& buffer, uint32_t id, uint8_t fill) {
  void* data = nullptr;
  QvResultEvent* event = nullptr;
  uint32_t slot = 0;
  // A failed ASSERT leaves only Feed, not the test that called it; the images after it would still
  // be fed.
  ASSERT_EQ(buffer.LockForWrite(&data, &event, &slot, 0, nullptr), 0u);
  const uint32_t size = buffer.GetSizeX() * buffer.GetSizeY();
  std::memset(data, fill, size);
  buffer.SetWriteSize(slot, size);
  // The id is set before SignalWriteEnd hands the slot over, because a reader may take the image
  // from that moment on and the saving thread names the file by this id.
  buffer.GetSharedMemory(slot)->imageId = id;
  buffer.SignalWriteEnd(slot);
}

TEST(SavingThreadFiles, RawFilesAreNamedByTheImageIdsWithAllTheirDigits) {
  const fs::path folder = fs::temp_directory_path() / ("tavrel_fed_" + std::to_string(getpid()));
  fs::create_directories(folder);
  QvImageBuffer buffer(16, 4, 0x10001);
  // Six images are fed before the saving thread starts, so the queue must have room for all of
  // them at once; nothing empties it in between.
  ASSERT_EQ(buffer.SetQueueSize(8), 0u);
  // The ids go from one digit to two, to show the padding to eight digits, and on to nine digits,
  // which must not be cut off.
  const uint32_t ids[] = {7, 8, 9, 10, 11, 123456789};
  for (uint32_t id : ids) Feed(buffer, id, static_cast<uint8_t>(id));
  SaveJob job;
  job.format = SaveJob::RAW;
  job.count = 6;
  job.folder = folder.string();
  std::atomic<uint32_t> progress{0};
  // The saving thread reports through this function while the test's own thread holds the
  // variable, hence the atomic.
  job.progress = [&](uint32_t value) { progress = value; };
  const QvGrayscale8 destination(false);
  const QvRGBFilter filter(8);
  {
    // The job is moved into the thread and is not used afterwards. The buffer, destination, filter
    // and progress value are declared outside this block, so they outlive the thread object that
    // works with them.
    SavingThread thread(std::move(job), buffer, nullptr, destination, filter, nullptr, 0);
    ASSERT_EQ(thread.StartThread(), 0u);
    ASSERT_EQ(thread.WaitUntilSignaled(10000), 0u);
    EXPECT_EQ(thread.Failed(), 0u);
  }
  EXPECT_EQ(progress.load(), 6u);
  for (const char* name : {"00000007", "00000008", "00000009", "00000010", "00000011", "123456789"}) {
    const fs::path file = folder / (std::string(name) + ".raw");
    // Each image is 16 * 4 = 64 bytes of the low byte of its id, for example 123456789 % 256 = 21.
    // std::stoul reads the name as decimal despite its leading zeros, so "00000010" is ten.
    EXPECT_EQ(Bytes(file), std::string(64, static_cast<char>(std::stoul(name)))) << name;
  }
  fs::remove_all(folder);
}

// Drives the Acquisition page through its controls, found by their numbers as text. Connect comes
// first in each test, since it shows the page and makes the save folder that Files reads. Tests
// that call Grab press 1037 at their end.
struct FrameSave : TavrelTest {
  void Connect(const char* address) {
    ShowAcquisition(address, kWidth, kHeight);
    saveFolder = File("saved");
    fs::create_directories(saveFolder);
  }
  QvAcquisitionPage& Page() const { return *app->GetPages().acquisition; }
  QWidget* Form() const { return app->GetPages().acquisition; }
  QvImageBuffer& Buffer() const { return app->GetImageBuffer(QvChannel(0, "")); }
  // Grabbing continuously without display, then a save of `count` images in
  // `format` to the save folder.
  void Grab() {
    Press(Form(), QStringLiteral("1059"));
    Press(Form(), QStringLiteral("1036"));
  }
  // The folder is set on the page directly, without the folder dialog. The last press returns only
  // when the save has ended, while events are still served: the tests read the files straight
  // after this call, and set timers before it to act during the save.
  void Save(int formatRadio, uint32_t count, const fs::path& folder) {
    Page().m_saveFolder = QString::fromStdString(folder.string());
    Press(Form(), QString::number(formatRadio));
    // With "Infinite" the count edit is disabled and not used.
    if (FindAs<QWidget>(Form(), QStringLiteral("1033"))->isEnabled()) {
      ASSERT_TRUE(SetText(Form(), QStringLiteral("1033"), QString::number(count)));
    }
    Press(Form(), QStringLiteral("1035"));
  }
  std::vector<fs::path> Files(const char* extension) const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(saveFolder)) {
      // The extension is compared with its dot, as in ".raw".
      if (entry.path().extension() == extension) files.push_back(entry.path());
    }
    // A directory is listed in no particular order. Names padded to eight digits sort as their ids
    // do, as long as no id needs a ninth digit.
    std::sort(files.begin(), files.end());
    return files;
  }
  fs::path saveFolder;
};

TEST_F(FrameSave, RawFilesHoldTheImagesAsReceivedNamedByTheirIds) {
  Connect("127.0.157.1");
  Grab();
  // Images must already be flowing, so the save starts in the middle of a running acquisition and
  // not at a known id.
  ASSERT_TRUE(WaitUntil([&] { return channel->Stats().imagesSent > 3; }));
  Save(QvAcquisitionPage::IDC_FORMAT_RAW, 5, saveFolder);
  const std::vector<fs::path> files = Files(".raw");
  ASSERT_EQ(files.size(), 5u);
  // The first saved id depends on timing and is taken from the first file. The others must follow
  // it without a gap: after 00000012 come 00000013 to 00000016.
  const uint32_t first = static_cast<uint32_t>(std::stoul(files[0].stem().string()));
  for (uint32_t i = 0; i < 5; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%08u", first + i);
    EXPECT_EQ(files[i].stem().string(), name);
    std::string expected(kWidth * kHeight, '\0');
    // The emulator's pattern depends on the id, so a file holding the bytes of a neighbouring
    // image would differ.
    nvi::EmuDataChannel::FillPattern(first + i, reinterpret_cast<uint8_t*>(expected.data()), kWidth * kHeight);
    EXPECT_EQ(Bytes(files[i]), expected) << name;
  }
  // The bar keeps its final value, the number of images saved, although it is hidden again along
  // with the cancel button 1127.
  EXPECT_EQ(FindAs<QProgressBar>(Form(), QStringLiteral("1041"))->value(), 5);
  EXPECT_FALSE(FindAs<QWidget>(Form(), QStringLiteral("1041"))->isVisible());
  EXPECT_FALSE(FindAs<QWidget>(Form(), QStringLiteral("1127"))->isVisible());
  EXPECT_TRUE(ui.Boxes().empty());
  Press(Form(), QStringLiteral("1037"));
}

TEST_F(FrameSave, BitmapAndIdFilesAndTheQueueDuringASave) {
  Connect("127.0.157.2");
  Grab();
  ASSERT_TRUE(WaitUntil([&] { return channel->Stats().imagesSent > 3; }));
  Save(QvAcquisitionPage::IDC_FORMAT_BITMAP, 2, saveFolder);
  const std::vector<fs::path> bitmaps = Files(".bmp");
  ASSERT_EQ(bitmaps.size(), 2u);
  for (const fs::path& file : bitmaps) {
    // The expected size is 1078 + 16384 = 17462 bytes. The width of 256 is a multiple of four, so
    // the rows have no padding.
    EXPECT_EQ(PythonCheck(file, kWidth, kHeight, 8, 1078 + kWidth * kHeight, 1078), 0) << file;
    QImage image(QString::fromStdString(file.string()));
    ASSERT_FALSE(image.isNull());
    const uint32_t id = static_cast<uint32_t>(std::stoul(file.stem().string()));
    // Pixel (7, 3) is byte 3 * 256 + 7 = 775 of the image as received, which checks the row order
    // as well as the id in the file name.
    EXPECT_EQ(qGray(image.pixel(7, 3)), nvi::EmuDataChannel::PatternByte(id, 3 * kWidth + 7));
  }
  Save(QvAcquisitionPage::IDC_FORMAT_IDS, 3, saveFolder);
  const std::string ids = Bytes(saveFolder / "ids.txt");
  // Three lines of ten bytes: eight characters for the id, then a carriage return and a line feed.
  ASSERT_EQ(ids.size(), 30u) << ids;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ids.substr(10 * i + 8, 2), "\r\n");
  // 300 to save: the queue holds 256 during the save, the old size after.
  ASSERT_EQ(Buffer().SetQueueSize(4), 0u);
  uint32_t during = 0;
  // Set before Save, since Save does not return until the save is over. The save must still be
  // running after 100 ms; the timer then notes the queue size and cancels the rest of the 300
  // images.
  QTimer::singleShot(100, [&] {
    during = Buffer().GetQueueSize();
    Press(Form(), QStringLiteral("1127"));
  });
  Save(QvAcquisitionPage::IDC_FORMAT_IDS, 300, saveFolder);
  EXPECT_EQ(during, 256u);
  // The old size must come back after a cancelled save too, not only after one that reached its
  // count.
  EXPECT_EQ(Buffer().GetQueueSize(), 4u);
  EXPECT_EQ(Page().Saver(), nullptr);
  Press(Form(), QStringLiteral("1037"));
}

TEST_F(FrameSave, AnInfiniteSaveEndsWithCancelOrEscape) {
  Connect("127.0.157.3");
  // No acquisition: the save waits for images.
  ASSERT_TRUE(SetText(Form(), QStringLiteral("1033"), QStringLiteral("10")));
  Press(Form(), QStringLiteral("1114"));
  // Starts as true so that the check after the save fails if the timer's function never ran.
  bool progressShown = true;
  QTimer::singleShot(50, [&] {
    progressShown = FindAs<QWidget>(Form(), QStringLiteral("1041"))->isVisible();
    EXPECT_TRUE(FindAs<QWidget>(Form(), QStringLiteral("1127"))->isVisible());
    EXPECT_FALSE(FindAs<QWidget>(Form(), QStringLiteral("1096"))->isVisible());
    // Without images, and with no count to reach, this press is what lets Save return.
    Press(Form(), QStringLiteral("1127"));
  });
  Save(QvAcquisitionPage::IDC_FORMAT_RAW, 10, saveFolder);
  EXPECT_FALSE(progressShown);
  EXPECT_EQ(Page().Saver(), nullptr);
  QTimer::singleShot(50, [&] { QTest::keyClick(Form(), Qt::Key_Escape); });
  Save(QvAcquisitionPage::IDC_FORMAT_RAW, 10, saveFolder);
  EXPECT_EQ(Page().Saver(), nullptr);
  EXPECT_TRUE(FindAs<QWidget>(Form(), QStringLiteral("1096"))->isVisible());
  EXPECT_TRUE(Files(".raw").empty());
}

TEST_F(FrameSave, WrongLocationsAndUnsavedImagesAreReported) {
  Connect("127.0.157.4");
  // An empty folder: the location message for every format of files,
  // nothing written (a movie's location is its writer's path).
  for (int radio : {QvAcquisitionPage::IDC_FORMAT_IDS, QvAcquisitionPage::IDC_FORMAT_RAW,
                    QvAcquisitionPage::IDC_FORMAT_BITMAP}) {
    // The answer to the box is arranged before the save, because the box opens inside the call to
    // Save.
    ExpectBox(QStringLiteral("You must select a valid location for the sequence!"), qv::ui::MessageBoxStyle::IDOK);
    Save(radio, 1, fs::path());
    // Guards the next line: back() on an empty list is undefined.
    ASSERT_FALSE(ui.Boxes().empty());
    EXPECT_EQ(ui.Boxes().back().title, QStringLiteral("Invalid sequence location!"));
  }
  // An empty folder joined with "/ids.txt" would name a file in the root directory. One left there
  // earlier does not count, only one written within the last minute. The test for existence comes
  // first because last_write_time throws for a missing file.
  EXPECT_FALSE(fs::exists("/ids.txt") && fs::last_write_time("/ids.txt") > fs::file_time_type::clock::now() - std::chrono::minutes(1));
  // A folder that is a file: the id file cannot be made.
  const fs::path notFolder = File("plain");
  std::ofstream(notFolder) << "x";
  ExpectBox(QStringLiteral("Cannot create id file!"), qv::ui::MessageBoxStyle::IDOK);
  // This runs before Grab, so the save has to give up on the id file by itself, without an image
  // arriving.
  Save(QvAcquisitionPage::IDC_FORMAT_IDS, 1, notFolder);
  EXPECT_EQ(ui.Boxes().back().title, QStringLiteral("File Error!"));
  // Raw files that cannot be created: one summary after the save.
  Grab();
  // The part after the colon is the system's text for a path that leads through a plain file. All
  // three images fail, yet one box is expected and not three.
  ExpectBox(QStringLiteral("0 of 3 images saved: Not a directory"), qv::ui::MessageBoxStyle::IDOK);
  Save(QvAcquisitionPage::IDC_FORMAT_RAW, 3, notFolder);
  EXPECT_EQ(ui.Boxes().back().title, QStringLiteral("Error!"));
  Press(Form(), QStringLiteral("1037"));
}

// A file-size limit below one image stands for a full disk.
TEST_F(FrameSave, AFullDiskGivesTheSummary) {
  Connect("127.0.157.6");
  Grab();
  ASSERT_TRUE(WaitUntil([&] { return channel->Stats().imagesSent > 3; }));
  struct rlimit saved {};
  // The limit holds for the whole process, so the old value is kept and put back before the test
  // goes on.
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit limited = saved;
  // 4096 bytes is less than the 16384 of one image. Only the soft limit is lowered; lowering the
  // hard one could not be undone without privileges.
  limited.rlim_cur = 4096;
  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write fail with the error whose text is "File too large".
  const sighandler_t signal = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  ExpectBox(QStringLiteral("0 of 3 images saved: File too large"), qv::ui::MessageBoxStyle::IDOK);
  Save(QvAcquisitionPage::IDC_FORMAT_RAW, 3, saveFolder);
  // A failed bitmap ends the save at its image.
  ExpectBox(QStringLiteral("0 of 3 images saved: File too large"), qv::ui::MessageBoxStyle::IDOK);
  Save(QvAcquisitionPage::IDC_FORMAT_BITMAP, 3, saveFolder);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, signal);
  // No part of an image that could not be saved stays behind.
  EXPECT_TRUE(Files(".raw").empty());
  // The limit lets up to 4096 bytes of a file through before writing fails, so an empty list means
  // that the partial files were removed.
  EXPECT_TRUE(Files(".bmp").empty());
  EXPECT_EQ(ui.Boxes().back().title, QStringLiteral("Error!"));
  Press(Form(), QStringLiteral("1037"));
}

// "Save To...": the folder dialog's choice becomes the save folder.
TEST_F(FrameSave, SaveToTakesTheChosenFolder) {
  Connect("127.0.157.5");
  // No folder stands for a cancelled dialog, which must leave the save folder as it was, here
  // still empty.
  ui.ExpectFolder(std::nullopt);
  Press(Form(), QStringLiteral("1040"));
  EXPECT_EQ(Page().m_saveFolder, QString());
  ui.ExpectFolder(QString::fromStdString(saveFolder.string()));
  Press(Form(), QStringLiteral("1040"));
  ASSERT_EQ(ui.FolderRequests().size(), 2u);
  EXPECT_EQ(ui.FolderRequests()[1].title, QStringLiteral("Select folder to save images"));
  EXPECT_EQ(Page().m_saveFolder, QString::fromStdString(saveFolder.string()));
}

}  // namespace
