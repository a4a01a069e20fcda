// The grabber on the emulated interface: connection, the register exchange,
// resets of the interface, borrowed devices.

#include <gtest/gtest.h>

#include <barrier>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "EmulatedInterface.h"
#include "QvCameraInterface.h"
#include "QvExtension.h"
#include "QvGrabber.h"
#include "QvResultCode.h"

namespace {

using Writes = std::vector<std::pair<uint32_t, uint32_t>>;

struct GrabberDevice : EmulatedInterface {};

TEST_F(GrabberDevice, ReusedSettingsAreWrittenThroughOneModuleReset) {
  Start("127.0.104.1");
  QvGrabber grabber;
  ASSERT_EQ(grabber.Connect(Config("127.0.104.1"), QvGrabber::FLAG_REUSE_SETTINGS), 0u) << Message(grabber);
  EXPECT_EQ(ModuleResets(), 1u);
  const Writes expected = {{0x0C, 307200}, {0x10, 640}, {0x14, 480}, {0x18, 0}, {0x30, 1}, {0x40, 0}};
  EXPECT_EQ(GrabberWrites(), expected);
  // Then the test-pattern generator: register 0x04 written with bit 1 clear.
  const Writes control = WritesTo({0x04});
  ASSERT_EQ(control.size(), 1u);
  EXPECT_EQ(control[0].second & 0x2u, 0u);
  EXPECT_EQ(grabber.Connect(Config("127.0.104.1")), QV_RESULT_NOT_CONNECTED);
  EXPECT_EQ(Message(grabber), "Grabber is already connected");
}

TEST_F(GrabberDevice, WithoutReuseTheInterfacesRegistersAreAdopted) {
  Start("127.0.104.2");
  emulator->SetPowerUpRegister(0x0C, 921600);
  emulator->SetPowerUpRegister(0x10, 0x00300780);  // width field 1920, offset field 48
  emulator->SetPowerUpRegister(0x14, 480);
  emulator->SetPowerUpRegister(0x18, 0x00800000);  // RGB, 8 bits, one tap
  QvGrabber grabber;
  ASSERT_EQ(grabber.Connect(Config("127.0.104.2")), 0u) << Message(grabber);
  EXPECT_TRUE(grabber.GetRGBEnabled());
  EXPECT_EQ(grabber.GetSizeX(), 640);
  EXPECT_EQ(grabber.GetOffsetX(), 16);
  EXPECT_EQ(grabber.GetPixelDepth(), 8);
  EXPECT_EQ(ModuleResets(), 0u);
  EXPECT_TRUE(GrabberWrites().empty());
  // Written back, the sample multiplier scales them again.
  ASSERT_EQ(grabber.SaveConfig(), 0u) << Message(grabber);
  const Writes expected = {{0x0C, 921600}, {0x10, 0x00300780}, {0x14, 480}, {0x18, 0x00800000}, {0x30, 0}, {0x40, 0}};
  EXPECT_EQ(GrabberWrites(), expected);
}

TEST_F(GrabberDevice, RegisterFieldsRoundTrip) {
  Start("127.0.104.3");
  QvGrabber writer;
  writer.SetPixelDepth(12);
  writer.SetTapQuantity(3);
  writer.SetDecimationX(4);
  writer.SetDecimationY(2);
  writer.SetDecimationBlockX(3);
  writer.SetDecimationBlockY(2);
  writer.SetLineScan(true);
  writer.SetNormalized(true);
  writer.SetPacked(true);
  writer.SetInterlacedFieldMode(2);
  writer.SetImageSequenceInData(true);
  writer.SetOffsetY(33);
  writer.SetWaterLevel(2);
  writer.SetPixelShifting(6);
  writer.SetPixelInversion(true);
  writer.SetPortMapping(5);
  ASSERT_EQ(writer.Connect(Config("127.0.104.3"), QvGrabber::FLAG_REUSE_SETTINGS), 0u) << Message(writer);
  // Worked out from the register tables: decimation Y-1 in bits 0-3, block Y-1
  // in 6-7, decimation X-1 in 8-11, block X-1 in 14-15, taps-1 in 16-18, the
  // code 2 of 12 bits in 20-22, line scan 24, normalized 25, packed 27, field
  // mode 28-29, sequence id 31.
  const uint32_t format = 0x1 | 0x1 << 6 | 0x3 << 8 | 0x2 << 14 | 0x2 << 16 | 0x2 << 20 | 1u << 24 | 1u << 25 |
                          1u << 27 | 0x2u << 28 | 1u << 31;
  const Writes expected = {{0x0C, 160 * 240 * 2}, {0x10, 640}, {0x14, 480 | 33 << 16},
                           {0x18, format},        {0x30, 2},   {0x40, 3 | 1 << 4 | 5 << 5}};
  EXPECT_EQ(GrabberWrites(), expected);

  QvGrabber reader;
  ASSERT_EQ(reader.Connect(Config("127.0.104.3")), 0u) << Message(reader);
  EXPECT_EQ(reader.GetPixelDepth(), 12);
  EXPECT_EQ(reader.GetTapQuantity(), 3);
  EXPECT_EQ(reader.GetDecimationX(), 4);
  EXPECT_EQ(reader.GetDecimationY(), 2);
  EXPECT_EQ(reader.GetDecimationBlockX(), 3);
  EXPECT_EQ(reader.GetDecimationBlockY(), 2);
  EXPECT_TRUE(reader.GetLineScan());
  EXPECT_TRUE(reader.GetNormalized());
  EXPECT_TRUE(reader.GetPacked());
  EXPECT_FALSE(reader.GetInterlaced());
  EXPECT_EQ(reader.GetInterlacedFieldMode(), 2);
  EXPECT_TRUE(reader.GetImageSequenceInData());
  EXPECT_EQ(reader.GetOffsetY(), 33);
  EXPECT_EQ(reader.GetWaterLevel(), 2);
  EXPECT_EQ(reader.GetPixelShifting(), 6);
  EXPECT_TRUE(reader.GetPixelInversion());
  EXPECT_EQ(reader.GetPortMapping(), 5);
}

TEST_F(GrabberDevice, ReadBackEdgeCases) {
  Start("127.0.104.4");
  QvGrabber grabber;
  grabber.SetSizeX(320);
  grabber.SetPixelDepth(16);
  grabber.SetPortMapping(2);
  // A zero width field: undefined size X, the width kept; code 7: the depth
  // kept; a port mapping of 6: refused by the setter, the old one kept.
  emulator->SetPowerUpRegister(0x10, 0);
  emulator->SetPowerUpRegister(0x14, 100);
  emulator->SetPowerUpRegister(0x18, 0x7u << 20);
  emulator->SetPowerUpRegister(0x40, 6u << 5);
  ASSERT_EQ(grabber.Connect(Config("127.0.104.4")), 0u) << Message(grabber);
  EXPECT_TRUE(grabber.GetUndefinedSizeX());
  EXPECT_FALSE(grabber.GetUndefinedSizeY());
  EXPECT_EQ(grabber.GetSizeX(), 320);
  EXPECT_EQ(grabber.GetSizeY(), 100);
  EXPECT_EQ(grabber.GetPixelDepth(), 16);
  EXPECT_EQ(grabber.GetPortMapping(), 2);
  // Bayer 8 is RGB-flagged with the plain size: a width field that does not
  // divide by 3 reads back unchanged.
  emulator->PokeRegister(0x0C, 641 * 10);
  emulator->PokeRegister(0x10, 641);
  emulator->PokeRegister(0x14, 10);
  emulator->PokeRegister(0x18, 0x00800000);
  ASSERT_EQ(grabber.LoadConfig(), 0u) << Message(grabber);
  EXPECT_EQ(grabber.GetSizeX(), 641);
  // An explicit size that is not the RGB rule's keeps the field as it is.
  emulator->PokeRegister(0x0C, 1234);
  emulator->PokeRegister(0x10, 1920);
  ASSERT_EQ(grabber.LoadConfig(), 0u);
  EXPECT_EQ(grabber.GetSizeX(), 1920);
  // Two taps of 10-bit RGB: multiplier 4, 8 bytes per pixel.
  emulator->PokeRegister(0x0C, 100 * 10 * 8);
  emulator->PokeRegister(0x10, 400 | 40 << 16);
  emulator->PokeRegister(0x18, 0x00800000 | 1 << 20 | 1 << 16);
  ASSERT_EQ(grabber.LoadConfig(), 0u);
  EXPECT_EQ(grabber.GetSizeX(), 100);
  EXPECT_EQ(grabber.GetOffsetX(), 10);
}

TEST_F(GrabberDevice, WideRgbImagesAreRefusedBeforeTheReset) {
  Start("127.0.104.5");
  QvGrabber grabber;
  ASSERT_EQ(grabber.Connect(Config("127.0.104.5"), QvGrabber::FLAG_REUSE_SETTINGS), 0u);
  grabber.SetRGBEnabled(true);
  grabber.SetSizeX(5464);  // 3 x 5464 = 16392 does not fit 14 bits
  grabber.SetSizeY(4);
  emulator->ClearReceived();
  EXPECT_EQ(grabber.SaveConfig(), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(ModuleResets(), 0u);
  EXPECT_TRUE(GrabberWrites().empty());
  grabber.SetSizeX(5460);
  grabber.SetOffsetX(10923);  // 3 x 10923 = 32769 does not fit 15 bits
  EXPECT_EQ(grabber.SaveConfig(), QV_RESULT_INVALID_ARGUMENT);
  grabber.SetOffsetX(10922);
  ASSERT_EQ(grabber.SaveConfig(), 0u) << Message(grabber);
  EXPECT_EQ(GrabberWrites()[1].second, 16380u | 32766u << 16);
}

TEST_F(GrabberDevice, AnErrorAnswerStopsTheWriteAndIsReported) {
  Start("127.0.104.6");
  emulator->ErrorRegister(0x14, 1);
  QvGrabber grabber;
  EXPECT_EQ(grabber.Connect(Config("127.0.104.6"), QvGrabber::FLAG_REUSE_SETTINGS), QV_RESULT_DEVICE_ERROR);
  const Writes attempted = {{0x0C, 307200}, {0x10, 640}, {0x14, 480}};
  EXPECT_EQ(GrabberWrites(), attempted) << "0x18 to 0x40 are not written";
  // The device lost its links in the callback; the next use opens them again
  // and the reset callback writes all six.
  emulator->ClearReceived();
  EXPECT_TRUE(grabber.IsConnected());
  EXPECT_EQ(GrabberWrites().size(), 6u);
}

TEST_F(GrabberDevice, AFailedReadChangesNoField) {
  Start("127.0.104.7");
  emulator->SetPowerUpRegister(0x10, 800);
  emulator->SetPowerUpRegister(0x30, 3);
  QvGrabber grabber;
  ASSERT_EQ(grabber.Connect(Config("127.0.104.7")), 0u);
  ASSERT_EQ(grabber.GetSizeX(), 800);
  grabber.SetSizeX(100);
  grabber.SetWaterLevel(2);
  emulator->PokeRegister(0x10, 900);
  emulator->ErrorRegister(0x18);
  EXPECT_EQ(grabber.LoadConfig(), QV_RESULT_DEVICE_ERROR);
  EXPECT_EQ(Message(grabber), "The device reported an error");
  EXPECT_EQ(grabber.GetSizeX(), 100);
  EXPECT_EQ(grabber.GetWaterLevel(), 2);
}

TEST_F(GrabberDevice, AnInterfaceResetWritesTheRegistersOnce) {
  Start("127.0.104.8");
  QvGrabber grabber;
  ASSERT_EQ(grabber.Connect(Config("127.0.104.8"), QvGrabber::FLAG_REUSE_SETTINGS), 0u);
  grabber.SetSizeX(320);
  emulator->ClearReceived();
  emulator->SetResetFlag(true);
  uint32_t value = 0;
  EXPECT_EQ(grabber.GetDevice().ReadRegisters(0x20, &value, 1, 0), QV_RESULT_DEVICE_RESET);
  EXPECT_TRUE(grabber.IsConnected());  // the links open again, the callback runs
  const Writes expected = {{0x0C, 153600}, {0x10, 320}, {0x14, 480}, {0x18, 0}, {0x30, 1}, {0x40, 0}};
  EXPECT_EQ(GrabberWrites(), expected);
  EXPECT_EQ(ModuleResets(), 0u);
}

TEST_F(GrabberDevice, AMulticastSlaveNeverConfiguresTheInterface) {
  Start("127.0.104.9");
  emulator->SetResetFlag(false);  // the group's master has prepared the device
  QvGrabber grabber;
  ASSERT_EQ(grabber.Connect(SlaveConfig("127.0.104.9"), QvDevice::FLAG_MULTICAST_NO_DATA), 0u) << Message(grabber);
  EXPECT_TRUE(grabber.IsMulticastSlave());
  EXPECT_EQ(grabber.SaveConfig(), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(Message(grabber), "Cannot configure grabber in multicast slave mode");
  EXPECT_EQ(grabber.OnDeviceReset(), 0u);
  EXPECT_TRUE(emulator->RegisterWrites().empty());
  EXPECT_EQ(ModuleResets(), 0u);
}

TEST_F(GrabberDevice, ChannelSettingsOfAConnectedGrabber) {
  Start("127.0.104.10");
  QvGrabber grabber;
  ASSERT_EQ(grabber.Connect(Config("127.0.104.10")), 0u);
  const QvChannel zero(0, ""), one(1, "");
  EXPECT_EQ(grabber.SetFrameSkip(4096, zero), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(grabber.GetErrorInfo(nullptr), 0u);
  EXPECT_EQ(grabber.SetFrameSkip(4095, zero), 0u);
  EXPECT_EQ(grabber.GetFrameSkip(zero), 4095);
  EXPECT_EQ(grabber.SetPipeCount(static_cast<QvGrabber::PipeCount>(7), zero), 0u) << "stored unchecked";
  EXPECT_EQ(grabber.GetPipeCount(zero), 7u);
  EXPECT_EQ(grabber.SetGPIOTrigger(true, one), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(grabber), "Invalid channel");
  EXPECT_EQ(grabber.GetPipeCount(one), QvGrabber::PIPE_COUNT_2);
  EXPECT_EQ(grabber.Disconnect(), 0u);
  EXPECT_FALSE(grabber.IsConnected());
}

// An extension on one register, which can be made to fail.
struct WordExtension : QvExtension {
  WordExtension() : QvExtension("Word Extension") {}
  uint32_t Load(QvGrabber& grabber) override {
    if (fail) return SetErrorInfo("cannot load", QV_RESULT_DEVICE_ERROR, "test", 1, 0);
    return grabber.GetDevice().ReadRegisters(0x60, &word, 1, 0);
  }
  uint32_t Save(QvGrabber& grabber) const override {
    if (fail) return SetErrorInfo("cannot save", QV_RESULT_DEVICE_ERROR, "test", 2, 0);
    return grabber.GetDevice().WriteRegister(0x60, word, 0);
  }
  uint32_t word = 0;
  bool fail = false;
};

TEST_F(GrabberDevice, ExtensionsReachTheDeviceThroughTheGrabber) {
  Start("127.0.104.13");
  QvGrabber grabber;
  WordExtension extension;
  EXPECT_EQ(grabber.SetExtension(extension), QV_RESULT_NOT_CONNECTED);
  EXPECT_EQ(grabber.GetExtension(extension), QV_RESULT_NOT_CONNECTED);
  ASSERT_EQ(grabber.Connect(Config("127.0.104.13")), 0u);
  extension.word = 0x1234;
  EXPECT_EQ(grabber.SetExtension(extension), 0u);
  EXPECT_EQ(emulator->PeekRegister(0x60), 0x1234u);
  emulator->PokeRegister(0x60, 0x55);
  EXPECT_EQ(grabber.GetExtension(extension), 0u);
  EXPECT_EQ(extension.word, 0x55u);
  extension.fail = true;
  EXPECT_EQ(grabber.SetExtension(extension), QV_RESULT_DEVICE_ERROR);
  EXPECT_EQ(Message(grabber), "cannot save");
  EXPECT_EQ(grabber.GetExtension(extension), QV_RESULT_DEVICE_ERROR);
  EXPECT_EQ(Message(grabber), "cannot load");
}

TEST_F(GrabberDevice, AMulticastSlaveAppliesNoExtension) {
  Start("127.0.104.14");
  emulator->SetResetFlag(false);
  QvGrabber grabber;
  ASSERT_EQ(grabber.Connect(SlaveConfig("127.0.104.14"), QvDevice::FLAG_MULTICAST_NO_DATA), 0u) << Message(grabber);
  WordExtension extension;
  EXPECT_EQ(grabber.SetExtension(extension), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(Message(grabber), "Cannot configure grabber in multicast slave mode");
}

// The reset registration of grabbers on a device they do not own.
struct BorrowedDevice : EmulatedInterface {
  void TearDown() override {
    device.reset();
    EmulatedInterface::TearDown();
  }
  std::unique_ptr<QvDevice> device = std::make_unique<QvDevice>();
};

TEST_F(BorrowedDevice, AConnectedDevicesRegistersAreAdopted) {
  Start("127.0.104.11");
  emulator->SetPowerUpRegister(0x10, 1024);
  ASSERT_EQ(device->Connect(Config("127.0.104.11"), 0), 0u);
  QvGrabber grabber(*device);
  EXPECT_EQ(grabber.GetSizeX(), 1024);
  EXPECT_TRUE(GrabberWrites().empty());
}

TEST_F(BorrowedDevice, ADestroyedGrabberIsNotCalledAndALaterOneKeepsItsRegistration) {
  Start("127.0.104.12");
  emulator->SetPowerUpRegister(0x10, 640);
  emulator->SetPowerUpRegister(0x14, 480);
  ASSERT_EQ(device->Connect(Config("127.0.104.12"), 0), 0u);
  auto gone = std::make_unique<QvGrabber>(*device);
  gone.reset();
  emulator->ClearReceived();
  ASSERT_EQ(device->ResetModule(), 0u) << "no call into the destroyed grabber";
  EXPECT_TRUE(GrabberWrites().empty());

  auto first = std::make_unique<QvGrabber>(*device);
  QvGrabber second(*device);  // registered last: it receives the resets
  second.SetSizeX(512);
  first.reset();
  emulator->ClearReceived();
  ASSERT_EQ(device->ResetModule(), 0u);
  const Writes writes = GrabberWrites();
  ASSERT_EQ(writes.size(), 6u);
  EXPECT_EQ(writes[1].second, 512u);
}

// A grabber makes a channel's state on the channel's first use. Several
// threads use the channels of a new grabber at once, each in an order of its
// own, so that states are made while others are looked up: every channel has
// one state, which all of them get.
TEST_F(BorrowedDevice, ChannelsFirstUsedOnSeveralThreadsAtOnceHaveOneStateEach) {
  constexpr int kThreads = 4;
  constexpr int kChannels = 8;
  constexpr int kRounds = 200;
  nvi::EmuOptions options;
  options.identity.channelCount = kChannels;
  Start("127.0.104.15", options);
  ASSERT_EQ(device->Connect(Config("127.0.104.15"), 0), 0u) << Message(*device);
  ASSERT_EQ(device->GetChannelCount(), kChannels);
  std::unique_ptr<QvGrabber> grabber;
  // seen[t][c]: the performance monitor of channel c's state as thread t got it.
  std::vector<std::vector<const QvPerfMonitor*>> seen(kThreads, std::vector<const QvPerfMonitor*>(kChannels));
  std::barrier<> start(kThreads + 1);
  std::barrier<> done(kThreads + 1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        start.arrive_and_wait();
        for (int i = 0; i < kChannels; ++i) {
          const int c = (i * (t % 2 ? 3 : 5) + t) % kChannels;
          seen[t][c] = &grabber->GetPerformanceMonitor(device->GetChannel(static_cast<unsigned short>(c)));
        }
        done.arrive_and_wait();
      }
    });
  }
  int split = 0;
  for (int round = 0; round < kRounds; ++round) {
    grabber = std::make_unique<QvGrabber>(*device);
    start.arrive_and_wait();
    done.arrive_and_wait();
    for (int c = 0; c < kChannels; ++c) {
      for (int t = 1; t < kThreads; ++t)
        if (seen[t][c] != seen[0][c]) ++split;
      if (&grabber->GetPerformanceMonitor(device->GetChannel(static_cast<unsigned short>(c))) != seen[0][c]) ++split;
    }
    grabber.reset();
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(split, 0);
}

// A camera, bound to no grabber, whose push on an interface reset stays in
// flight until the grabber it is linked to has been destroyed or a bound has
// passed, whichever comes first.
struct LingeringCamera : QvCameraInterface {
  LingeringCamera() : QvCameraInterface(nullptr, QvCameraLimits()) {}
  uint32_t UpdateToCamera(bool) const override {
    entered.set_value();
    std::unique_lock<std::mutex> lock(mutex);
    grabberGone = changed.wait_for(lock, std::chrono::milliseconds(500), [&] { return destroyed; });
    return QV_RESULT_OK;
  }
  void Destroyed() {
    std::lock_guard<std::mutex> lock(mutex);
    destroyed = true;
    changed.notify_all();
  }
  mutable std::promise<void> entered;
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  bool destroyed = false;
  mutable bool grabberGone = false;
};

// A grabber destroyed while its reset callback runs on another thread waits
// until the callback has ended: one that did not would be gone within the
// bound, and the callback would go on in a destroyed grabber.
TEST_F(BorrowedDevice, ADestroyedGrabberWaitsForItsResetCallbackInFlight) {
  Start("127.0.104.16");
  ASSERT_EQ(device->Connect(Config("127.0.104.16"), 0), 0u) << Message(*device);
  auto grabber = std::make_unique<QvGrabber>(*device);
  LingeringCamera camera;
  ASSERT_EQ(grabber->LinkTo(camera), 0u);
  std::future<void> inFlight = camera.entered.get_future();
  uint32_t reset = QV_RESULT_INTERNAL_ERROR;
  std::thread resetter([&] { reset = device->ResetModule(); });
  inFlight.wait();
  std::thread destroyer([&] {
    grabber.reset();
    camera.Destroyed();
  });
  destroyer.join();
  resetter.join();
  EXPECT_FALSE(camera.grabberGone) << "the grabber was destroyed while its reset callback ran";
  EXPECT_EQ(reset, 0u);
}

}  // namespace
