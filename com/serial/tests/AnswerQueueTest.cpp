// The answer queues and the serial-port records.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "AnswerQueue.h"
#include "SerialPortRecord.h"

namespace {

TEST(AnswerQueue, FirstInFirstOutWithTimedPops) {
  AnswerQueue<uint32_t> queue;
  uint32_t item = 0;
  // With nothing queued, a pop with a wait of 0 returns 30, the same code that a wait of 10 gives
  // at the end once the three words are drained.
  EXPECT_EQ(queue.Pop(item, 0), 30u);
  const uint32_t words[] = {0x10041, 0x80000, 0x10042};
  queue.Push(words, 3);
  EXPECT_EQ(queue.Size(), 3u);
  for (uint32_t expected : words) {
    ASSERT_EQ(queue.Pop(item, 0), 0u);
    EXPECT_EQ(item, expected);
  }
  EXPECT_EQ(queue.Size(), 0u);
  EXPECT_EQ(queue.Pop(item, 10), 30u);
}

TEST(AnswerQueue, OneFillerManyDrainersLoseAndDoubleNothing) {
  AnswerQueue<uint8_t> queue;
  constexpr int kCount = 20000;
  std::vector<int> seen(256, 0);
  std::mutex seenLock;
  std::vector<std::thread> drainers;
  std::atomic<int> taken{0};
  for (int t = 0; t < 3; ++t)
    drainers.emplace_back([&] {
      uint8_t b = 0;
      while (taken.load() < kCount) {
        // A timed-out pop is no failure here: the drainer goes back to look at taken, which is how
        // it ends when another thread got the last byte.
        if (queue.Pop(b, 5) != 0) continue;
        ++taken;
        std::lock_guard<std::mutex> lock(seenLock);
        ++seen[b];
      }
    });
  for (int i = 0; i < kCount; ++i) queue.Push(static_cast<uint8_t>(i));
  for (auto& t : drainers) t.join();
  EXPECT_EQ(taken.load(), kCount);
  // 20000 is 78 x 256 + 32, so the values 0 to 31 are seen 79 times and the values from 32 on 78
  // times.
  for (int v = 0; v < 256; ++v) EXPECT_EQ(seen[v], kCount / 256 + (v < kCount % 256 ? 1 : 0)) << v;
  EXPECT_EQ(queue.Size(), 0u);
}

TEST(SerialPortRecord, StartsEmptyReadyAndUnsignalled) {
  SerialPortRecord record;
  EXPECT_EQ(record.words.Size(), 0u);
  EXPECT_EQ(record.bytes.Size(), 0u);
  EXPECT_EQ(record.transmitterReady.WaitUntilSignaled(0), 0u);
  EXPECT_EQ(record.transmitterReady.WaitUntilSignaled(0), 30u);  // automatic reset
  EXPECT_EQ(record.transferDone.WaitUntilSignaled(0), 30u);
  // Before a transfer has ended the stored result is 17, so a waiter that times out does not find
  // a 0 there.
  EXPECT_EQ(record.transferDone.GetResult(), 17u);
  EXPECT_EQ(record.pendingData, nullptr);
  EXPECT_EQ(record.pendingCount, 0u);
  EXPECT_EQ(record.lastRequestId, 0u);
}

}  // namespace
