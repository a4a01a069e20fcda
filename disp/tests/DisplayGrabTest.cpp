// End to end: a grabber connected to the emulated interface fills an image
// buffer, and a display thread shows it on the memory device.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "DisplayFixture.h"
#include "EmuData.h"
#include "EmuDevice.h"
#include "QvConfig.h"
#include "QvDevice.h"
#include "QvGrabber.h"
#include "QvImageBuffer.h"
#include "testing/TestLoopbackAddress.h"

namespace {

using namespace std::chrono_literals;

constexpr uint16_t kWidth = 256;
constexpr uint16_t kHeight = 64;
constexpr uint32_t kImageSize = kWidth * kHeight;
constexpr uint32_t kGrey8 = 0x10001;

struct DisplayGrab : DisplayTest {
  void SetUp() override { QvDevice::SetFallbackPause(50); }
  void TearDown() override {
    grabber.reset();
    channel.reset();
    emulator.reset();
    QvDevice::SetFallbackPause(4000);
  }
  // The emulator on the address named unless a run beside this one holds it
  // (127.0.124.x: used by no test).
  void Connect(const char* named) {
    const std::string address = TestLoopbackAddress::Own(named, "127.0.124.", 1, 254);
    nvi::EmuOptions options;
    options.address = address;
    options.interruptRepeatMs = 50;
    emulator = std::make_unique<nvi::EmuDevice>(options);
    std::string error;
    ASSERT_TRUE(emulator->Start(&error)) << error;
    channel = std::make_unique<nvi::EmuDataChannel>(*emulator);
    ASSERT_TRUE(channel->Start(&error)) << error;
    // Paced, so that the socket never overflows: 200 images a second.
    channel->SetRate(kImageSize * 200.0);
    grabber->SetSizeX(kWidth);
    grabber->SetSizeY(kHeight);
    QvConfig config;
    config.AddDevice();
    config.SetAddress(("[" + address + "]").c_str());
    config.SetAnswerTimeOut(250);
    config.SetMACAddress("00-50-C2-10-00-01");
    config.SetFirstPacketTimeOut(1000);
    config.SetPacketTimeOut(1000);
    config.SetRequestTimeOut(10000);
    ASSERT_EQ(grabber->Connect(config, QvGrabber::FLAG_REUSE_SETTINGS), 0u) << Message(*grabber);
  }

  std::unique_ptr<nvi::EmuDevice> emulator;
  std::unique_ptr<nvi::EmuDataChannel> channel;
  std::unique_ptr<QvGrabber> grabber = std::make_unique<QvGrabber>();
  const QvChannel zero{0, ""};
};

TEST_F(DisplayGrab, AGrabbedStreamIsShownAsItArrives) {
  Connect("127.0.190.1");
  OpenWindowed();
  ASSERT_EQ(display.ZoomFullRes(0), 0u);
  QvImageBuffer buffer(kWidth, kHeight, kGrey8);
  ASSERT_EQ(grabber->StartGrabbing(zero, buffer), 0u) << Message(*grabber);
  ASSERT_EQ(display.StartDisplaying(buffer, 0, QvDisplayEx::FLAG_KEEP_CONVERTER), 0u);
  // A few images shown, their ids those of the emulator.
  const auto end = std::chrono::steady_clock::now() + 10s;
  uint32_t first = 0;
  while (std::chrono::steady_clock::now() < end) {
    const uint32_t id = display.GetLastImageID(0);
    if (first == 0) first = id;
    if (first != 0 && id >= first + 3) break;
    std::this_thread::sleep_for(2ms);
  }
  ASSERT_NE(first, 0u) << "no image shown";
  ASSERT_EQ(display.StopDisplaying(0), 0u);
  ASSERT_EQ(grabber->StopGrabbing(zero), 0u);
  const uint32_t last = display.GetLastImageID(0);
  EXPECT_GE(last, first + 3);
  EXPECT_EQ(display.GetPerformanceMonitor(0).GetBadImageCount(), 0u);
  // The image at full resolution in the middle of 640 x 480: its centre
  // pixel (128, 32) lies at (192 + 128, 208 + 32), as grey.
  const uint8_t grey = nvi::EmuDataChannel::PatternByte(last, 32 * kWidth + 128);
  EXPECT_EQ(Device().PrimaryPixel(320, 240) & 0xFFFFFF, grey * 0x010101u) << "image " << last;
  const uint8_t corner = nvi::EmuDataChannel::PatternByte(last, 0);
  EXPECT_EQ(Device().PrimaryPixel(192, 208) & 0xFFFFFF, corner * 0x010101u);
  EXPECT_EQ(Device().PrimaryPixel(191, 208), 0x7F7F7Fu);
}

}  // namespace
