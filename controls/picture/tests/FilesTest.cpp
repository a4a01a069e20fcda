// Bitmap files, the clipboard and dropped files: files written by the control
// read back field by field with Python's struct and pixel by pixel with Qt's
// image reader; hand-made files of every depth loaded; the header reader and
// the pixel copy into host buffers; a failed save; clipboard round trips; a
// drop of three files.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QJsonArray>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <cstring>
#include <vector>

#include "BmpFile.h"
#include "Pictor.h"
#include "UiTest.h"

namespace {

using qv::ui::testing::UiTest;

void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// A bitmap file by hand: headers, palette (0x00RRGGBB), `gap` bytes, then the
// pixel rows as given (bottom row first).
std::vector<uint8_t> Bitmap(int32_t width, int32_t height, int bits, const std::vector<uint32_t>& palette,
                            const std::vector<uint8_t>& pixels, uint32_t gap = 0, uint32_t compression = 0) {
  std::vector<uint8_t> file;
  const uint32_t offset = 54 + 4 * uint32_t(palette.size()) + gap;
  file.push_back('B'), file.push_back('M');
  Put(file, offset + uint32_t(pixels.size()), 4);
  Put(file, 0, 4);
  Put(file, offset, 4);
  Put(file, 40, 4);
  Put(file, uint32_t(width), 4);
  Put(file, uint32_t(height), 4);
  Put(file, 1, 2);
  Put(file, uint32_t(bits), 2);
  Put(file, compression, 4);
  Put(file, uint32_t(pixels.size()), 4);
  Put(file, 2835, 4);
  Put(file, 2835, 4);
  Put(file, uint32_t(palette.size()), 4);
  Put(file, 0, 4);
  for (uint32_t entry : palette) Put(file, entry, 4);
  file.insert(file.end(), gap, 0xAB);
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
}

std::vector<uint32_t> GreyPalette() {
  std::vector<uint32_t> palette;
  for (uint32_t i = 0; i < 256; ++i) palette.push_back(i * 0x010101u);
  return palette;
}

QJsonObject Fields(const QString& path) {
  QProcess python;
  python.start("python3", {QString(PICTOR_BMP_FIELDS), path});
  EXPECT_TRUE(python.waitForFinished(20000));
  const QByteArray output = python.readAllStandardOutput();
  EXPECT_FALSE(output.isEmpty()) << python.readAllStandardError().toStdString();
  return QJsonDocument::fromJson(output).object();
}

QImage ReadBack(const QString& path) {
  QImageReader reader(path);
  QImage image = reader.read();
  EXPECT_FALSE(image.isNull()) << reader.errorString().toStdString();
  return image;
}

class FilesTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(folder.isValid());
  }
  QString Path(const QString& name) const { return folder.filePath(name); }
  QString Write(const QString& name, const std::vector<uint8_t>& bytes) {
    QFile file(Path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return Path(name);
  }
  qintptr Address(const std::vector<uint8_t>& frame) { return reinterpret_cast<qintptr>(frame.data()); }

  QTemporaryDir folder;
  Pictor control;
};

TEST_F(FilesTest, ASavedEightBitDisplayHasTheHeadersAndPaletteByTheField) {
  const std::vector<uint8_t> frame = {1, 2, 3, 4, 10, 20, 30, 40};
  ASSERT_TRUE(control.SetColorPicture(Address(frame), 4, 2, 8));
  ASSERT_TRUE(control.BMPsave(Path("small.bmp")));
  const QJsonObject f = Fields(Path("small.bmp"));
  const std::vector<std::pair<const char*, int>> expected = {
      {"length", 1086}, {"size", 1086},      {"reserved1", 0}, {"reserved2", 0},     {"offset", 1078},
      {"header_size", 40}, {"width", 4},     {"height", 2},    {"planes", 1},        {"bits", 8},
      {"compression", 0}, {"image_size", 8}, {"xppm", 11811},  {"yppm", 11811},      {"used", 256},
      {"important", 0}};
  for (auto [name, value] : expected) EXPECT_EQ(f[name].toInt(), value) << name;
  EXPECT_EQ(f["magic"].toString(), "BM");
  EXPECT_TRUE(f["grey_palette"].toBool());
  const QJsonArray pixels = f["pixels"].toArray();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pixels[i].toInt(), frame[size_t(i)]) << "bottom row first";
  const QImage image = ReadBack(Path("small.bmp"));
  EXPECT_EQ(qGray(image.pixel(0, 0)), 10);
  EXPECT_EQ(qGray(image.pixel(3, 1)), 4);
}

TEST_F(FilesTest, TheDisplayIsSavedWithItsTextRowsAndTheSourceAsEightBits) {
  std::vector<uint8_t> frame(64 * 8);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i % 64 * 4);
  ASSERT_TRUE(control.SetColorPicture(Address(frame), 64, 8, 8));
  control.SetInfoText("saved", "");
  control.SetInfotextVisible(true);
  ASSERT_TRUE(control.BMPsave(Path("text.bmp")));
  const QImage withText = ReadBack(Path("text.bmp"));
  EXPECT_EQ(withText.height(), control.GetImageFullHeight());
  EXPECT_GT(withText.height(), 8);
  EXPECT_EQ(qGray(withText.pixel(10, 0)), 40) << "the image rows on top";
  EXPECT_EQ(qGray(withText.pixel(1, withText.height() - 1)), 255) << "the white text rows below";

  // 12 bits: sample x of the top row is 100 x + 7, shown as (100 x + 7) >> 4.
  std::vector<uint8_t> words(2 * 16 * 2, 0);
  for (int x = 0; x < 16; ++x) {
    const int value = 100 * x + 7;
    words[size_t(16 + x) * 2] = uint8_t(value), words[size_t(16 + x) * 2 + 1] = uint8_t(value >> 8);
  }
  ASSERT_TRUE(control.SetColorPicture(Address(words), 16, 2, 12));
  ASSERT_TRUE(control.BMPsaveSource(Path("source.bmp")));
  const QJsonObject f = Fields(Path("source.bmp"));
  EXPECT_EQ(f["bits"].toInt(), 8);
  EXPECT_EQ(f["used"].toInt(), 256);
  EXPECT_TRUE(f["grey_palette"].toBool());
  const QImage source = ReadBack(Path("source.bmp"));
  ASSERT_EQ(source.width(), 16);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(qGray(source.pixel(x, 0)), (100 * x + 7) >> 4) << x;
  EXPECT_FALSE(Pictor().BMPsaveSource(Path("none.bmp"))) << "nothing to save";
}

TEST_F(FilesTest, LoadedFilesShowTheirColoursByDepth) {
  // 8 bits with a palette that is no grey ramp: 24 bits in its colours.
  std::vector<uint32_t> palette = GreyPalette();
  palette[7] = 0x00FF8000;
  ASSERT_TRUE(control.BMPopen(Write("colour8.bmp", Bitmap(2, 1, 8, palette, {7, 200, 0, 0}))));
  EXPECT_EQ(control.GetImageBits(), 24);
  EXPECT_EQ(control.GetColor(0, 0), 0x0080FFu);
  EXPECT_EQ(control.GetColor(1, 0), 0xC8C8C8u);
  // A grey ramp: 8 bits, and an owned 8-bit source.
  ASSERT_TRUE(control.BMPopen(Write("grey8.bmp", Bitmap(2, 1, 8, GreyPalette(), {7, 200, 0, 0}))));
  EXPECT_EQ(control.GetImageBits(), 8);
  EXPECT_EQ(control.GetSourceBits(), 8);
  EXPECT_NE(control.GetSourcePointer(), control.GetImagePointer());
  EXPECT_EQ(control.GetGreyLevel(1, 0), 200);
  // 5-5-5: 0x7C00 is red 248.
  ASSERT_TRUE(control.BMPopen(Write("rgb16.bmp", Bitmap(2, 1, 16, {}, {0x00, 0x7C, 0x1F, 0x00}))));
  EXPECT_EQ(control.GetImageBits(), 24);
  EXPECT_EQ(control.GetColor(0, 0), 0x0000F8u);
  EXPECT_EQ(control.GetColor(1, 0), 0xF80000u) << "0x001F is blue 248";
  // 1 bit, most significant first; 4 bits, high nibble first; 32 bits.
  ASSERT_TRUE(control.BMPopen(Write("mono.bmp", Bitmap(3, 1, 1, {0x000000, 0x00FFFF}, {0xA0, 0, 0, 0}))));
  EXPECT_EQ(control.GetColor(0, 0), 0xFFFF00u);
  EXPECT_EQ(control.GetColor(1, 0), 0u);
  EXPECT_EQ(control.GetColor(2, 0), 0xFFFF00u);
  std::vector<uint32_t> sixteen(16, 0);
  sixteen[2] = 0x112233, sixteen[9] = 0x445566;
  ASSERT_TRUE(control.BMPopen(Write("nibbles.bmp", Bitmap(2, 1, 4, sixteen, {0x29, 0, 0, 0}))));
  EXPECT_EQ(control.GetColor(0, 0), 0x332211u);
  EXPECT_EQ(control.GetColor(1, 0), 0x665544u);
  ASSERT_TRUE(control.BMPopen(Write("wide.bmp", Bitmap(1, 1, 32, {}, {1, 2, 3, 99}))));
  EXPECT_EQ(control.GetColor(0, 0), 0x010203u);
  // 10 bits: no file depth.
  EXPECT_FALSE(control.BMPopen(Write("ten.bmp", Bitmap(2, 1, 10, {}, {0, 0, 0, 0}))));
  EXPECT_FALSE(control.GetSourcePresent());
  // Run-length coded: the fallback reader, as 24 bits.
  const std::vector<uint8_t> rle = {2, 5, 0, 0, 0, 1};  // two pixels of entry 5, end of line, end of bitmap
  std::vector<uint32_t> rlePalette = GreyPalette();
  rlePalette[5] = 0x00102030;
  ASSERT_TRUE(control.BMPopen(Write("rle.bmp", Bitmap(2, 1, 8, rlePalette, rle, 0, 1))));
  EXPECT_EQ(control.GetImageBits(), 24);
  EXPECT_EQ(control.GetColor(1, 0), 0x302010u);
}

TEST_F(FilesTest, LoadingFramesTheChangeAndClampsTheObjects) {
  const int roi = control.AddRoi(0, 0, 500, 500);
  QSignalSpy before(&control, &Pictor::BeforeSourceChanging);
  QSignalSpy changed(&control, &Pictor::SourceChanged);
  ASSERT_TRUE(control.BMPopen(Write("grey.bmp", Bitmap(8, 4, 8, GreyPalette(), std::vector<uint8_t>(32, 9)))));
  EXPECT_EQ(before.count(), 1);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(control.GetRoiRight(roi), 8);
  EXPECT_EQ(control.GetRoiBottom(roi), 4);
  EXPECT_FALSE(control.BMPopen(Path("missing.bmp")));
  EXPECT_EQ(changed.count(), 2) << "also when nothing was loaded";
  EXPECT_FALSE(control.GetSourcePresent());
}

TEST_F(FilesTest, TheHeaderReaderCountsTenAndTwelveBitsAsSixteen) {
  int w = -1, h = -1, row = -1, bpp = -1;
  EXPECT_TRUE(control.GetFileInfo(Write("twelve.bmp", Bitmap(5, 3, 12, {}, std::vector<uint8_t>(36, 0))), &w, &h, &row, &bpp));
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(row, 12) << "2 bytes a pixel, rounded up to 4";
  EXPECT_EQ(bpp, 12);
  EXPECT_TRUE(control.GetFileInfo(Write("one.bmp", Bitmap(33, 1, 1, {0, 0xFFFFFF}, std::vector<uint8_t>(8, 0))), &w, &h,
                                  &row, &bpp));
  EXPECT_EQ(row, 8);
  const QString text = Write("text.bmp", {'h', 'e', 'l', 'l', 'o'});
  EXPECT_FALSE(control.GetFileInfo(text, &w, &h, &row, &bpp));
  EXPECT_EQ(w + h + row + bpp, 0);
  EXPECT_FALSE(control.GetFileInfo(Write("huge.bmp", Bitmap(40000, 1, 8, GreyPalette(), std::vector<uint8_t>(40000, 0))), &w,
                                   &h, &row, &bpp));
  EXPECT_EQ(w + h + row + bpp, 0);
  // The strict header check ends at 32767 rows: a header of 32768 rows is no
  // bitmap at all, one of 32767 is read from its headers alone.
  EXPECT_FALSE(control.GetFileInfo(Write("tall.bmp", Bitmap(1, 32768, 8, GreyPalette(), {})), &w, &h, &row, &bpp));
  EXPECT_EQ(w + h + row + bpp, 0);
  EXPECT_TRUE(control.GetFileInfo(Write("tallest.bmp", Bitmap(1, 32767, 8, GreyPalette(), {})), &w, &h, &row, &bpp));
  EXPECT_EQ(h, 32767);
  EXPECT_EQ(row, 4);
  EXPECT_FALSE(control.GetFileInfo(Path("missing.bmp"), &w, &h, &row, &bpp));
}

// Pictures the fallback reader would decode to far more than their bytes
// hold, or to more than the store takes, are refused from their headers,
// before any decoding; a picture that loads is decoded once per load, and
// never to learn its size.
TEST_F(FilesTest, TheFallbacksPictureSizeComesFromTheHeaderAndBoundsIt) {
  // The old 12-byte header: width and height in 16 bits, then the pixels.
  auto core = [](uint16_t width, uint16_t height, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> file = {'B', 'M'};
    Put(file, 26 + uint32_t(pixels.size()), 4);
    Put(file, 0, 4);
    Put(file, 26, 4);
    Put(file, 12, 4);
    Put(file, width, 2);
    Put(file, height, 2);
    Put(file, 1, 2);
    Put(file, 24, 2);
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
  };
  // 33 bytes that say 2816 x 8964 at 24 bits.
  const std::vector<uint8_t> small = core(2816, 8964, std::vector<uint8_t>(7, 0x55));
  ASSERT_EQ(small.size(), 33u);
  // Run-length coded: two pixels of entry 5, end of line, end of bitmap.
  const std::vector<uint8_t> rle = {2, 5, 0, 0, 0, 1};
  // 1000 x 300 run-length coded in 1082 bytes: more pixels than 255 a run.
  const std::vector<uint8_t> many = {255, 5, 0, 1};
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    bool info;  // GetFileInfo: the own header reader first, then the fallback's header
    bool loads;
  } cases[] = {
      {"small.bmp", small, false, false},
      {"core.bmp", core(2, 1, {1, 2, 3, 4, 5, 6, 0, 0}), true, true},
      {"rle.bmp", Bitmap(2, 1, 8, GreyPalette(), rle, 0, 1), true, true},
      {"wide.bmp", Bitmap(40000, 1, 8, GreyPalette(), rle, 0, 1), false, false},
      {"many.bmp", Bitmap(1000, 300, 8, GreyPalette(), many, 0, 1), true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Write(c.name, c.bytes);
    const int64_t decodes = BmpFallbackDecodesForTests();
    int w = -1, h = -1, row = -1, bpp = -1;
    EXPECT_EQ(control.GetFileInfo(path, &w, &h, &row, &bpp), c.info);
    EXPECT_EQ(BmpFallbackDecodesForTests(), decodes) << "the size is read without decoding";
    if (!c.info) EXPECT_EQ(w + h + row + bpp, 0);
    EXPECT_EQ(control.BMPopen(path), c.loads);
    EXPECT_EQ(BmpFallbackDecodesForTests(), decodes + (c.loads ? 1 : 0));
    EXPECT_EQ(control.GetSourcePresent(), c.loads);
    if (c.loads) EXPECT_EQ(control.GetImageWidth(), 2);
  }
  // The fallback's header gives the loader's size and depth.
  int w = -1, h = -1, row = -1, bpp = -1;
  ASSERT_TRUE(control.GetFileInfo(Path("core.bmp"), &w, &h, &row, &bpp));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(bpp, 24);
  EXPECT_EQ(row, 8);
}

// The fallback reads bitmap files only, as the system's loader does: a
// picture of another format is no bitmap, whatever its name, and one whose
// header gives another size than its picture (a GIF's screen and its image)
// cannot slip past the bounds.
TEST_F(FilesTest, TheFallbackReadsBitmapFilesOnly) {
  QImage picture(3, 2, QImage::Format_RGB32);
  picture.fill(qRgb(10, 20, 30));
  for (const char* format : {"PNG", "PPM"}) {
    SCOPED_TRACE(format);
    const QString path = Path(QString("other-%1.bmp").arg(format));
    ASSERT_TRUE(picture.save(path, format));
    ASSERT_EQ(QImageReader(path).size(), QSize(3, 2)) << "Qt reads it by its content";
    int w = -1, h = -1, row = -1, bpp = -1;
    EXPECT_FALSE(control.GetFileInfo(path, &w, &h, &row, &bpp));
    EXPECT_EQ(w + h + row + bpp, 0);
    EXPECT_FALSE(control.BMPopen(path));
    EXPECT_FALSE(control.GetSourcePresent());
  }
}

TEST_F(FilesTest, FilePixelsAreCopiedIntoTheHostsBuffer) {
  std::vector<uint8_t> pixels(8 * 2);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i + 1);
  const QString path = Write("eight.bmp", Bitmap(8, 2, 8, GreyPalette(), pixels));
  std::vector<uint8_t> buffer(16, 0xEE);
  EXPECT_TRUE(control.CopyFileBitsToBuffer(path, Address(buffer), 16));
  EXPECT_EQ(buffer, pixels);
  // More room than the file holds after its palette: the loader's copy,
  // row size x height bytes exactly.
  std::vector<uint8_t> larger(64, 0xEE);
  EXPECT_TRUE(control.CopyFileBitsToBuffer(path, Address(larger), 64));
  EXPECT_EQ(std::vector<uint8_t>(larger.begin(), larger.begin() + 16), pixels);
  EXPECT_EQ(std::count(larger.begin() + 16, larger.end(), 0xEE), 48);
  EXPECT_FALSE(control.CopyFileBitsToBuffer(Write("twelve.bmp", Bitmap(4, 2, 12, {}, std::vector<uint8_t>(16, 0))),
                                            Address(larger), 64));
  // A gap before the pixels: they are taken at the file's offset.
  std::vector<uint8_t> gapped(16, 0xEE);
  EXPECT_TRUE(control.CopyFileBitsToBuffer(Write("gap.bmp", Bitmap(8, 2, 8, GreyPalette(), pixels, 16)), Address(gapped), 16));
  EXPECT_EQ(gapped, pixels);
  std::vector<uint8_t> untouched(16, 0xEE);
  EXPECT_FALSE(control.CopyFileBitsToBuffer(path, 0, 16));
  EXPECT_FALSE(control.CopyFileBitsToBuffer(path, Address(untouched), 0));
  EXPECT_EQ(std::count(untouched.begin(), untouched.end(), 0xEE), 16);
}

TEST_F(FilesTest, AFailedSaveLeavesThePreviousFile) {
  std::vector<uint8_t> frame(16, 3);
  ASSERT_TRUE(control.SetColorPicture(Address(frame), 4, 4, 8));
  const QString path = Write("kept.bmp", {'o', 'l', 'd'});
  SetBmpWriteSeamForTests([](const QString&) { return false; });
  EXPECT_FALSE(control.BMPsave(path));
  SetBmpWriteSeamForTests(nullptr);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("old"));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1) << "no temporary file is left";
  EXPECT_TRUE(control.BMPsave(path));
  EXPECT_EQ(QFileInfo(path).size(), 1078 + 16);
  // A new file gets the mode any new file of this process gets.
  ASSERT_TRUE(control.BMPsave(Path("new.bmp")));
  const QString plain = Write("plain.bin", {1});
  EXPECT_EQ(QFileInfo(Path("new.bmp")).permissions(), QFileInfo(plain).permissions());
}

TEST_F(FilesTest, TheClipboardRoundTripsTheDisplay) {
  std::vector<uint8_t> frame(12 * 5);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 3);
  ASSERT_TRUE(control.SetColorPicture(Address(frame), 12, 5, 8));
  ASSERT_TRUE(control.CopyToClipboard());
  const std::vector<uint8_t> display(reinterpret_cast<const uint8_t*>(control.GetDisplayPointer()),
                                     reinterpret_cast<const uint8_t*>(control.GetDisplayPointer()) + 12 * 5);
  Pictor other;
  QSignalSpy changed(&other, &Pictor::SourceChanged);
  ASSERT_TRUE(other.CopyFromClipboard());
  EXPECT_EQ(changed.count(), 1);
  ASSERT_EQ(other.GetImageBits(), 8);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(other.GetDisplayPointer()), display.data(), display.size()), 0);
  EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull()) << "an image for other programs too";

  // Text on the clipboard: nothing taken, the table reset.
  QGuiApplication::clipboard()->setText("not a bitmap");
  other.SetDisplayBrightness(0.5);
  other.SetDisplayContrastBase(40);
  EXPECT_FALSE(other.CopyFromClipboard());
  EXPECT_EQ(changed.count(), 2);
  EXPECT_FALSE(other.GetSourcePresent());
  EXPECT_EQ(other.GetDisplayBrightness(), 0.0);
  EXPECT_EQ(other.GetDisplayContrastBase(), 128);
  // Without a picture a copy leaves the clipboard as it was.
  EXPECT_TRUE(other.CopyToClipboard());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "not a bitmap");
}

TEST_F(FilesTest, OfThreeDroppedFilesOnlyTheFirstIsLoaded) {
  const QString first = Write("first.bmp", Bitmap(4, 2, 8, GreyPalette(), std::vector<uint8_t>(8, 70)));
  const QString second = Write("second.bmp", Bitmap(6, 3, 8, GreyPalette(), std::vector<uint8_t>(24, 80)));
  control.SetDropFileEnabled(true);
  control.show();
  EXPECT_TRUE(control.acceptDrops());
  QSignalSpy changed(&control, &Pictor::SourceChanged);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second), QUrl::fromLocalFile(second)});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&control, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&control, &drop);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(control.GetImageWidth(), 4);
  EXPECT_EQ(control.GetGreyLevel(1, 1), 70);
  control.SetDropFileEnabled(false);
  EXPECT_FALSE(control.acceptDrops());
}

}  // namespace
