// The AVI file and compressor-manager calls as the configuration tool makes
// them, with its values; the compressor list.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>
#include <fstream>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "AviFile.h"
#include "AviTestSupport.h"
#include "CompressorList.h"
#include "CompressorManager.h"
#include "MovieWriter.h"

namespace {

namespace fs = std::filesystem;
using namespace qv::avi;
using avitest::TempFolder;

// The tool's movie: its stream description, the compressing stream with a
// key frame every 15, the 40-byte format, frames of width x height x bytes
// per pixel, top row first, turned bottom up by the tool before the write.
struct ToolMovie {
  // The handles start null so that Close can tell which ones the constructor obtained before it
  // returned early.
  PAVIFILE file = nullptr;
  PAVISTREAM raw = nullptr;
  PAVISTREAM compressed = nullptr;
  // Holds the result of the last setup call made. The constructor returns at the first failure, so
  // AVIERR_OK here means that all four calls succeeded; any other value is the code of the one
  // that failed.
  HRESULT opened = AVIERR_ERROR;

  ToolMovie(const fs::path& path, FOURCC handler, uint16_t width, uint16_t height, uint16_t bytesPerPixel,
            double frameRate, int32_t quality = 7500) {
    // Widening the first factor keeps the product in unsigned 32-bit arithmetic; uint16_t factors
    // alone would be promoted to int. No row padding is added, which fits the four bytes per pixel
    // that the tests pass: 640 x 480 x 4 gives 1,228,800.
    const uint32_t imageSize = uint32_t{width} * height * bytesPerPixel;
    if ((opened = AVIFileOpen(&file, path.c_str(), OF_CREATE | OF_WRITE, nullptr)) != AVIERR_OK) return;
    AVISTREAMINFO info;
    info.fccType = streamtypeVIDEO;
    info.fccHandler = handler;
    info.dwScale = 100;
    // Rate over scale is the number of frames per second, so 12.5 becomes 1250 over 100. The cast
    // drops whatever lies beyond two decimals.
    info.dwRate = static_cast<uint32_t>(frameRate * 100);
    info.dwSuggestedBufferSize = imageSize;
    info.dwQuality = static_cast<uint32_t>(quality);
    info.dwSampleSize = imageSize;
    info.rcFrame = RECT{0, height, width, 0};
    std::strcpy(info.szName, "Video Stream");
    if ((opened = AVIFileCreateStream(file, &raw, &info)) != AVIERR_OK) return;
    BITMAPINFOHEADER format;
    format.biWidth = width;
    format.biHeight = height;
    format.biBitCount = static_cast<uint16_t>(bytesPerPixel * 8);
    format.biSizeImage = imageSize;
    format.biXPelsPerMeter = format.biYPelsPerMeter = 10000;
    // The options hold only a pointer to the local format, which lives until the constructor
    // returns and so covers both calls below.
    AVICOMPRESSOPTIONS options;
    options.fccType = streamtypeVIDEO;
    options.fccHandler = handler;
    options.dwKeyFrameEvery = 15;
    options.dwQuality = static_cast<uint32_t>(quality);
    options.dwFlags = AVICOMPRESSF_KEYFRAMES;
    options.lpFormat = &format;
    options.cbFormat = sizeof format;
    if ((opened = AVIMakeCompressedStream(&compressed, raw, &options, nullptr)) != AVIERR_OK) return;
    // Set after the compressed stream exists and before a test writes its first frame. Its result
    // is the final value of opened, so a refused format shows up there too.
    opened = AVIStreamSetFormat(compressed, 0, &format, sizeof format);
  }
  ~ToolMovie() { Close(); }
  // Releases the streams before the file they belong to, in the reverse order of their creation.
  // Clearing the pointers makes a second call do nothing, which matters when a test closes the
  // movie itself and the destructor runs afterwards.
  void Close() {
    if (compressed != nullptr) AVIStreamRelease(compressed);
    if (raw != nullptr) AVIStreamRelease(raw);
    if (file != nullptr) AVIFileRelease(file);
    compressed = raw = nullptr;
    file = nullptr;
  }
};

// Brackets each test with AVIFileInit and AVIFileExit. A ToolMovie is a local of the test body, so
// it is released before TearDown; the folder is a member and disappears only after TearDown, when
// the fixture is destroyed.
class AviFileCalls : public ::testing::Test {
 protected:
  void SetUp() override { AVIFileInit(); }
  void TearDown() override { AVIFileExit(); }
  TempFolder folder;
};

// The tool passes 1250 over 100. Both divide by 50, so the stream header must hold 25 over 2, and
// ffprobe must report the same fraction.
TEST_F(AviFileCalls, TheToolsRateOverAScaleOf100IsReduced) {
  const fs::path file = folder.path / "rate.avi";
  {
    // The inner block ends the movie's life, and with it the handles on the file, before Probe and
    // Walk read the file.
    ToolMovie movie(file, kHandlerDIB, 8, 4, 4, 12.5);
    ASSERT_EQ(movie.opened, AVIERR_OK);
    std::vector<uint8_t> frame(8 * 4 * 4, 0x40);
    int32_t samples = -1, bytes = -1;
    for (int32_t n = 0; n < 3; ++n)
      ASSERT_EQ(AVIStreamWrite(movie.compressed, n, 1, frame.data(), 128, 0, &samples, &bytes), AVIERR_OK);
  }
  const QJsonObject stream = avitest::FirstStream(avitest::Probe(file));
  EXPECT_EQ(stream["r_frame_rate"].toString(), "25/2");
  EXPECT_EQ(stream["nb_read_frames"].toString(), "3");
  const QJsonObject strh = avitest::Walk(file)["strh"].toArray().at(0).toObject();
  EXPECT_EQ(strh["scale"].toInt(), 2);
  EXPECT_EQ(strh["rate"].toInt(), 25);
}

TEST_F(AviFileCalls, UncompressedFramesOfFourBytesKeepTheirBytesAndTheStreamName) {
  const fs::path file = folder.path / "dib32.avi";
  // An existing file is overwritten.
  std::ofstream(file) << std::string(100000, 'z');
  // Five pixels of four bytes make rows of 20 bytes, already a multiple of four, so the 60 bytes
  // need no padding.
  std::vector<uint8_t> frame(5 * 3 * 4);
  // As 17 is odd, the 60 values all differ, and a moved or swapped byte shows in the comparison.
  // Index 15, for example, gives 258, which is stored as 2.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 17 + 3);
  {
    ToolMovie movie(file, kHandlerDIB, 5, 3, 4, 25.0);
    ASSERT_EQ(movie.opened, AVIERR_OK);
    // Starting at -1 shows that the call itself stored the 1 and the 60 expected below.
    int32_t samples = -1, bytes = -1;
    ASSERT_EQ(AVIStreamWrite(movie.compressed, 0, 1, frame.data(), static_cast<int32_t>(frame.size()), 0, &samples,
                             &bytes),
              AVIERR_OK);
    EXPECT_EQ(samples, 1);
    EXPECT_EQ(bytes, 60);
  }
  const fs::path dump = folder.path / "frame0";
  // The walk also copies the stored chunk of frame 0 to the dump file, so the bytes are compared
  // as they lie in the movie, with no decoder in between.
  const QJsonObject walk = avitest::Walk(file, 0, dump);
  const QJsonObject strf = walk["strf"].toArray().at(0).toObject();
  EXPECT_EQ(strf["bits"].toInt(), 32);
  EXPECT_EQ(strf["extraBytes"].toInt(), 0);  // no palette
  EXPECT_EQ(strf["compression"].toInt(), 0);
  // The tool names kHandlerDIB, yet the stream header is expected to carry 0 as its handler, like
  // the compression field of the format.
  EXPECT_EQ(walk["strh"].toArray().at(0).toObject()["handlerCode"].toInt(), 0);
  EXPECT_EQ(walk["strn"].toArray().at(0).toString(), "Video Stream");
  EXPECT_EQ(avitest::ReadAll(dump), frame);
  // The file held 100,000 bytes beforehand. A smaller size shows that the old contents were cut
  // off and not just written over from the start.
  EXPECT_LT(fs::file_size(file), 100000u);
  EXPECT_EQ(avitest::FirstStream(avitest::Probe(file))["nb_read_frames"].toString(), "1");
}

TEST_F(AviFileCalls, AHandlerNotListedHasNoCompressorAndARefusedFormatIsUnsupported) {
  const FOURCC zzzz = MakeFourCC('Z', 'Z', 'Z', 'Z');
  ToolMovie none(folder.path / "zzzz.avi", zzzz, 8, 4, 4, 25.0);
  EXPECT_EQ(none.opened, AVIERR_NOCOMPRESSOR);
  // H.263 takes only its own picture sizes.
  if (FindCompressor(MakeFourCC('H', '2', '6', '3')) != nullptr) {
    // Runs only where the compressor list has an H.263 entry; otherwise the result would be the
    // missing compressor checked above, not the refused size.
    ToolMovie odd(folder.path / "h263.avi", MakeFourCC('H', '2', '6', '3'), 100, 50, 4, 25.0);
    EXPECT_EQ(odd.opened, AVIERR_UNSUPPORTED);
  }
}

// Provokes a write error with a limit on the file size. One frame is 1,228,800 bytes and the limit
// is 1,536,000, so the first frame fits while the second would need more than 2,457,600.
TEST_F(AviFileCalls, AFailedWriteReportsNoSampleAndNoByte) {
  const fs::path file = folder.path / "failed.avi";
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  {
    ToolMovie movie(file, kHandlerDIB, 640, 480, 4, 25.0);
    ASSERT_EQ(movie.opened, AVIERR_OK);
    std::vector<uint8_t> frame(640 * 480 * 4, 0x11);
    int32_t samples = -1, bytes = -1;
    ASSERT_EQ(AVIStreamWrite(movie.compressed, 0, 1, frame.data(), static_cast<int32_t>(frame.size()), 0, &samples,
                             &bytes),
              AVIERR_OK);
    struct rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays as saved, so the process may raise the
    // soft one again without privileges.
    limited.rlim_cur = 1500 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    EXPECT_NE(AVIStreamWrite(movie.compressed, 1, 1, frame.data(), static_cast<int32_t>(frame.size()), 0, &samples,
                             &bytes),
              AVIERR_OK);
    // Neither variable started at 0 and both were last passed to the successful write, so the
    // zeros show that a failing call resets them.
    EXPECT_EQ(samples, 0);
    EXPECT_EQ(bytes, 0);
    // The sample number does not advance: the next write is still 1.
    EXPECT_EQ(AVIStreamWrite(movie.compressed, 2, 1, frame.data(), static_cast<int32_t>(frame.size()), 0, &samples,
                             &bytes),
              AVIERR_BADPARAM);
    // Closes while the limit is still in force, so the movie must be finished in the 307,200 bytes
    // left above the first frame. The limit is lifted before ffprobe starts, since a child process
    // would inherit it.
    movie.Close();
    ::setrlimit(RLIMIT_FSIZE, &saved);
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(avitest::FirstStream(avitest::Probe(file))["nb_read_frames"].toString(), "1");
}

TEST_F(AviFileCalls, AnEncodedMovieOfTheToolDecodes) {
  const fs::path file = folder.path / "ffv1.avi";
  std::vector<uint8_t> frame(64 * 32 * 4);
  // Every fourth byte is 0 because the frames are later decoded as bgr0, whose fourth byte carries
  // no colour, and the comparison covers all four.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = (i % 4 == 3) ? 0 : static_cast<uint8_t>(i * 7);
  {
    ToolMovie movie(file, MakeFourCC('F', 'F', 'V', '1'), 64, 32, 4, 25.0);
    ASSERT_EQ(movie.opened, AVIERR_OK);
    int32_t samples = 0, bytes = 0;
    // Twenty frames go past the key frame interval of 15, so the frame count covers both sides of
    // that boundary.
    for (int32_t n = 0; n < 20; ++n)
      ASSERT_EQ(AVIStreamWrite(movie.compressed, n, 1, frame.data(), static_cast<int32_t>(frame.size()), 0, &samples,
                               &bytes),
                AVIERR_OK);
  }
  const QJsonObject stream = avitest::FirstStream(avitest::Probe(file));
  EXPECT_EQ(stream["codec_name"].toString(), "ffv1");
  EXPECT_EQ(stream["nb_read_frames"].toString(), "20");
  // Bottom row first in, top row first out.
  const std::vector<uint8_t> decoded = avitest::Decode(file, "bgr0");
  // Decode returns an empty vector when ffmpeg fails. Stopping here on a wrong size keeps the
  // memcmp below within the buffer; 20 frames of 8,192 bytes are expected.
  ASSERT_EQ(decoded.size(), 20 * frame.size());
  // Rows are 64 x 4 = 256 bytes. Only the first of the 20 decoded frames is compared.
  for (int row = 0; row < 32; ++row)
    ASSERT_EQ(std::memcmp(decoded.data() + row * 256, frame.data() + (31 - row) * 256, 256), 0) << row;
}

TEST(CompressorManager, TheListHasTheUncompressedChoiceAndEncodersThatOpen) {
  std::vector<std::string> codes;
  for (const CompressorInfo& entry : Compressors()) codes.push_back(FourCCText(entry.handler));
  // Must stop the test on an empty list, because front() on an empty vector is undefined.
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front(), "DIB ");
  for (const char* wanted : {"MJPG", "FFV1"})
    EXPECT_NE(std::find(codes.begin(), codes.end(), wanted), codes.end()) << wanted;
  // An encoder can be compiled into libavcodec and still fail to open on this machine, so a
  // missing H264 entry is only reported and does not fail the test.
  if (avcodec_find_encoder(AV_CODEC_ID_H264) != nullptr &&
      std::find(codes.begin(), codes.end(), "H264") == codes.end())
    std::cout << "the H.264 encoder of this libavcodec does not open here\n";
  // Sorting puts equal codes side by side, which adjacent_find needs. It has to come after the
  // check of the first entry, as it destroys the list's order.
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end()) << "one entry per code";
  MovieFormat test;
  test.width = 320;
  test.height = 240;
  test.bitsPerPixel = 24;
  // Each listed compressor must accept one ordinary format, 320 x 240 at 24 bits, so that whatever
  // a user picks from the list can be used.
  for (const CompressorInfo& entry : Compressors()) {
    test.handler = entry.handler;
    EXPECT_EQ(MovieWriter::Check(test), kAviOk) << FourCCText(entry.handler);
    EXPECT_FALSE(entry.description.empty());
  }
  EXPECT_EQ(FindCompressor(kHandlerDIB)->description, "Full Frames (Uncompressed)");
}

TEST(CompressorManager, QueriesInformationAndHandles) {
  HIC dib = ICOpen(ICTYPE_VIDEO, kHandlerDIB, ICMODE_QUERY);
  ASSERT_NE(dib, nullptr);
  ICINFO info;
  EXPECT_EQ(ICGetInfo(dib, &info, sizeof info), static_cast<intptr_t>(sizeof info));
  EXPECT_EQ(info.fccHandler, kHandlerDIB);
  std::string description;
  // The description is a zero-terminated UTF-16 string. Keeping the low byte of each unit is
  // enough for the plain ASCII text expected here.
  for (const char16_t* c = info.szDescription; *c != 0; ++c) description += static_cast<char>(*c & 0xFF);
  EXPECT_EQ(description, "Full Frames (Uncompressed)");
  EXPECT_EQ(ICClose(dib), ICERR_OK);
  EXPECT_EQ(ICClose(dib), ICERR_BADHANDLE);  // closed handles are refused, not followed
  EXPECT_EQ(ICGetInfo(dib, &info, sizeof info), 0);
  EXPECT_EQ(ICOpen(ICTYPE_VIDEO, MakeFourCC('Z', 'Z', 'Z', 'Z'), ICMODE_QUERY), nullptr);
  // The stream type and the compressor type are different codes, so a known handler under the
  // wrong type must be refused as well.
  EXPECT_EQ(ICOpen(streamtypeVIDEO, kHandlerDIB, ICMODE_QUERY), nullptr);

  HIC mjpeg = ICOpen(ICTYPE_VIDEO, MakeFourCC('M', 'J', 'P', 'G'), ICMODE_COMPRESS);
  ASSERT_NE(mjpeg, nullptr);
  // The tool's header says 44 bytes: taken.
  BITMAPINFOHEADER in;
  in.biSize = 44;
  in.biWidth = 640;
  in.biHeight = 480;
  in.biBitCount = 32;
  in.biXPelsPerMeter = in.biYPelsPerMeter = 10000;
  EXPECT_EQ(ICSendMessage(mjpeg, ICM_COMPRESS_QUERY, reinterpret_cast<uintptr_t>(&in), 0), ICERR_OK);
  // Only the depth changes from the accepted query, so the refusal can come from nothing but the
  // 16 bits.
  in.biBitCount = 16;
  EXPECT_EQ(ICSendMessage(mjpeg, ICM_COMPRESS_QUERY, reinterpret_cast<uintptr_t>(&in), 0), ICERR_BADFORMAT);
  EXPECT_EQ(ICSendMessage(mjpeg, ICM_USER + 99, 0, 0), ICERR_UNSUPPORTED);
  EXPECT_EQ(ICClose(mjpeg), ICERR_OK);

  // Without a choice made, the call returns false and the handler stays 0, so a caller can't
  // mistake the record for a selected compressor.
  COMPVARS choice;
  EXPECT_FALSE(ICCompressorChoose(nullptr, ICMF_CHOOSE_ALLCOMPRESSORS, nullptr, nullptr, &choice, nullptr));
  EXPECT_EQ(choice.fccHandler, 0u);
}

}  // namespace
