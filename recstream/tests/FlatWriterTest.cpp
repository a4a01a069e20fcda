/*
 * Drives the flat writer functions against the in-memory backend, so that a full ring, a failing
 * disk and a full disk can be brought about at will. WriteN puts data into a ring of BuffersizeN
 * times BuffersN bytes and a writer thread carries it to the fake file, so errors of the disk show
 * up only in later calls. The fixture sets the backend and the ring sizes before a test opens a
 * file, since the sizes are refused while one is open. The writer, its settings and the collected
 * debug lines are shared by the whole process, so each test has to leave them as the next expects.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CRecStream.h"
#include "FakeRecFileBackend.h"
#include "RecDebugOutput.h"
#include "RecStream.h"
#include "RecStreamLibrary.h"
#include "TestFiles.h"

namespace {

// The collected lines are global because CollectLine is a plain function with no object to keep
// them in. Tests that read them clear them afterwards, as later tests count from zero.
std::mutex g_linesMutex;
std::vector<std::string> g_lines;

void CollectLine(const char* text) {
  std::lock_guard<std::mutex> lock(g_linesMutex);
  g_lines.emplace_back(text);
}

// The library's writer on in-memory files, with short retry waits.
class FlatWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = std::make_shared<FakeRecFileBackend>();
    ASSERT_TRUE(RecStreamWriter().SetBackend(fake));
    RecStreamWriter().SetCloseSettleMilliseconds(0);
    SetWriteNRetries(0, 501);
    ASSERT_EQ(BuffersizeN(4096), 0);
    ASSERT_EQ(BuffersN(4), 0);
  }
  void TearDown() override {
    // The gate must open before CloseN, or the writer thread could stay held in a write while the
    // close waits for its data.
    fake->OpenGate();
    CloseN();
    SetRecDebugSink(nullptr);
    SetWriteNRetries(10, 501);
  }
  // Until the writer thread reports its error (a guard against a hang only).
  static bool WriterFailed() {
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (RecStreamWriter().GetLastWriteThreadError() == 0) {
      if (std::chrono::steady_clock::now() > guard) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  std::shared_ptr<FakeRecFileBackend> fake;
};

TEST_F(FlatWriterTest, OpenReturnsTheFreeSpaceInHundredthsOfAGibibyte) {
  EXPECT_EQ(GetVersionN(), 0x40001);
  fake->disk.totalFreeBytes = 1ull << 30;
  fake->disk.freeBytesAvailable = 1ull << 29;  // the total counts, not what is available
  // One hundredth of a GiB is taken as 10737418 bytes, so 2^30 bytes give 100.
  EXPECT_EQ(OpenN("f", 1310720, 0, 2), 100);
  EXPECT_EQ(OpenN("f", 1310720, 0, 2), -5);
  EXPECT_EQ(BuffersizeN(8192), -5);
  EXPECT_EQ(BuffersN(8), -5);
  EXPECT_EQ(CloseN(), 0);
  EXPECT_EQ(OpenN("", 0, 0, 2), -2);
  EXPECT_EQ(OpenN("f", 0, 0, 3), 0 + 100);
  EXPECT_EQ(CloseN(), 0);
  // One byte short of 251 units, which shows that the division rounds down to 250.
  fake->disk.totalFreeBytes = 10737418ull * 250 + 10737417;
  EXPECT_EQ(GetDiskValuesN("anywhere"), 250);
  fake->diskReadable = false;
  EXPECT_EQ(GetDiskValuesN("anywhere"), -3);
  EXPECT_EQ(OpenN("f", 0, 0, 2), -3);
  EXPECT_EQ(StartToWriteAtRecordN(5, 100), 0);
}

TEST_F(FlatWriterTest, WriteNRetriesWhileTheRingStaysFullThenGivesTheCodeMinus1000) {
  ASSERT_EQ(OpenN("f", 0, 0, 2), 100);
  fake->CloseGate();
  std::vector<uint8_t> block = Pattern(4096, 1);
  block[0] = 0x78;
  block[1] = 0x56;
  block[2] = 0x34;
  block[3] = 0x12;
  // The ring has 4 * 4096 = 16384 bytes. With the gate closed nothing leaves it, so three blocks
  // take 12288 and 4096 stay free.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(WriteN(block.data(), 1024, 4096), 0);
  }
  EXPECT_EQ(GetWriteN(0), 4096u);
  SetRecDebugSink(CollectLine);
  // The block is as large as the free space and is still refused: the ring does not let itself be
  // filled to the last byte. The code -10 minus 1000 gives -1010 once the tries are used up.
  EXPECT_EQ(WriteN(block.data(), 1024, 4096), -1010);
  SetRecDebugSink(nullptr);
  {
    std::lock_guard<std::mutex> lock(g_linesMutex);
    ASSERT_EQ(g_lines.size(), 501u);
    // 305419896 is 0x12345678, the block's first four bytes read as a little-endian number. Both
    // frame counts are 4096 / 1024 = 4.
    EXPECT_EQ(g_lines.back(),
              "inttimeOut:501 dwFreeBuffer after WriteN  4096  frames:4  305419896 frames:4 to write.  retcode:-10\n");
    g_lines.clear();
  }
  // A frame size of 0 does not fail.
  SetWriteNRetries(0, 2);
  EXPECT_EQ(WriteN(block.data(), 0, 4096), -1010);
  // A retry that succeeds gives its result.
  fake->OpenGate();
  SetWriteNRetries(5, 501);
  EXPECT_EQ(WriteN(block.data(), 1024, 4096), 0);
  EXPECT_EQ(CloseN(), 0);
  // Three blocks from the loop and the one after the gate opened; the refused calls left nothing
  // in the ring.
  EXPECT_EQ(fake->Contents("f").size(), 4u * 4096);
}

TEST_F(FlatWriterTest, WriteNAfterAWriterErrorAndOnAFullDisk) {
  fake->failAtOffset = 0;
  ASSERT_EQ(OpenN("f", 0, 0, 2), 100);
  std::vector<uint8_t> block = Pattern(4096, 2);
  ASSERT_EQ(WriteN(block.data(), 4096, 4096), 0);
  // The first WriteN only fills the ring, so the test must wait for the writer thread to fail
  // before the next call can see the error.
  ASSERT_TRUE(WriterFailed());
  // The writer's error -100 comes back from WriteN lowered by 1000, but from CloseN as it is.
  EXPECT_EQ(WriteN(block.data(), 4096, 100), -1100);
  EXPECT_EQ(CloseN(), -100);

  fake->failAtOffset = UINT64_MAX;
  fake->capacity = 100;
  ASSERT_EQ(OpenN("g", 0, 0, 2), 100);
  ASSERT_EQ(WriteN(block.data(), 4096, 4096), 0);
  ASSERT_TRUE(WriterFailed());
  SetRecDebugSink(CollectLine);
  // A full disk gives plain -11, without the 1000 taken off after retries.
  EXPECT_EQ(WriteN(block.data(), 4096, 100), -11);  // at once, no retries
  SetRecDebugSink(nullptr);
  {
    std::lock_guard<std::mutex> lock(g_linesMutex);
    EXPECT_TRUE(g_lines.empty()) << g_lines.size() << " retries";
    g_lines.clear();
  }
  EXPECT_EQ(CloseN(), -11);
}

TEST_F(FlatWriterTest, TheFrameCounterIsStampedIntoTheFirstTwoBytes) {
  ASSERT_EQ(BuffersizeN(0x40000), 0);
  ASSERT_EQ(BuffersN(4), 0);
  ASSERT_EQ(OpenN("f", 0, 0, 2), 100);
  std::vector<uint8_t> block(16, 0xEE);
  std::vector<uint8_t> stamps;
  for (int i = 1; i <= 257; ++i) {
    ASSERT_EQ(WriteN_GenareteFrameCounter(99, block.data(), 16), 0);
    if (i == 1 || i == 256 || i == 257) {
      stamps.push_back(block[0]);
      stamps.push_back(block[1]);
    }
    EXPECT_EQ(block[2], 0xEE);
  }
  // The count starts at 1 and is stored low byte first: 1 gives 01 00, 256 gives 00 01 and 257
  // gives 01 01.
  EXPECT_EQ(stamps, (std::vector<uint8_t>{0x01, 0x00, 0x00, 0x01, 0x01, 0x01}));
  // A one-byte block gets only its own byte stamped; a null block is refused.
  uint8_t two[2] = {0xAA, 0xBB};
  EXPECT_EQ(WriteN_GenareteFrameCounter(0, two, 1), 0);
  // This is the 258th stamped block, and 258 % 256 = 2 is the low byte.
  EXPECT_EQ(two[0], 258 % 256);
  EXPECT_EQ(two[1], 0xBB);
  EXPECT_EQ(WriteN_GenareteFrameCounter(0, nullptr, 4), -8);
  EXPECT_EQ(WriteN_GenareteFrameCounter(0, two, 0), 0);
  EXPECT_EQ(CloseN(), 0);
  const auto contents = fake->Contents("f");
  // 257 blocks of 16 bytes and the single byte; the null and the empty block add nothing.
  ASSERT_EQ(contents.size(), 257u * 16 + 1);
  EXPECT_EQ(contents[0], 0x01);
  EXPECT_EQ(contents[255 * 16], 0x00);
  EXPECT_EQ(contents[255 * 16 + 1], 0x01);
  // OpenN starts the count again.
  ASSERT_EQ(OpenN("g", 0, 0, 2), 100);
  EXPECT_EQ(WriteN_GenareteFrameCounter(0, block.data(), 16), 0);
  EXPECT_EQ(block[0], 0x01);
  EXPECT_EQ(block[1], 0x00);
}

TEST_F(FlatWriterTest, FreeSpaceIsPolledFromASecondThreadWhileFilesAreWrittenAndClosed) {
  // A caller's second thread asks for the ring's free space all along while
  // the first writes frames, closes the file and opens the next: every
  // answer lies within the ring, and every file holds all its frames.
  constexpr uint32_t kRing = 4 * 4096;
  // Up to 30000 tries with a short wait let the writes outlast a full ring: each file has 40000
  // bytes, the ring only 16384.
  SetWriteNRetries(1, 30000);
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> polls{0};
  std::atomic<uint32_t> largest{0};
  std::thread poller([&] {
    while (!stop.load()) {
      const uint32_t free = GetWriteN(0);
      // Load and store need not be one atomic step, because only this thread changes largest.
      if (free > largest.load()) largest.store(free);
      ++polls;
    }
  });
  // A failed ASSERT returns from the test early, and destroying a thread that is still joinable
  // ends the process. Being declared after poller, this guard is destroyed first and joins it on
  // every way out.
  struct Join {
    std::atomic<bool>& stop;
    std::thread& thread;
    ~Join() {
      stop = true;
      thread.join();
    }
  } join{stop, poller};
  // Each step waits until the poller has asked again, so that the polls fall
  // among the writes, the close and the next open.
  auto polled = [&polls] {
    // Waits for two more polls, not one: a poll already under way may have asked before this
    // point, but the second must have begun after it.
    const uint64_t seen = polls.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (polls.load() < seen + 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return polls.load() >= seen + 2;
  };
  const std::vector<uint8_t> frame = Pattern(1000, 3);
  for (int file = 0; file < 10; ++file) {
    const std::string name = "f" + std::to_string(file);
    ASSERT_EQ(OpenN(name.c_str(), 0, 0, 2), 100);
    for (int i = 0; i < 40; ++i) {
      ASSERT_EQ(WriteN(frame.data(), 1000, 1000), 0);
      if (i % 8 == 0) ASSERT_TRUE(polled());
    }
    ASSERT_EQ(CloseN(), 0);
    ASSERT_TRUE(polled());
    EXPECT_EQ(fake->Contents(name).size(), 40000u) << name;
  }
  EXPECT_LE(largest.load(), kRing);
}

TEST_F(FlatWriterTest, SetEndOfFileReportsTheResult) {
  SetRecDebugSink(CollectLine);
  // The code without an open file is not fixed here, only that it is not 0 and that the debug line
  // shows the same value.
  int32_t closed = SetEndOfFileN();
  EXPECT_NE(closed, 0);
  ASSERT_EQ(OpenN("f", 0, 0, 2), 100);
  EXPECT_EQ(SetEndOfFileN(), 0);
  SetRecDebugSink(nullptr);
  std::lock_guard<std::mutex> lock(g_linesMutex);
  ASSERT_EQ(g_lines.size(), 2u);
  EXPECT_EQ(g_lines[0], "SetEndOfFileN  retcode:" + std::to_string(closed) + "\n");
  EXPECT_EQ(g_lines[1], "SetEndOfFileN  retcode:0\n");
  g_lines.clear();
}

}  // namespace
