// The device's data-channel operations against the emulated interface.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "DeviceFixture.h"
#include "DriverSharedMemory.h"
#include "EmuData.h"
#include "LinkUDP.h"
#include "QvResultCode.h"
#include "QvResultEvent.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// Runs a device object against an emulated interface on loopback and compares both ends: result
// events, image bytes and receive records on the device side, raw packets on the emulator's data
// port. A reception is queued with ReceiveData; a control word given with it goes out as a packet
// that makes the emulator send images, and without one the reception stays pending until an image,
// a time-out or an abort ends it. Images carry a byte pattern computed from image id and offset,
// so a wrong image or a misplaced packet shows up as a mismatch. The tests use different loopback
// addresses.
bool MatchesPattern(const std::vector<uint8_t>& image, uint32_t id) {
  for (uint32_t i = 0; i < image.size(); ++i) {
    if (image[i] != nvi::EmuDataChannel::PatternByte(id, i)) return false;
  }
  return true;
}

// Counts device resets through a plain function pointer, with the object itself passed as the
// context; other callback ids are ignored. The counter is atomic, so it can be read whatever
// thread the callback runs on. The object must outlive the device it is registered with.
struct Resets {
  std::atomic<int> count{0};
  static uint32_t On(void* context, QvDevice::CallbackId id) {
    if (id == QvDevice::CALLBACK_DEVICE_RESET) ++static_cast<Resets*>(context)->count;
    return 0;
  }
};

// An answer time-out that a busy machine does not reach, for the tests that
// count on no lost answer (the fixture's short one counts on none coming).
constexpr uint32_t kPatientAnswer = 2000;

struct DeviceData : DeviceFixture {
  // The order matters: the data channel is built on the running emulator, and the reset callback
  // is registered before the device connects, so that the reset made by connecting is counted too.
  // A failed ASSERT here returns from this helper only; the calling test goes on and fails at its
  // later checks.
  void Connect(const char* address, uint32_t imageSize = 20000, uint32_t flags = 0, uint32_t answerTimeout = 60) {
    StartEmulator(address);
    channel = std::make_unique<nvi::EmuDataChannel>(*emulator);
    channel->SetDefaultImageSize(imageSize);
    std::string error;
    ASSERT_TRUE(channel->Start(&error)) << error;
    device->RegisterCallback(QvDevice::CALLBACK_DEVICE_RESET, &Resets::On, &resets);
    ASSERT_EQ(device->Connect(Config(address, answerTimeout), flags), 0u) << Message();
  }
  // The device goes first, while the channel it talks to and the counter its callback points to
  // still exist. The channel was built on the emulator, so it goes before the base class takes
  // down the rest.
  void TearDown() override {
    device.reset();
    channel.reset();
    DeviceFixture::TearDown();
  }
  // Tells packet kinds apart by length alone: a control packet has 14 bytes (6 of header, 4 of
  // address, 4 of data), a resend request 18. The packets come back in the order in which the
  // emulator lists them.
  std::vector<Bytes> DataPortPackets(size_t size) {
    std::vector<Bytes> out;
    for (const auto& d : emulator->Received(nvi::kDataPortBase)) {
      if (d.bytes.size() == size) out.push_back(d.bytes);
    }
    return out;
  }
  std::unique_ptr<nvi::EmuDataChannel> channel;
  Resets resets;
};

TEST_F(DeviceData, ImageWithADroppedPacketArrivesWhole) {
  Connect("127.0.21.1", 20000, 0, kPatientAnswer);
  // The first number counts images from 0 and the second is the packet number: this drops packet 5
  // of the first image, whose id is 1. With flags 0 the device has to ask for it again.
  channel->AddFault({0, 5, nvi::EmuPacketFault::DROP});
  std::vector<uint8_t> image(20000);
  QvResultEvent done(false, false);
  DriverSharedMemory record{};
  uint32_t word = 1;
  // Read before the reception, since sending the control packet takes the next id.
  const uint16_t before = device->GetNextRequestID();
  ASSERT_EQ(device->ReceiveData(device->GetChannel(0), image.data(), 20000, &done, &record, &word, 0), 0u) << Message();
  ASSERT_EQ(done.WaitUntilSignaled(3000), QV_RESULT_OK);
  EXPECT_TRUE(MatchesPattern(image, 1));
  EXPECT_EQ(record.size, 20000u);
  EXPECT_EQ(record.expectedResendCount, 1u);
  EXPECT_EQ(record.lostPacketCount, 1u);
  // The control packet: module command, flags 1, the device's next request
  // id, length 4, address 0x1C, the word.
  auto control = DataPortPackets(14);
  ASSERT_EQ(control.size(), 1u);
  // The sum is computed as int; the cast brings it back to 16 bits, so 65535 is followed by 0 and
  // the two id bytes below stay right.
  const uint16_t id = static_cast<uint16_t>(before + 1);
  const Bytes expected = {0x09,
                          0x01,
                          static_cast<uint8_t>(id),
                          static_cast<uint8_t>(id >> 8),
                          0x04,
                          0x00,
                          0x1C,
                          0x00,
                          0x00,
                          0x00,
                          0x01,
                          0x00,
                          0x00,
                          0x00};
  EXPECT_EQ(control[0], expected);
  // The resend request asks for packet 5 of image 1 (module command, flags 1,
  // address 0x001D with the packet number above, the image id). A loaded
  // machine may keep the resent packet longer than the resend wait: the same
  // request then goes again.
  const auto resends = DataPortPackets(18);
  ASSERT_GE(resends.size(), 1u);
  for (const Bytes& r : resends) {
    // Only the fixed parts are compared. Bytes 2 and 3 hold the request id, which a repeated
    // request need not share with the first one.
    EXPECT_EQ(Bytes(r.begin(), r.begin() + 2), (Bytes{0x09, 0x01}));
    EXPECT_EQ(Bytes(r.begin() + 6, r.begin() + 14), (Bytes{0x1D, 0x00, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00}));
  }
}

TEST_F(DeviceData, FlagsChooseResendsAndBadImages) {
  Connect("127.0.21.2", 5000, 0, kPatientAnswer);
  channel->AddFault({0, 1, nvi::EmuPacketFault::DROP});
  // This fault hits the second image, so it plays no part in the first reception below, which sees
  // only the dropped packet.
  channel->AddFault({1, 3, nvi::EmuPacketFault::TRAILER_STATUS, 0x01});
  std::vector<uint8_t> image(5000);
  QvResultEvent done(false, false);
  DriverSharedMemory record{};
  uint32_t word = 1;
  // Flags 4 and 16: gaps accepted without resends, bad images delivered.
  ASSERT_EQ(device->ReceiveData(device->GetChannel(0), image.data(), 5000, &done, &record, &word,
                                QvDevice::FLAG_BAD_IMAGE_PASSTHROUGH | QvDevice::FLAG_NO_RESEND_PACKETS),
            0u);
  EXPECT_EQ(done.WaitUntilSignaled(3000), QV_RESULT_OK);
  EXPECT_EQ(record.lostPacketCount, 1u);
  // Checked after the event, when the image is finished and a resend request would already have
  // gone out.
  EXPECT_TRUE(DataPortPackets(18).empty());
  // Flag 1 alone: both off, so the error bits of the second image fail it.
  ASSERT_EQ(device->ReceiveData(device->GetChannel(0), image.data(), 5000, &done, &record, &word,
                                QvDevice::FLAG_COMMAND_ONLY),
            0u);
  EXPECT_EQ(done.WaitUntilSignaled(3000), QV_RESULT_IMAGE_ERROR);
  // Without a control word nothing is sent.
  const size_t sent = DataPortPackets(14).size();
  ASSERT_EQ(device->ReceiveData(device->GetChannel(0), image.data(), 5000, &done, &record, nullptr, 0), 0u);
  // That nothing is sent can only be seen by waiting a while; the reception itself stays pending,
  // as no image was asked for.
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(DataPortPackets(14).size(), sent);
  // Ends the pending reception before the image, record and event it uses go out of scope.
  EXPECT_EQ(device->AbortReceiveData(device->GetChannel(0)), 0u);
  EXPECT_EQ(done.WaitUntilSignaled(1000), QV_RESULT_ABORTED);
}

TEST_F(DeviceData, FourReceptionsPerLinkAtATime) {
  Connect("127.0.21.3", 3000, 0, kPatientAnswer);
  std::vector<std::vector<uint8_t>> images(5, std::vector<uint8_t>(3000));
  std::vector<std::unique_ptr<QvResultEvent>> done;
  for (int i = 0; i < 5; ++i) done.push_back(std::make_unique<QvResultEvent>(false, false));
  const QvChannel& ch = device->GetChannel(0);
  // No control word, so no image comes and all four places stay taken.
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(device->ReceiveData(ch, images[i].data(), 3000, done[i].get(), nullptr, nullptr, 0), 0u);
  std::atomic<bool> fifth{false};
  // The fifth call is expected to block, hence the thread of its own. From here to the join only
  // EXPECT is used: an ASSERT would return with the thread still joinable, and its destructor
  // would end the program. The thread also uses locals by reference, so it must be joined before
  // they go.
  std::thread caller([&] {
    uint32_t word = 5;
    device->ReceiveData(ch, images[4].data(), 3000, done[4].get(), nullptr, &word, 0);
    fifth = true;
  });
  std::this_thread::sleep_for(60ms);
  EXPECT_FALSE(fifth);
  // The length is given because the text contains zero bytes; a string length would stop after
  // two. The word at the end is 1, so one image arrives, completes the first reception and frees
  // the place the fifth call waits for.
  EXPECT_EQ(device->SendData(ch, "\x09\x01\x00\x00\x04\x00\x1C\x00\x00\x00\x01\x00\x00\x00", 14), 0u);
  EXPECT_EQ(done[0]->WaitUntilSignaled(3000), QV_RESULT_OK);
  caller.join();
  // The fifth call's word of 5 brings the images for the rest. Receptions are filled in the order
  // they were queued: id 1 went to the first, ids 2 to 5 go to the others, so the last buffer must
  // hold the pattern of image 5.
  for (int i = 1; i < 5; ++i) EXPECT_EQ(done[i]->WaitUntilSignaled(3000), QV_RESULT_OK) << i;
  EXPECT_TRUE(MatchesPattern(images[4], 5));
  EXPECT_EQ(device->FlushData(ch), 0u);
}

TEST_F(DeviceData, ReceptionAfterALostDeviceFallsBackAndReopens) {
  Connect("127.0.21.4");
  // Connecting resets the device once; the count of 2 further down is measured against this.
  EXPECT_EQ(resets.count, 1);
  ASSERT_EQ(device->SetFirstPacketTimeOut(80), 0u);
  std::vector<uint8_t> image(20000);
  QvResultEvent done(false, false);
  emulator->SetSilent(true);
  // The silent emulator sends nothing, so the reception runs into the 80 ms set above for the
  // first packet.
  ASSERT_EQ(device->ReceiveData(device->GetChannel(0), image.data(), 20000, &done, nullptr, nullptr, 0), 0u);
  EXPECT_EQ(done.WaitUntilSignaled(3000), QV_RESULT_TIMEOUT);
  std::this_thread::sleep_for(300ms);  // the link's configuration read fails meanwhile
  emulator->SetSilent(false);
  // The link now refuses: the event carries the code, the device falls back.
  EXPECT_EQ(device->ReceiveData(device->GetChannel(0), image.data(), 20000, &done, nullptr, nullptr, 0),
            QV_RESULT_DEVICE_RESET);
  EXPECT_EQ(Message(), "Device reset");
  EXPECT_EQ(done.WaitUntilSignaled(0), QV_RESULT_DEVICE_RESET);
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CONFIGURED);
  // The next data operation opens the links again.
  uint32_t word = 1;
  ASSERT_EQ(device->ReceiveData(device->GetChannel(0), image.data(), 20000, &done, nullptr, &word, 0), 0u) << Message();
  // Opening the links again resets the device a second time, and the callback registered before
  // the first connection still reports it.
  EXPECT_EQ(resets.count, 2);
  EXPECT_EQ(done.WaitUntilSignaled(3000), QV_RESULT_OK);
}

TEST_F(DeviceData, ArgumentAndModeChecks) {
  Connect("127.0.21.5");
  QvResultEvent done(false, false);
  // Every refused reception signals its event with the code it returns.
  auto signalled = [&] { return done.WaitUntilSignaled(0); };
  uint32_t result = 0;
  std::vector<uint8_t> image(100);
  // The emulated device has channel 0 only, so index 1 lies just past the end.
  QvChannel beyond(1, "Channel 1");
  EXPECT_EQ(device->ReceiveData(beyond, image.data(), 100, &done, nullptr, nullptr, 0), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(), "Invalid channel");
  EXPECT_EQ(signalled(), QV_RESULT_INVALID_ARGUMENT);
  // The other arguments are valid here, which leaves the channel as the only reason to refuse.
  EXPECT_EQ(device->ReceiveDataToHighMemory(beyond, 100, 0, 5, &done, &result, nullptr), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(signalled(), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(device->FlushData(beyond), QV_RESULT_INVALID_ARGUMENT);
  const QvChannel& ch = device->GetChannel(0);
  EXPECT_EQ(device->ReceiveDataToHighMemory(ch, 0, 0, 5, &done, &result, nullptr), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(), "Invalid buffer size");
  EXPECT_EQ(signalled(), QV_RESULT_INVALID_ARGUMENT);
  // Index 6 with a last index of 5 is an empty range. The calls below use 5 and 5, a range of one
  // block, which passes this check.
  EXPECT_EQ(device->ReceiveDataToHighMemory(ch, 100, 6, 5, &done, &result, nullptr), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(), "Invalid buffer index");
  EXPECT_EQ(signalled(), QV_RESULT_INVALID_ARGUMENT);
  // With no event to signal, the return code and the message are all the caller gets.
  EXPECT_EQ(device->ReceiveDataToHighMemory(ch, 100, 5, 5, nullptr, &result, nullptr), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(), "No event");
  EXPECT_EQ(device->ReceiveDataToHighMemory(ch, 100, 5, 5, &done, &result, nullptr), QV_RESULT_NOT_SUPPORTED);
  EXPECT_EQ(Message(), "You need to connect using the driver");
  EXPECT_EQ(signalled(), QV_RESULT_NOT_SUPPORTED);
  // After Disconnect the argument checks still come first.
  ASSERT_EQ(device->Disconnect(), 0u);
  // The size of 0 is reported rather than the missing connection. The channel reference taken
  // before Disconnect is still used here, so the channel list has to survive it.
  EXPECT_EQ(device->ReceiveDataToHighMemory(ch, 0, 0, 5, &done, &result, nullptr), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(), "Invalid buffer size");
  EXPECT_EQ(signalled(), QV_RESULT_INVALID_ARGUMENT);
  // The link state refuses.
  EXPECT_EQ(device->ReceiveData(ch, image.data(), 100, &done, nullptr, nullptr, 0), QV_RESULT_NOT_CONNECTED);
  EXPECT_EQ(signalled(), QV_RESULT_NOT_CONNECTED);
  EXPECT_EQ(device->ReceiveDataToHighMemory(ch, 100, 5, 5, &done, &result, nullptr), QV_RESULT_NOT_CONNECTED);
  EXPECT_EQ(signalled(), QV_RESULT_NOT_CONNECTED);
  // Command only, with the channel list of the earlier connection.
  ASSERT_EQ(device->Connect(Config("127.0.21.5"), QvDevice::FLAG_COMMAND_ONLY), 0u) << Message();
  // The channel is known from the earlier connection, so the call gets past the channel check and
  // is refused for the mode. A device that has only ever been connected for commands fails
  // earlier, with "Invalid channel".
  EXPECT_EQ(device->ReceiveData(device->GetChannel(0), image.data(), 100, &done, nullptr, nullptr, 0),
            QV_RESULT_STATE_ERROR);
  EXPECT_EQ(Message(), "This mode does not support data operation");
  EXPECT_EQ(signalled(), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(device->ReceiveDataToHighMemory(device->GetChannel(0), 100, 5, 5, &done, &result, nullptr),
            QV_RESULT_STATE_ERROR);
  EXPECT_EQ(signalled(), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(device->SendData(device->GetChannel(0), "x", 1), QV_RESULT_STATE_ERROR);
}

TEST_F(DeviceData, MulticastSlaveSendsNoControlPacket) {
  StartEmulator("127.0.21.7");
  emulator->SetResetFlag(false);  // the group's master has prepared the device
  // Group memberships are seen here and not set: no multicast traffic.
  LinkUDP::SetSocketOptionObserver([](int, int, const void*, socklen_t) { return true; });
  QvConfig config = Config("127.0.21.7");
  // Ports 13432-13433 (every local address): a group a run beside this one
  // holds is traded for another.
  config.SetMulticastAddress(
      ("[" + TestLoopbackAddress::Own("239.255.121.52", "239.255.121.", 53, 99) + "]").c_str());
  // With these two values the device joins as a slave, which is checked after connecting.
  config.SetMulticast(true, false);
  ASSERT_EQ(device->Connect(config, 0), 0u) << Message();
  EXPECT_TRUE(device->IsMulticastSlave());
  std::vector<uint8_t> image(1000);
  QvResultEvent done(false, false);
  uint32_t word = 1;
  // The control word is accepted without an error although a slave does not send it.
  EXPECT_EQ(device->ReceiveData(device->GetChannel(0), image.data(), 1000, &done, nullptr, &word, 0), 0u) << Message();
  std::this_thread::sleep_for(50ms);
  // Looks at everything received on the data port, not only at packets of control size.
  EXPECT_TRUE(emulator->Received(nvi::kDataPortBase).empty());
  EXPECT_EQ(device->AbortReceiveData(device->GetChannel(0)), 0u);
  EXPECT_EQ(done.WaitUntilSignaled(1000), QV_RESULT_ABORTED);
  // The device is destroyed while the observer is still set, so socket options it touches on
  // closing are caught as well. The observer is static and would otherwise stay in force for later
  // tests.
  device.reset();
  LinkUDP::SetSocketOptionObserver(nullptr);
}

TEST_F(DeviceData, CommandOnlyDeviceHasNoChannels) {
  StartEmulator("127.0.21.6");
  ASSERT_EQ(device->Connect(Config("127.0.21.6"), QvDevice::FLAG_COMMAND_ONLY), 0u) << Message();
  QvResultEvent done(false, false);
  // The null buffer and the size of 0 are not what is reported: the channel is checked first, and
  // no data link was ever opened to provide one.
  EXPECT_EQ(device->ReceiveData(device->GetChannel(0), nullptr, 0, &done, nullptr, nullptr, 0),
            QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(), "Invalid channel");
}

}  // namespace
