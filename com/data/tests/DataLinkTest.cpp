// The data links against the emulated interface (UDP) and the fake driver
// back-end (driver and filter-driver links).

#include <arpa/inet.h>
#include <linux/capability.h>
#include <poll.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BacklogWatch.h"
#include "ByteOrder.h"
#include "CmdLinkDrv.h"
#include "CmdLinkUDP.h"
#include "DataLinkDrv.h"
#include "DataLinkFilter.h"
#include "DataLinkList.h"
#include "DataLinkUDP.h"
#include "DataReceiverSetting.h"
#include "DriverSharedMemory.h"
#include "EmuData.h"
#include "EmuDevice.h"
#include "FakeDriver.h"
#include "ImageEndWatch.h"
#include "LinkDrv.h"
#include "LinkUDP.h"
#include "QvConfig.h"
#include "QvErrorInfo.h"
#include "QvResultCode.h"
#include "QvResultEvent.h"
#include "testing/TestLoopbackAddress.h"

// The paths by name in the tests' names.
void PrintTo(DataLinkUDP::ReceptionPath path, std::ostream* out) {
  *out << (path == DataLinkUDP::ReceptionPath::RING ? "ring" : "socket");
}

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

struct Thrown {
  uint32_t code = 0;
  std::string message;
};

template <typename F>
Thrown Catch(F f) {
  try {
    f();
  } catch (const QvErrorInfo& e) {
    return {e.ResultCode, e.Message};
  }
  return {};
}

// Control word for `count` images, with request id 0x1234.
// What the system grants a socket that asks for `size` bytes of receive
// buffer as the data link asks (beyond the system's limit where it may).
uint32_t Granted(uint32_t size) {
  const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
  int asked = static_cast<int>(size), granted = 0;
  socklen_t length = sizeof granted;
  if (::setsockopt(probe, SOL_SOCKET, SO_RCVBUFFORCE, &asked, sizeof asked) != 0)
    ::setsockopt(probe, SOL_SOCKET, SO_RCVBUF, &asked, sizeof asked);
  ::getsockopt(probe, SOL_SOCKET, SO_RCVBUF, &granted, &length);
  ::close(probe);
  return static_cast<uint32_t>(granted);
}

Bytes ControlPacket(uint32_t word) {
  return {0x09,
          0x01,
          0x34,
          0x12,
          0x04,
          0x00,
          0x1C,
          0x00,
          0x00,
          0x00,
          static_cast<uint8_t>(word),
          static_cast<uint8_t>(word >> 8),
          static_cast<uint8_t>(word >> 16),
          static_cast<uint8_t>(word >> 24)};
}

bool MatchesPattern(const std::vector<uint8_t>& image, uint32_t id) {
  for (uint32_t i = 0; i < image.size(); ++i) {
    if (image[i] != nvi::EmuDataChannel::PatternByte(id, i)) return false;
  }
  return true;
}

// Each test on both reception paths: the socket, and the packet ring where
// the process may open one (it is skipped elsewhere).
struct DataLinkUDPTest : ::testing::TestWithParam<DataLinkUDP::ReceptionPath> {
  void SetUp() override {
    const bool ring = GetParam() == DataLinkUDP::ReceptionPath::RING;
    if (ring) {
      const int probe = ::socket(AF_PACKET, SOCK_RAW, 0);
      if (probe < 0) GTEST_SKIP() << "no CAP_NET_RAW: no packet ring here";
      ::close(probe);
    }
    DataLinkUDP::AllowRing(ring);
  }
  // The ring variant of a test runs beside its socket variant: it takes the
  // same address in 127.1.x.y.
  // Each address is the one named unless a run beside this one holds it
  // (127.x.12.100-199: used by no test).
  static std::string Own(const std::string& named) {
    return TestLoopbackAddress::Own(named, named.rfind("127.1.", 0) == 0 ? "127.1.12." : "127.0.12.", 100, 199);
  }
  static std::string OnPath(const char* given) {
    std::string named = given;
    if (GetParam() == DataLinkUDP::ReceptionPath::RING) named.replace(0, 6, "127.1.");
    return Own(named);
  }
  void Start(const char* given, uint32_t imageSize = 10000) {
    const std::string own = OnPath(given);
    const char* address = own.c_str();
    nvi::EmuOptions options;
    options.address = address;
    device = std::make_unique<nvi::EmuDevice>(options);
    std::string error;
    ASSERT_TRUE(device->Start(&error)) << error;
    device->SetResetFlag(false);
    channel = std::make_unique<nvi::EmuDataChannel>(*device);
    channel->SetDefaultImageSize(imageSize);
    ASSERT_TRUE(channel->Start(&error)) << error;
    text = std::string("[") + address + "]";
    command.Connect(QvAdapterID(), text.c_str());
    command.SetAnswerTimeout(40);
    link = std::make_unique<DataLinkUDP>(0, &command);
    ::testing::internal::CaptureStderr();
    link->Connect(QvAdapterID(), text.c_str());
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(link->GetReceptionPath(), GetParam()) << link->GetRingRefusal();
    // The log says which path runs.
    EXPECT_EQ(log, GetParam() == DataLinkUDP::ReceptionPath::RING
                       ? "Data link of channel 0: image data from the packet ring on lo\n"
                       : "Data link of channel 0: image data from the UDP socket (packet rings not allowed)\n");
    link->SetFirstPacketTimeout(2000);
    link->SetPacketTimeout(200);
    link->SetRequestTimeout(5000);
  }
  void TearDown() override {
    link.reset();
    channel.reset();
    if (device) device->Stop();
    DataLinkUDP::AllowRing(true);
  }
  std::vector<Bytes> Resends() {
    std::vector<Bytes> out;
    for (const auto& d : device->Received(20202)) {
      if (d.bytes.size() == 18) out.push_back(d.bytes);
    }
    return out;
  }

  // CAP_NET_RAW out of this process's effective set.
  static bool DropCapNetRaw() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2] = {};
    ::syscall(SYS_capget, &header, caps);
    caps[CAP_NET_RAW / 32].effective &= ~(1u << (CAP_NET_RAW % 32));
    return ::syscall(SYS_capset, &header, caps) == 0;
  }
  // In a process without CAP_NET_RAW: 0 when the link took the socket,
  // named the refusal and received an image whole.
  int ReceiveOnTheSocketPath() {
    nvi::EmuOptions options;
    options.address = Own("127.1.20.34");
    const std::string text = "[" + options.address + "]";
    nvi::EmuDevice own(options);
    if (!own.Start(nullptr)) return 3;
    own.SetResetFlag(false);
    nvi::EmuDataChannel data(own);
    data.SetDefaultImageSize(10000);
    if (!data.Start(nullptr)) return 4;
    CmdLinkUDP commands;
    commands.Connect(QvAdapterID(), text.c_str());
    DataLinkUDP udp(0, &commands);
    udp.Connect(QvAdapterID(), text.c_str());
    if (udp.GetReceptionPath() != DataLinkUDP::ReceptionPath::SOCKET) return 5;
    if (udp.GetRingRefusal().find("Packet socket") != 0) return 6;
    udp.ClearResetFlag();
    std::vector<uint8_t> image(10000);
    QvResultEvent done(false, false);
    DriverSharedMemory record{};
    udp.ReceiveImage(image.data(), 10000, &done, &record, false, false, nullptr);
    udp.SendData(ControlPacket(1).data(), 14);
    if (done.WaitUntilSignaled(3000) != QV_RESULT_OK) return 7;
    return MatchesPattern(image, 1) ? 0 : 8;
  }

  std::unique_ptr<nvi::EmuDevice> device;
  std::unique_ptr<nvi::EmuDataChannel> channel;
  std::string text;
  CmdLinkUDP command;
  std::unique_ptr<DataLinkUDP> link;
};

TEST_P(DataLinkUDPTest, ReceptionRefusedUntilTheResetFlagIsCleared) {
  Start("127.0.20.20");
  std::vector<uint8_t> image(10000);
  QvResultEvent done(false, false);
  Thrown t = Catch([&] { link->ReceiveImage(image.data(), 10000, &done, nullptr, false, false, nullptr); });
  EXPECT_EQ(t.code, QV_RESULT_DEVICE_RESET);
  EXPECT_EQ(t.message, "Device reset");
  link->ClearResetFlag();
  DriverSharedMemory record{};
  ASSERT_EQ(link->ReceiveImage(image.data(), 10000, &done, &record, false, false, nullptr), QV_RESULT_OK);
  link->SendData(ControlPacket(1).data(), 14);
  EXPECT_EQ(done.WaitUntilSignaled(3000), QV_RESULT_OK);
  EXPECT_EQ(record.status, QV_RESULT_OK);
  EXPECT_EQ(record.size, 10000u);
  EXPECT_EQ(record.imageId, 1u);
  EXPECT_TRUE(MatchesPattern(image, 1));
  // The control packet reached the data port as given.
  ASSERT_FALSE(device->Received(20202).empty());
  EXPECT_EQ(device->Received(20202)[0].bytes, ControlPacket(1));
}

TEST_P(DataLinkUDPTest, TheGatherBoundFollowsTheSocketBufferTheSystemGranted) {
  // What the system grants for the 2 MB asked (capped by its limit unless
  // the process may go beyond it, with its own bookkeeping added) decides
  // how much may gather between two batches.
  Start("127.0.16.30");
  EXPECT_EQ(link->GetSocketBufferAsked(), DataLinkUDP::SOCKET_BUFFER_SIZE);
  EXPECT_EQ(link->GetGatherBytes(), std::max<uint32_t>(Granted(DataLinkUDP::SOCKET_BUFFER_SIZE) / 8, 16384));
}

TEST_P(DataLinkUDPTest, TheSocketBufferIsSizedForTheStream) {
  // Room for the images of the four receptions armed: 4 x 3 MiB, asked for
  // when an image that size is; smaller images ask for no less; the ring
  // path, whose socket queues nothing, asks for no more than at Connect.
  constexpr uint32_t kSize = 3u << 20;
  Start("127.0.16.31", kSize);
  link->ClearResetFlag();
  std::vector<uint8_t> image(kSize);
  QvResultEvent done(false, false);
  link->ReceiveImage(image.data(), kSize, &done, nullptr, false, false, nullptr);
  const bool ring = GetParam() == DataLinkUDP::ReceptionPath::RING;
  const uint32_t asked = ring ? DataLinkUDP::SOCKET_BUFFER_SIZE : 4 * kSize;
  EXPECT_EQ(link->GetSocketBufferAsked(), asked);
  EXPECT_EQ(link->GetGatherBytes(), std::max<uint32_t>(Granted(asked) / 8, 16384));
  QvResultEvent small(false, false);
  link->ReceiveImage(image.data(), 10000, &small, nullptr, false, false, nullptr);
  EXPECT_EQ(link->GetSocketBufferAsked(), asked);
  link->AbortReceive();
  done.WaitUntilSignaled(3000);
  small.WaitUntilSignaled(3000);
}

TEST_P(DataLinkUDPTest, DatagramsTheHostDroppedAreCounted) {
  // One image armed and received, then a stream that no reception takes:
  // the socket buffer (socket path) or the ring (ring path) runs over and
  // the link counts what the kernel dropped. 1 MiB images.
  constexpr uint32_t kSize = 1u << 20;
  Start("127.0.16.32", kSize);
  link->ClearResetFlag();
  std::vector<uint8_t> image(kSize);
  QvResultEvent done(false, false);
  link->ReceiveImage(image.data(), kSize, &done, nullptr, false, false, nullptr);
  link->SendData(ControlPacket(1).data(), 14);
  ASSERT_EQ(done.WaitUntilSignaled(5000), QV_RESULT_OK);
  EXPECT_EQ(link->GetDroppedPackets(), 0u);
  // More than the ring's 16 MiB and the socket buffer granted, with nothing
  // reading them.
  const uint32_t images = std::max<uint32_t>(24, Granted(4 * kSize) / kSize + 4);
  link->SendData(ControlPacket(nvi::kControlContinuous).data(), 14);
  ASSERT_TRUE(channel->WaitForImages(1 + images, 20000));
  link->SendData(ControlPacket(0).data(), 14);
  ASSERT_TRUE(channel->WaitIdle(5000));
  const uint64_t dropped = link->GetDroppedPackets();
  EXPECT_GT(dropped, 0u);
  EXPECT_LE(dropped, channel->Stats().packetsSent);
  EXPECT_EQ(link->GetDroppedPackets(), dropped) << "counted once";
}

TEST_P(DataLinkUDPTest, DroppedPacketIsAskedForAndTheImageArrivesWhole) {
  Start("127.0.20.21");
  link->ClearResetFlag();
  channel->AddFault({0, 2, nvi::EmuPacketFault::DROP});
  std::vector<uint8_t> image(10000);
  QvResultEvent done(false, false);
  DriverSharedMemory record{};
  link->ReceiveImage(image.data(), 10000, &done, &record, false, false, nullptr);
  link->SendData(ControlPacket(1).data(), 14);
  ASSERT_EQ(done.WaitUntilSignaled(3000), QV_RESULT_OK);
  EXPECT_TRUE(MatchesPattern(image, 1));
  EXPECT_EQ(record.lostPacketCount, 1u);
  EXPECT_EQ(record.expectedResendCount, 1u);
  // The resend request: module command, flags 1, the link's first resend id
  // 1, length 0, address 0x001D with packet 2 above, image id 1,
  // 1 + 2 * 1440. A loaded machine may keep the resent packet longer than the
  // resend wait: the same request then goes again, with the next id.
  auto resends = Resends();
  ASSERT_GE(resends.size(), 1u);
  Bytes expected = {0x09, 0x01, 0x01, 0x00, 0x00, 0x00, 0x1D, 0x00, 0x02,
                    0x00, 0x01, 0x00, 0x00, 0x00, 0x41, 0x0B, 0x00, 0x00};
  for (size_t i = 0; i < resends.size(); ++i) {
    expected[2] = static_cast<uint8_t>(1 + i);
    EXPECT_EQ(resends[i], expected) << i;
  }
  EXPECT_EQ(link->GetResendRequestCounter(), 1u + resends.size());
}

TEST_P(DataLinkUDPTest, AStreamWithLossDuplicatesAndReorderingArrivesWholeImageAfterImage) {
  // Packets received straight into their image place, and the ones that
  // turn out to be others: every image must come out exact, in order, while
  // four receptions stay armed. Resent packets are lost too.
  Start("127.0.16.60", 60000);
  link->ClearResetFlag();
  // An image waiting for a packet asked for again is asked for anew as the
  // next images start; a busy machine may hold the emulated interface up for
  // longer than a short packet time-out meanwhile, and the image would be
  // given up: the time-out is one such a machine does not reach.
  link->SetPacketTimeout(3000);
  nvi::EmuStreamFaults faults;
  faults.seed = 7;
  faults.dropRate = 0.03;
  faults.resendDropRate = 0.2;
  faults.duplicateRate = 0.03;
  faults.reorderRate = 0.03;
  channel->SetFaults(faults);
  channel->SetKeptImages(16);
  // Paced so that three images take longer than a few resend waits: the
  // images behind one that waits fill the other slots meanwhile.
  channel->SetRate(6e6);
  constexpr int kImages = 24;
  std::vector<std::vector<uint8_t>> images(kImages, std::vector<uint8_t>(60000));
  std::vector<std::unique_ptr<QvResultEvent>> done;
  std::vector<DriverSharedMemory> records(kImages);
  for (int i = 0; i < kImages; ++i) done.push_back(std::make_unique<QvResultEvent>(false, false));
  std::thread arming([&] {
    for (int i = 0; i < kImages; ++i)
      link->ReceiveImage(images[i].data(), 60000, done[i].get(), &records[i], false, false, nullptr);
  });
  link->SendData(ControlPacket(kImages).data(), 14);
  for (int i = 0; i < kImages; ++i) {
    EXPECT_EQ(done[i]->WaitUntilSignaled(30000), QV_RESULT_OK) << i;
    EXPECT_EQ(records[i].imageId, static_cast<uint32_t>(i + 1)) << i;
    EXPECT_TRUE(MatchesPattern(images[i], records[i].imageId)) << i;
  }
  arming.join();
  EXPECT_GT(channel->Stats().packetsDropped, 0u);
}

TEST_P(DataLinkUDPTest, ImagesThatCameWhileNoReceptionWasArmedForThemGoToTheReceptionsArmedNext) {
  // The first image waits for a packet asked for again while the two behind
  // it come in, for which no reception is armed yet: the link reads on past
  // them, since the packet asked for may come behind. The receptions armed
  // once the first image is done receive them whole, in order.
  Start("127.0.16.62");
  link->ClearResetFlag();
  link->SetPacketTimeout(10000);
  link->SetRequestTimeout(20000);
  channel->AddFault({0, 2, nvi::EmuPacketFault::DROP});
  nvi::EmuStreamFaults lostResends;
  lostResends.resendDropRate = 1.0;
  channel->SetFaults(lostResends);
  std::vector<std::vector<uint8_t>> images(3, std::vector<uint8_t>(10000));
  std::vector<std::unique_ptr<QvResultEvent>> done;
  std::vector<DriverSharedMemory> records(3);
  for (int i = 0; i < 3; ++i) done.push_back(std::make_unique<QvResultEvent>(false, false));
  // A failed step leaves no reception behind to fill what goes out of scope.
  struct Abort {
    DataLinkUDP& link;
    ~Abort() { link.AbortReceive(); }
  } abort{*link};
  link->ReceiveImage(images[0].data(), 10000, done[0].get(), &records[0], false, false, nullptr);
  link->SendData(ControlPacket(3).data(), 14);
  ASSERT_TRUE(channel->WaitForImages(3, 10000));
  ASSERT_TRUE(channel->WaitIdle(10000));
  // Every datagram of the three images waits to be read now. Once the link
  // has asked twice more, it has read past them.
  const uint16_t asked = link->GetResendRequestCounter();
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  auto askedSince = [&] { return static_cast<uint16_t>(link->GetResendRequestCounter() - asked); };
  while (askedSince() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  ASSERT_GE(askedSince(), 2u);
  EXPECT_EQ(done[0]->WaitUntilSignaled(0), QV_RESULT_TIMEOUT) << "the first image still waits";
  channel->SetFaults(nvi::EmuStreamFaults{});
  ASSERT_EQ(done[0]->WaitUntilSignaled(10000), QV_RESULT_OK);
  EXPECT_TRUE(MatchesPattern(images[0], 1));
  for (int i = 1; i < 3; ++i)
    link->ReceiveImage(images[i].data(), 10000, done[i].get(), &records[i], false, false, nullptr);
  for (int i = 1; i < 3; ++i) {
    ASSERT_EQ(done[i]->WaitUntilSignaled(10000), QV_RESULT_OK) << i;
    EXPECT_EQ(records[i].imageId, static_cast<uint32_t>(i + 1)) << i;
    EXPECT_TRUE(MatchesPattern(images[i], records[i].imageId)) << i;
  }
}

TEST_P(DataLinkUDPTest, AnImageThatLostMoreThanTheDefaultResendListHoldsIsAskedForWhole) {
  // A receiver that did not run for a while (a loaded machine) finds the
  // socket buffer overrun: 600 packets of one image lost at once, more than
  // the 511 the default resend list holds. The link's receptions can wait for
  // every packet of an image.
  constexpr uint32_t kSize = 1440 * 700;
  Start("127.0.16.61", kSize);
  link->ClearResetFlag();
  for (uint32_t n = 10; n < 610; ++n) channel->AddFault({0, n, nvi::EmuPacketFault::DROP});
  std::vector<uint8_t> image(kSize);
  QvResultEvent done(false, false);
  DriverSharedMemory record{};
  link->ReceiveImage(image.data(), kSize, &done, &record, false, false, nullptr);
  link->SendData(ControlPacket(1).data(), 14);
  ASSERT_EQ(done.WaitUntilSignaled(5000), QV_RESULT_OK);
  EXPECT_EQ(record.lostPacketCount, 600u);
  EXPECT_TRUE(MatchesPattern(image, 1));
}

TEST_P(DataLinkUDPTest, AnImageWhoseRestNeverCameBeforeTheNextIsAskedForAPartAtATime) {
  // The first sending of the first image stops after packet 99 and the next
  // image follows: 4100 packets are missing, more than the 4095 one resend
  // list holds. They are asked for a list at a time, and both images
  // arrive whole.
  constexpr uint32_t kPayload = 1024, kPackets = 4200, kSize = kPayload * kPackets;
  const bool ring = GetParam() == DataLinkUDP::ReceptionPath::RING;
  Start(TestLoopbackAddress::Own(ring ? "127.1.16.63" : "127.0.16.63").c_str(), kSize);
  device->PokeRegister(nvi::kRegPacketSize, kPayload);
  link->ClearResetFlag();
  // Most of a burst of 4095 requests overruns the emulated interface's
  // socket and is asked for again after each silence: a busy machine may hold
  // the interface up meanwhile for longer than a short packet time-out.
  link->SetPacketTimeout(5000);
  link->SetRequestTimeout(20000);
  channel->AddFault({0, 100, nvi::EmuPacketFault::DROP_FROM});
  std::vector<std::vector<uint8_t>> images(2, std::vector<uint8_t>(kSize));
  QvResultEvent done[2] = {{false, false}, {false, false}};
  DriverSharedMemory records[2] = {};
  // A failed step leaves no reception behind to fill what goes out of scope.
  struct Abort {
    DataLinkUDP& link;
    ~Abort() { link.AbortReceive(); }
  } abort{*link};
  for (int i = 0; i < 2; ++i)
    link->ReceiveImage(images[i].data(), kSize, &done[i], &records[i], false, false, nullptr);
  link->SendData(ControlPacket(2).data(), 14);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(done[i].WaitUntilSignaled(20000), QV_RESULT_OK) << i;
    EXPECT_EQ(records[i].imageId, static_cast<uint32_t>(i + 1)) << i;
    EXPECT_TRUE(MatchesPattern(images[i], records[i].imageId)) << i;
  }
  EXPECT_EQ(records[0].lostPacketCount, kPackets - 100);
  EXPECT_GE(channel->Stats().packetsResent, kPackets - 100);
}

TEST_P(DataLinkUDPTest, WithoutResendsGapsAreAccepted) {
  Start("127.0.20.22");
  link->ClearResetFlag();
  channel->AddFault({0, 3, nvi::EmuPacketFault::DROP});
  std::vector<uint8_t> image(10000);
  QvResultEvent done(false, false);
  DriverSharedMemory record{};
  link->ReceiveImage(image.data(), 10000, &done, &record, false, true, nullptr);
  link->SendData(ControlPacket(1).data(), 14);
  ASSERT_EQ(done.WaitUntilSignaled(3000), QV_RESULT_OK);
  EXPECT_EQ(record.lostPacketCount, 1u);
  EXPECT_TRUE(Resends().empty());
}

TEST_P(DataLinkUDPTest, AFifthReceptionWaitsForAFreeOne) {
  // Four receptions are outstanding at once, one for each request slot.
  Start("127.0.20.23", 3000);
  link->ClearResetFlag();
  std::vector<std::vector<uint8_t>> images(5, std::vector<uint8_t>(3000));
  std::vector<std::unique_ptr<QvResultEvent>> done;
  for (int i = 0; i < 5; ++i) done.push_back(std::make_unique<QvResultEvent>(false, false));
  for (int i = 0; i < 4; ++i) link->ReceiveImage(images[i].data(), 3000, done[i].get(), nullptr, false, false, nullptr);
  std::atomic<bool> fifth{false};
  std::thread caller([&] {
    link->ReceiveImage(images[4].data(), 3000, done[4].get(), nullptr, false, false, nullptr);
    fifth = true;
  });
  std::this_thread::sleep_for(60ms);
  EXPECT_FALSE(fifth) << "four receptions are outstanding";
  link->SendData(ControlPacket(1).data(), 14);
  EXPECT_EQ(done[0]->WaitUntilSignaled(3000), QV_RESULT_OK);
  caller.join();
  EXPECT_TRUE(fifth);
  link->SendData(ControlPacket(4).data(), 14);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(done[i]->WaitUntilSignaled(3000), QV_RESULT_OK) << i;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(MatchesPattern(images[i], static_cast<uint32_t>(i + 1))) << i;
}

TEST_P(DataLinkUDPTest, ImagesNoReceptionIsArmedForYetWaitInTheSocket) {
  // The datagrams behind the image a reception takes are not read for
  // nothing: the image after it is there whole for the reception armed next.
  Start("127.0.20.28");
  link->ClearResetFlag();
  link->SetFirstPacketTimeout(300);
  std::vector<uint8_t> image(10000);
  QvResultEvent done(false, false);
  link->ReceiveImage(image.data(), 10000, &done, nullptr, false, false, nullptr);
  link->SendData(ControlPacket(1).data(), 14);
  ASSERT_EQ(done.WaitUntilSignaled(3000), QV_RESULT_OK);
  // Two images on the socket before any reception asks for them.
  link->SendData(ControlPacket(2).data(), 14);
  ASSERT_TRUE(channel->WaitForImages(3, 2000));
  ASSERT_TRUE(channel->WaitIdle(2000));
  std::this_thread::sleep_for(20ms);
  for (uint32_t id : {2u, 3u}) {
    DriverSharedMemory record{};
    QvResultEvent next(false, false);
    link->ReceiveImage(image.data(), 10000, &next, &record, false, false, nullptr);
    ASSERT_EQ(next.WaitUntilSignaled(3000), QV_RESULT_OK) << id;
    EXPECT_EQ(record.imageId, id);
    EXPECT_TRUE(MatchesPattern(image, id)) << id;
  }
  EXPECT_TRUE(Resends().empty());
}

TEST_P(DataLinkUDPTest, FailedImageOfASilentDeviceLeavesTheLinkReset) {
  Start("127.0.20.24");
  link->ClearResetFlag();
  link->SetFirstPacketTimeout(50);
  device->SetSilent(true);
  std::vector<uint8_t> image(10000);
  QvResultEvent done(false, false);
  link->ReceiveImage(image.data(), 10000, &done, nullptr, false, false, nullptr);
  EXPECT_EQ(done.WaitUntilSignaled(3000), QV_RESULT_TIMEOUT);
  // The configuration read of the completion takes three answer time-outs.
  for (int i = 0; i < 100 && !link->GetResetFlag(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(link->GetResetFlag());
  EXPECT_EQ(Catch([&] { link->ReceiveImage(image.data(), 10000, &done, nullptr, false, false, nullptr); }).code,
            QV_RESULT_DEVICE_RESET);
  // A device that answers keeps the link usable after a failed image.
  device->SetSilent(false);
  link->ClearResetFlag();
  link->ReceiveImage(image.data(), 10000, &done, nullptr, false, false, nullptr);
  EXPECT_EQ(done.WaitUntilSignaled(3000), QV_RESULT_TIMEOUT);
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(link->GetResetFlag());
}

TEST_P(DataLinkUDPTest, AbortAndFlush) {
  Start("127.0.20.25");
  link->ClearResetFlag();
  std::vector<uint8_t> image(10000);
  QvResultEvent a(false, false), b(false, false);
  link->ReceiveImage(image.data(), 10000, &a, nullptr, false, false, nullptr);
  link->ReceiveImage(image.data(), 10000, &b, nullptr, false, false, nullptr);
  link->AbortReceive();
  EXPECT_EQ(a.WaitUntilSignaled(1000), QV_RESULT_ABORTED);
  EXPECT_EQ(b.WaitUntilSignaled(1000), QV_RESULT_ABORTED);
  // An image nobody asked for waits on the socket until flushed.
  link->SendData(ControlPacket(1).data(), 14);
  // Sent whole (idle alone could be seen before the control packet arrived).
  ASSERT_TRUE(channel->WaitForImages(1, 2000));
  ASSERT_TRUE(channel->WaitIdle(2000));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(link->Flush(), 0u);
  QvResultEvent c(false, false);
  link->SetFirstPacketTimeout(100);
  link->ReceiveImage(image.data(), 10000, &c, nullptr, false, false, nullptr);
  EXPECT_EQ(c.WaitUntilSignaled(2000), QV_RESULT_TIMEOUT) << "nothing left of the flushed image";
}

TEST(BacklogWatch, TimeoutsWaitUntilWhatWaitedHasBeenReadOrAQueueFullHasPassed) {
  // A queue of 100 bytes; batches in order: whether each took all it could,
  // its bytes, and whether the time-outs may be judged after it.
  struct Step {
    bool full;
    uint64_t bytes;
    bool judged;
  };
  const Step steps[] = {
      {false, 0, true},   // nothing waited: judged
      {false, 40, true},  // less than the batch could take: the queue is read
      {true, 40, false},  // more may wait behind a full batch
      {true, 40, false},  // 80 read since the last judgement
      {false, 10, true},  // the backlog is read
      {true, 60, false},  // counted anew from the judgement
      {true, 40, true},   // a queue's worth read without the queue emptying
      {true, 99, false},  // and counted anew again
  };
  BacklogWatch watch;
  watch.SetCapacity(100);
  for (size_t i = 0; i < std::size(steps); ++i)
    EXPECT_EQ(watch.MayJudge(steps[i].full, steps[i].bytes), steps[i].judged) << i;
}

TEST(ImageEndWatch, AnEndIsAwaitedUntilABlockHandedOverAfterTheRingWasReadEmpty) {
  // Steps in order: what happened (copies of ends came, the ring was read
  // empty, a reset, or only a look), the blocks the ring had handed over by
  // then, and whether the thread then waits for blocks.
  enum Event { LOOK, ENDS, EMPTY, RESET };
  struct Step {
    Event event;
    uint64_t taken;
    bool awaits;
  };
  const Step steps[] = {
      {LOOK, 0, false},   // no end came: the blocks of an image are slept through
      {EMPTY, 2, false},  // the ring read empty with no end waiting: still none
      {ENDS, 2, true},    // an end came: it may be in a block not read yet
      {LOOK, 3, true},    // a block, but the ring was not read empty since the end came
      {EMPTY, 3, true},   // read empty: the end is in the open block
      {LOOK, 3, true},
      {LOOK, 4, false},   // the next block brought it
      {ENDS, 4, true},    // two ends, the second before the ring was read empty again
      {EMPTY, 5, true},
      {ENDS, 5, true},
      {LOOK, 6, true},    // the block after the first emptying is not enough
      {EMPTY, 6, true},
      {LOOK, 7, false},
      {ENDS, 7, true},    // a reset (the ring drained or opened anew) forgets an end
      {RESET, 0, false},
      {EMPTY, 0, false},
      {LOOK, 0, false},
  };
  ImageEndWatch watch;
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    if (step.event == ENDS) watch.EndsCame();
    if (step.event == EMPTY) watch.RingEmpty(step.taken);
    if (step.event == RESET) watch.Reset();
    EXPECT_EQ(watch.AwaitsBlock(step.taken), step.awaits) << i;
  }
}

TEST(DataLinkMulticast, LocalPortArithmeticWithoutTraffic) {
  EXPECT_EQ(DataLinkUDP::MulticastLocalPort("[239.1.2.3]", 1), 771);
  EXPECT_EQ(DataLinkUDP::MulticastLocalPort("[224.64.16.200]", 0), 16 + 200 * 256);
  EXPECT_EQ(DataLinkUDP::MulticastLocalPort("", 3), 0);
  // Connecting joins the group through the socket options (seen here, not set).
  std::vector<int> options;
  LinkUDP::SetSocketOptionObserver([&](int, int name, const void*, socklen_t) {
    options.push_back(name);
    return true;
  });
  {
    CmdLinkUDP command;
    DataLinkUDP link(2, &command);
    // The group's last field sets the port every local address binds: the one
    // named unless a run beside this one holds it.
    const std::string group = TestLoopbackAddress::Own("239.255.120.51", "239.255.120.", 52, 99);
    const int last = std::stoi(group.substr(group.rfind('.') + 1));
    link.SetMulticast(("[" + group + "]").c_str(), true);
    link.Connect(QvAdapterID(), "[127.0.20.26]");
    EXPECT_EQ(link.GetLocalPort(), 2 + 120 + last * 256);
  }
  LinkUDP::SetSocketOptionObserver(nullptr);
  EXPECT_FALSE(options.empty());
}

TEST_P(DataLinkUDPTest, ListMakesUdpLinksOnTheChannelPorts) {
  Start("127.0.20.27");
  nvi::EmuDataChannel second(*device, 1);
  std::string error;
  ASSERT_TRUE(second.Start(&error)) << error;
  DataLinkList list;
  list.SetAccessMode(QvConfig::MODE_UDP);
  list.SetAddress(text);
  list.SetCommandLink(&command);
  list.SetRequestTimeout(1234);
  EXPECT_EQ(Catch([&] { list.GetLink(1, false); }).message, "Invalid channel id");
  DataLink* one = list.GetLink(1, true);
  ASSERT_NE(dynamic_cast<DataLinkUDP*>(one), nullptr);
  EXPECT_EQ(one->GetRequestTimeout(), 1234u);
  EXPECT_TRUE(one->GetResetFlag());
  EXPECT_EQ(list.GetLink(1, false), one);
  one->SendData(ControlPacket(0).data(), 14);
  ASSERT_TRUE(device->WaitForReceived(20203, 1, 1000)) << "channel 1 sends to port 20203";
  list.ClearResetFlags();
  EXPECT_FALSE(one->GetResetFlag());
  EXPECT_EQ(list.SetPacketTimeout(77), 0u);
  EXPECT_EQ(one->GetPacketTimeout(), 77u);
  list.RemoveAll();
  EXPECT_EQ(list.GetLinkCount(), 0u);
}

// --- driver links ----------------------------------------------------------

// A second emulated interface on another address streams its second image
// (another pattern) to the link's port, relayed from the same data port,
// before the link's own device sends: the reception takes none of it and
// gets its own device's image.
TEST_P(DataLinkUDPTest, ASecondInterfaceStreamingToTheLinkIsIgnored) {
  Start("127.0.20.30");
  link->ClearResetFlag();
  nvi::EmuOptions options;
  options.address = OnPath("127.0.20.32");
  nvi::EmuDevice second(options);
  std::string error;
  ASSERT_TRUE(second.Start(&error)) << error;
  second.SetResetFlag(false);
  nvi::EmuDataChannel secondChannel(second);
  secondChannel.SetDefaultImageSize(10000);
  ASSERT_TRUE(secondChannel.Start(&error)) << error;
  auto bound = [](const std::string& address, uint16_t port) {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = ::inet_addr(address.c_str());
    EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << address;
    return s;
  };
  const int relayIn = bound(OnPath("127.0.20.33"), 0);
  const int relayOut = bound(OnPath("127.0.20.31"), 20202);
  sockaddr_in device{};
  device.sin_family = AF_INET;
  device.sin_port = htons(20202);
  device.sin_addr.s_addr = ::inet_addr(options.address.c_str());
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(link->GetLocalPort());
  to.sin_addr.s_addr = ::inet_addr("127.0.0.1");

  std::vector<uint8_t> image(10000);
  QvResultEvent done(false, false);
  DriverSharedMemory record{};
  link->ReceiveImage(image.data(), 10000, &done, &record, false, false, nullptr);
  // Two images of the second interface; its second one is relayed whole.
  ASSERT_EQ(::sendto(relayIn, ControlPacket(2).data(), 14, 0, reinterpret_cast<sockaddr*>(&device), sizeof device), 14);
  int relayed = 0;
  for (;;) {
    pollfd p{relayIn, POLLIN, 0};
    if (::poll(&p, 1, 500) <= 0) break;
    uint8_t datagram[2048];
    const ssize_t n = ::recv(relayIn, datagram, sizeof datagram, 0);
    if (n > 10 && GetLE32(datagram + 6) == 2) {
      ::sendto(relayOut, datagram, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
      ++relayed;
    }
  }
  EXPECT_GE(relayed, 7);
  link->SendData(ControlPacket(1).data(), 14);
  ASSERT_EQ(done.WaitUntilSignaled(3000), QV_RESULT_OK);
  EXPECT_TRUE(MatchesPattern(image, 1)) << "the second interface's image was taken";
  secondChannel.Stop();
  second.Stop();
  ::close(relayIn);
  ::close(relayOut);
}

// Without CAP_NET_RAW (dropped from this process) the link takes the socket
// and says why; an image still arrives whole.
TEST_P(DataLinkUDPTest, WithoutCapNetRawTheSocketPathRuns) {
  if (GetParam() != DataLinkUDP::ReceptionPath::RING) GTEST_SKIP() << "the ring variant drops the capability";
  EXPECT_EXIT(::_exit(DropCapNetRaw() ? ReceiveOnTheSocketPath() : 2), ::testing::ExitedWithCode(0),
              "Data link of channel 0: image data from the UDP socket \\(no packet ring: Packet socket: "
              "Operation not permitted\\)");
}

// A ring whose interface goes down ends the receptions as a failed socket
// does: aborted at once, not left to their time-outs. In a child process
// with a network namespace of its own, whose loopback interface it takes
// down; 77 where it cannot have one.
int ReceiveWhileTheInterfaceGoesDown() {
  if (::unshare(CLONE_NEWNET) != 0) return 77;
  const int control = ::socket(AF_INET, SOCK_DGRAM, 0);
  ifreq lo{};
  std::strcpy(lo.ifr_name, "lo");
  lo.ifr_flags = IFF_UP | IFF_LOOPBACK | IFF_RUNNING;
  if (::ioctl(control, SIOCSIFFLAGS, &lo) != 0) return 77;
  nvi::EmuOptions options;
  options.address = "127.1.20.40";
  nvi::EmuDevice own(options);
  if (!own.Start(nullptr)) return 3;
  own.SetResetFlag(false);
  CmdLinkUDP commands;
  commands.Connect(QvAdapterID(), "[127.1.20.40]");
  DataLinkUDP udp(0, &commands);
  udp.Connect(QvAdapterID(), "[127.1.20.40]");
  if (udp.GetReceptionPath() != DataLinkUDP::ReceptionPath::RING) return 4;
  udp.ClearResetFlag();
  udp.SetFirstPacketTimeout(20000);
  std::vector<uint8_t> image(10000);
  QvResultEvent done(false, false);
  DriverSharedMemory record{};
  udp.ReceiveImage(image.data(), 10000, &done, &record, false, false, nullptr);
  lo.ifr_flags = 0;
  if (::ioctl(control, SIOCSIFFLAGS, &lo) != 0) return 5;
  ::close(control);
  const uint32_t result = done.WaitUntilSignaled(5000);
  return result == QV_RESULT_ABORTED ? 0 : 6;
}

TEST_P(DataLinkUDPTest, ARingWhoseInterfaceGoesDownEndsTheReceptions) {
  if (GetParam() != DataLinkUDP::ReceptionPath::RING) GTEST_SKIP() << "a ring's failure";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(ReceiveWhileTheInterfaceGoesDown());
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no network namespace of the test's own";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, DataLinkUDPTest,
                         ::testing::Values(DataLinkUDP::ReceptionPath::SOCKET, DataLinkUDP::ReceptionPath::RING),
                         [](const ::testing::TestParamInfo<DataLinkUDP::ReceptionPath>& info) {
                           return info.param == DataLinkUDP::ReceptionPath::RING ? "Ring" : "Socket";
                         });

struct DriverDataTest : ::testing::Test {
  void SetUp() override {
    fake = std::make_shared<FakeDriver>();
    fake->AddInstance(false, nic, inet_addr("127.0.0.1"));
    fake->AddInstance(true, nic, inet_addr("127.0.0.1"));
    SetDriverBackend(fake);
  }
  void TearDown() override { SetDriverBackend(nullptr); }
  const QvAdapterID nic{0x00, 0x50, 0xC2, 0x77, 0x00, 0x02};
  std::shared_ptr<FakeDriver> fake;
};

uint32_t Le32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint64_t Le64(const Bytes& b, size_t at) { return Le32(b, at) | static_cast<uint64_t>(Le32(b, at + 4)) << 32; }

TEST_F(DriverDataTest, DriverReceptionIsCompletedByTheDriver) {
  // The fake completes a reception later: it writes the record's status and size.
  fake->SetHandler([](const FakeDriverRequest& request, uint8_t*, uint32_t&, bool& pending) -> uint32_t {
    if (request.code != IOCTL_DATA_RECEIVE) return 0;
    auto* record = reinterpret_cast<DriverSharedMemory*>(Le64(request.input, 4));
    record->size = Le32(request.input, 20);
    record->status = QV_RESULT_MISSING_PACKETS;
    pending = true;
    return 0;
  });
  CmdLinkDrv command;
  command.Connect(nic, "[127.0.20.30]");
  DataLinkList list;
  list.SetAccessMode(QvConfig::MODE_DRV);
  list.SetAdapter(nic);
  list.SetCommandLink(&command);
  DataLink* link = list.GetLink(0, true);
  ASSERT_NE(dynamic_cast<DataLinkDrv*>(link), nullptr);
  std::vector<uint8_t> image(500);
  DriverSharedMemory record{};
  QvResultEvent done(false, false);
  link->ReceiveImage(image.data(), 500, &done, &record, true, false, nullptr);
  EXPECT_EQ(done.WaitUntilSignaled(2000), QV_RESULT_MISSING_PACKETS);
  EXPECT_EQ(record.size, 500u);
  auto requests = fake->Requests(IOCTL_DATA_RECEIVE);
  ASSERT_EQ(requests.size(), 1u);
  const Bytes& in = requests[0].input;
  ASSERT_EQ(in.size(), 296u);
  EXPECT_EQ(Le32(in, 0), 0u);  // channel
  EXPECT_EQ(Le64(in, 4), reinterpret_cast<uintptr_t>(&record));
  EXPECT_EQ(Le64(in, 12), reinterpret_cast<uintptr_t>(image.data()));
  EXPECT_EQ(Le32(in, 20), 500u);
  EXPECT_EQ(Le32(in, 24), 0x1Fu) << "default flags, bad images passed, gaps accepted, resends on";
  EXPECT_EQ(Le32(in, 32), 512u) << "retry list size";
  // With no resend the flag goes off.
  link->ReceiveImage(image.data(), 500, &done, &record, false, true, nullptr);
  done.WaitUntilSignaled(2000);
  EXPECT_EQ(Le32(fake->Requests(IOCTL_DATA_RECEIVE).back().input, 24), 0x16u);

  // Time-outs: only the changed value, the others all ones.
  EXPECT_EQ(link->SetPacketTimeout(77), 0u);
  const Bytes timeouts = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                          0x4D, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(fake->Requests(IOCTL_SET_TIMEOUTS).back().input, timeouts);
  fake->FailNext(IOCTL_SET_TIMEOUTS, 0xE8010004);
  EXPECT_EQ(link->SetRequestTimeout(9), QV_RESULT_DEVICE_ERROR);

  // A request the driver refuses signals the event with its code and throws.
  fake->FailNext(IOCTL_DATA_RECEIVE, 0xE8010003);
  QvResultEvent refused(false, false);
  EXPECT_EQ(Catch([&] { link->ReceiveImage(image.data(), 500, &refused, nullptr, false, false, nullptr); }).code,
            QV_RESULT_DEVICE_RESET);
  EXPECT_EQ(refused.WaitUntilSignaled(0), QV_RESULT_DEVICE_RESET);

  link->AbortReceive();
  const Bytes abort = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(fake->Requests(IOCTL_DATA_ABORT).back().input, abort);
  link->SendData("\x01\x02", 2);
  EXPECT_EQ(fake->Requests(IOCTL_DATA_SEND).back().input, (Bytes{0, 0, 0, 0, 1, 2}));
}

TEST_F(DriverDataTest, FilterLinksShareOneDriverLink) {
  fake->SetHandler([](const FakeDriverRequest& request, uint8_t*, uint32_t&, bool& pending) -> uint32_t {
    if (request.code == IOCTL_FILTER_DATA_RECEIVE) pending = true;
    return 0;
  });
  CmdLinkUDP command;
  std::weak_ptr<FilterDriverLink> shared;
  {
    DataLinkList list;
    list.SetAccessMode(QvConfig::MODE_FILTER);
    list.SetAdapter(nic);
    list.SetAddress("{00-11-22-33-44-55}");
    list.SetCommandLink(&command);
    auto* first = dynamic_cast<DataLinkFilter*>(list.GetLink(0, true));
    auto* second = dynamic_cast<DataLinkFilter*>(list.GetLink(1, true));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->OwnsDriverLink());
    EXPECT_FALSE(second->OwnsDriverLink());
    EXPECT_EQ(first->GetDriverLink(), second->GetDriverLink());
    shared = first->GetDriverLink();
    auto connects = fake->Requests(IOCTL_CONNECT);
    ASSERT_EQ(connects.size(), 1u) << "one driver link, connected once";
    const Bytes record = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x01, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(connects[0].input, record);
    std::vector<uint8_t> image(100);
    QvResultEvent done(false, false);
    second->ReceiveImage(image.data(), 100, &done, nullptr, true, false, nullptr);
    EXPECT_EQ(done.WaitUntilSignaled(2000), QV_RESULT_OK);
    Bytes in = fake->Requests(IOCTL_FILTER_DATA_RECEIVE).back().input;
    ASSERT_EQ(in.size(), 28u);
    EXPECT_EQ(Le32(in, 0), 1u);
    EXPECT_EQ(Le32(in, 20), 100u);
    EXPECT_EQ(Le32(in, 24), 1u);
    // No resend: the driver's full record with resends off.
    second->ReceiveImage(image.data(), 100, &done, nullptr, false, true, nullptr);
    EXPECT_EQ(fake->Requests(IOCTL_DATA_RECEIVE).back().input.size(), 296u);
  }
  EXPECT_TRUE(shared.expired()) << "deleting the list closes the driver link";
}

}  // namespace
