// The grabber's settings without a device: defaults, ranges, the image size.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "QvDevice.h"
#include "QvErrorInfo.h"
#include "QvGrabber.h"
#include "QvResultCode.h"

namespace {

// Exercises QvGrabber's settings with no device connected: which values the setters take, the
// image size worked out from them, and which calls are refused. The tests make grabbers of their
// own, so no setting passes from one test to the next. A failure shows up in up to two ways, as a
// returned code and as an error stored in the grabber, and Message reads the stored text. The last
// test runs several threads on one shared, unconnected device.
std::string Message(const QvErrorInterface& object) {
  QvErrorInfo info;
  object.GetErrorInfo(&info);
  return info.Message;
}

// Starts from 0 and checks with EXPECT, so a failed size query marks the test as failed but still
// returns a value to compare.
uint32_t ImageSize(const QvGrabber& grabber) {
  uint32_t size = 0;
  EXPECT_EQ(grabber.GetImageSize(&size), 0u);
  return size;
}

TEST(Grabber, DefaultsAre640By480GreyEightWithADerivedImageSize) {
  QvGrabber grabber;
  EXPECT_EQ(grabber.GetSizeX(), 640);
  EXPECT_EQ(grabber.GetSizeY(), 480);
  EXPECT_EQ(grabber.GetPixelDepth(), 8);
  EXPECT_EQ(grabber.GetTapQuantity(), 1);
  EXPECT_EQ(grabber.GetDecimationX(), 1);
  EXPECT_EQ(grabber.GetWaterLevel(), 1);
  EXPECT_EQ(grabber.GetDecimationBlockX(), 1);
  EXPECT_FALSE(grabber.IsConnected());
  // 640 x 480 pixels at one byte each give 307200.
  EXPECT_EQ(ImageSize(grabber), 307200u);
}

TEST(Grabber, PlainRangeFailuresReturn18AndStoreNothing) {
  QvGrabber grabber;
  struct Case {
    const char* name;
    uint32_t (QvGrabber::*setter)(uint16_t);
    uint16_t refused;
    uint16_t accepted;
  };
  // The rows run in order on one grabber, pairing a refused value with an accepted one. Together
  // they mark the ranges: sizes 1 to 16383, decimation 1 to 16, depth 8 to 32, taps 1 to 8.
  const Case cases[] = {
      {"SetSizeX 0", &QvGrabber::SetSizeX, 0, 1},
      {"SetSizeX 16384", &QvGrabber::SetSizeX, 16384, 16383},
      {"SetSizeY 0", &QvGrabber::SetSizeY, 0, 16383},
      {"SetOffsetX", &QvGrabber::SetOffsetX, 16384, 16383},
      {"SetOffsetY", &QvGrabber::SetOffsetY, 16384, 0},
      {"SetDecimationX 0", &QvGrabber::SetDecimationX, 0, 16},
      {"SetDecimationY 17", &QvGrabber::SetDecimationY, 17, 1},
      {"SetDecimationBlockX", &QvGrabber::SetDecimationBlockX, 5, 4},
      {"SetDecimationBlockY", &QvGrabber::SetDecimationBlockY, 0, 1},
      {"SetPixelDepth 7", &QvGrabber::SetPixelDepth, 7, 32},
      {"SetPixelDepth 33", &QvGrabber::SetPixelDepth, 33, 8},
      {"SetTapQuantity 9", &QvGrabber::SetTapQuantity, 9, 8},
      {"SetTapQuantity 0", &QvGrabber::SetTapQuantity, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ((grabber.*c.setter)(c.refused), QV_RESULT_INVALID_ARGUMENT) << c.name;
    // A result of 0 here means that no error is stored: these setters report a bad value through
    // their return code alone, unlike those in the next test.
    EXPECT_EQ(grabber.GetErrorInfo(nullptr), 0u) << c.name;
    EXPECT_EQ((grabber.*c.setter)(c.accepted), 0u) << c.name;
  }
  // The second SetSizeX row replaced the 1 accepted by the first.
  EXPECT_EQ(grabber.GetSizeX(), 16383);
  EXPECT_EQ(grabber.GetDecimationBlockX(), 4);
}

TEST(Grabber, MessageSettersStoreTheirTexts) {
  QvGrabber grabber;
  EXPECT_EQ(grabber.SetInterlacedFieldMode(3), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(grabber), "Invalid field mode");
  EXPECT_EQ(grabber.SetWaterLevel(4), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(grabber), "Invalid water level value, must be between 0 and 3.");
  EXPECT_EQ(grabber.SetPortMapping(6), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(grabber), "Port mapping must be a value between 0 and 5.");
  // 5 and 1 are odd, while 8 is even but above 6, so both parity and upper limit are tried.
  for (uint8_t shift : {5, 8, 1}) {
    // Without clearing, the text left by the previous shift would satisfy the message check.
    grabber.ClearErrorInfo();
    // The conversion to int prints the shift as a number; a uint8_t would be streamed as a
    // character.
    EXPECT_EQ(grabber.SetPixelShifting(shift), QV_RESULT_INVALID_ARGUMENT) << int{shift};
    EXPECT_EQ(Message(grabber), "Invalid pixel shifting value, must be 0, 2, 4, or 6.");
  }
  for (uint8_t shift : {0, 2, 4, 6}) {
    EXPECT_EQ(grabber.SetPixelShifting(shift), 0u) << int{shift};
    EXPECT_EQ(grabber.GetPixelShifting(), shift);
  }
  EXPECT_EQ(grabber.SetInterlacedFieldMode(2), 0u);
  EXPECT_EQ(grabber.SetWaterLevel(3), 0u);
  EXPECT_EQ(grabber.SetPortMapping(5), 0u);
  EXPECT_EQ(grabber.GetWaterLevel(), 3);
  EXPECT_EQ(grabber.GetPortMapping(), 5);
}

TEST(Grabber, ImageSizeFollowsDepthRgbAndTaps) {
  struct Case {
    uint16_t depth;
    bool rgb;
    uint16_t taps;
    uint32_t bytesPerPixel;
  };
  // RGB raises the size only at depths 8 and 10 here: 8 bits take 3 bytes with one tap and 4 with
  // two, 10 bits take 6 and 8. The rows for 12 and 24 bits stay at 2 and 4 bytes despite RGB, and
  // taps without RGB add nothing.
  const Case cases[] = {
      {8, false, 1, 1}, {8, true, 1, 3},   {8, true, 2, 4},   {10, false, 2, 2}, {10, true, 1, 6}, {10, true, 2, 8},
      {12, true, 1, 2}, {14, false, 1, 2}, {16, false, 4, 2}, {20, false, 1, 4}, {24, true, 1, 4},
  };
  for (const Case& c : cases) {
    QvGrabber grabber;
    grabber.SetPixelDepth(c.depth);
    grabber.SetRGBEnabled(c.rgb);
    grabber.SetTapQuantity(c.taps);
    grabber.SetSizeX(101);
    grabber.SetSizeY(7);
    grabber.SetDecimationX(2);  // 51 columns, rounded up
    // For 10-bit RGB with two taps this is 51 x 7 x 8 = 2856 bytes.
    EXPECT_EQ(ImageSize(grabber), 51u * 7u * c.bytesPerPixel) << c.depth << " " << c.rgb << " " << c.taps;
  }
  QvGrabber explicitSize;
  explicitSize.SetImageSize(1234);
  EXPECT_EQ(ImageSize(explicitSize), 1234u);
  // This value cancels the explicit size, so the result is again derived from the default
  // geometry.
  explicitSize.SetImageSize(0xFFFFFFFF);
  EXPECT_EQ(ImageSize(explicitSize), 307200u);
}

TEST(Grabber, AnUnwritableDepthIsStoredButHasNoImageSize) {
  QvGrabber grabber;
  // 9 lies within 8 to 32, so the setter takes it; only the size calculation rejects it.
  EXPECT_EQ(grabber.SetPixelDepth(9), 0u);
  EXPECT_EQ(grabber.GetPixelDepth(), 9);
  // 77 is a marker: finding it unchanged shows that a failed query leaves the output alone.
  uint32_t size = 77;
  EXPECT_EQ(grabber.GetImageSize(&size), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(grabber), "Unexpected pixel width");
  EXPECT_EQ(size, 77u);
}

TEST(Grabber, ChannelSettingsNeedAConnection) {
  QvGrabber grabber;
  const QvChannel channel(0, "");
  // This getter has no result code to return, so it answers with a default and stores the error in
  // the grabber.
  EXPECT_EQ(grabber.GetPipeCount(channel), QvGrabber::PIPE_COUNT_2);
  EXPECT_EQ(Message(grabber), "Grabber is not connected");
  EXPECT_EQ(grabber.GetErrorInfo(nullptr), QV_RESULT_NOT_CONNECTED);
  EXPECT_EQ(grabber.GetFrameSkip(channel), 0);
  EXPECT_FALSE(grabber.GetGPIOTrigger(channel));
  EXPECT_EQ(grabber.SetFrameSkip(3, channel), QV_RESULT_NOT_CONNECTED);
  EXPECT_EQ(grabber.LoadConfig(), QV_RESULT_NOT_CONNECTED);
  EXPECT_EQ(grabber.SaveConfig(), QV_RESULT_NOT_CONNECTED);
  EXPECT_EQ(grabber.Disconnect(), QV_RESULT_NOT_CONNECTED);
  EXPECT_EQ(Message(grabber), "Grabber is not connected");
  grabber.ClearErrorInfo();
  // The method returns a reference and so needs an object even for an invalid channel; channels 0
  // and 7 get the same one.
  QvPerfMonitor& spare = grabber.GetPerformanceMonitor(channel);
  EXPECT_EQ(Message(grabber), "Invalid channel");
  EXPECT_EQ(&spare, &grabber.GetPerformanceMonitor(QvChannel(7, "")));
}

TEST(Grabber, ConnectWithoutSelectedEntryGives22) {
  QvGrabber grabber;
  QvConfig empty;
  EXPECT_EQ(grabber.Connect(empty), QV_RESULT_NO_SELECTED_ITEM);
  EXPECT_EQ(Message(grabber), "No device is selected in QvConfig object");
}

TEST(Grabber, TheResetCallbackServesOnlyTheResetId) {
  QvGrabber grabber;
  EXPECT_EQ(QvGrabber::DeviceResetCallback(&grabber, QvDevice::CALLBACK_HOST_PC_INTERRUPT), QV_RESULT_INTERNAL_ERROR);
}

// The extended settings live in one table for the whole process: grabbers
// made and destroyed on several threads at once insert and erase entries
// while the others look theirs up (on one device, not connected, which they
// borrow).
TEST(GrabberThreads, GrabbersOnSeveralThreadsKeepTheirOwnExtendedSettings) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  // The grabbers borrow this device by reference, so it must outlive the threads, which are joined
  // before it goes out of scope.
  QvDevice device;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&device, &wrong, t] {
      for (int round = 0; round < kRounds; ++round) {
        QvGrabber grabber(device);
        // Both values stay in range, block 1 to 4 and level 0 to 3, and differ between threads in
        // the same round: in round 0 thread 0 uses 1 and 0, thread 3 uses 4 and 3. A mixed-up
        // entry would therefore usually show.
        const uint16_t block = static_cast<uint16_t>(1 + (t + round) % 4);
        const uint8_t level = static_cast<uint8_t>((t + round) % 4);
        grabber.SetDecimationBlockX(block);
        grabber.SetWaterLevel(level);
        if (grabber.GetDecimationBlockX() != block || grabber.GetWaterLevel() != level) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
