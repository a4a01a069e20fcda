// The image display path on the memory device: Display from a buffer queue
// and from bytes, the conversion into the back buffer, the copy, the colour
// filter and the figures of the last image.

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "DisplayFixture.h"
#include "ImageWriter.h"
#include "QvRGBFilter.h"
#include "QvResultCode.h"

namespace {

using namespace std::chrono_literals;
using Path = DisplayTest;
using Op = MemorySurfaceDevice::Operation;

// One byte a pixel in these tests: a 4 x 4 image is passed with a size of 16, an 8 x 8 one with
// 64.
constexpr uint32_t kGrey8 = 0x10001;
constexpr uint32_t kBayerGrbg8 = 0x20010;
// G 10, R 200 / B 50, G 20.
const std::vector<uint8_t> kBayerFrame = {10, 200, 50, 20};

// Counts the copies in the device's log; each comparison adds 0 or 1. The log belongs to one
// device, so after a rebuild the count starts again with the new one.
size_t Copies(MemorySurfaceDevice& device) {
  size_t n = 0;
  for (const Op& op : device.Log()) n += op.kind == Op::COPY;
  return n;
}

// A 2 x 2 Bayer frame at full resolution in a 640 x 480 display of the depth.
struct BayerPath : Path {
  // Opens the display and draws kBayerFrame once. The depth goes into the backend's settings
  // before the window is opened, and the filter is set before Display because the conversion
  // applies it. A failing ASSERT ends only this helper, and the calling test runs on with its own
  // checks.
  void Show(uint32_t depth, const QvRGBFilter* filter = nullptr) {
    backend.settings.depth = depth;
    OpenWindowed();
    display.ZoomFullRes(0);
    if (filter != nullptr) {
      ASSERT_EQ(display.SetRGBFilter(0, *filter), 0u);
    }
    ASSERT_EQ(display.Display(kBayerFrame.data(), 4, 2, 2, kBayerGrbg8, 0, 0), 0u) << Message(display);
  }
};

// At full resolution the 2 x 2 image is centred: (640 - 2) / 2 = 319 and (480 - 2) / 2 = 239, so
// it covers x 319 to 320 and y 239 to 240.
TEST_F(BayerPath, RGB32OnThePrimary) {
  Show(32);
  MemorySurfaceDevice& device = Device();
  for (int y : {239, 240}) {
    // Red 200 is 0xC8 and blue 50 is 0x32 in all four pixels. Green follows the column here: 10
    // (0x0A) on the left and 20 (0x14) on the right, the same in both lines.
    EXPECT_EQ(device.PrimaryPixel(319, y), 0x00C80A32u) << y;
    EXPECT_EQ(device.PrimaryPixel(320, y), 0x00C81432u) << y;
    // The pixels next to the image on each side keep the background grey, which shows that the
    // copy is neither enlarged nor shifted.
    EXPECT_EQ(device.PrimaryPixel(318, y), 0x7F7F7Fu);
    EXPECT_EQ(device.PrimaryPixel(321, y), 0x7F7F7Fu);
  }
  EXPECT_EQ(device.PrimaryPixel(319, 238), 0x7F7F7Fu);
  EXPECT_EQ(device.PrimaryPixel(320, 241), 0x7F7F7Fu);
  EXPECT_EQ(display.GetPerformanceMonitor(0).GetImageCount(), 1u);
}

TEST_F(BayerPath, ThroughAnEightBitFilter) {
  QvRGBFilter filter(8);
  // The three factors of 0.5 halve red, green and blue.
  ASSERT_EQ(filter.SetMultipliers(0.5, 0.5, 0.5, 0, 0, 0), 0u);
  Show(32, &filter);
  EXPECT_TRUE(display.HasRGBFilter(0));
  // 200, 10 and 50 become 100 (0x64), 5 (0x05) and 25 (0x19); in the right column green 20 becomes
  // 10 (0x0A).
  EXPECT_EQ(Device().PrimaryPixel(319, 239), 0x00640519u);
  EXPECT_EQ(Device().PrimaryPixel(320, 239), 0x00640A19u);
  // Removed, the next image is drawn as it is.
  ASSERT_EQ(display.RemoveRGBFilter(0), 0u);
  EXPECT_FALSE(display.HasRGBFilter(0));
  ASSERT_EQ(display.Display(kBayerFrame.data(), 4, 2, 2, kBayerGrbg8, 0, 0), 0u);
  EXPECT_EQ(Device().PrimaryPixel(319, 239), 0x00C80A32u);
}

TEST_F(BayerPath, RGB16Word) {
  Show(16);
  // Five bits of red, six of green, five of blue: 200 >> 3 = 25, 10 >> 2 = 2, 50 >> 3 = 6, and 25
  // << 11 | 2 << 5 | 6 = 0xC846.
  EXPECT_EQ(Device().PrimaryPixel(319, 239), 0xC846u);
}

TEST_F(BayerPath, RGB24LinesKeepTheirPadding) {
  Show(24);
  auto* back = dynamic_cast<MemorySurface*>(display.GetSubDisplayInfo(0).backBuffer);
  ASSERT_NE(back, nullptr);
  // Two pixels of three bytes take 6 bytes, and the line is 8 long. The line offsets below are
  // written with this 8, so the test must not go on with another pitch.
  ASSERT_EQ(back->GetPitch(), 8u);
  // Six bytes of pixels, then two of padding that must still hold 0xEE: a conversion that wrote
  // whole pitches would change them.
  const std::vector<uint8_t> expected = {0xC8, 0x0A, 0x32, 0xC8, 0x14, 0x32, 0xEE, 0xEE};
  for (int line = 0; line < 2; ++line) {
    const std::vector<uint8_t> bytes(back->Bits() + line * 8, back->Bits() + line * 8 + 8);
    EXPECT_EQ(bytes, expected) << "line " << line;
  }
  // The first byte in memory is the lowest of the value, so C8 0A 32 reads back as 0x320AC8, the
  // reverse of the order at 32 bits.
  EXPECT_EQ(Device().PrimaryPixel(319, 239), 0x320AC8u) << "bytes red, green, blue";
}

TEST_F(Path, ImageSizesMakeTheBackBuffer) {
  OpenWindowed();
  display.ZoomFullRes(0);
  // 40000 x 10 pixels of one byte, so the size passed matches the width asked for, and only the
  // width itself is out of range.
  const std::vector<uint8_t> wide(40000u * 10u, 0x40);
  ASSERT_EQ(display.Display(wide.data(), static_cast<uint32_t>(wide.size()), 40000, 10, kGrey8, 0, 0), 0u)
      << Message(display);
  // The width is held to 32767 and the image is still drawn, not refused; the back buffer is made
  // with the held width.
  EXPECT_EQ(display.GetSubDisplayInfo(0).imageWidth, 32767u);
  EXPECT_EQ(display.GetSubDisplayInfo(0).backBuffer->GetWidth(), 32767u);

  // 64 bytes serve both sizes below: the 4 x 4 image uses the first 16, the 8 x 8 image all of
  // them.
  const std::vector<uint8_t> small(64, 0x80);
  ASSERT_EQ(display.Display(small.data(), 16, 4, 4, kGrey8, 0, 0), 0u);
  // Taken after the 4 x 4 image, so that its own back buffer is not counted and the next size
  // accounts for exactly one more.
  const uint32_t made = Device().OffscreenCount();
  Device().ClearLog();
  ASSERT_EQ(display.Display(small.data(), 64, 8, 8, kGrey8, 0, 0), 0u);
  EXPECT_EQ(Device().OffscreenCount(), made + 1);
  EXPECT_EQ(display.GetSubDisplayInfo(0).backBuffer->GetWidth(), 8u);
  const std::vector<Op> log = Device().Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].kind, Op::FILL) << "the area is cleared before the new size is drawn";
  EXPECT_EQ(log[1].kind, Op::COPY);
  // The same size again: the same back buffer, no fill.
  Device().ClearLog();
  ASSERT_EQ(display.Display(small.data(), 64, 8, 8, kGrey8, 0, QvDisplayEx::FLAG_KEEP_CONVERTER), 0u);
  EXPECT_EQ(Device().OffscreenCount(), made + 1);
  ASSERT_EQ(Device().Log().size(), 1u);
}

// Each refusal has its own code, and the message is read straight after the call because the next
// one may replace it. The copy count at the end shows that no refused image reached the device.
TEST_F(Path, RefusalsOfDisplayFromBytes) {
  OpenWindowed(2, 1);
  const std::vector<uint8_t> image(16, 1);
  EXPECT_EQ(display.Display(nullptr, 16, 4, 4, kGrey8, 0, 0), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(display), "Invalid argument to QvDisplayEx::Display");
  EXPECT_EQ(display.Display(image.data(), 16, 0, 4, kGrey8, 0, 0), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(display.Display(image.data(), 16, 4, 0, kGrey8, 0, 0), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(display.Display(image.data(), 16, 4, 4, 0x12345, 0, 0), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(display), "Could not find a converter for the source pixel type");
  // Two sub-displays in a row have the indices 0 and 1, so 2 is the first one out of range.
  EXPECT_EQ(display.Display(image.data(), 16, 4, 4, kGrey8, 2, 0), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(display), "Invalid sub-display index for QvDisplayEx::Display()");
  // Focus on sub-display 1 hides its neighbour: an image for 0 is refused, while the same image
  // for 1 is drawn.
  ASSERT_EQ(display.FocusOnSubDisplay(1, true), 0u);
  EXPECT_EQ(display.Display(image.data(), 16, 4, 4, kGrey8, 0, 0), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(display), "Display is focused on another sub-display");
  EXPECT_EQ(Copies(Device()), 0u);
  ASSERT_EQ(display.Display(image.data(), 16, 4, 4, kGrey8, 1, 0), 0u);
  EXPECT_EQ(Copies(Device()), 1u);
}

TEST_F(Path, DeviceFailuresOfADraw) {
  OpenWindowed();
  const std::vector<uint8_t> image(16, 1);
  struct Case {
    // Points to the switch in the backend's settings, so the loop can turn on one failure at a
    // time and turn it off before the next case.
    std::atomic<bool>* knob;
    const char* text;
  };
  const Case cases[] = {
      {&backend.settings.lost, "Device is lost (probably because fullscreen device window has lsot focus"},
      {&backend.settings.failLock, "Could not lock back buffer"},
      {&backend.settings.failUnlock, "Cannot unlock surface"},
      {&backend.settings.failCopy, "Cannot Blit to display"},
  };
  for (const Case& c : cases) {
    *c.knob = true;
    EXPECT_EQ(display.Display(image.data(), 16, 4, 4, kGrey8, 0, 0), QV_RESULT_DD_ERROR) << c.text;
    EXPECT_EQ(Message(display), c.text);
    *c.knob = false;
  }
  // The unlock and the copy fail after the conversion, which counted good.
  EXPECT_EQ(display.GetPerformanceMonitor(0).GetImageCount(), 2u);
  // Four draws failed but only two were counted: a lost device and a failed lock end the draw
  // before the conversion, and count neither as good nor as bad.
  EXPECT_EQ(display.GetPerformanceMonitor(0).GetBadImageCount(), 0u);
}

TEST_F(Path, ABackBufferThatCannotBeMadeIsTriedAgainWithTheNextImage) {
  OpenWindowed();
  const std::vector<uint8_t> image(16, 1);
  backend.settings.failSurface = true;
  EXPECT_EQ(display.Display(image.data(), 16, 4, 4, kGrey8, 0, 0), QV_RESULT_DD_ERROR);
  EXPECT_EQ(Message(display), "Could not create back buffers");
  EXPECT_EQ(display.GetSubDisplayInfo(0).backBuffer, nullptr);
  // 0xFFFF stands here while there is no back buffer. It differs from the width 4 of the next
  // image, which therefore makes the surface anew.
  EXPECT_EQ(display.GetSubDisplayInfo(0).imageWidth, 0xFFFFu);
  EXPECT_EQ(display.UpdateSubDisplay(0), QV_RESULT_NOT_FOUND) << "no surface to copy from";
  backend.settings.failSurface = false;
  EXPECT_EQ(display.Display(image.data(), 16, 4, 4, kGrey8, 0, 0), 0u) << Message(display);
  // Only the last call copied; the failed draw and the refused update left nothing in the log.
  EXPECT_EQ(Copies(Device()), 1u);
}

TEST_F(Path, ARebuildMakesANewDeviceAndNewBackBuffers) {
  OpenWindowed(2, 1);
  const std::vector<uint8_t> image(16, 1);
  ASSERT_EQ(display.Display(image.data(), 16, 4, 4, kGrey8, 0, 0), 0u);
  ASSERT_EQ(display.Display(image.data(), 16, 4, 4, kGrey8, 1, 0), 0u);
  // Read before the request is set, so that the rebuild accounts for exactly one more device.
  const int devices = backend.DevicesMade();
  // Both requests are set on sub-display 0 but the next image goes to 1: a request on one
  // sub-display rebuilds the device for the whole display.
  display.GetSubDisplayInfo(0).surfaceRestoreRequest = true;
  display.GetSubDisplayInfo(0).displayRebuildRequest = true;
  ASSERT_EQ(display.Display(image.data(), 16, 4, 4, kGrey8, 1, 0), 0u) << Message(display);
  EXPECT_EQ(backend.DevicesMade(), devices + 1);
  EXPECT_FALSE(display.GetSubDisplayInfo(0).displayRebuildRequest);
  EXPECT_FALSE(display.GetSubDisplayInfo(0).surfaceRestoreRequest) << "cleared by the rebuild";
  // The new device was never asked to restore, since the rebuild took care of the restore request
  // as well.
  EXPECT_EQ(Device().RestoreCount(), 0u);
  EXPECT_EQ(display.GetSubDisplayInfo(1).imageWidth, 4u) << "made anew at the image";
  EXPECT_EQ(display.GetSubDisplayInfo(0).imageWidth, 0xFFFFu) << "made anew at its next image";
  EXPECT_EQ(display.GetSubDisplayInfo(0).backBuffer, nullptr);
  uint16_t width = 0, height = 0;
  ASSERT_EQ(display.GetSize(width, height), 0u);
  EXPECT_EQ(width, 640u);
  // A restore request alone.
  display.GetSubDisplayInfo(0).surfaceRestoreRequest = true;
  ASSERT_EQ(display.Display(image.data(), 16, 4, 4, kGrey8, 0, 0), 0u);
  // The device is kept this time and restored once.
  EXPECT_EQ(Device().RestoreCount(), 1u);
}

TEST_F(Path, ARebuildThatFailsLeavesTheDisplayWithoutDeviceUntilOneSucceeds) {
  OpenWindowed();
  const std::vector<uint8_t> image(16, 1);
  ASSERT_EQ(display.Display(image.data(), 16, 4, 4, kGrey8, 0, 0), 0u);
  backend.settings.failOpen = true;
  display.GetSubDisplayInfo(0).displayRebuildRequest = true;
  EXPECT_EQ(display.Display(image.data(), 16, 4, 4, kGrey8, 0, 0), QV_RESULT_DD_ERROR);
  EXPECT_EQ(Message(display), "Cannot create DirectDraw device");
  // Asked through the backend, whose pointer can be null; the fixture's Device() gives a reference
  // and cannot be used until a device exists again.
  EXPECT_EQ(backend.Device(), nullptr);
  EXPECT_TRUE(display.IsOpened());
  EXPECT_TRUE(display.GetSubDisplayInfo(0).displayRebuildRequest) << "set again for the next image";
  // Redraws and lookups touch no surface and say why.
  EXPECT_EQ(display.ZoomIn(0), 0u);
  EXPECT_EQ(Message(display), "Cannot create DirectDraw device");
  uint16_t width = 0, height = 0;
  EXPECT_EQ(display.GetSize(width, height), QV_RESULT_DD_ERROR);
  display.OnPaint();
  backend.settings.failOpen = false;
  EXPECT_EQ(display.Display(image.data(), 16, 4, 4, kGrey8, 0, 0), 0u) << Message(display);
  ASSERT_NE(backend.Device(), nullptr);
  // The copy of the first image was logged by the old device, so the new one has just this one.
  EXPECT_EQ(Copies(Device()), 1u);
  EXPECT_EQ(display.Close(), 0u);
}

TEST_F(Path, QueuedImagesWithAndWithoutWaiting) {
  OpenWindowed();
  QvImageBuffer buffer(2, 2, kGrey8);
  ASSERT_EQ(buffer.SetQueueSize(3), 0u);
  // Timestamps are the id times 100, so image 7 carries 700 and a mix-up of images would show in
  // both figures.
  for (uint32_t id : {7u, 8u, 9u}) WriteImage(buffer, {1, 2, 3, 4}, id, 0, id * 100);
  ASSERT_EQ(display.Display(buffer, 0, 0), 0u) << Message(display);
  EXPECT_EQ(display.GetLastImageID(0), 7u) << "the oldest queued image";
  EXPECT_EQ(display.GetLastTimestamp(0), 700u);
  EXPECT_EQ(buffer.GetQueueItemCount(), 2u);

  // With FLAG_WAIT the queued images go unshown: the next one written is shown.
  std::thread writer([&] {
    while (buffer.GetQueueItemCount() != 0) std::this_thread::sleep_for(1ms);
    // Written only once the queue is empty, that is after the waiting Display has dropped images 8
    // and 9. Written earlier, image 10 could be dropped with them and the wait would not end.
    WriteImage(buffer, {5, 6, 7, 8}, 10);
  });
  ASSERT_EQ(display.Display(buffer, 0, QvDisplayEx::FLAG_WAIT), 0u) << Message(display);
  writer.join();
  EXPECT_EQ(display.GetLastImageID(0), 10u);
  // Images 7 and 10; the two dropped ones are not counted.
  EXPECT_EQ(display.GetPerformanceMonitor(0).GetImageCount(), 2u);

  // An aborted wait: the lock's code, and the figures as they were.
  std::atomic<bool> done{false};
  // Not atomic: the reader writes it and this thread reads it only after the join.
  uint32_t result = 0;
  std::thread reader([&] {
    result = display.Display(buffer, 0, QvDisplayEx::FLAG_WAIT);
    done = true;
  });
  while (!done) {
    // Repeated until the reader is done, because a single abort could come before the reader has
    // begun to wait.
    buffer.AbortRead();
    std::this_thread::sleep_for(1ms);
  }
  reader.join();
  EXPECT_EQ(result, QV_RESULT_ABORTED);
  EXPECT_EQ(display.GetLastImageID(0), 10u);
  EXPECT_EQ(display.GetPerformanceMonitor(0).GetImageCount(), 2u);
}

TEST_F(Path, OverrunImagesAreCountedAsLastButNotShown) {
  OpenWindowed();
  QvImageBuffer buffer(2, 2, kGrey8);
  for (uint32_t status : {1u, 2u}) {
    // Taken before each image, so the check below shows that this one added no copy.
    const size_t copies = Copies(Device());
    WriteImage(buffer, {1, 2, 3, 4}, 20 + status, status, 300 + status);
    EXPECT_EQ(display.Display(buffer, 0, 0), QV_RESULT_INTERNAL_ERROR);
    // Ids 21 and 22 with timestamps 301 and 302: the figures move on to the refused image, so a
    // caller can see which one was overrun.
    EXPECT_EQ(display.GetLastImageID(0), 20 + status);
    EXPECT_EQ(display.GetLastTimestamp(0), 300 + status);
    EXPECT_EQ(display.GetLastImageStatus(0).value, status);
    EXPECT_EQ(Copies(Device()), copies);
  }
  // Other status bits do not stop the image.
  WriteImage(buffer, {1, 2, 3, 4}, 30, 4);
  EXPECT_EQ(display.Display(buffer, 0, 0), 0u);
  // The log still runs from the opening, so this one copy is that of image 30.
  EXPECT_EQ(Copies(Device()), 1u);
  // The slot went back each time: a write needs no free reader.
  EXPECT_EQ(buffer.GetQueueItemCount(), 0u);
}

TEST_F(Path, FiguresOfAClosedDisplayOrABadIndex) {
  // All bits set is the value for a failed lookup; the cause is in the code and message. Once
  // opened, 0 means that no image has been shown yet.
  EXPECT_EQ(display.GetLastImageID(0), 0xFFFFFFFFu);
  EXPECT_EQ(Code(display), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(Message(display), "Display must be opened for QvDisplayEx::GetLastImageID");
  EXPECT_EQ(display.GetLastTimestamp(0), 0xFFFFFFFFu);
  EXPECT_EQ(Message(display), "Display must be opened for QvDisplayEx::GetLastTimestamp");
  EXPECT_EQ(display.GetLastImageStatus(0).value, 0xFFFFFFFFu);
  EXPECT_EQ(Message(display), "Display must be opened for QvDisplayEx::GetLastImageStatus");
  // A reference must refer to something even on a closed display. It is kept to compare its
  // address with the one given for a bad index below.
  QvPerfMonitor& fallback = display.GetPerformanceMonitor(0);
  EXPECT_EQ(Message(display), "Display must be opened for QvDisplayEx::GetPerformanceMonitor");
  OpenWindowed();
  EXPECT_EQ(display.GetLastImageID(0), 0u);
  EXPECT_EQ(display.GetLastImageID(1), 0xFFFFFFFFu);
  EXPECT_EQ(Code(display), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(Message(display), "Invalid sub-display for QvDisplayEx::GetLastImageID");
  EXPECT_EQ(&display.GetPerformanceMonitor(1), &fallback);
  EXPECT_EQ(Message(display), "Invalid sub-display for QvDisplayEx::GetPerformanceMonitor");
  QvRGBFilter filter(8);
  EXPECT_EQ(display.SetRGBFilter(1, filter), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(display), "Invalid sub-display index for QvDisplayEx::StopDisplaying()");
  EXPECT_FALSE(display.HasRGBFilter(1));
}

TEST_F(Path, ImagesPushedWithoutAThreadAreCountedAtNoFrameRate) {
  OpenWindowed();
  const std::vector<uint8_t> image(16, 1);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(display.Display(image.data(), 16, 4, 4, kGrey8, 0, 0), 0u);
  QvPerfMonitor& monitor = display.GetPerformanceMonitor(0);
  EXPECT_EQ(monitor.GetImageCount(), 5u);
  EXPECT_FALSE(monitor.IsRunning());
  // The comparison is exact: without a running monitor the rate is 0, not a small measured value.
  EXPECT_EQ(monitor.GetFrameRate(), 0.0);
}

}  // namespace
