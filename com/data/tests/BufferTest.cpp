// Memory managers, the performance monitor, simple and monitored buffers and
// the image buffer queue.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DriverSharedMemory.h"
#include "QvBuffer.h"
#include "QvErrorInfo.h"
#include "QvMonitoredBuffer.h"
#include "QvPerfMonitor.h"
#include "QvResultCode.h"
#include "QvResultEvent.h"
#include "QvSimpleMemoryManager.h"

namespace {

using namespace std::chrono_literals;

// Copies the object's last error into a local record and returns only its text, so that a test can
// check the message right after the call that set it.
std::string Message(const QvErrorInterface& object) {
  QvErrorInfo info;
  object.GetErrorInfo(&info);
  return info.Message;
}

// Waits (briefly) until the condition holds.
template <typename F>
bool Eventually(F condition, std::chrono::milliseconds limit = 2000ms) {
  // The condition is tested before the time, so it gets at least one look however short the limit,
  // and a success seen late still counts as success.
  auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// What the kernel says of thread `tid` of this process: its state letter
// ('S' while it sleeps in a wait) and how often it has given up the processor
// of its own accord.
struct TaskState {
  // Both start values mean "not read". A thread whose files cannot be opened keeps them, and
  // SleepsSoon then goes on polling, since '?' is not 'S'.
  char state = '?';
  long sleeps = -1;
};

TaskState StateOf(pid_t tid) {
  TaskState t;
  const std::string task = "/proc/self/task/" + std::to_string(tid);
  std::ifstream stat(task + "/stat");
  const std::string line((std::istreambuf_iterator<char>(stat)), {});
  // The command name stands in parentheses and may hold a ')' or a space itself, so the last ')'
  // is looked for. In "12 (a) b) S 1" the state letter is two characters behind it.
  const size_t close = line.rfind(')');  // the state follows the command name
  if (close != std::string::npos && close + 2 < line.size()) t.state = line[close + 2];
  std::ifstream status(task + "/status");
  // The prefix must stand at the start of the line, which keeps the "nonvoluntary" line out. It is
  // 24 characters long, so the number is parsed from there, and stol skips the blank in between.
  for (std::string entry; std::getline(status, entry);)
    if (entry.rfind("voluntary_ctxt_switches:", 0) == 0) t.sleeps = std::stol(entry.substr(24));
  return t;
}

// Waits until thread `tid` (0 until it is known) sleeps in the kernel, having
// woken since it had slept `sleptBefore` times when that is given, or until
// `over` holds (the thread went on instead of waiting).
bool SleepsSoon(const std::atomic<pid_t>& tid, long sleptBefore = -1, const std::function<bool()>& over = {}) {
  return Eventually(
      [&] {
        // Looked at first, so that a thread which did not block ends the wait at once instead of
        // after ten seconds. The result is true then as well, so callers must check their own flag
        // afterwards.
        if (over && over()) return true;
        const pid_t t = tid.load();
        if (t == 0) return false;
        const TaskState now = StateOf(t);
        // A higher sleep count tells a new sleep from the one seen before. With the default of -1,
        // a count of 0 or more passes and the state alone decides.
        return now.state == 'S' && now.sleeps > sleptBefore;
      },
      10000ms);
}

// --- memory managers -------------------------------------------------------

TEST(SimpleMemoryManagerTest, CacheKeepsItsLimitAndRenewsSmallBlocks) {
  // Seventeen blocks go back to a cache of 16. The last one released is the one not kept, since
  // blocks[0] is still the oldest cached block afterwards.
  QvSimpleMemoryManager manager(16);
  std::vector<uint8_t*> blocks(17);
  for (auto& b : blocks) ASSERT_EQ(manager.Acquire(b, 100), QV_RESULT_OK);
  for (auto* b : blocks) ASSERT_EQ(manager.Release(b, 100), QV_RESULT_OK);
  EXPECT_EQ(manager.GetCachedCount(), 16u);
  uint8_t* b = nullptr;
  ASSERT_EQ(manager.Acquire(b, 50), QV_RESULT_OK);
  EXPECT_EQ(b, blocks[0]) << "the oldest cached block, larger than asked, as it is";
  EXPECT_EQ(manager.GetCachedCount(), 15u);
  uint8_t* big = nullptr;
  // No cached block has 1000 bytes. The oldest one is taken out all the same and freed, which
  // brings the count from 15 to 14 although nothing cached was handed out.
  ASSERT_EQ(manager.Acquire(big, 1000), QV_RESULT_OK);
  EXPECT_EQ(manager.GetCachedCount(), 14u) << "the too small oldest block is freed, a new one taken";
  big[999] = 1;  // really 1000 bytes (the sanitizer would tell)
  manager.Release(big, 1000);
  manager.Release(b, 50);
  EXPECT_EQ(manager.Release(nullptr, 10), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(manager.Release(b, 0), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(manager.Acquire(b, 0), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(manager.Flush(), QV_RESULT_OK);
  EXPECT_EQ(manager.GetCachedCount(), 0u);
}

// --- performance monitor ------------------------------------------------

double g_seconds = 0;
// The time sits in a global because this function takes no argument. Tests move it by assignment,
// so rates come out exact and need no sleeping.
double TestClock() { return g_seconds; }

// Runs the monitors on a clock set by hand. The clock is set through the class and not through one
// monitor, so it is taken out again after each test and does not reach into others.
class PerfMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seconds = 0;
    QvPerfMonitor::SetClock(&TestClock);
  }
  void TearDown() override { QvPerfMonitor::SetClock(nullptr); }
};

// Three stamps at 0, 0.1 and 0.2 s span two intervals, so the rate is 2 / 0.2 = 10. The window
// aims at 1.3 times the rate, here 13, but does not go below 50.
TEST_F(PerfMonitorTest, FrameRateOverTheWindowAndTheWindowFollowsIt) {
  QvPerfMonitor monitor;
  EXPECT_EQ(monitor.GetFrameRate(), 0.0) << "not running";
  monitor.StartContinuous();
  EXPECT_EQ(monitor.GetFrameRate(), 0.0) << "no stamps";
  EXPECT_EQ(monitor.GetWindow(), 100u);
  for (double t : {0.0, 0.1, 0.2}) {
    g_seconds = t;
    monitor.AddImage(true);
  }
  // A bad image leaves no stamp: the rate stays 10 and the image count stays 3, while only the bad
  // count goes up.
  monitor.AddImage(false);
  EXPECT_DOUBLE_EQ(monitor.GetFrameRate(), 10.0);
  EXPECT_EQ(monitor.GetWindow(), 50u) << "13 lies below 100 - 10: the floor of 50";
  EXPECT_EQ(monitor.GetImageCount(), 3u);
  EXPECT_EQ(monitor.GetBadImageCount(), 1u);
  // The average takes the good images over the whole running time, 3 / 0.5 s = 6. With the bad
  // image counted it would be 8.
  g_seconds = 0.5;
  EXPECT_DOUBLE_EQ(monitor.GetRunningTime(), 0.5);
  EXPECT_DOUBLE_EQ(monitor.GetAverageFrameRate(), 6.0);
  // Stopping freezes the running time at 0.5 s although the clock moves on to 3 s, and the frame
  // rate reads 0 from then on.
  monitor.StopContinuous();
  g_seconds = 3;
  EXPECT_DOUBLE_EQ(monitor.GetRunningTime(), 0.5) << "up to the stop";
  EXPECT_EQ(monitor.GetFrameRate(), 0.0);
  monitor.ResetBadImageCount();
  EXPECT_EQ(monitor.GetBadImageCount(), 0u);
}

// The first count set after a start is the baseline and adds nothing. Later counts add their
// increase, and a count below the last one adds itself in full: 7 + 3 = 10, then 5 - 3 = 2 more
// makes 12.
TEST_F(PerfMonitorTest, DroppedPacketsCountFromTheStartAcrossANewLink) {
  // The link's running count as the grabber sets it, and what the monitor
  // gives after each step.
  QvPerfMonitor monitor;
  monitor.StartContinuous();
  EXPECT_EQ(monitor.GetDroppedPackets(), 0u);
  struct Step {
    uint64_t linkCount;
    uint64_t expected;
  };
  const Step steps[] = {
      {40, 0},   // dropped before this run started
      {40, 0},   // nothing new
      {47, 7},   // 7 dropped
      {3, 10},   // a link connected anew counts from 0: 3 more
      {5, 12},
  };
  for (const Step& s : steps) {
    monitor.SetDroppedPackets(s.linkCount);
    EXPECT_EQ(monitor.GetDroppedPackets(), s.expected) << s.linkCount;
  }
  // A new run counts its own.
  monitor.StartContinuous();
  // The new start clears the total and the baseline. So 9 becomes the baseline again and 11 gives
  // 2, not 11 or 14.
  EXPECT_EQ(monitor.GetDroppedPackets(), 0u);
  monitor.SetDroppedPackets(9);
  monitor.SetDroppedPackets(11);
  EXPECT_EQ(monitor.GetDroppedPackets(), 2u);
  // Reset forgets the baseline too: 20 is taken as a first count and not as 9 more than 11.
  monitor.Reset();
  monitor.SetDroppedPackets(20);
  EXPECT_EQ(monitor.GetDroppedPackets(), 0u);
}

// A single stamp spans no interval, so the rate is 0 and the window drops from 100 to its floor of
// 50.
TEST_F(PerfMonitorTest, OneStampAndAFastRate) {
  QvPerfMonitor monitor;
  monitor.StartContinuous();
  monitor.AddImage(true);
  EXPECT_EQ(monitor.GetFrameRate(), 0.0);
  EXPECT_EQ(monitor.GetWindow(), 50u);
  // 500 frames per second: x is about 650, so the window grows to it (truncated).
  for (int i = 1; i <= 700; ++i) {
    // Stamps 2 ms apart make 500 frames per second, and 1.3 * 500 = 650.
    g_seconds = i * 0.002;
    monitor.AddImage(true);
  }
  EXPECT_NEAR(monitor.GetFrameRate(), 500.0, 1e-6);
  // One off is allowed because the product may come out just under 650 and is then cut to 649.
  EXPECT_NEAR(monitor.GetWindow(), 650u, 1u);
  // 701 images: the one at time 0 and the 700 of the loop, the last of them at 1.4 s.
  EXPECT_NEAR(monitor.GetAverageFrameRate(), 701 / 1.4, 1e-6);
  // Within 10 of the window nothing changes.
  uint32_t window = monitor.GetWindow();
  for (int i = 701; i <= 1400; ++i) {
    // Odd stamps come 0.1 ms late. Over a window of about 1.3 s this moves the rate by less than
    // 0.1, so the target stays well within 10 of the window.
    g_seconds = i * 0.002 + (i % 2) * 0.0001;
    monitor.AddImage(true);
  }
  monitor.GetFrameRate();
  EXPECT_EQ(monitor.GetWindow(), window);
}

// --- monitored buffer -----------------------------------------------------

TEST(MonitoredBufferTest, SignalsOncePerChangeOfTheSize) {
  std::vector<uint8_t> memory(100);
  QvMonitoredBuffer buffer(memory.data(), 100, 7);
  EXPECT_EQ(buffer.GetID(), 7u);
  EXPECT_EQ(buffer.GetBufferSize(), 100u);
  QvResultEvent& available = buffer.GetDataAvailableEvent();
  buffer.StartMonitoring();
  EXPECT_EQ(available.WaitUntilSignaled(60), QV_RESULT_TIMEOUT) << "the size stays 0";
  // The size is written straight into the shared record, with no call on the buffer itself. The
  // buffer has to notice the change on its own while it monitors.
  StoreRecordSize(*buffer.GetSharedMemory().GetSharedMemory(), 40);
  EXPECT_EQ(available.WaitUntilSignaled(1000), QV_RESULT_OK);
  EXPECT_EQ(available.WaitUntilSignaled(60), QV_RESULT_TIMEOUT) << "one signal per change";
  StoreRecordSize(*buffer.GetSharedMemory().GetSharedMemory(), 80);
  EXPECT_EQ(available.WaitUntilSignaled(1000), QV_RESULT_OK);
  buffer.StopMonitoring();
  // The change to 90 is made after the stop and must raise no signal. The restart below then has a
  // value other than 0 to clear.
  StoreRecordSize(*buffer.GetSharedMemory().GetSharedMemory(), 90);
  EXPECT_EQ(available.WaitUntilSignaled(60), QV_RESULT_TIMEOUT) << "idle outside monitoring";
  buffer.StartMonitoring();
  EXPECT_EQ(buffer.GetSharedMemory().GetSize(), 0u) << "the record starts zeroed";
}

// --- image buffer queue ---------------------------------------------------

// A manager that counts what it is asked for.
class CountingManager : public QvMemoryManager {
 public:
  // The size is noted before the failure switch is looked at, so refused requests are listed too.
  // Comparing releases with this list therefore works only in a test where no request fails.
  uint32_t Acquire(uint8_t*& block, uint32_t size) override {
    acquired.push_back(size);
    if (failAcquire) return QV_RESULT_NOT_ENOUGH_MEMORY;
    block = new uint8_t[size];
    return 0;
  }
  uint32_t Release(uint8_t* block, uint32_t) override {
    ++releases;
    delete[] block;
    return 0;
  }
  uint32_t Flush() override {
    ++flushes;
    return 0;
  }
  std::vector<uint32_t> acquired;
  int releases = 0;
  int flushes = 0;
  bool failAcquire = false;
};

// What a write lock hands out: the memory to fill, the event that ends the write, and the handle
// that names it in later calls. The pointers are borrowed from the buffer and nothing is freed
// here.
struct Slot {
  void* data = nullptr;
  QvResultEvent* event = nullptr;
  uint32_t handle = 0;
};

Slot Lock(QvBuffer& buffer, uint32_t flags = 0, QvPerfMonitor* monitor = nullptr) {
  Slot s;
  // EXPECT is used because ASSERT cannot stand in a function that returns a value. After a failed
  // lock the test therefore runs on with whatever the slot holds.
  EXPECT_EQ(buffer.LockForWrite(&s.data, &s.event, &s.handle, flags, monitor), QV_RESULT_OK) << Message(buffer);
  return s;
}

// Plays the receiver of one good image. Data and size must be in place before the signal, since a
// waiting reader may take the image as soon as the event fires. The size must fit the buffer's
// capacity.
void Complete(QvBuffer& buffer, const Slot& s, uint8_t fill, uint32_t size) {
  std::memset(s.data, fill, size);
  buffer.SetWriteSize(s.handle, size);
  buffer.SignalWriteEnd(s.handle);
}

// Four locks fill the one current and three pending places, so the fifth blocks until the current
// write ends. Each write has its own fill byte, which shows at the end that the image kept is the
// fifth one's, 9.
TEST(BufferTest, FifthWriteLockWaitsForTheCurrentWrite) {
  QvBuffer buffer(64);
  Slot slots[4];
  for (Slot& s : slots) s = Lock(buffer);
  std::atomic<bool> done{false};
  std::atomic<pid_t> writerId{0};
  Slot fifth;
  std::thread writer([&] {
    // Stored before the call that blocks, because the main thread needs the id to look up this
    // thread's state.
    writerId = ::gettid();
    fifth = Lock(buffer);
    done = true;
  });
  // The flag ends the wait early if the lock did not block, and the check below then fails at
  // once.
  EXPECT_TRUE(SleepsSoon(writerId, -1, [&] { return done.load(); }));
  EXPECT_FALSE(done) << "one current and three pending writes";
  Complete(buffer, slots[0], 1, 10);
  // The slot in "fifth" is a plain struct written by the other thread, so it may be read only
  // after the join.
  writer.join();
  EXPECT_TRUE(done);
  EXPECT_EQ(buffer.GetQueueItemCount(), 1u);
  for (int i = 1; i < 4; ++i) Complete(buffer, slots[i], static_cast<uint8_t>(i + 1), 10);
  Complete(buffer, fifth, 9, 10);
  buffer.Wait();
  EXPECT_EQ(buffer.GetQueueItemCount(), 1u) << "queue size 1 keeps the newest";
  void* data = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(buffer.LockForRead(&data, &size, QvBuffer::FLAG_NO_WAIT), QV_RESULT_OK);
  EXPECT_EQ(static_cast<uint8_t*>(data)[0], 9);
  EXPECT_EQ(size, 10u);
  buffer.SignalReadEnd();
}

// With room for one image, the default mode replaces the queued image by the newer one and the
// reader gets 0xB. The other mode keeps the old one, so the reader gets 0xA and the loss shows as
// an overflow error.
TEST(BufferTest, QueueSizeOneInBothModes) {
  for (bool dropNew : {false, true}) {
    QvBuffer buffer(32);
    buffer.SetQueueMode(dropNew);
    EXPECT_EQ(buffer.GetQueueSize(), 1u);
    Slot a = Lock(buffer), b = Lock(buffer);
    Complete(buffer, a, 0xA, 4);
    Complete(buffer, b, 0xB, 4);
    buffer.Wait();
    if (dropNew) {
      QvErrorInfo info;
      EXPECT_EQ(buffer.GetErrorInfo(&info), QV_RESULT_OVERFLOW);
      EXPECT_STREQ(info.Message, "Buffer's queue is already full, new buffer will be dropped!");
    } else {
      // Null asks for the result code alone, without a copy of the error record.
      EXPECT_EQ(buffer.GetErrorInfo(nullptr), QV_RESULT_OK);
    }
    void* data = nullptr;
    uint32_t size = 0, handle = 0;
    ASSERT_EQ(buffer.LockForRead(&data, &size, &handle, QvBuffer::FLAG_NO_WAIT), QV_RESULT_OK);
    EXPECT_EQ(static_cast<uint8_t*>(data)[0], dropNew ? 0xA : 0xB);
    buffer.SignalReadEnd(handle);
  }
  QvBuffer buffer(32);
  EXPECT_EQ(buffer.SetQueueSize(0), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(buffer), "Queue size must be at least 1");
  EXPECT_EQ(buffer.SetQueueSize(3), QV_RESULT_OK);
  EXPECT_EQ(buffer.GetQueueSize(), 3u);
}

TEST(BufferTest, FailedReceptionsAreCountedAndRecycled) {
  QvBuffer buffer(32);
  QvPerfMonitor monitor;
  monitor.StartContinuous();
  Slot s = Lock(buffer, 0, &monitor);
  // A failed reception ends by signalling the event with its code. No size is set, and the reader
  // gets this code instead of an image.
  s.event->Signal(QV_RESULT_MISSING_PACKETS);
  void* data = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(buffer.LockForRead(&data, &size, 0), QV_RESULT_MISSING_PACKETS);
  EXPECT_EQ(Message(buffer), "Buffer completed with error.  See the result code.");
  EXPECT_EQ(monitor.GetBadImageCount(), 1u);
  EXPECT_EQ(monitor.GetImageCount(), 0u);

  // The record's status wins over the event's result.
  Slot t = Lock(buffer, 0, &monitor);
  EXPECT_EQ(t.handle, s.handle) << "the slot went back to the free pool";
  // The record says time-out and the event says device error. The reader gets the time-out, and
  // the image is counted as bad once, not twice.
  buffer.GetSharedMemory(t.handle)->status = QV_RESULT_TIMEOUT;
  t.event->Signal(QV_RESULT_DEVICE_ERROR);
  EXPECT_EQ(buffer.LockForRead(&data, &size, 0), QV_RESULT_TIMEOUT);
  EXPECT_EQ(monitor.GetBadImageCount(), 2u);

  // An aborted reception counts nothing.
  Slot u = Lock(buffer, 0, &monitor);
  // An abort is reported to the reader like a failure, but the bad count stays at 2.
  u.event->Abort();
  EXPECT_EQ(buffer.LockForRead(&data, &size, 0), QV_RESULT_ABORTED);
  EXPECT_EQ(monitor.GetBadImageCount(), 2u);

  Slot v = Lock(buffer, 0, &monitor);
  Complete(buffer, v, 1, 8);
  EXPECT_EQ(buffer.LockForRead(&data, &size, 0), QV_RESULT_OK);
  EXPECT_EQ(buffer.GetErrorInfo(nullptr), QV_RESULT_OK) << "a good image clears the last failure";
  EXPECT_EQ(monitor.GetImageCount(), 1u);
  buffer.SignalReadEnd();
}

// Follows a reader through two waits: first for a write to start, then for that write to end. A
// write that has only started must not let it through.
TEST(BufferTest, ReaderOnAnIdleBuffer) {
  QvBuffer buffer(32);
  void* data = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(buffer.LockForRead(&data, &size, QvBuffer::FLAG_ERROR_IF_EMPTY), QV_RESULT_NO_AVAILABLE_DATA);
  EXPECT_EQ(Message(buffer), "No available data");

  // 1 means the reader is about to lock or is inside the call, 2 that the call has returned.
  std::atomic<int> stage{0};
  std::atomic<pid_t> readerId{0};
  uint32_t result = 99;
  std::thread reader([&] {
    readerId = ::gettid();
    stage = 1;
    result = buffer.LockForRead(&data, &size, 0);
    stage = 2;
  });
  EXPECT_TRUE(SleepsSoon(readerId));  // waiting for a write to start
  // Taken while the reader sleeps in its first wait, so that the check after the lock can ask for
  // a later sleep and does not mistake the first one for it.
  const long slept = StateOf(readerId).sleeps;
  Slot s = Lock(buffer);  // wakes the reader, which then waits for the write's end
  EXPECT_TRUE(SleepsSoon(readerId, slept, [&] { return stage == 2; }));
  EXPECT_EQ(stage, 1);
  Complete(buffer, s, 5, 6);
  // Result, size and data pointer are plain variables of the reader thread's making. The join has
  // to come before they are looked at.
  reader.join();
  EXPECT_EQ(result, QV_RESULT_OK);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(static_cast<uint8_t*>(data)[5], 5);
  buffer.SignalReadEnd();
}

TEST(BufferTest, AbortReadWakesASuspendedReader) {
  QvBuffer buffer(32);
  std::atomic<pid_t> readerId{0};
  uint32_t result = 99;
  std::thread reader([&] {
    void* data = nullptr;
    uint32_t size = 0;
    readerId = ::gettid();
    result = buffer.LockForRead(&data, &size, 0);
  });
  EXPECT_TRUE(SleepsSoon(readerId));  // suspended in its wait
  buffer.AbortRead();
  reader.join();
  EXPECT_EQ(result, QV_RESULT_ABORTED);
  EXPECT_EQ(Message(buffer), "Operation aborted");
}

// Two threads wait for the same write in different ways. The abort frees only the reader, while
// the first thread stays in Wait until the write really completes.
TEST(BufferTest, AbortWriteReleasesASecondWaiterOfTheCurrentWrite) {
  QvBuffer buffer(32);
  Slot s = Lock(buffer);
  std::atomic<pid_t> firstId{0}, readerId{0};
  std::thread first([&] {
    firstId = ::gettid();
    buffer.Wait();  // blocks on the completion event
  });
  // The first thread must be asleep before the reader starts, otherwise the two could swap places
  // and the test would abort the wrong kind of wait.
  EXPECT_TRUE(SleepsSoon(firstId));
  std::atomic<uint32_t> second{99};
  std::thread reader([&] {
    void* data = nullptr;
    uint32_t size = 0;
    readerId = ::gettid();
    second = buffer.LockForRead(&data, &size, 0);  // waits as the second kind
  });
  EXPECT_TRUE(SleepsSoon(readerId));
  buffer.AbortWrite();
  reader.join();
  EXPECT_EQ(second.load(), QV_RESULT_ABORTED);
  // The aborted wait did not cancel the write. Its slot is still valid, and the finished image
  // enters the queue as usual.
  Complete(buffer, s, 1, 4);
  first.join();
  EXPECT_EQ(buffer.GetQueueItemCount(), 1u);
}

// Images are read oldest first, so the first lock gives a's handle and the second b's. The queue
// size of 2 is needed, since with 1 the second image would replace the first.
TEST(BufferTest, ReadListOrderAndHandles) {
  QvBuffer buffer(32);
  buffer.SetQueueSize(2);
  Slot a = Lock(buffer), b = Lock(buffer);
  Complete(buffer, a, 0xA, 3);
  Complete(buffer, b, 0xB, 5);
  buffer.GetSharedMemory(a.handle)->imageId = 100;
  buffer.GetSharedMemory(b.handle)->imageId = 200;
  buffer.Wait();
  void* data = nullptr;
  uint32_t size = 0, ha = 0, hb = 0;
  ASSERT_EQ(buffer.LockForRead(&data, &size, &ha, QvBuffer::FLAG_NO_WAIT), QV_RESULT_OK);
  ASSERT_EQ(buffer.LockForRead(&data, &size, &hb, QvBuffer::FLAG_NO_WAIT), QV_RESULT_OK);
  // Without a handle these calls speak of the image locked last. With a handle they reach the
  // older one, which is still locked.
  EXPECT_EQ(buffer.GetReadImageID(), 200u) << "the newest read image";
  EXPECT_EQ(buffer.GetReadSize(), 5u);
  EXPECT_EQ(buffer.GetReadImageID(ha), 100u);
  EXPECT_EQ(buffer.GetReadSize(ha), 3u);
  buffer.SignalReadEnd(0xDEAD);  // not in the read list: nothing
  EXPECT_EQ(buffer.GetReadImageID(), 200u);
  // Without a handle the end of reading goes to the oldest locked image, a. The newest stays b, so
  // the id still reads 200 until the second call.
  buffer.SignalReadEnd();  // releases the older
  EXPECT_EQ(buffer.GetReadImageID(), 200u);
  buffer.SignalReadEnd();
  EXPECT_EQ(buffer.GetReadImageID(), 0u) << "nothing locked: zero values";
  EXPECT_EQ(buffer.GetReadImageStatus().value, 0u);
  // A handle the buffer never gave out reaches nothing.
  EXPECT_EQ(buffer.GetSharedMemory(0x12345678), nullptr);
  // Unknown handles give 0 on reading, and the write below must pass without effect.
  EXPECT_EQ(buffer.GetWriteSize(0x12345678), 0u);
  buffer.SetWriteSize(0x12345678, 10);
}

// Without double buffering a new write takes over the slot of the finished image. It is refused
// while a reader holds that slot, since the reader's data would change under it.
TEST(BufferTest, NoDoubleBufferOverwritesTheOldestAndRefusesWhileReading) {
  QvBuffer buffer(16);
  Slot a = Lock(buffer, QvBuffer::FLAG_NO_DOUBLE_BUFFER);
  Complete(buffer, a, 1, 4);
  Slot b = Lock(buffer, QvBuffer::FLAG_NO_DOUBLE_BUFFER);
  EXPECT_EQ(b.handle, a.handle) << "the completed image is overwritten";
  Complete(buffer, b, 2, 4);
  void* data = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(buffer.LockForRead(&data, &size, QvBuffer::FLAG_NO_WAIT | QvBuffer::FLAG_ERROR_IF_EMPTY), QV_RESULT_OK);
  Slot c;
  EXPECT_EQ(buffer.LockForWrite(&c.data, &c.event, &c.handle, QvBuffer::FLAG_NO_DOUBLE_BUFFER, nullptr),
            QV_RESULT_STATE_ERROR);
  EXPECT_EQ(Message(buffer), "Cannot write and read at same time");
  EXPECT_EQ(buffer.LockForWrite(nullptr, &c.event, &c.handle, 0, nullptr), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(buffer), "Invalid argument");
  buffer.SignalReadEnd();
}

// The reader keeps its 16-byte slot through the change to 64 bytes. Once read, the slot must leave
// the pool, or a later write of 64 bytes could land in 16 bytes of memory.
TEST(BufferTest, SlotsReadDuringACapacityChangeAreNotReused) {
  CountingManager manager;
  {
    // The inner scope destroys the buffer before the manager. Only then are all its blocks back
    // and the two counts comparable.
    QvBuffer buffer(16);
    ASSERT_EQ(buffer.SetMemoryManager(manager), QV_RESULT_OK);
    EXPECT_EQ(manager.flushes, 1);
    Slot a = Lock(buffer);
    Complete(buffer, a, 1, 16);
    void* data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(buffer.LockForRead(&data, &size, 0), QV_RESULT_OK);
    ASSERT_EQ(buffer.SetCapacity(64), QV_RESULT_OK);
    EXPECT_EQ(buffer.GetCapacity(), 64u);
    buffer.SignalReadEnd();  // the 16-byte slot is dropped
    Slot b = Lock(buffer);
    EXPECT_EQ(manager.acquired.back(), 64u) << "every new write has the new capacity";
    Complete(buffer, b, 2, 64);
    buffer.Wait();
    EXPECT_EQ(buffer.SetCapacity(64), QV_RESULT_OK);
  }
  EXPECT_EQ(manager.releases, static_cast<int>(manager.acquired.size())) << "every block given back";
}

// A write lock that gets no memory must undo its start. Otherwise a later reader would wait for a
// write that nobody can finish.
TEST(BufferTest, FailedMemoryLeavesNoWriteBehind) {
  CountingManager manager;
  QvBuffer buffer(16);
  buffer.SetMemoryManager(manager);
  manager.failAcquire = true;
  Slot s;
  EXPECT_EQ(buffer.LockForWrite(&s.data, &s.event, &s.handle, 0, nullptr), QV_RESULT_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(Message(buffer), "Not enough memory");
  manager.failAcquire = false;
  void* data = nullptr;
  uint32_t size = 0;
  // The flag gives an error only when there is nothing to wait for, so this result shows that the
  // failed lock left nothing in progress.
  EXPECT_EQ(buffer.LockForRead(&data, &size, QvBuffer::FLAG_ERROR_IF_EMPTY), QV_RESULT_NO_AVAILABLE_DATA)
      << "no write is in progress";
  buffer.ResetMemoryManager();
}

TEST(BufferTest, DestructionCompletesAPendingWrite) {
  QvPerfMonitor monitor;
  // On the heap, so that the test chooses the moment of destruction: the write is still open and
  // its monitor still exists.
  auto* buffer = new QvBuffer(16);
  Slot s = Lock(*buffer, 0, &monitor);
  (void)s;
  delete buffer;
  EXPECT_EQ(monitor.GetImageCount(), 0u) << "the destroyed buffer forgets the write's monitor";
}

}  // namespace
