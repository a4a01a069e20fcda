/*
 * Tests CRecStream, whose Write copies blocks into a ring of equal buffers that a thread of its
 * own writes to the file. A typical test sets the buffer size and count, opens, writes, closes and
 * compares the file with the pattern it sent. Tests of plain file content use real files in a test
 * folder, while those that need failures, a full disk or a record of the single writes put in
 * FakeRecFileBackend before Open. The fake's gate holds back the writer's thread, so that the
 * state of the ring can be checked without a race. Results are compared as the writer's negative
 * codes, with 0 for success.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>
#include <type_traits>

#include "CRecStream.h"
#include "FakeRecFileBackend.h"
#include "PosixRecFileBackend.h"
#include "TestFiles.h"

namespace {

// The usual size of one ring buffer. UnbufferedEnd also uses it as its unit, so a test that calls
// it with another buffer size needs a multiple of 4096.
constexpr uint32_t kBuf = 4096;

// The object owns a thread, a file and the ring: copies would share them.
static_assert(!std::is_copy_constructible_v<CRecStream> && !std::is_copy_assignable_v<CRecStream>);

// Queues the block, waiting for the writer while the ring is full.
int32_t WriteWhenRoom(CRecStream& s, const uint8_t* data, uint32_t length) {
  // Only -10, the full ring, is tried again; another code goes straight back so that the caller's
  // assertion shows it. The pauses add up to at least 4 seconds before the helper gives up.
  for (int i = 0; i < 20000; ++i) {
    int32_t rc = s.Write(data, length);
    if (rc != -10) {
      return rc;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return -10;
}

// Waits until the writer stopped and Write reports its error.
int32_t WaitForWriterError(CRecStream& s) {
  uint8_t byte = 0;
  // Each probe that is accepted puts one more byte into the ring behind the test's data. The
  // helper therefore suits only tests that expect the writer to fail, since the probes would
  // otherwise end up in the file. A full ring just leads to the next try, and 0 after 5000 tries
  // matches no expected error.
  for (int i = 0; i < 5000; ++i) {
    int32_t rc = s.Write(&byte, 1);
    if (rc == -100 || rc == -11) {
      return rc;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return 0;
}

// The end of the file's unbuffered writes, which must follow each other in
// whole buffers from offset 0 (0 when they do not).
uint64_t UnbufferedEnd(const std::vector<FakeRecFileBackend::WriteOp>& writes, const std::string& name) {
  uint64_t end = 0;
  for (const auto& op : writes) {
    if (op.name != name || !op.unbuffered) {
      continue;
    }
    // After two buffers end is 8192, so the next write must start there and be 4096, 8192 or more
    // whole buffers long. A gap, an overlap or a partial length gives 0, which fails a test that
    // expects data.
    if (op.offset != end || op.length % kBuf != 0) {
      return 0;
    }
    end += op.length;
  }
  return end;
}

// Gives each test a writer, a fake and a folder of its own. The writer keeps its default backend
// until UseFake is called, but the fake exists from SetUp on, so its switches can be set before or
// after it is handed over.
class WriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writer.SetCloseSettleMilliseconds(0);
    fake = std::make_shared<FakeRecFileBackend>();
  }
  // Must run while no file is open. The assertion leaves only this helper when it fails, and the
  // test itself goes on with the failure recorded.
  void UseFake() { ASSERT_TRUE(writer.SetBackend(fake)); }

  CRecStream writer;
  std::shared_ptr<FakeRecFileBackend> fake;
  TestFolder folder{"writer"};
};

TEST_F(WriterTest, ThreeAndAHalfBuffersGiveExactLengthAndContent) {
  const std::string name = folder.File("a.rec");
  ASSERT_EQ(writer.Buffersize(kBuf), 0);
  ASSERT_EQ(writer.Buffers(8), 0);
  ASSERT_EQ(writer.Open(name.c_str(), 2), 0);
  // The 14336 bytes go in as 14 blocks of 1000 and one of 336. The fifth block covers bytes 4000
  // to 4999 and so crosses the first buffer boundary at 4096.
  const std::vector<uint8_t> data = Pattern(kBuf * 7 / 2, 1);
  for (size_t at = 0; at < data.size(); at += 1000) {
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(1000, data.size() - at));
    ASSERT_EQ(WriteWhenRoom(writer, data.data() + at, n), 0);
  }
  EXPECT_EQ(writer.Close(), 0);
  EXPECT_TRUE(ReadWholeFile(name) == data) << FirstDifference(ReadWholeFile(name), data);
}

// Open maps the ring and returns; the writer makes its pages present while
// it has nothing to write, and blocks copied in meanwhile are not disturbed.
TEST_F(WriterTest, TheWriterMakesTheRingPresentWhileIdleAroundTheBlocksCopiedIn) {
  const std::string name = folder.File("present.rec");
  ASSERT_EQ(writer.Buffersize(0x40000), 0);
  ASSERT_EQ(writer.Buffers(64), 0);  // 16 MiB: eight slices of the writer's
  ASSERT_EQ(writer.Open(name.c_str(), 2), 0);
  // Ten blocks of 1 MiB and one of 1234 bytes fit into the 16 MiB ring together, so data is copied
  // in while parts of the ring may still be waiting to be made present.
  const std::vector<uint8_t> data = Pattern(40 * 0x40000 + 1234, 9);
  for (size_t at = 0; at < data.size(); at += 0x100000) {
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(0x100000, data.size() - at));
    ASSERT_EQ(WriteWhenRoom(writer, data.data() + at, n), 0);
  }
  ASSERT_TRUE(writer.WaitRingPrepared(60000));
  // Residency is checked only for a locked ring: without the lock the system may take pages away
  // again, and the count would prove nothing.
  if (writer.RingLocked()) {
    EXPECT_EQ(writer.RingResidentBytes(), 64u * 0x40000);
  }
  EXPECT_EQ(writer.Close(), 0);
  EXPECT_TRUE(ReadWholeFile(name) == data) << FirstDifference(ReadWholeFile(name), data);
}

TEST_F(WriterTest, FullBuffersGoUnbufferedAndOnlyTheTailIsAppendedAtClose) {
  UseFake();
  writer.Buffersize(kBuf);
  writer.Buffers(8);
  ASSERT_EQ(writer.Open("f", 2), 0);
  const std::vector<uint8_t> data = Pattern(kBuf * 7 / 2, 2);
  // 14336 bytes are well below the ring's 32768, so one Write takes them all and needs no retry.
  ASSERT_EQ(writer.Write(data.data(), static_cast<uint32_t>(data.size())), 0);
  EXPECT_EQ(writer.Close(), 0);
  // Whole buffers, in order, bypassing the cache (consecutive full buffers
  // may go out in one write), then the half buffer through the cache.
  EXPECT_EQ(UnbufferedEnd(fake->Writes(), "f"), 3 * kBuf);
  const auto writes = fake->Writes();
  // The tail begins at 12288, directly behind the three whole buffers, and is 2048 bytes long.
  EXPECT_EQ(writes.back().offset, 3 * kBuf);
  EXPECT_EQ(writes.back().length, kBuf / 2);
  EXPECT_FALSE(writes.back().unbuffered);
  EXPECT_EQ(fake->Contents("f"), data);

  // A file of whole buffers gets nothing appended.
  ASSERT_EQ(writer.Open("g", 2), 0);
  ASSERT_EQ(writer.Write(data.data(), 2 * kBuf), 0);
  EXPECT_EQ(writer.Close(), 0);
  EXPECT_EQ(UnbufferedEnd(fake->Writes(), "g"), 2 * kBuf);
  // The fake's list still holds the writes of "f", so these are let through and only those of "g"
  // have to be unbuffered.
  for (const auto& op : fake->Writes()) {
    EXPECT_TRUE(op.name != "g" || op.unbuffered);
  }
  EXPECT_EQ(fake->Contents("g").size(), 2 * kBuf);
}

TEST_F(WriterTest, ABlockOfExactlyTheFreeSizeIsRefusedOneByteLessIsAccepted) {
  UseFake();
  writer.Buffersize(kBuf);
  writer.Buffers(4);
  ASSERT_EQ(writer.Open("f", 2), 0);
  // With the gate closed the writer cannot free a buffer between the calls, so the free sizes
  // below are exact.
  fake->CloseGate();
  const std::vector<uint8_t> data = Pattern(4 * kBuf, 3);
  uint32_t free = 0;
  // The ring holds 16384 bytes. A block of that size would bring the write index round to the read
  // index, the same position as in an empty ring, so one byte has to stay free. A refused Write
  // still reports the room there is.
  EXPECT_EQ(writer.Write(data.data(), 4 * kBuf, &free), -10);
  EXPECT_EQ(free, 4 * kBuf);
  EXPECT_EQ(writer.CalcFreeBuffer(), 4 * kBuf);
  EXPECT_EQ(writer.Write(data.data(), 4 * kBuf - 1, &free), 0);
  EXPECT_EQ(free, 1u);
  // 16383 bytes fill buffers 0 to 2 and 4095 bytes of buffer 3. The one free byte equals the size
  // of the next block, which is refused by the same rule.
  EXPECT_EQ(writer.WriteIndex(), 3u);
  EXPECT_EQ(writer.Fill(), kBuf - 1);
  EXPECT_EQ(writer.Write(data.data(), 1, &free), -10);
  fake->OpenGate();
  EXPECT_EQ(writer.Close(), 0);
  EXPECT_EQ(fake->Contents("f"), std::vector<uint8_t>(data.begin(), data.end() - 1));
}

TEST_F(WriterTest, ABlockThatRunsPastTheRingsEndContinuesAtItsStartInOrder) {
  UseFake();
  writer.Buffersize(kBuf);
  writer.Buffers(4);
  ASSERT_EQ(writer.Open("f", 2), 0);
  const std::vector<uint8_t> data = Pattern(20000, 4);
  ASSERT_EQ(writer.Write(data.data(), 10000), 0);  // buffers 0 and 1 full, 1808 bytes in buffer 2
  ASSERT_TRUE(fake->WaitForBytes(2 * kBuf));
  // The bytes can reach the fake before the writer moves its read index, so waiting for the bytes
  // alone would leave a race with the free sizes checked below.
  for (int i = 0; i < 1000 && writer.ReadIndex() != 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(writer.ReadIndex(), 2u);
  uint32_t first = 0;
  uint32_t second = 0;
  // 6384 bytes up to the ring's end, then the two written buffers at its start.
  EXPECT_EQ(writer.CalcFreeBuffer(&first, &second), 6384u + 2 * kBuf);
  EXPECT_EQ(first, 6384u);
  EXPECT_EQ(second, 6384u);
  // Of these 10000 bytes 6384 fit before the ring's end, and the other 3616 continue in buffer 0.
  ASSERT_EQ(writer.Write(data.data() + 10000, 10000), 0);
  // 1808 + 10000 = 11808 bytes are two whole buffers and 3616 bytes, so the index goes from 2 to
  // 4, which wraps to 0, and the fill is 3616.
  EXPECT_EQ(writer.WriteIndex(), (2 + (1808 + 10000) / kBuf) % 4);
  EXPECT_EQ(writer.Fill(), (1808u + 10000u) % kBuf);
  EXPECT_EQ(writer.Close(), 0);
  EXPECT_EQ(fake->Contents("f"), data);
}

TEST_F(WriterTest, ManyBlocksThroughASmallRingArriveInOrder) {
  const std::string name = folder.File("wrap.rec");
  writer.Buffersize(kBuf);
  writer.Buffers(3);
  ASSERT_EQ(writer.Open(name.c_str(), 2), 0);
  const std::vector<uint8_t> data = Pattern(300000, 5);
  // The ring of 12288 bytes is passed through about 24 times. Because 2999 does not divide the
  // buffer size, blocks are split at changing places, both between buffers and at the ring's end.
  for (size_t at = 0; at < data.size(); at += 2999) {
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(2999, data.size() - at));
    ASSERT_EQ(WriteWhenRoom(writer, data.data() + at, n), 0);
  }
  EXPECT_EQ(writer.Close(), 0);
  EXPECT_TRUE(ReadWholeFile(name) == data) << FirstDifference(ReadWholeFile(name), data);
}

TEST_F(WriterTest, ALargeBlockMovesTheWriteIndexByWholeBuffersAndWakesTheWriter) {
  UseFake();
  writer.Buffersize(0x40000);
  writer.Buffers(400);
  ASSERT_EQ(writer.Open("big", 2), 0);
  fake->CloseGate();
  const std::vector<uint8_t> block = Pattern(0x140000, 6);
  // The block of 0x140000 bytes is exactly five buffers of 0x40000, so the index must jump by 5
  // and leave no partly filled buffer.
  ASSERT_EQ(writer.Write(block.data(), 0x140000), 0);
  EXPECT_EQ(writer.WriteIndex(), 5u);
  EXPECT_EQ(writer.Fill(), 0u);
  fake->OpenGate();
  // Woken by the same Write, with no further call.
  ASSERT_TRUE(fake->WaitForBytes(0x140000));
  EXPECT_EQ(UnbufferedEnd(fake->Writes(), "big"), 0x140000u);
  EXPECT_EQ(writer.Close(), 0);
  EXPECT_EQ(fake->Contents("big"), block);
}

TEST_F(WriterTest, BufferSettingsAreRefusedWhileOpenAndZeroMeansTheClusterSize) {
  UseFake();
  // No sizes have been set, so Open has to choose them: one cluster for each buffer, and four
  // buffers.
  ASSERT_EQ(writer.Open("f", 2), 0);
  EXPECT_EQ(writer.Buffersize(), 4096u);  // 8 sectors of 512 bytes
  EXPECT_EQ(writer.Buffers(), 4u);
  EXPECT_EQ(writer.Buffersize(8192), -5);
  EXPECT_EQ(writer.Buffers(16), -5);
  // The refused calls must leave both values as they were, since the ring is already laid out by
  // them.
  EXPECT_EQ(writer.Buffersize(), 4096u);
  EXPECT_EQ(writer.Buffers(), 4u);
  EXPECT_EQ(writer.Close(), 0);
  EXPECT_EQ(writer.Buffersize(8192), 0);
  EXPECT_EQ(writer.Buffersize(), 8192u);
}

// Checks the codes of refused calls, first on real files and then on the fake, and that a refusal
// leaves the writer usable.
TEST_F(WriterTest, OpenAndWriteRefusals) {
  const std::string existing = folder.File("exists.rec");
  WriteWholeFile(existing, {1, 2, 3});
  const std::string missing = folder.File("missing.rec");
  const std::string noFolder = folder.File("none/x.rec");
  struct Case {
    const char* name;
    int32_t disposition;
    int32_t expected;
  } cases[] = {
      {nullptr, 2, -2},          {"", 2, -2},
      {noFolder.c_str(), 2, -4}, {existing.c_str(), 1, -4},
      {missing.c_str(), 3, -4},  {missing.c_str(), 5, -4},
      {existing.c_str(), 0, -4}, {existing.c_str(), 7, -4},
      {existing.c_str(), 13, 0}, {existing.c_str(), 4, 0},
      {missing.c_str(), 11, 0},
  };
  // The order of the rows matters: the last one creates the missing file, so the rows that need it
  // to be absent come before it. Disposition 1 fails on an existing file, 3 and 5 fail on a
  // missing one, and 0 and 7 are not accepted at all.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name ? c.name : "(null)") + " disposition " + std::to_string(c.disposition));
    EXPECT_EQ(writer.Open(c.name, c.disposition), c.expected);
    EXPECT_EQ(writer.IsOpen(), c.expected == 0);
    // Close also returns 0 after a refused Open, which lets the loop treat all rows alike.
    EXPECT_EQ(writer.Close(), 0);
  }
  // Without disk values, and with a caller's ring below one buffer.
  fake->diskReadable = false;
  UseFake();
  // Open needs the disk's values even for a new file; without them it returns -3 and opens
  // nothing.
  EXPECT_EQ(writer.Open("f", 2), -3);
  fake->diskReadable = true;
  writer.Buffersize(kBuf);
  // 4095 bytes cannot hold a single buffer of 4096, so there is no ring to work with.
  std::vector<uint8_t> small(kBuf - 1);
  EXPECT_EQ(writer.Open("f", 2, small.data(), static_cast<uint32_t>(small.size())), -7);
  EXPECT_FALSE(writer.IsOpen());

  uint8_t byte = 7;
  // These four calls run on a closed writer and show the order of the checks: a length of 0
  // succeeds even with a null pointer, a null block with a length gives -8, and only then does the
  // closed file count with -6.
  EXPECT_EQ(writer.Write(&byte, 0), 0);
  EXPECT_EQ(writer.Write(nullptr, 0), 0);
  EXPECT_EQ(writer.Write(nullptr, 1), -8);
  EXPECT_EQ(writer.Write(&byte, 1), -6);
  ASSERT_EQ(writer.Open("f", 2), 0);
  // The refused second Open must not disturb the first file: the byte written next still arrives
  // in "f".
  EXPECT_EQ(writer.Open("g", 2), -5);
  EXPECT_EQ(writer.Write(&byte, 1), 0);
  EXPECT_EQ(writer.Close(), 0);
  EXPECT_EQ(fake->Contents("f"), std::vector<uint8_t>{7});
  EXPECT_EQ(writer.Close(), 0);  // closed already
}

// One way for the writer's thread to fail. UINT64_MAX in failAt or capacity switches that kind of
// failure off, so each case has a single cause.
struct WriterFailure {
  const char* what;
  uint64_t failAt;  // where a write error hits
  uint64_t capacity;
  int32_t expected;  // what Write and Close report
};

// GoogleTest finds this overload by the argument's type and prints the text instead of the raw
// bytes of the struct.
void PrintTo(const WriterFailure& failure, std::ostream* os) { *os << failure.what; }

class WriterFailureTest : public WriterTest, public ::testing::WithParamInterface<WriterFailure> {};

TEST_P(WriterFailureTest, TheWriterStopsLaterWritesReportItAndCloseToo) {
  const WriterFailure& p = GetParam();
  fake->failAtOffset = p.failAt;
  fake->capacity = p.capacity;
  UseFake();
  writer.Buffersize(kBuf);
  writer.Buffers(8);
  ASSERT_EQ(writer.Open("f", 2), 0);
  const std::vector<uint8_t> data = Pattern(5 * kBuf + 100, 7);
  // Write returns 0 although the data cannot all be written: it only copies the 20580 bytes into
  // the ring, and the failure comes up later on the writer's thread.
  ASSERT_EQ(writer.Write(data.data(), static_cast<uint32_t>(data.size())), 0);
  EXPECT_EQ(WaitForWriterError(writer), p.expected);
  // The error stays set, so every later Write is refused with the same code until the next Open.
  EXPECT_EQ(writer.Write(data.data(), 10), p.expected);
  EXPECT_NE(writer.GetLastWriteThreadError(), 0);
  EXPECT_EQ(writer.Close(), p.expected);
  // After a write error only the buffers before the failed one remain,
  // nothing behind them (the failed write got 1000 bytes into the third
  // buffer); a full disk keeps every byte that reached it.
  const auto contents = fake->Contents("f");
  // Both failures hit at byte 9192. The full disk keeps all 9192 bytes, whereas the write error is
  // cut back to 8192, the end of the last good buffer.
  const size_t kept = p.expected == -11 ? 2 * kBuf + 1000 : 2 * kBuf;
  EXPECT_EQ(contents, std::vector<uint8_t>(data.begin(), data.begin() + kept));
  // A new file starts without the old error.
  fake->failAtOffset = UINT64_MAX;
  fake->capacity = UINT64_MAX;
  // The limits are lifted first, so an error seen here could only be left over from the file
  // before.
  ASSERT_EQ(writer.Open("g", 2), 0);
  EXPECT_EQ(writer.GetLastWriteThreadError(), 0);
  EXPECT_EQ(writer.Write(data.data(), 10), 0);
  EXPECT_EQ(writer.Close(), 0);
}

// The names come from a function because GoogleTest allows no spaces in them, which rules out the
// descriptive texts.
INSTANTIATE_TEST_SUITE_P(Failures, WriterFailureTest,
                         ::testing::Values(WriterFailure{"write error", 2 * kBuf + 1000, UINT64_MAX, -100},
                                           WriterFailure{"disk full", UINT64_MAX, 2 * kBuf + 1000, -11}),
                         [](const auto& info) { return info.param.expected == -100 ? "WriteError" : "DiskFull"; });

// A place where the disk's end is met, given by the number of bytes that fit.
struct FullDisk {
  const char* where;
  uint64_t capacity;
  bool wholeWrites;  // an unbuffered write that does not fit writes nothing
};

void PrintTo(const FullDisk& disk, std::ostream* os) { *os << disk.where; }

class FullDiskTest : public WriterTest, public ::testing::WithParamInterface<FullDisk> {};

// Whichever write meets the disk's end, Close names the full disk and the
// file holds every byte that fitted, in order: the caller's frames that fit
// whole are all in it.
TEST_P(FullDiskTest, TheFileKeepsEveryByteThatFitsAndCloseSaysTheDiskIsFull) {
  fake->capacity = GetParam().capacity;
  fake->wholeUnbufferedWrites = GetParam().wholeWrites;
  UseFake();
  writer.Buffersize(kBuf);
  writer.Buffers(8);
  ASSERT_EQ(writer.Open("f", 2), 0);
  // One block of 5 buffers and a part: the writer takes the 5 in one write.
  const std::vector<uint8_t> data = Pattern(5 * kBuf + 100, 3);
  ASSERT_EQ(writer.Write(data.data(), static_cast<uint32_t>(data.size())), 0);
  // No wait for the error is needed here: Close lets the writer finish its work and then reports
  // how it ended.
  EXPECT_EQ(writer.Close(), -11);
  EXPECT_EQ(fake->Contents("f"), std::vector<uint8_t>(data.begin(), data.begin() + GetParam().capacity));
}

// In the second case the write of five buffers fails without storing a byte, yet 9192 bytes are
// still expected, so the part that fits has to go out in other writes. In the third the capacity
// of 20530 takes all five buffers, 20480 bytes, and 50 of the 100 tail bytes, so the disk fills up
// only when the tail is appended.
INSTANTIATE_TEST_SUITE_P(Writes, FullDiskTest,
                         ::testing::Values(FullDisk{"InAWholeBufferWrite", 2 * kBuf + 1000, false},
                                           FullDisk{"InAWriteRefusedWhole", 2 * kBuf + 1000, true},
                                           FullDisk{"InTheLastPartialBuffer", 5 * kBuf + 50, false}),
                         [](const auto& info) { return std::string(info.param.where); });

TEST_F(WriterTest, CloseReportsATailThatCannotBeAppended) {
  UseFake();
  writer.Buffersize(kBuf);
  const std::vector<uint8_t> data = Pattern(kBuf + 10, 8);
  // The 10 bytes behind the whole buffer need the file opened again for buffered writing. If that
  // is refused, Close gives -4; if it works but the write then fails, it gives -14.
  fake->refuseReopen = true;
  ASSERT_EQ(writer.Open("f", 2), 0);
  ASSERT_EQ(writer.Write(data.data(), static_cast<uint32_t>(data.size())), 0);
  EXPECT_EQ(writer.Close(), -4);
  fake->refuseReopen = false;
  fake->failBufferedWrites = EIO;
  ASSERT_EQ(writer.Open("g", 2), 0);
  ASSERT_EQ(writer.Write(data.data(), static_cast<uint32_t>(data.size())), 0);
  EXPECT_EQ(writer.Close(), -14);
  // A failed Close still ends the recording, so the writer can open another file.
  EXPECT_FALSE(writer.IsOpen());
}

TEST_F(WriterTest, WaitModeWaitsForTheWriterAndNeverOverwritesUnwrittenBuffers) {
  UseFake();
  writer.Buffersize(kBuf);
  writer.Buffers(4);
  ASSERT_EQ(writer.Open("f", 2), 0);
  // A block as large as the ring can never fit: refused at once, not queued.
  const std::vector<uint8_t> data = Pattern(7 * kBuf, 9);
  // In wait mode -10 has two meanings: here the block was refused, while further down it was
  // queued after a wait. The unmoved write index tells the two apart.
  EXPECT_EQ(writer.Write(data.data(), 4 * kBuf, nullptr, 1, 1), -10);
  EXPECT_EQ(writer.WriteIndex(), 0u);

  fake->CloseGate();
  // One byte is left free. The next block of 12288 bytes needs more room than its own size, and
  // three freed buffers give 12289.
  ASSERT_EQ(writer.Write(data.data(), 4 * kBuf - 1), 0);
  // Fits only once the writer has written three buffers.
  auto waited =
      std::async(std::launch::async, [&] { return writer.Write(data.data() + 4 * kBuf - 1, 3 * kBuf, nullptr, 1, 1); });
  // The timeout shows that Write is really blocked and has not returned early with a refusal.
  EXPECT_EQ(waited.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  fake->OpenGate();
  EXPECT_EQ(waited.get(), -10);  // queued after waiting
  EXPECT_EQ(writer.Close(), 0);
  // 16383 + 12288 = 28671 bytes, one less than the seven buffers of the pattern.
  EXPECT_EQ(fake->Contents("f"), std::vector<uint8_t>(data.begin(), data.end() - 1));
}

TEST_F(WriterTest, WaitModeWaitsAgainWhileTheWritersPassesFreeTooLittle) {
  // Buffers of 4 MiB go out one per write, and the gate lets one write
  // through at a time: each pass of the writer frees a single buffer.
  constexpr uint32_t kBig = 4 * 1024 * 1024;
  UseFake();
  writer.Buffersize(kBig);
  writer.Buffers(4);
  ASSERT_EQ(writer.Open("f", 2), 0);
  const std::vector<uint8_t> data = Pattern(6 * static_cast<size_t>(kBig), 11);
  fake->CloseGate();
  ASSERT_EQ(writer.Write(data.data(), 4 * kBig - 1), 0);  // one byte free
  auto waited =
      std::async(std::launch::async, [&] { return writer.Write(data.data() + 4 * kBig - 1, 2 * kBig, nullptr, 1, 1); });
  // One freed buffer gives 4 MiB + 1 byte of room, but the 8 MiB block needs more than 8 MiB, so
  // the waiting call must check again and keep waiting. The second step brings the room to 8 MiB +
  // 1.
  fake->StepGate(1);  // the first buffer: still too little room
  // Makes sure that the first write has happened; otherwise the timeout below could merely mean
  // that the writer had not run yet.
  ASSERT_TRUE(fake->WaitForBytes(kBig));
  EXPECT_EQ(waited.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  fake->StepGate(1);  // the second: now it fits
  EXPECT_EQ(waited.get(), -10);
  // Two buffers' worth of steps is not enough for the rest of the ring, and Close would wait at
  // the gate.
  fake->OpenGate();
  EXPECT_EQ(writer.Close(), 0);
  const std::vector<uint8_t> expected(data.begin(), data.begin() + 6 * static_cast<size_t>(kBig) - 1);
  EXPECT_TRUE(fake->Contents("f") == expected) << FirstDifference(fake->Contents("f"), expected);
}

TEST_F(WriterTest, ARecordingOverALongerExistingFileReplacesItWhole) {
  // Open existing (3) and open always (4) keep the file as it stands; the
  // recording starts at 0, its tail follows the written buffers, and the
  // file ends where the recording ends.
  for (int32_t disposition : {3, 4, 13, 14}) {
    SCOPED_TRACE(disposition);
    const std::string name = folder.File("old.rec");
    // The old file is 41083 bytes of one value, much longer than the 14336 bytes recorded over it,
    // so old bytes left at the end would show in both length and content.
    WriteWholeFile(name, std::vector<uint8_t>(10 * kBuf + 123, 0xEE));
    CRecStream w;
    w.SetCloseSettleMilliseconds(0);
    ASSERT_EQ(w.Buffersize(kBuf), 0);
    ASSERT_EQ(w.Buffers(8), 0);
    ASSERT_EQ(w.Open(name.c_str(), disposition), 0);
    const std::vector<uint8_t> data = Pattern(kBuf * 7 / 2, 12);
    ASSERT_EQ(w.Write(data.data(), static_cast<uint32_t>(data.size())), 0);
    EXPECT_EQ(w.Close(), 0);
    EXPECT_TRUE(ReadWholeFile(name) == data) << FirstDifference(ReadWholeFile(name), data);
    // Whole buffers only: no tail, the same cut.
    WriteWholeFile(name, std::vector<uint8_t>(10 * kBuf, 0xEE));
    // The writer is used again without setting the sizes, which stay in force after Close.
    ASSERT_EQ(w.Open(name.c_str(), disposition), 0);
    ASSERT_EQ(w.Write(data.data(), 2 * kBuf), 0);
    EXPECT_EQ(w.Close(), 0);
    EXPECT_TRUE(ReadWholeFile(name) == std::vector<uint8_t>(data.begin(), data.begin() + 2 * kBuf));
  }
}

TEST_F(WriterTest, AFailedRecordingOverALongerFileKeepsOnlyWhatItWrote) {
  UseFake();
  writer.Buffersize(kBuf);
  writer.Buffers(8);
  ASSERT_EQ(writer.Open("f", 2), 0);  // an earlier, longer file
  // The temporary pattern is gone once this statement ends. That works because Write has copied
  // the block into the ring by the time it returns.
  ASSERT_EQ(writer.Write(Pattern(7 * kBuf, 1).data(), 7 * kBuf), 0);
  ASSERT_EQ(writer.Close(), 0);
  // The write breaks off 100 bytes into the third buffer. Both those 100 bytes and the rest of the
  // old 28672 bytes have to go, which leaves 8192.
  fake->failAtOffset = 2 * kBuf + 100;
  ASSERT_EQ(writer.Open("f", 4), 0);
  const std::vector<uint8_t> data = Pattern(5 * kBuf, 13);
  ASSERT_EQ(writer.Write(data.data(), 5 * kBuf), 0);
  EXPECT_EQ(WaitForWriterError(writer), -100);
  EXPECT_EQ(writer.Close(), -100);
  EXPECT_TRUE(fake->Contents("f") == std::vector<uint8_t>(data.begin(), data.begin() + 2 * kBuf));
}

TEST_F(WriterTest, WaitModeReturnsTheWriterErrorInsteadOfWaitingForEver) {
  // The very first write fails, so no buffer is ever freed and the waiting call can end only
  // through the error.
  fake->failAtOffset = 0;
  UseFake();
  writer.Buffersize(kBuf);
  writer.Buffers(4);
  const std::vector<uint8_t> data = Pattern(8 * kBuf, 10);
  // Closed before Open so that the first block is accepted before the writer can fail.
  fake->CloseGate();
  ASSERT_EQ(writer.Open("f", 2), 0);
  ASSERT_EQ(writer.Write(data.data(), 4 * kBuf - 1), 0);
  auto waited = std::async(std::launch::async, [&] { return writer.Write(data.data(), 2 * kBuf, nullptr, 1, 1); });
  // It does not matter whether the other thread is waiting already or calls Write after the
  // failure: both ways give -100.
  fake->OpenGate();
  EXPECT_EQ(waited.get(), -100);
  EXPECT_EQ(writer.Close(), -100);
}

TEST_F(WriterTest, TheCallersRingIsUsedAndLeftToTheCaller) {
  const std::string name = folder.File("ring.rec");
  writer.Buffersize(kBuf);
  // The vector has to outlive Close, because the writer works directly in it. The extra 4096 bytes
  // leave room for the shifted start address.
  std::vector<uint8_t> ring(3 * kBuf + 100 + 4096);
  // An address that is not aligned for direct I/O still works (through the
  // page cache).
  ASSERT_EQ(writer.Open(name.c_str(), 2, ring.data() + 1, 3 * kBuf + 100), 0);
  // 12388 bytes hold three whole buffers; the remaining 100 are not used as a buffer.
  EXPECT_EQ(writer.Buffers(), 3u);
  const std::vector<uint8_t> data = Pattern(50000, 11);
  for (size_t at = 0; at < data.size(); at += 5000) {
    ASSERT_EQ(WriteWhenRoom(writer, data.data() + at, 5000), 0);
  }
  EXPECT_EQ(writer.Close(), 0);
  EXPECT_TRUE(ReadWholeFile(name) == data) << FirstDifference(ReadWholeFile(name), data);
}

TEST_F(WriterTest, BufferedFallbackWritesTheSameFile) {
  const std::string name = folder.File("buffered.rec");
  // The argument false rules out direct I/O, so all writes go through the page cache, and the file
  // must still be the same.
  ASSERT_TRUE(writer.SetBackend(std::make_shared<PosixRecFileBackend>(false)));
  writer.Buffersize(kBuf);
  writer.Buffers(4);
  ASSERT_EQ(writer.Open(name.c_str(), 2), 0);
  EXPECT_FALSE(writer.Unbuffered());
  const std::vector<uint8_t> data = Pattern(40000, 12);
  for (size_t at = 0; at < data.size(); at += 4000) {
    ASSERT_EQ(WriteWhenRoom(writer, data.data() + at, 4000), 0);
  }
  EXPECT_EQ(writer.Close(), 0);
  EXPECT_TRUE(ReadWholeFile(name) == data) << FirstDifference(ReadWholeFile(name), data);
}

TEST_F(WriterTest, ABufferSizeOffTheSectorSizeMakesTheFirstDirectWriteFail) {
  const std::string name = folder.File("odd.rec");
  // Direct I/O needs lengths that are multiples of the device's block size, and 1000 is none. Open
  // does not check this, so the error shows up with the first full buffer.
  writer.Buffersize(1000);
  writer.Buffers(4);
  ASSERT_EQ(writer.Open(name.c_str(), 2), 0);
  if (!writer.Unbuffered()) {
    // GTEST_SKIP returns from the test, so the file is closed before it.
    writer.Close();
    GTEST_SKIP() << "the test folder's file system has no direct I/O";
  }
  const std::vector<uint8_t> data = Pattern(1500, 13);
  // 1500 bytes fill one buffer of 1000, which is enough to start a direct write; the other 500
  // stay in the ring.
  ASSERT_EQ(writer.Write(data.data(), 1500), 0);
  EXPECT_EQ(WaitForWriterError(writer), -100);
  EXPECT_EQ(writer.GetLastWriteThreadError(), EINVAL);
  EXPECT_EQ(writer.Close(), -100);
}

TEST_F(WriterTest, ARepositionedBufferWritesItsSecondPartAtThePosition) {
  UseFake();
  // The buffer is going to be written in two parts of 1000 and 3096 bytes, lengths that direct I/O
  // does not take.
  fake->unbufferedFiles = false;
  writer.Buffersize(kBuf);
  writer.Buffers(4);
  ASSERT_EQ(writer.Open("f", 2), 0);
  const std::vector<uint8_t> data = Pattern(kBuf, 14);
  ASSERT_EQ(writer.Write(data.data(), 1000), 0);
  // The last argument is the file position for this block, here 5 x 4096. The block still
  // completes buffer 0, so one buffer has to go out as two writes to different places.
  ASSERT_EQ(writer.Write(data.data() + 1000, kBuf - 1000, nullptr, 0, 0, 20480), 0);
  EXPECT_EQ(writer.Close(), 0);
  const auto writes = fake->Writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].offset, 0u);
  EXPECT_EQ(writes[0].length, 1000u);
  EXPECT_EQ(writes[1].offset, 20480u);
  EXPECT_EQ(writes[1].length, kBuf - 1000);
}

TEST_F(WriterTest, SetEndOfFileCutsBehindTheBytesWritten) {
  const std::string name = folder.File("eof.rec");
  WriteWholeFile(name, Pattern(5 * kBuf, 15));
  EXPECT_NE(writer.SetEndOfFileRS(), 0);  // no file open
  writer.Buffersize(kBuf);
  writer.Buffers(4);
  ASSERT_EQ(writer.Open(name.c_str(), 3), 0);  // open existing: the old bytes stay behind
  const std::vector<uint8_t> data = Pattern(kBuf, 16);
  ASSERT_EQ(writer.Write(data.data(), kBuf), 0);
  // The cut is made behind the bytes already written, so the buffer must have left the ring first.
  // A read index of 1 says that it has.
  for (int i = 0; i < 2000 && writer.ReadIndex() != 1; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(writer.SetEndOfFileRS(), 0);
  EXPECT_EQ(writer.Close(), 0);
  EXPECT_TRUE(ReadWholeFile(name) == data) << FirstDifference(ReadWholeFile(name), data);
}

// PickTuneResult gets one time for each trial size and returns an index: i stands for 4 KiB
// shifted left by i, so 7 is 512 KiB. A time of -1 marks a size without a result. In the second
// row 5 is the shortest time at 1 and 2, and the later one wins; in the fourth 3 occurs at 0 and
// 3, and index 0 wins.
TEST(TunePick, TiesGoToTheLargestSizeUnlessTheSmallestTakesPart) {
  struct Case {
    int32_t times[9];
    int32_t best;
  } cases[] = {
      {{7, 7, 7, 7, 7, 7, 7, 7, -1}, 0},     // all equal: 4 KiB
      {{9, 5, 5, 8, 9, 9, 9, 9, -1}, 2},     // tie of 8 and 16 KiB: 16 KiB
      {{9, 8, 7, 6, 5, 4, 3, 2, -1}, 7},     // 512 KiB
      {{3, 5, 4, 3, 8, 8, 8, 8, -1}, 0},     // 4 KiB keeps its tie
      {{9, 9, 9, 9, 1, -1, -1, -1, -1}, 4},  // failed trials never win
      {{-1, -1, -1, -1, -1, -1, -1, -1, -1}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CRecStream::PickTuneResult(c.times), c.best);
  }
}

TEST_F(WriterTest, TuneReturnsABufferSizeAndRemovesItsTrialFile) {
  EXPECT_EQ(writer.Tune(""), 0);
  EXPECT_EQ(writer.Tune(nullptr), 0);
  // Keeps the trial short, while still holding one buffer of the largest size allowed below.
  writer.SetTuneTrialBytes(512 * 1024);
  int32_t best = writer.Tune(folder.Path().c_str());
  EXPECT_GE(best, 4096);
  EXPECT_LE(best, 512 * 1024);
  // A power of two has a single bit set, so 8192 & 8191 is 0. The value 0 would pass as well, but
  // the lower bound above excludes it.
  EXPECT_EQ(best & (best - 1), 0);
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
  EXPECT_EQ(writer.Tune(folder.File("none/x").c_str()), -4);
}

TEST_F(WriterTest, TuneStopsOnAWriteErrorInsteadOfRepeating) {
  fake->failAtOffset = 8192;
  UseFake();
  // A trial of 4 MiB runs well past both limits, the error at 8192 and the capacity of 100000, so
  // neither can be missed.
  writer.SetTuneTrialBytes(4 * 1024 * 1024);
  EXPECT_EQ(writer.Tune(folder.Path().c_str()), -100);
  EXPECT_FALSE(writer.IsOpen());
  // The write error is switched off so that the full disk alone decides the second result.
  fake->failAtOffset = UINT64_MAX;
  fake->capacity = 100000;
  EXPECT_EQ(writer.Tune(folder.Path().c_str()), -11);
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST_F(WriterTest, FormatFileNumbersEveryCluster) {
  EXPECT_EQ(writer.FormatFile("", 100), -3);
  EXPECT_EQ(writer.FormatFile(nullptr, 100), -3);
  const std::string name = folder.File("fmt.bin");
  // The cluster size is that of the real file system, so the expected lengths are worked out from
  // it. The check that follows makes sure that an 8-byte number fits into a cluster with room to
  // spare.
  uint32_t cluster = writer.GetDiskValues(name.c_str());
  ASSERT_GT(cluster, 8u);
  // With clusters of 4096 the size is 8292, and (8292 + 4096) / 4096 gives 3. The numbers then
  // stand at 0, 4096 and 8192, and the file is 8200 bytes long.
  const uint64_t size = 2 * cluster + 100;
  ASSERT_EQ(writer.FormatFile(name.c_str(), size), 0);
  const auto bytes = ReadWholeFile(name);
  // (size + cluster) / cluster = 3 clusters; the file ends 8 bytes into the last.
  ASSERT_EQ(bytes.size(), 2 * cluster + 8);
  for (uint32_t i = 0; i < 3; ++i) {
    // The number is stored in 8 bytes with the lowest byte first.
    uint8_t expected[8] = {static_cast<uint8_t>(i), 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes.data() + i * cluster, expected, 8), 0) << "cluster " << i;
  }
  // The first byte behind a number belongs to the gap up to the next cluster and reads as 0.
  EXPECT_EQ(bytes[8], 0);
  EXPECT_EQ(writer.FormatFile(folder.File("none/x").c_str(), 10), -4);
  fake->diskReadable = false;
  UseFake();
  EXPECT_EQ(writer.FormatFile(name.c_str(), 10), -1);
}

TEST_F(WriterTest, DiskValuesComeFromTheFileSystemOfThePath) {
  UseFake();
  // The path need not exist: the fake's disk has 8 sectors of 512 bytes in a cluster.
  EXPECT_EQ(writer.GetDiskValues("x/y.rec"), 4096u);
  EXPECT_EQ(writer.GetClusterSize(), 4096u);
  EXPECT_EQ(writer.GetSectorSize(), 512u);
  EXPECT_EQ(writer.GetDiskspace("x/y.rec"), 1ull << 30);
  EXPECT_EQ(writer.GetVersion(), 0x40001);
  EXPECT_EQ(writer.StartToWriteAtRecord(3, 100), 0);
  EXPECT_EQ(writer.Status(), 0);
  fake->diskReadable = false;
  // A disk that cannot be queried gives 0 from both calls, not the values of the query before.
  EXPECT_EQ(writer.GetDiskValues("x/y.rec"), 0u);
  EXPECT_EQ(writer.GetDiskspace("x/y.rec"), 0u);
}

TEST(PosixFiles, CreateNewMakesTheFileOnceAndRefusesAnExistingOne) {
  // Also on file systems that refuse direct I/O: the file that Open
  // creates is the one it writes, and no failed attempt leaves one behind.
  TestFolder folder("create-new");
  const std::string name = folder.File("new.rec");
  for (bool direct : {true, false}) {
    SCOPED_TRACE(direct ? "direct allowed" : "buffered only");
    // The first round leaves its file behind, and disposition 1 would refuse it in the second.
    std::filesystem::remove(name);
    CRecStream writer;
    writer.SetCloseSettleMilliseconds(0);
    ASSERT_TRUE(writer.SetBackend(std::make_shared<PosixRecFileBackend>(direct)));
    ASSERT_EQ(writer.Buffersize(kBuf), 0);
    ASSERT_EQ(writer.Buffers(4), 0);
    ASSERT_EQ(writer.Open(name.c_str(), 1), 0);
    // One whole buffer and 10 bytes, so Close also has to append a tail to a file that exists by
    // then, in spite of the create-new disposition.
    const std::vector<uint8_t> data = Pattern(kBuf + 10, 9);
    ASSERT_EQ(writer.Write(data.data(), static_cast<uint32_t>(data.size())), 0);
    EXPECT_EQ(writer.Close(), 0);
    EXPECT_TRUE(ReadWholeFile(name) == data);
    // The same call is now refused because of the existing file, and the comparison below shows
    // that the attempt did not empty it.
    EXPECT_EQ(writer.Open(name.c_str(), 1), -4);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_TRUE(ReadWholeFile(name) == data);
  }
}

TEST(PosixDisk, AFileNotYetCreatedIsAskedThroughItsFolder) {
  PosixRecFileBackend backend;
  TestFolder folder("disk");
  RecDiskInfo info;
  // Neither the file nor the two folders above it exist, so the query has to go up to the nearest
  // folder that does.
  ASSERT_TRUE(backend.QueryDisk(folder.File("not/yet/there.rec"), info));
  // The product is 0 if either value was left unset, so one check covers both.
  EXPECT_GT(info.sectorsPerCluster * info.bytesPerSector, 0u);
  EXPECT_GT(info.totalClusters, 0u);
  // The free total can include blocks that the file system reserves for privileged users, so it
  // may exceed what the caller can use but not fall below it.
  EXPECT_GE(info.totalFreeBytes, info.freeBytesAvailable);
}

}  // namespace
