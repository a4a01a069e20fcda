// The writer library's eight functions, its files read by ffprobe, an ffmpeg
// decode and the Python walk of the chunk tree.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "Avi2Lib.h"
#include "AviResult.h"
#include "AviTestSupport.h"
#include "CompressorList.h"

namespace {

namespace fs = std::filesystem;
using namespace avitest;
using qv::avi::AviWriterOptions;

TEST(Avi2Lib, ATwoFrameGreyFileHasTheHeadersAndIndexWorkedOutByHand) {
  TempFolder folder;
  const fs::path file = folder.path / "grey.avi";
  AviWriterOptions opt = Options(3, 2, 8, 25);
  ASSERT_EQ(AVIOpenFile(file.c_str(), &opt), 0);
  Picture a = MakePicture(3, 2, 8, 1);
  Picture b = MakePicture(3, 2, 8, 2);
  auto da = a.Descriptor();
  auto db = b.Descriptor();
  ASSERT_EQ(AVIWriteDIB2(&opt, &da), 0);
  ASSERT_EQ(AVIWriteDIB2(&opt, &db), 0);
  ASSERT_EQ(AVICloseFile(&opt), 0);

  const QJsonObject walk = Walk(file);
  const QJsonObject avih = walk["avih"].toObject();
  // 1000000 microseconds / 25 frames per second = 40000.
  EXPECT_EQ(avih["usPerFrame"].toInt(), 40000);
  EXPECT_EQ(avih["totalFrames"].toInt(), 2);
  EXPECT_EQ(avih["streams"].toInt(), 1);
  EXPECT_EQ(avih["width"].toInt(), 3);
  EXPECT_EQ(avih["height"].toInt(), 2);
  const QJsonObject strh = walk["strh"].toArray().at(0).toObject();
  EXPECT_EQ(strh["type"].toString(), "vids");
  EXPECT_EQ(strh["scale"].toInt(), 1);
  EXPECT_EQ(strh["rate"].toInt(), 25);
  EXPECT_EQ(strh["length"].toInt(), 2);
  // Uncompressed frames are expected with a zero handler code in the stream header, not with the
  // characters of "DIB ".
  EXPECT_EQ(strh["handlerCode"].toInt(), 0);
  const QJsonObject strf = walk["strf"].toArray().at(0).toObject();
  EXPECT_EQ(strf["biSize"].toInt(), 40);
  // The palette follows the 40-byte header: 256 entries of 4 bytes are 1024.
  EXPECT_EQ(strf["extraBytes"].toInt(), 1024);
  EXPECT_TRUE(strf["greyPalette"].toBool());
  EXPECT_EQ(strf["bits"].toInt(), 8);
  EXPECT_EQ(strf["height"].toInt(), 2);  // positive: bottom row first
  EXPECT_EQ(strf["compression"].toInt(), 0);
  const QJsonArray frames = walk["movi"].toArray().at(0).toObject()["frames"].toArray();
  ASSERT_EQ(frames.size(), 2);
  EXPECT_EQ(frames.at(0).toObject()["size"].toInt(), 8);  // 3 bytes + 1 of padding, 2 rows
  EXPECT_EQ(frames.at(1).toObject()["size"].toInt(), 8);
  const QJsonArray idx1 = walk["idx1"].toArray().at(0).toObject()["entries"].toArray();
  ASSERT_EQ(idx1.size(), 2);
  // 0x10 is the index flag for a key frame; an uncompressed frame depends on no other, so both
  // carry it.
  EXPECT_EQ(idx1.at(0).toObject()["flags"].toInt(), 0x10);
  EXPECT_EQ(idx1.at(1).toObject()["flags"].toInt(), 0x10);
  // Offsets count from the "movi" tag. The tag takes 4 bytes, so the first chunk is at 4; its
  // 8-byte header and 8 bytes of data put the second at 4 + 16 = 20.
  EXPECT_EQ(idx1.at(0).toObject()["offset"].toInt(), 4);
  EXPECT_EQ(idx1.at(1).toObject()["offset"].toInt(), 20);
  EXPECT_EQ(idx1.at(0).toObject()["size"].toInt(), 8);

  // The frame chunk holds the picture's rows as they were, padding zeroed.
  const fs::path dump = folder.path / "frame1";
  Walk(file, 1, dump);
  std::vector<uint8_t> expected = b.pixels;
  // Rows take 4 bytes for 3 pixels, so bytes 3 and 7 are the padding of the two rows.
  expected[3] = expected[7] = 0;
  EXPECT_EQ(ReadAll(dump), expected);

  const QJsonObject stream = FirstStream(Probe(file));
  EXPECT_EQ(stream["codec_name"].toString(), "rawvideo");
  EXPECT_EQ(stream["pix_fmt"].toString(), "pal8");
  EXPECT_EQ(stream["width"].toInt(), 3);
  EXPECT_EQ(stream["height"].toInt(), 2);
  EXPECT_EQ(stream["nb_frames"].toString(), "2");
  EXPECT_EQ(stream["nb_read_frames"].toString(), "2");
  // 2 frames / 25 per second = 0.08 seconds.
  EXPECT_DOUBLE_EQ(stream["duration"].toString().toDouble(), 0.08);
}

// One combination of frame depth, compressor code and row order for the crop test.
struct CropCase {
  int bits;
  const char* handler;
  bool mirrored;
};

class Avi2LibCrop : public ::testing::TestWithParam<CropCase> {};

// 100 x 48 from column 32 of a 1280 x 1040 picture, 17 rows above its
// bottom: what ffmpeg decodes equals the region byte for byte.
TEST_P(Avi2LibCrop, TheRegionDecodesByteForByte) {
  const CropCase c = GetParam();
  TempFolder folder;
  const fs::path file = folder.path / "crop.avi";
  AviWriterOptions opt = Options(100, 48, c.bits, 30, c.handler);
  // The flag is what makes the library read the two crop fields; the full size set below is not
  // used by its frame check, which takes the size from the image descriptor.
  opt.cropFlag = -1;
  opt.cropLeft = 32;
  opt.cropRowsBelow = 17;
  opt.fullWidth = 1280;
  opt.fullHeight = 1040;
  // Mirroring swaps the rows within the region and leaves the choice of region alone, so the same
  // crop values serve both cases.
  opt.orientation = c.mirrored ? -1 : 0;
  ASSERT_EQ(AVIOpenFile(file.c_str(), &opt), 0);
  std::vector<uint8_t> expected;
  for (int n = 0; n < 3; ++n) {
    Picture picture = MakePicture(1280, 1040, c.bits, n);
    auto d = picture.Descriptor();
    ASSERT_EQ(AVIWriteDIB2(&opt, &d), 0);
    // The region is cut out by the test's own helper and collected in writing order, so a lost,
    // repeated or swapped frame fails the comparison as well as a wrong offset.
    const std::vector<uint8_t> region = ExpectedTopDown(picture, 32, 17, 100, 48, c.mirrored);
    expected.insert(expected.end(), region.begin(), region.end());
  }
  ASSERT_EQ(AVICloseFile(&opt), 0);
  const QJsonObject stream = FirstStream(Probe(file));
  EXPECT_EQ(stream["width"].toInt(), 100);
  EXPECT_EQ(stream["height"].toInt(), 48);
  EXPECT_EQ(stream["nb_read_frames"].toString(), "3");
  std::vector<uint8_t> decoded;
  if (c.bits == 8 && std::string(c.handler) == "DIB ") {
    // A paletted frame decodes as its indices followed by the palette.
    const std::vector<uint8_t> raw = Decode(file, "pal8");
    // Each frame is 100 * 48 = 4800 indices and 1024 palette bytes, 5824 together and 17472 for
    // the three.
    ASSERT_EQ(raw.size(), 3u * (100 * 48 + 1024));
    for (int n = 0; n < 3; ++n) {
      const auto* frame = raw.data() + n * (100 * 48 + 1024);
      // Only the indices are kept, since the expected region has no palette bytes.
      decoded.insert(decoded.end(), frame, frame + 100 * 48);
    }
  } else {
    // One byte per pixel for 8-bit FFV1, three for the 24-bit cases, to match the layout of the
    // expected bytes.
    decoded = Decode(file, c.bits == 8 ? "gray" : "bgr24");
  }
  // Compared inside EXPECT_TRUE so that a failure prints the two sizes rather than thousands of
  // bytes.
  EXPECT_TRUE(decoded == expected) << "decoded " << decoded.size() << " bytes, expected " << expected.size();
}

INSTANTIATE_TEST_SUITE_P(DibAndFfv1, Avi2LibCrop,
                         ::testing::Values(CropCase{8, "DIB ", false}, CropCase{8, "DIB ", true},
                                           CropCase{24, "DIB ", false}, CropCase{24, "DIB ", true},
                                           CropCase{8, "FFV1", false}, CropCase{8, "FFV1", true},
                                           CropCase{24, "FFV1", false}, CropCase{24, "FFV1", true}));

// Without a crop the bottom biHeight rows are written.
TEST(Avi2Lib, WithoutACropTheBottomRowsAreWritten) {
  TempFolder folder;
  const fs::path file = folder.path / "bottom.avi";
  AviWriterOptions opt = Options(64, 1024, 24, 25);
  ASSERT_EQ(AVIOpenFile(file.c_str(), &opt), 0);
  // 1038 rows against a frame height of 1024: the top 14 rows must be left out.
  Picture picture = MakePicture(64, 1038, 24, 5);
  auto d = picture.Descriptor();
  ASSERT_EQ(AVIWriteDIB2(&opt, &d), 0);
  ASSERT_EQ(AVICloseFile(&opt), 0);
  EXPECT_TRUE(Decode(file, "bgr24") == ExpectedTopDown(picture, 0, 0, 64, 1024, false));
}

// Returns the PSNR of four decoded frames against their sources, or a negative number for the step
// that failed: -1 open, -2 write, -3 close, -4 frame count. Those numbers fall below the bounds
// the caller checks, so a failed step fails the test too. The size is set only once the file is
// closed.
double RegionPsnr(const char* handler, int quality, int bits, uintmax_t* size) {
  TempFolder folder;
  const fs::path file = folder.path / "lossy.avi";
  AviWriterOptions opt = Options(640, 480, bits, 25, handler, quality);
  if (AVIOpenFile(file.c_str(), &opt) != 0) return -1;
  std::vector<uint8_t> expected;
  for (int n = 0; n < 4; ++n) {
    Picture picture = MakePicture(640, 480, bits, n, true);
    auto d = picture.Descriptor();
    if (AVIWriteDIB2(&opt, &d) != 0) return -2;
    const std::vector<uint8_t> frame = ExpectedTopDown(picture, 0, 0, 640, 480, false);
    expected.insert(expected.end(), frame.begin(), frame.end());
  }
  if (AVICloseFile(&opt) != 0) return -3;
  *size = fs::file_size(file);
  if (FirstStream(Probe(file))["nb_read_frames"].toString() != "4") return -4;
  // Decoded in the source's own depth, so the two byte sequences line up pixel by pixel.
  return Psnr(Decode(file, bits == 8 ? "gray" : "bgr24"), expected);
}

TEST(Avi2Lib, LossyCompressorsFollowTheQuality) {
  std::vector<const char*> handlers{"MJPG"};
  // H.264 depends on the installed libavcodec, so its absence from the list shortens the test
  // instead of failing it.
  if (qv::avi::FindCompressor(qv::avi::FourCCFromText("H264")) != nullptr)
    handlers.push_back("H264");
  else
    std::cout << "H264 skipped: the installed libavcodec has no H.264 encoder that opens\n";
  for (const char* handler : handlers)
    for (int bits : {8, 24}) {
      SCOPED_TRACE(std::string(handler) + " at " + std::to_string(bits) + " bits");
      uintmax_t best = 0, poor = 0;
      // The top quality has to reach 30 dB. For the lower one a positive value is enough; that
      // quality has an effect at all is shown by the file sizes compared below.
      EXPECT_GE(RegionPsnr(handler, 10000, bits, &best), 30.0);
      EXPECT_GT(RegionPsnr(handler, 2000, bits, &poor), 0.0);
      EXPECT_GT(best, poor);
    }
}

// The Huffman tables (class and id, then the 16 code counts) of a JPEG
// picture's DHT segments, up to its scan.
std::vector<std::vector<uint8_t>> HuffmanTables(const std::vector<uint8_t>& jpeg) {
  std::vector<std::vector<uint8_t>> tables;
  // Skips the two bytes of the start-of-image marker.
  size_t i = 2;
  // 0xDA starts the scan, whose coded data is not divided into segments with lengths. The size
  // test keeps the marker and the length readable.
  while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF && jpeg[i + 1] != 0xDA) {
    // High byte first. The length counts its own two bytes but not the marker, hence the step of 2
    // + length to the next segment.
    const size_t length = (jpeg[i + 2] << 8) | jpeg[i + 3];
    if (jpeg[i + 1] == 0xC4) {
      // One segment may hold several tables. Each takes 17 bytes and then one byte per symbol: a
      // table with 12 symbols is 29 bytes long, and the next one starts right after it.
      for (size_t k = i + 4; k + 17 <= i + 2 + length;) {
        std::vector<uint8_t> table(jpeg.begin() + k, jpeg.begin() + k + 17);
        size_t symbols = 0;
        // Entry 0 is the class and id, so the counts for code lengths 1 to 16 are at the same
        // index as the length.
        for (int n = 1; n <= 16; ++n) symbols += table[n];
        tables.push_back(table);
        k += 17 + symbols;
      }
    }
    i += 2 + length;
  }
  return tables;
}

// The encoder cuts a large picture into slices when it may use slice
// threads, and then codes it with the example tables of the JPEG standard;
// a picture whole in one thread gets tables made for it, which for this
// picture are not those.
TEST(Avi2Lib, MotionJpegPicturesCarryTablesMadeForThem) {
  TempFolder folder;
  const fs::path file = folder.path / "mjpeg.avi";
  AviWriterOptions opt = Options(1280, 1040, 24, 25, "MJPG", 7000);
  ASSERT_EQ(AVIOpenFile(file.c_str(), &opt), 0);
  Picture picture = MakePicture(1280, 1040, 24, 5, true);
  auto d = picture.Descriptor();
  for (int n = 0; n < 3; ++n) ASSERT_EQ(AVIWriteDIB2(&opt, &d), 0);
  ASSERT_EQ(AVICloseFile(&opt), 0);
  EXPECT_EQ(FirstStream(Probe(file))["nb_read_frames"].toString(), "3");
  const fs::path dump = folder.path / "frame0.jpg";
  Walk(file, 0, dump);
  const std::vector<std::vector<uint8_t>> tables = HuffmanTables(ReadAll(dump));
  // A colour picture has a DC and an AC table for luminance and the same pair for chrominance.
  ASSERT_EQ(tables.size(), 4u);
  // Annex K of the JPEG standard: the code counts of its luminance DC table
  // (K.3) and luminance AC table (K.5).
  const std::vector<uint8_t> exampleDc{0x00, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<uint8_t> exampleAc{0x10, 0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D};
  // The first byte holds class and id, so only the luminance tables can equal these examples; a
  // chrominance table differs already in that byte.
  for (const std::vector<uint8_t>& table : tables) {
    EXPECT_NE(table, exampleDc);
    EXPECT_NE(table, exampleAc);
  }
}

TEST(Avi2Lib, RefusalsAreNegativeAndLeaveTheFileWhole) {
  TempFolder folder;
  const fs::path file = folder.path / "refusals.avi";
  AviWriterOptions opt = Options(100, 48, 8, 25);
  EXPECT_EQ(AVICloseFile(&opt), 0);  // nothing open: nothing done
  Picture picture = MakePicture(128, 64, 8, 0);
  auto d = picture.Descriptor();
  // The record's handle is 0, which the table never holds.
  EXPECT_EQ(AVIWriteDIB2(&opt, &d), qv::avi::kAviNotOpen);
  EXPECT_LT(AVIOpenFile(nullptr, &opt), 0);
  EXPECT_LT(AVIOpenFile(file.c_str(), nullptr), 0);
  AviWriterOptions zzzz = Options(100, 48, 8, 25, "ZZZZ");
  EXPECT_EQ(AVIOpenFile(file.c_str(), &zzzz), qv::avi::kAviNoCompressor);
  AviWriterOptions noRate = Options(100, 48, 8, 0);
  EXPECT_LT(AVIOpenFile(file.c_str(), &noRate), 0);
  const fs::path missingFolder = folder.path / "no" / "such.avi";
  // The failed opens must leave this record usable, as the same one opens the real file next.
  EXPECT_EQ(AVIOpenFile(missingFolder.c_str(), &opt), qv::avi::kAviCannotCreate);

  ASSERT_EQ(AVIOpenFile(file.c_str(), &opt), 0);
  // From here to the last mismatch, each refusal happens before the writer is called, so none of
  // them may add a frame.
  EXPECT_EQ(AVIWriteDIB2(&opt, nullptr), qv::avi::kAviFrameMismatch);
  Picture deep = MakePicture(128, 64, 24, 0);
  auto dd = deep.Descriptor();
  EXPECT_EQ(AVIWriteDIB2(&opt, &dd), qv::avi::kAviFrameMismatch);  // 24 bits into an 8-bit file
  opt.cropFlag = -1;
  opt.cropLeft = 30;  // 30 + 100 > 128
  EXPECT_EQ(AVIWriteDIB2(&opt, &d), qv::avi::kAviFrameMismatch);
  opt.cropLeft = 28;
  opt.cropRowsBelow = 17;  // 17 + 48 > 64
  EXPECT_EQ(AVIWriteDIB2(&opt, &d), qv::avi::kAviFrameMismatch);
  opt.cropRowsBelow = 16;
  // Both edges now fit exactly: 28 + 100 = 128 columns and 16 + 48 = 64 rows.
  EXPECT_EQ(AVIWriteDIB2(&opt, &d), 0);
  EXPECT_EQ(AVICloseFile(&opt), 0);
  EXPECT_EQ(opt.compressor.hWriter, 0);
  // One frame: the accepted one, and no trace of those refused.
  EXPECT_EQ(FirstStream(Probe(file))["nb_read_frames"].toString(), "1");
}

// Frames until one is refused; then the file is closed. The count written.
int WriteUntilRefused(const fs::path& file, const char* handler, int* refusal) {
  // Returns -1 when the file cannot be opened and -2 when it cannot be finished. If no frame is
  // refused, the caller's refusal value stays as it was.
  AviWriterOptions opt = Options(1280, 1040, 8, 25, handler);
  if (AVIOpenFile(file.c_str(), &opt) != 0) return -1;
  int written = 0;
  Picture picture = MakePicture(1280, 1040, 8, 3);
  auto d = picture.Descriptor();
  // A frame has 1280 * 1040 = 1331200 pixels of one byte, so 200 uncompressed frames are about 266
  // MB, far beyond the limits of both tests; the bound only ends the loop if nothing is refused.
  for (int n = 0; n < 200; ++n) {
    const int rc = AVIWriteDIB2(&opt, &d);
    if (rc != 0) {
      *refusal = rc;
      break;
    }
    ++written;
  }
  // Closing has to succeed right after a refusal, which shows that room for the index and the
  // trailer was kept back.
  if (AVICloseFile(&opt) != 0) return -2;
  return written;
}

TEST(Avi2Lib, AFileSizeLimitRefusesTheFirstFrameNotFittingAndTheFileStaysWhole) {
  for (const char* handler : {"DIB ", "FFV1"}) {
    SCOPED_TRACE(handler);
    TempFolder folder;
    const fs::path file = folder.path / "limited.avi";
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    // Only the soft limit is lowered, so it can be raised again without privileges. 6 MiB is
    // 6291456 bytes, room for at most 4 uncompressed frames of 1331200. By default a write past
    // the limit ends the process with a signal, so the refusal has to come before the write.
    limited.rlim_cur = 6 * 1024 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    int refusal = 0;
    // The limit is put back straight after this call, before any check: it holds for the whole
    // process and is inherited by the programs the checks start.
    const int written = WriteUntilRefused(file, handler, &refusal);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(refusal, qv::avi::kAviNoRoom);
    ASSERT_GT(written, 0);
    EXPECT_LE(fs::file_size(file), 6u * 1024 * 1024);
    const QJsonObject stream = FirstStream(Probe(file));
    // The count in the header and the count of frames actually read must both equal the accepted
    // writes.
    EXPECT_EQ(stream["nb_frames"].toString().toInt(), written);
    EXPECT_EQ(stream["nb_read_frames"].toString().toInt(), written);
    EXPECT_EQ(Decode(file, "gray").size(), static_cast<size_t>(written) * 1280 * 1040);
  }
}

// A 16 MiB tmpfs in a mount namespace of the child's own; skipped where no
// mount is allowed.
TEST(Avi2Lib, AFullDiskRefusesTheFirstFrameNotFitting) {
  TempFolder folder;
  const fs::path disk = folder.path / "disk";
  fs::create_directories(disk);
  // Carries the child's two numbers, frames written and refusal code, back to the parent.
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child ends with _exit, so the exit handlers and the destructors of this test run in the
  // parent alone.
  if (child == 0) {
    ::close(pipeFds[0]);
    // -100 means that nothing could be mounted; it differs from the -1 and -2 of
    // WriteUntilRefused, so a real failure is not taken for a skip.
    int answer[2] = {-100, 0};
    // The mount tree is made private first, so that the tmpfs does not show up outside the child's
    // namespace.
    if (::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        ::mount("none", disk.c_str(), "tmpfs", 0, "size=16m") == 0) {
      const fs::path file = disk / "full.avi";
      answer[0] = WriteUntilRefused(file, "DIB ", &answer[1]);
      std::error_code ec;
      // Copied out because the tmpfs disappears with the child's namespace. An error is not
      // reported here; the parent's check of the copy would fail.
      fs::copy_file(file, folder.path / "full.avi", ec);
    }
    (void)!::write(pipeFds[1], answer, sizeof answer);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  int answer[2] = {0, 0};
  // The parent has closed its own write end, so if the child dies without an answer this read
  // returns 0 bytes instead of waiting forever.
  const bool read = ::read(pipeFds[0], answer, sizeof answer) == sizeof answer;
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Checked only after the wait, so the child is collected even when its answer is missing.
  ASSERT_TRUE(read);
  if (answer[0] == -100) GTEST_SKIP() << "no tmpfs can be mounted here";
  const int written = answer[0];
  EXPECT_EQ(answer[1], qv::avi::kAviNoRoom);
  // 16 MiB are 16777216 bytes, at most 12 frames of 1331200. More than 5 must fit, so a refusal
  // far too early fails as well.
  ASSERT_GT(written, 5);
  const QJsonObject stream = FirstStream(Probe(folder.path / "full.avi"));
  EXPECT_EQ(stream["nb_read_frames"].toString().toInt(), written);
  EXPECT_EQ(Decode(folder.path / "full.avi", "gray").size(), static_cast<size_t>(written) * 1280 * 1040);
}

TEST(Avi2Lib, OptionsFilesLoadOnlyAListedCompressor) {
  TempFolder folder;
  const std::string file = (folder.path / "AVIOptsCmp.opt").string();
  AviWriterOptions opt = Options(100, 48, 8, 25, "MJPG", 7500);
  EXPECT_NE(AVILoadOptionsFile(&opt, file.c_str()), 0);  // missing
  EXPECT_EQ(AVISaveOptionsFile(&opt, file.c_str()), 0);
  // Starts with another compressor and quality, so the values checked below can only come from the
  // file.
  AviWriterOptions loaded = Options(100, 48, 8, 25, "DIB ", 0);
  EXPECT_EQ(AVILoadOptionsFile(&loaded, file.c_str()), 0);
  EXPECT_EQ(qv::avi::FourCCText(loaded.compressor.fccHandler), "MJPG");
  EXPECT_EQ(loaded.compressor.lQ, 7500);

  AviWriterOptions dib = Options(100, 48, 8, 25, "DIB ", 0);
  ASSERT_EQ(AVISaveOptionsFile(&dib, file.c_str()), 0);
  // The record still holds MJPG from the load before, so this result too must be read from the
  // file.
  EXPECT_EQ(AVILoadOptionsFile(&loaded, file.c_str()), 0);
  EXPECT_EQ(qv::avi::FourCCText(loaded.compressor.fccHandler), "DIB ");  // the blank kept

  // Each text fails at a different point: 12000 has five digits and passes the length test but not
  // the range, "x" is no digit, and the last has no section at all.
  const std::vector<std::string> garbled{
      "[Compressor]\r\nHandler=\"ZZZZ\"\r\nQuality=100\r\n",   // no such compressor
      "[Compressor]\r\nHandler=\"MJPG\"\r\nQuality=12000\r\n", // quality out of range
      "[Compressor]\r\nHandler=\"MJPG\"\r\nQuality=x\r\n",
      "[Compressor]\r\nHandler=\"MJ\"\r\nQuality=100\r\n",
      "\x01\x02garbage\xff",
  };
  for (const std::string& text : garbled) {
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the load reads it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    AviWriterOptions kept = Options(100, 48, 8, 25, "FFV1", 300);
    EXPECT_NE(AVILoadOptionsFile(&kept, file.c_str()), 0) << text;
    // A refused load must leave the compressor the record had.
    EXPECT_EQ(qv::avi::FourCCText(kept.compressor.fccHandler), "FFV1");
  }
}

TEST(Avi2Lib, TheLongNameIsTheDescriptionCutTo63Characters) {
  char buffer[256];
  // Filled with a visible character, so that a missing terminating zero would show in the
  // comparison.
  std::memset(buffer, 'x', sizeof buffer);
  AviWriterOptions opt = Options(100, 48, 8, 25, "DIB ");
  EXPECT_EQ(GetCODECLongName(&opt, buffer, 64), 0);
  EXPECT_STREQ(buffer, "Full Frames (Uncompressed)");
  for (const qv::avi::CompressorInfo& entry : qv::avi::Compressors()) {
    opt.compressor.fccHandler = entry.handler;
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetCODECLongName(&opt, buffer, 256), 0);
    // The buffer is larger than 64, so the cut here comes from the limit of 63 and not from the
    // size.
    EXPECT_EQ(std::string(buffer), entry.description.substr(0, 63));
  }
  std::memset(buffer, 'x', sizeof buffer);
  opt.compressor.fccHandler = qv::avi::FourCCFromText("MJPG");
  EXPECT_EQ(GetCODECLongName(&opt, buffer, 5), 0);
  // A size of 5 leaves 4 characters and the zero.
  EXPECT_EQ(std::strlen(buffer), 4u);
  opt.compressor.fccHandler = qv::avi::FourCCFromText("ZZZZ");
  EXPECT_LT(GetCODECLongName(&opt, buffer, 64), 0);
  // The name from the call before must be gone, so that a caller ignoring the result does not show
  // a wrong compressor.
  EXPECT_STREQ(buffer, "");
}

TEST(Avi2Lib, WithoutAWindowTheChoiceIsCancelled) {
  // The code is set beforehand to show that a choice without a window does not touch it.
  AviWriterOptions opt = Options(100, 48, 8, 25, "DIB ");
  EXPECT_LT(AVISetOptions(&opt, nullptr, 0), 0);
  EXPECT_EQ(qv::avi::FourCCText(opt.compressor.fccHandler), "DIB ");
}

TEST(Avi2Lib, FreeingTheOptionsFinishesAnOpenFile) {
  TempFolder folder;
  const fs::path file = folder.path / "freed.avi";
  AviWriterOptions opt = Options(100, 48, 8, 25);
  ASSERT_EQ(AVIOpenFile(file.c_str(), &opt), 0);
  Picture picture = MakePicture(100, 48, 8, 0);
  auto d = picture.Descriptor();
  ASSERT_EQ(AVIWriteDIB2(&opt, &d), 0);
  // A local variable stands in for the caller's block: the library has to clear the pointer, and
  // freeing it would be an error.
  int dummy;
  opt.compressor.lpState = &dummy;
  EXPECT_EQ(AVIFreeOptions(&opt), 0);
  EXPECT_EQ(opt.compressor.lpState, nullptr);
  // The file was never closed explicitly, so a readable frame shows that freeing the options wrote
  // the index and the header counts.
  EXPECT_EQ(FirstStream(Probe(file))["nb_read_frames"].toString(), "1");
}

}  // namespace
