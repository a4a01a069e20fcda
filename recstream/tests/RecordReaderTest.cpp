/*
 * Reads records from a real file in a temporary folder and compares them with the pattern it was
 * filled with. Record 1 starts at byte 0, and record n from 2 on starts at 0x140000 + (n - 2) *
 * size, so the size passed in decides the place as well as the length. The calls share the
 * library's one reader and its buffer, so a later read may overwrite an earlier result, which has
 * to be checked first. Freeing that buffer after each test keeps its capacity from reaching the
 * next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "RecDebugOutput.h"
#include "RecStream.h"
#include "RecStreamLibrary.h"
#include "RecordReader.h"
#include "TestFiles.h"

namespace {

constexpr uint32_t kHead = 0x140000;
constexpr uint32_t kFrame = 1000;

// A record file: a head area and three frames of 1000 bytes.
class RecordReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes = Pattern(kHead + 3 * kFrame, 21);
    WriteWholeFile(name, bytes);
  }
  void TearDown() override { RecStream_FreeRecord(); }
  const uint8_t* At(size_t offset) const { return bytes.data() + offset; }

  // Must stay above name, whose initialiser uses it; members are initialised in the order they are
  // declared.
  TestFolder folder{"reader"};
  std::string name = folder.File("r.rec");
  std::vector<uint8_t> bytes;
};

TEST_F(RecordReaderTest, RecordOneIsTheHeadAreaAndRecordTwoTheFirstFrame) {
  auto* head = static_cast<uint8_t*>(RecStream_GetRecord(name.c_str(), 1, kHead));
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(std::memcmp(head, At(0), kHead), 0);
  EXPECT_EQ(RecStream_GetLastReadStatus(), 0);
  for (int32_t n = 2; n <= 4; ++n) {
    auto* frame = static_cast<uint8_t*>(RecStream_GetRecord(name.c_str(), n, kFrame));
    // Record 3, for example, starts at 0x140000 + 1 * 1000, the second frame.
    EXPECT_EQ(std::memcmp(frame, At(kHead + (n - 2) * kFrame), kFrame), 0) << "record " << n;
    EXPECT_EQ(RecStream_GetLastReadStatus(), 0);
  }
  // Record 1 with a frame's size is the file's first bytes.
  auto* first = static_cast<uint8_t*>(RecStream_GetRecord(name.c_str(), 1, kFrame));
  EXPECT_EQ(std::memcmp(first, At(0), kFrame), 0);
}

TEST_F(RecordReaderTest, TheBufferIsReusedWhileLargeEnough) {
  RecordReader& reader = RecStreamReader();
  void* a = RecStream_GetRecord(name.c_str(), 2, 1000);
  void* b = RecStream_GetRecord(name.c_str(), 3, 500);
  EXPECT_EQ(a, b);
  // The smaller request changes only the requested size; the buffer keeps its 1000 bytes and its
  // address.
  EXPECT_EQ(reader.Capacity(), 1000u);
  EXPECT_EQ(reader.Requested(), 500u);
  auto* c = static_cast<uint8_t*>(RecStream_GetRecord(name.c_str(), 2, 2000));
  EXPECT_EQ(reader.Capacity(), 2000u);
  // With size 2000, record 2 still starts right behind the head and covers the first two frames.
  EXPECT_EQ(std::memcmp(c, At(kHead), 2000), 0);
  EXPECT_EQ(reader.LastRecord(), c);

  // The byte form reads count bytes from the record's place and leaves the
  // last record address alone.
  reader.Free();
  void* record = RecStream_GetRecord(name.c_str(), 2, 100);
  auto* some = static_cast<uint8_t*>(RecStream_GetRecord_Bytes(name.c_str(), 3, kFrame, 1500));
  // The frame size sets the place and the count sets the length: 1500 bytes from the second frame
  // on, running into the third.
  EXPECT_EQ(std::memcmp(some, At(kHead + kFrame), 1500), 0);
  EXPECT_EQ(reader.Requested(), 1500u);
  EXPECT_EQ(reader.LastRecord(), record);

  SetRecDebugSink([](const char*) {});
  EXPECT_EQ(RecStream_FreeRecord(), 0);
  SetRecDebugSink(nullptr);
  EXPECT_EQ(reader.Capacity(), 0u);
  EXPECT_EQ(reader.Requested(), 0u);
  EXPECT_EQ(reader.LastRecord(), nullptr);
}

TEST_F(RecordReaderTest, WhatCannotBeReadIsZeroFilledAndReported) {
  // The frames take 3000 bytes behind the head. Record 6 of size 1000 would start at 4000, past
  // the end, while record 3 of size 2000 starts at 2000 and finds only 1000 bytes.
  struct Case {
    const char* what;
    std::string file;
    int32_t record;
    uint32_t size;
    size_t valid;  // bytes that come from the file
    int32_t status;
  } cases[] = {
      {"beyond the end", name, 6, kFrame, 0, -9},
      {"short last record", name, 3, 2000, 1000, -9},
      {"missing file", folder.File("none.rec"), 2, kFrame, 0, -4},
      {"record 0", name, 0, kFrame, 0, -9},
      {"negative record", name, -3, kFrame, 0, -9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Leave earlier contents in the buffer first.
    RecStream_GetRecord(name.c_str(), 2, 2000);
    const uint32_t size = c.size;
    auto* p = static_cast<uint8_t*>(RecStream_GetRecord(c.file.c_str(), c.record, size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(RecStream_GetLastReadStatus(), c.status);
    // For record 0 and the negative one this wraps around, which does no harm: valid is 0 there,
    // so the offset is never used as an index.
    const size_t offset = kHead + static_cast<size_t>(c.record - 2) * size;
    for (size_t i = 0; i < size; ++i) {
      uint8_t expected = i < c.valid ? bytes[offset + i] : 0;
      ASSERT_EQ(p[i], expected) << "byte " << i;
    }
  }
}

TEST_F(RecordReaderTest, SetEofCutsBehindTheGivenNumberOfFrames) {
  // The second argument counts frames, not records: three frames of 700 bytes leave 0x140000 +
  // 2100 bytes.
  EXPECT_EQ(RecStream_SetEOF_AtRecord(name.c_str(), 3, 700), 0);
  EXPECT_EQ(std::filesystem::file_size(name), kHead + 3u * 700);
  // A missing file counts as success and must not be created by the call.
  EXPECT_EQ(RecStream_SetEOF_AtRecord(folder.File("none.rec").c_str(), 3, 700), 0);
  EXPECT_FALSE(std::filesystem::exists(folder.File("none.rec")));
  // 0 empties the whole file, head included.
  EXPECT_EQ(RecStream_SetEOF_AtRecord(name.c_str(), 0, 700), 0);
  EXPECT_EQ(std::filesystem::file_size(name), 0u);
}

TEST_F(RecordReaderTest, ANegativeCountIsRefusedAndTheFileStaysAsItWas) {
  // -1 frames of 16 bytes would lie 16 bytes before the frames: a short file
  // would grow to 0x140000 - 16 bytes.
  const std::vector<uint8_t> small{1, 2, 3};
  WriteWholeFile(name, small);
  // -81920 frames of 16 bytes are exactly -0x140000, which would put the end at byte 0 and empty
  // the file. INT32_MIN covers the far end of the range.
  for (int32_t count : {-1, -2, -81920, INT32_MIN}) {
    SCOPED_TRACE(count);
    EXPECT_EQ(RecStream_SetEOF_AtRecord(name.c_str(), count, 16), -2);
    EXPECT_EQ(ReadWholeFile(name), small);
  }
  // And a long file is not cut either.
  WriteWholeFile(name, bytes);
  // One frame of 1000 bytes back from 0x140000 would cut into the head area.
  EXPECT_EQ(RecStream_SetEOF_AtRecord(name.c_str(), -1, kFrame), -2);
  EXPECT_EQ(std::filesystem::file_size(name), bytes.size());
}

}  // namespace
