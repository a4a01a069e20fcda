// The high-memory manager against a fake high-memory driver.

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <vector>

#include "DriverSharedMemory.h"
#include "HighMemoryDriver.h"
#include "LinkDrv.h"
#include "QvBuffer.h"
#include "QvHighMemoryManager.h"
#include "QvResultCode.h"

namespace {

// Blocks of memory by number, each with the record the driver keeps for it.
class FakeHighMemory : public DriverDevice {
 public:
  // Checks a manager of high-memory blocks by the requests it sends to a fake driver and by what
  // it does with the answers. A block is handed out as its number stored in a pointer; Lock
  // replaces the number with the mapped address, and Unlock turns the address back into the
  // number. The fake keeps real memory and a record for each block, so data and record written
  // under one lock can be read under the next. It is installed through a global opener before a
  // manager is created and removed after each test.
  struct Block {
    std::vector<uint8_t> memory;
    DriverSharedMemory record{};
    bool locked = false;
  };
  // Stands in for the driver's request call and finishes at once, without using the completion.
  // Each request is logged before anything can fail, so refused ones appear in the log too. Input
  // starts with the block number in four bytes, low byte first.
  Result Control(uint32_t code, const void* input, uint32_t inputLength, void* output, uint32_t outputLength,
                 uint32_t& returned, uint32_t& status, DriverCompletion) override {
    std::lock_guard<std::mutex> lock(mutex);
    const uint8_t* in = static_cast<const uint8_t*>(input);
    requests.push_back({code, std::vector<uint8_t>(in, in + inputLength)});
    returned = 0;
    if (failAll) {
      status = 0xE8010004;
      return Result::Failed;
    }
    uint32_t number = Get(in);
    switch (code) {
      case IOCTL_HIGHMEM_ACQUIRE:
        // Creates the block if it is new. For a number already in the map only the memory is
        // replaced and the record stays, which the rescue test relies on.
        blocks[number].memory.assign(Get(in + 8), 0);
        returned = 16;
        return Result::Done;
      case IOCTL_HIGHMEM_RELEASE:
        blocks.erase(number);
        return Result::Done;
      case IOCTL_HIGHMEM_LOCK:
      case IOCTL_HIGHMEM_LOCK_EX: {
        // Looks the number up with count, since indexing the map would create the missing block.
        if (outputLength < HIGHMEM_LOCK_ANSWER_SIZE || !blocks.count(number)) {
          status = 0xE8010005;
          return Result::Failed;
        }
        Block& b = blocks[number];
        b.locked = true;
        uint8_t* out = static_cast<uint8_t*>(output);
        uint64_t address = reinterpret_cast<uintptr_t>(b.memory.data());
        // The answer holds the address in bytes 0 to 7, low byte first, and the record from byte
        // 16 on.
        for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(address >> (8 * i));
        EncodeDriverSharedMemory(b.record, out + 16);
        // The short answer is still reported as done, so the manager can notice it only by the
        // returned length.
        returned = shortAnswer ? 100 : HIGHMEM_LOCK_ANSWER_SIZE;
        return Result::Done;
      }
      case IOCTL_HIGHMEM_UNLOCK:
        blocks[number].locked = false;
        return Result::Done;
      case IOCTL_HIGHMEM_UNLOCK_EX:
        blocks[number].locked = false;
        // Bit 0 of the second word says that a record follows at byte 16. Without it the block
        // keeps the record it had.
        if (Get(in + 4) & 1) DecodeDriverSharedMemory(in + 16, blocks[number].record);
        return Result::Done;
    }
    status = 0xE8010005;
    return Result::Failed;
  }
  // Reads four bytes, low byte first: 00 10 00 00 gives 0x1000. The top byte is made unsigned
  // before the shift, because a value of 0x80 or more would not fit a signed int.
  static uint32_t Get(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

  std::mutex mutex;
  // A map leaves its entries in place when others are added, so a mapped address stays valid until
  // its block is released or acquired again.
  std::map<uint32_t, Block> blocks;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> requests;
  bool failAll = false;
  bool shortAnswer = false;
};

class HighMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver = std::make_shared<FakeHighMemory>();
    // The opener holds its own shared pointer to the fake, which therefore lives as long as the
    // opener does, whatever the fixture drops.
    SetHighMemoryOpener([d = driver] { return d; });
  }
  void TearDown() override { SetHighMemoryOpener(nullptr); }
  std::shared_ptr<FakeHighMemory> driver;
};

// Reads a block that is not locked: its pointer value is the block number and must not be
// dereferenced.
uint32_t Number(uint8_t* block) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block)); }

TEST_F(HighMemoryTest, BlockNumbersAreHandedOutAndReused) {
  QvHighMemoryManager manager(10, 11);
  // The third pointer starts as 1, so that the null found after the failed Acquire is known to
  // have been written by it.
  uint8_t *a = nullptr, *b = nullptr, *c = reinterpret_cast<uint8_t*>(1);
  ASSERT_EQ(manager.Acquire(a, 0x1000), QV_RESULT_OK);
  ASSERT_EQ(manager.Acquire(b, 0x1000), QV_RESULT_OK);
  EXPECT_EQ(Number(a), 10u);
  EXPECT_EQ(Number(b), 11u);
  // The range 10 to 11 includes both ends, so two blocks exhaust it.
  EXPECT_EQ(manager.Acquire(c, 0x1000), QV_RESULT_NO_MORE_ITEM);
  EXPECT_EQ(c, nullptr);
  // The acquire request: block, 0, size, 0.
  const std::vector<uint8_t> acquire10 = {0x0A, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x10, 0, 0, 0, 0, 0, 0};
  // The first logged request is the acquire, so creating the manager sends none. The size 0x1000
  // shows up as 00 10 at byte 8.
  EXPECT_EQ(driver->requests[0].first, 0x220000u);
  EXPECT_EQ(driver->requests[0].second, acquire10);
  ASSERT_EQ(manager.Release(a, 0x1000), QV_RESULT_OK);
  const std::vector<uint8_t> release10 = {0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(driver->requests.back().first, 0x220008u);
  EXPECT_EQ(driver->requests.back().second, release10);
  // Number 10 was released and is the only free one, so it has to come back.
  ASSERT_EQ(manager.Acquire(c, 0x1000), QV_RESULT_OK);
  EXPECT_EQ(Number(c), 10u);
  EXPECT_EQ(manager.Flush(), QV_RESULT_OK);
}

TEST_F(HighMemoryTest, LockMapsAndUnlockGivesTheNumberBack) {
  QvHighMemoryManager manager(10, 11);
  uint8_t* block = nullptr;
  ASSERT_EQ(manager.Acquire(block, 64), QV_RESULT_OK);
  DriverSharedMemory record{};
  record.size = 99;
  // Block 9 lies just below the range. The refused Lock leaves the pointer as it was but still
  // clears the record.
  uint8_t* nine = reinterpret_cast<uint8_t*>(9);
  EXPECT_EQ(manager.Lock(nine, true, &record), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(record.size, 0u) << "the record is zeroed first";
  EXPECT_EQ(Number(nine), 9u);

  ASSERT_EQ(manager.Lock(block, true, nullptr), QV_RESULT_OK);
  EXPECT_EQ(driver->requests.back().first, 0x220014u);
  const std::vector<uint8_t> lockEx = {0x0A, 0, 0, 0, 0x50, 0, 0, 0, 0xE8, 0x03, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(driver->requests.back().second, lockEx);
  EXPECT_EQ(block, driver->blocks[10].memory.data());
  // The last of the 64 bytes, read again under the second lock to show that both locks map the
  // same memory.
  block[63] = 0x77;
  DriverSharedMemory written{};
  written.size = 64;
  written.status = 0;
  written.imageId = 5;
  uint8_t* stranger = reinterpret_cast<uint8_t*>(0x1234);
  EXPECT_EQ(manager.Unlock(stranger, true, &written), QV_RESULT_INVALID_ARGUMENT) << "not a mapped address";
  ASSERT_EQ(manager.Unlock(block, true, &written), QV_RESULT_OK);
  EXPECT_EQ(Number(block), 10u);
  const auto& unlock = driver->requests.back();
  EXPECT_EQ(unlock.first, 0x220020u);
  // 16 bytes of header and 8192 of record. In the head below, the record starts at byte 16 with
  // its size, 0x40 or 64, followed by the image id 5.
  ASSERT_EQ(unlock.second.size(), 8208u);
  const std::vector<uint8_t> head = {0x0A, 0, 0, 0, 0x01, 0, 0, 0, 0,    0, 0, 0,
                                     0x40, 0, 0, 0, 0x40, 0, 0, 0, 0x05, 0, 0, 0};
  EXPECT_TRUE(std::equal(head.begin(), head.end(), unlock.second.begin()));

  // The read lock returns the record the driver kept.
  ASSERT_EQ(manager.Lock(block, false, &record), QV_RESULT_OK);
  EXPECT_EQ(driver->requests.back().first, 0x220010u);
  EXPECT_EQ(driver->requests.back().second[4], 0x70);
  EXPECT_EQ(record.size, 64u);
  EXPECT_EQ(record.imageId, 5u);
  EXPECT_EQ(block[63], 0x77);
  ASSERT_EQ(manager.Unlock(block, false, nullptr), QV_RESULT_OK);
  EXPECT_EQ(driver->requests.back().first, 0x22001Cu);

  driver->shortAnswer = true;
  EXPECT_EQ(manager.Lock(block, false, nullptr), QV_RESULT_DRIVER_ERROR);
  // Set last, since from here on the fake refuses every request.
  driver->failAll = true;
  EXPECT_EQ(manager.Release(block, 64), QV_RESULT_DRIVER_ERROR);
}

TEST_F(HighMemoryTest, WithoutTheDriverEverythingButFlushIsRefused) {
  SetHighMemoryOpener(nullptr);
  QvHighMemoryManager manager(0, 3);
  // Null reads as block 0, which is inside the range 0 to 3. The refusals below are therefore due
  // to the missing driver and not to a bad number.
  uint8_t* block = nullptr;
  EXPECT_EQ(manager.Acquire(block, 16), QV_RESULT_NOT_CONNECTED);
  EXPECT_EQ(manager.Lock(block, false, nullptr), QV_RESULT_NOT_CONNECTED);
  EXPECT_EQ(manager.Unlock(block, false, nullptr), QV_RESULT_NOT_CONNECTED);
  EXPECT_EQ(manager.Release(block, 16), QV_RESULT_NOT_CONNECTED);
  EXPECT_EQ(manager.Flush(), QV_RESULT_OK);
}

TEST_F(HighMemoryTest, BufferOverHighMemoryAndTheRescueOfAnImage) {
  // Declared before the buffer, and so destroyed after it, because the buffer works on the
  // manager's blocks.
  QvHighMemoryManager manager(0, 3);
  QvBuffer buffer(256);
  ASSERT_EQ(buffer.SetMemoryManager(manager), QV_RESULT_OK);
  // The driver finished an image into the block the next write gets.
  driver->blocks[0].record.size = 200;
  driver->blocks[0].record.imageId = 321;
  driver->blocks[0].record.status = 0;
  // Acquire would give block 0 a fresh memory; the fake keeps the record.
  ASSERT_EQ(manager.Rescue(&buffer), QV_RESULT_OK);
  void* data = nullptr;
  uint32_t size = 0, handle = 0;
  // Does not wait, so the rescued image must be readable as soon as Rescue returns. Its size and
  // id come from the driver's record: 200 bytes, which fit the buffer's 256, and id 321.
  ASSERT_EQ(buffer.LockForRead(&data, &size, &handle, QvBuffer::FLAG_NO_WAIT), QV_RESULT_OK);
  EXPECT_EQ(size, 200u);
  EXPECT_EQ(buffer.GetReadImageID(), 321u);
  EXPECT_EQ(data, driver->blocks[0].memory.data());
  // The read lock is given back before the buffer lets go of the manager.
  buffer.SignalReadEnd(handle);
  buffer.ResetMemoryManager();
}

}  // namespace
