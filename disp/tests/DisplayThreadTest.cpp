// Display threads on the memory device, fed by a test writer.

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "CloseNoticeDisplay.h"
#include "DisplayFixture.h"
#include "ImageWriter.h"
#include "QvResultCode.h"

namespace {

using namespace std::chrono_literals;
using Threads = DisplayTest;
constexpr uint32_t kGrey8 = 0x10001;

// Waits until the condition holds; the limit only ends a wait for what
// never comes, however slowly a busy machine runs the threads.
template <typename F>
bool Eventually(F condition, std::chrono::milliseconds limit = 120000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Writes images with rising ids until stopped.
struct Feeder {
  explicit Feeder(QvImageBuffer& buffer, uint32_t firstId = 1)
      : thread([this, &buffer, firstId] {
          uint32_t id = firstId;
          while (!stop) {
            WriteImage(buffer, std::vector<uint8_t>(4, static_cast<uint8_t>(id % 100)), id);
            ++id;
            std::this_thread::sleep_for(1ms);
          }
        }) {}
  ~Feeder() {
    stop = true;
    thread.join();
  }
  std::atomic<bool> stop{false};
  std::thread thread;
};

TEST_F(Threads, AThreadShowsTheImagesOfItsBuffer) {
  OpenWindowed(2, 1);
  QvImageBuffer buffer(2, 2, kGrey8);
  EXPECT_FALSE(display.IsDisplaying(1));
  ASSERT_EQ(display.StartDisplaying(buffer, 1, 0), 0u) << Message(display);
  EXPECT_TRUE(display.IsDisplaying(1));
  EXPECT_EQ(display.StartDisplaying(buffer, 1, 0), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(Message(display), "Sub-display is already in use by a display thread");
  {
    // An image's id is stored before it is drawn and counted: both waited
    // for.
    Feeder feeder(buffer, 100);
    QvPerfMonitor& drawing = display.GetPerformanceMonitor(1);
    ASSERT_TRUE(Eventually([&] { return display.GetLastImageID(1) >= 103 && drawing.GetImageCount() >= 1; }));
  }
  QvPerfMonitor& monitor = display.GetPerformanceMonitor(1);
  EXPECT_TRUE(monitor.IsRunning());
  EXPECT_GE(monitor.GetImageCount(), 1u);
  // Another thread may not draw into it (the feeder's images are below 100).
  const std::vector<uint8_t> image(4, 200);
  EXPECT_EQ(display.Display(image.data(), 4, 2, 2, kGrey8, 1, 0), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(Message(display), "Sub-display is already in use by a display thread");
  EXPECT_NE(Device().PrimaryPixel(480, 240) & 0xFFFFFF, 0xC8C8C8u);
  // Its neighbour is free.
  EXPECT_EQ(display.Display(image.data(), 4, 2, 2, kGrey8, 0, 0), 0u);
  EXPECT_EQ(Device().PrimaryPixel(160, 240) & 0xFFFFFF, 0xC8C8C8u) << "grey in the three colour bytes";
  ASSERT_EQ(display.StopDisplaying(1), 0u);
  EXPECT_FALSE(display.IsDisplaying(1));
  EXPECT_FALSE(monitor.IsRunning());
  EXPECT_EQ(display.GetSubDisplayInfo(1).threadBuffer, nullptr);
  EXPECT_EQ(display.GetSubDisplayInfo(1).converter, nullptr);
}

TEST_F(Threads, StoppingWhatDoesNotRun) {
  OpenWindowed(2, 1);
  EXPECT_EQ(display.StopDisplaying(1), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(Message(display), "Sub-display is already in not it use by a display thread");
  EXPECT_EQ(display.StopDisplaying(), 0u);
  EXPECT_EQ(display.StopDisplaying(2), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(display), "Invalid sub-display index for QvDisplayEx::StopDisplaying()");
  QvImageBuffer buffer(2, 2, kGrey8);
  EXPECT_EQ(display.StartDisplaying(buffer, 2, 0), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(display), "Invalid sub-display index for QvDisplayEx::StartDisplaying()");
}

TEST_F(Threads, AThreadHiddenByTheFocusWaitsForItsTurn) {
  OpenWindowed(2, 1);
  QvImageBuffer buffer(2, 2, kGrey8);
  ASSERT_EQ(display.FocusOnSubDisplay(0, true), 0u);
  ASSERT_EQ(display.StartDisplaying(buffer, 1, 0), 0u);
  {
    Feeder feeder(buffer, 1);
    // Long enough for several images while the thread sleeps.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(display.GetLastImageID(1), 0u) << "nothing drawn while hidden";
    ASSERT_EQ(display.FocusOnSubDisplay(0, false), 0u);
    ASSERT_TRUE(Eventually([&] { return display.GetLastImageID(1) != 0; }));
  }
  EXPECT_EQ(display.GetPerformanceMonitor(1).GetBadImageCount(), 0u);
  ASSERT_EQ(display.StopDisplaying(), 0u);
}

TEST_F(Threads, StoppingEndsAThreadThatWaitsForAnImage) {
  OpenWindowed();
  QvImageBuffer buffer(2, 2, kGrey8);
  ASSERT_EQ(display.StartDisplaying(buffer, 0, 0), 0u);
  // Waiting on an empty buffer, it ends when stopped.
  ASSERT_EQ(display.StopDisplaying(0), 0u);
  EXPECT_FALSE(display.IsDisplaying(0));
}

TEST_F(Threads, ManyStartsAndStopsWhileAWriterFeedsTheBuffer) {
  OpenWindowed(2, 1);
  QvImageBuffer buffer(2, 2, kGrey8);
  ASSERT_EQ(buffer.SetQueueSize(4), 0u);
  Feeder feeder(buffer);
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(display.StartDisplaying(buffer, static_cast<uint16_t>(i % 2), QvDisplayEx::FLAG_KEEP_CONVERTER), 0u);
    if (i % 20 == 0) display.ZoomIn(static_cast<uint16_t>(i % 2));
    ASSERT_EQ(display.StopDisplaying(), 0u) << Message(display);
  }
  EXPECT_GT(display.GetLastImageID(0) + display.GetLastImageID(1), 0u) << "the threads drew";
}

TEST_F(Threads, CloseStopsEveryThread) {
  OpenWindowed(2, 2);
  QvImageBuffer buffer(2, 2, kGrey8);
  Feeder feeder(buffer);
  for (uint16_t sub = 0; sub < 4; ++sub) ASSERT_EQ(display.StartDisplaying(buffer, sub, 0), 0u);
  ASSERT_TRUE(Eventually([&] { return display.GetLastImageID(3) != 0; }));
  ASSERT_EQ(display.Close(), 0u);
  EXPECT_FALSE(display.IsOpened());
}

TEST_F(Threads, TheUserClosingTheWindowStopsItsThreads) {
  OpenWindowed(2, 1);
  QvImageBuffer buffer(2, 2, kGrey8);
  Feeder feeder(buffer);
  ASSERT_EQ(display.StartDisplaying(buffer, 1, 0), 0u);
  ASSERT_TRUE(Eventually([&] { return display.GetLastImageID(1) != 0; }));
  // The window is gone before the display closes: the threads stop all the
  // same, and nothing is left for the destructor.
  Window().CloseByUser();
  EXPECT_FALSE(display.IsOpened());
  EXPECT_EQ(Code(display), 0u) << Message(display);
  EXPECT_EQ(backend.Device(), nullptr);
}

// The window's destruction notice comes while the window still exists: an
// image the thread takes before it is stopped is drawn, not refused as one
// for a display that is no longer opened (which would leave that error on
// the display the user closed).
TEST_F(Threads, AThreadDrawsUntilTheUsersCloseHasStoppedIt) {
  CloseNoticeDisplay watched;
  ASSERT_EQ(watched.Open(nullptr, QvDisplayEx::DEFAULT_POSITION, QvDisplayEx::DEFAULT_POSITION,
                         QvDisplayEx::DEFAULT_SIZE, QvDisplayEx::DEFAULT_SIZE, 2, 1, false),
            0u)
      << Message(watched);
  QvImageBuffer buffer(2, 2, kGrey8);
  Feeder feeder(buffer);
  ASSERT_EQ(watched.StartDisplaying(buffer, 1, 0), 0u);
  QvPerfMonitor& monitor = watched.GetPerformanceMonitor(1);
  ASSERT_TRUE(Eventually([&] { return monitor.GetImageCount() != 0; }));
  watched.WatchAtTheNextNotice(monitor);
  Window().CloseByUser();
  EXPECT_FALSE(watched.IsOpened());
  EXPECT_EQ(Code(watched), 0u) << Message(watched);
}

}  // namespace
