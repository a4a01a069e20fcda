// The movie's output file: small pieces gathered in front of the next large
// one or a seek, large pieces written from the caller's memory, a failure
// reported.

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

extern "C" {
#include <libavformat/avio.h>
}

#include "AviTestSupport.h"
#include "FileOutput.h"

namespace {

using qv::avi::FileOutput;

// The context holds small and large pieces differently, so the whole file is compared byte for
// byte to show that none is lost, doubled or swapped.
TEST(FileOutput, PiecesLandInOrderAndAtTheirPlaceAcrossSeeks) {
  avitest::TempFolder folder;
  const std::string name = (folder.path / "out.bin").string();
  FileOutput output;
  ASSERT_TRUE(output.Open(name));
  AVIOContext* io = output.Context();
  ASSERT_NE(io, nullptr);
  std::vector<uint8_t> large(300000);
  // The values wrap at 256, so byte i holds i % 256 and a block shifted by a few bytes fails the
  // comparison.
  std::iota(large.begin(), large.end(), 0);
  avio_write(io, reinterpret_cast<const unsigned char*>("HEAD"), 4);
  avio_wl32(io, 0x11223344);
  avio_write(io, large.data(), static_cast<int>(large.size()));
  avio_w8(io, 0xEE);
  const int64_t end = avio_tell(io);
  EXPECT_EQ(end, 4 + 4 + 300000 + 1);
  // Back into the first piece, then on at the end.
  EXPECT_EQ(avio_seek(io, 4, SEEK_SET), 4);
  // Replaces just the four bytes after HEAD, low byte 0x88 first. Without the seek back to the
  // end, TAIL would overwrite the start of the large piece.
  avio_wl32(io, 0x55667788);
  EXPECT_EQ(avio_seek(io, end, SEEK_SET), end);
  avio_write(io, reinterpret_cast<const unsigned char*>("TAIL"), 4);
  EXPECT_EQ(output.Close(), 0);

  std::vector<uint8_t> expected{'H', 'E', 'A', 'D', 0x88, 0x77, 0x66, 0x55};
  expected.insert(expected.end(), large.begin(), large.end());
  for (uint8_t b : {uint8_t{0xEE}, uint8_t{'T'}, uint8_t{'A'}, uint8_t{'I'}, uint8_t{'L'}}) expected.push_back(b);
  EXPECT_EQ(avitest::ReadAll(folder.path / "out.bin"), expected);
}

TEST(FileOutput, AFailedWriteIsTheContextsErrorAndTheCloseResult) {
  FileOutput output;
  // On Linux this device opens normally but refuses data for lack of space, so the failure comes
  // from the writes.
  ASSERT_TRUE(output.Open("/dev/full"));
  AVIOContext* io = output.Context();
  std::vector<uint8_t> large(200000, 7);
  avio_write(io, reinterpret_cast<const unsigned char*>("HEAD"), 4);
  avio_write(io, large.data(), static_cast<int>(large.size()));
  EXPECT_LT(io->error, 0);
  EXPECT_LT(output.Close(), 0);
}

TEST(FileOutput, GatheredPiecesThatCannotBeWrittenFailTheClose) {
  FileOutput output;
  ASSERT_TRUE(output.Open("/dev/full"));
  // Four bytes are only gathered, so the close has to write them and report the error.
  avio_write(output.Context(), reinterpret_cast<const unsigned char*>("HEAD"), 4);
  EXPECT_LT(output.Close(), 0);
}

TEST(FileOutput, AFileThatCannotBeMadeIsRefused) {
  avitest::TempFolder folder;
  FileOutput output;
  EXPECT_FALSE(output.Open((folder.path / "missing" / "out.bin").string()));
  // A refused open leaves no context, and closing then succeeds because nothing was waiting to be
  // written.
  EXPECT_EQ(output.Context(), nullptr);
  EXPECT_EQ(output.Close(), 0);
}

}  // namespace
