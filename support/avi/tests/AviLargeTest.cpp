// A movie past 1 GiB: the OpenDML index ("AVIX" RIFFs, "indx", "ix00",
// "dmlh") beside "idx1" in the first RIFF, read by ffprobe, ffmpeg and the
// walk. Written to /dev/shm, else to the build folder; skipped with the
// reason where neither has 3 GiB free.

#include <gtest/gtest.h>

#include <filesystem>

#include "Avi2Lib.h"
#include "AviTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace avitest;

// Returns the first candidate with enough space, or an empty path when there is none. The
// error_code overload makes a missing /dev/shm a candidate to pass over and not an exception.
fs::path RoomyFolder() {
  constexpr uintmax_t kNeeded = uintmax_t{3} << 30;
  for (const fs::path& candidate : {fs::path("/dev/shm"), fs::current_path()}) {
    std::error_code ec;
    const fs::space_info space = fs::space(candidate, ec);
    if (!ec && space.available >= kNeeded) return candidate;
  }
  return {};
}

// Deletes its file at the end of the scope, also when a failed ASSERT leaves the test early. A
// file that was never created is no error.
struct RemovedFile {
  fs::path path;
  ~RemovedFile() {
    std::error_code ignored;
    fs::remove(path, ignored);
  }
};

TEST(AviLarge, EighteenHundredFramesPastOneGibHaveTheOpenDmlIndex) {
  const fs::path folder = RoomyFolder();
  if (folder.empty()) GTEST_SKIP() << "neither /dev/shm nor the build folder has 3 GiB free";
  // The process id keeps test runs at the same time from sharing a file.
  RemovedFile file{folder / ("qv-avi-large-" + std::to_string(::getpid()) + ".avi")};
  RemovedFile selected{file.path.string() + ".selected"};
  std::vector<Picture> pictures;
  // Three different pictures take turns, so neighbouring frames never match. A frame is 1,310,720
  // bytes, and 1800 of them come to about 2.2 GiB.
  for (int seed = 0; seed < 3; ++seed) pictures.push_back(MakePicture(1280, 1024, 8, seed));
  qv::avi::AviWriterOptions opt = Options(1280, 1024, 8, 25);
  ASSERT_EQ(AVIOpenFile(file.path.c_str(), &opt), 0);
  for (int n = 0; n < 1800; ++n) {
    auto d = pictures[n % 3].Descriptor();
    ASSERT_EQ(AVIWriteDIB2(&opt, &d), 0) << n;
  }
  ASSERT_EQ(AVICloseFile(&opt), 0);

  const QJsonObject stream = FirstStream(Probe(file.path));
  EXPECT_EQ(stream["nb_frames"].toString(), "1800");
  EXPECT_EQ(stream["nb_read_frames"].toString(), "1800");
  // 1800 frames at 25 per second last 72 seconds.
  EXPECT_EQ(stream["duration"].toString(), "72.000000");

  const QJsonObject walk = Walk(file.path);
  const QJsonArray riffs = walk["riffs"].toArray();
  ASSERT_EQ(riffs.size(), 3);
  EXPECT_EQ(riffs.at(0).toObject()["form"].toString(), "AVI ");
  EXPECT_EQ(riffs.at(1).toObject()["form"].toString(), "AVIX");
  EXPECT_EQ(riffs.at(2).toObject()["form"].toString(), "AVIX");
  const QJsonArray idx1 = walk["idx1"].toArray();
  ASSERT_EQ(idx1.size(), 1);
  EXPECT_EQ(idx1.at(0).toObject()["riff"].toInt(), 0);
  const QJsonArray indx = walk["indx"].toArray();
  ASSERT_EQ(indx.size(), 1);
  // The top index has one entry for each of the three "ix00" chunks, one per RIFF, while "dmlh"
  // below counts the frames of the whole movie.
  EXPECT_EQ(indx.at(0).toObject()["entriesInUse"].toInt(), 3);
  EXPECT_EQ(walk["dmlh"].toInt(), 1800);
  EXPECT_EQ(walk["frameCount"].toInt(), 1800);
  EXPECT_EQ(walk["ix"].toArray().size(), 3);

  // Frames 0, 1000 and 1799 as ffmpeg decodes them (indices, then the
  // palette).
  int status = 0;
  // The backslashes reach ffmpeg and keep its filter parser from taking the commas inside eq() as
  // separators. With -vsync 0 the selected frames pass through without duplicates filling the gaps
  // between them.
  avitest::Run("ffmpeg -v error -y -i '" + file.path.string() +
          "' -vf \"select='eq(n\\,0)+eq(n\\,1000)+eq(n\\,1799)'\" -vsync 0 -f rawvideo -pix_fmt pal8 '" +
          selected.path.string() + "'",
      &status);
  ASSERT_EQ(status, 0);
  const std::vector<uint8_t> frames = ReadAll(selected.path);
  // One index byte per pixel, then 256 palette entries of four bytes: 1,311,744 bytes per frame.
  const size_t frameBytes = 1280 * 1024 + 1024;
  ASSERT_EQ(frames.size(), 3 * frameBytes);
  const int numbers[3] = {0, 1000, 1799};
  for (int i = 0; i < 3; ++i) {
    // The remainders of 0, 1000 and 1799 by 3 are 0, 1 and 2, so each picture is checked once. The
    // comparison ends with the expected pixels and leaves out the palette behind them.
    const std::vector<uint8_t> expected =
        ExpectedTopDown(pictures[numbers[i] % 3], 0, 0, 1280, 1024, false);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frames.begin() + i * frameBytes)) << numbers[i];
  }
}

}  // namespace
