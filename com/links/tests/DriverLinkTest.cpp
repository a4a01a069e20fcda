// The driver layer and the driver command link, against the fake driver
// back-end (which carries the packets to the emulated interface).

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CmdLinkDrv.h"
#include "CmdLinkUDP.h"
#include "EmuDevice.h"
#include "FakeDriver.h"
#include "LinkDrv.h"
#include "QvErrorInfo.h"
#include "QvResultCode.h"
#include "testing/TestLoopbackAddress.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Exercises LinkDrv and CmdLinkDrv with a FakeDriver in place of a real driver. SetUp adds one
// adapter and installs the fake through SetDriverBackend, which is global state, so TearDown takes
// it out again; the plain TEST cases then run with no back-end. Tests queue failures or a handler
// in the fake, call the link, and compare results, exceptions and the recorded request bytes. Only
// the last fixture test also starts an emulated device, to follow commands through the driver to
// the device's registers.
struct DriverTest : ::testing::Test {
  void SetUp() override {
    fake = std::make_shared<FakeDriver>();
    fake->AddInstance(false, nic, inet_addr("127.0.0.1"));
    SetDriverBackend(fake);
  }
  void TearDown() override { SetDriverBackend(nullptr); }
  const QvAdapterID nic{0x00, 0x50, 0xC2, 0x77, 0x00, 0x01};
  std::shared_ptr<FakeDriver> fake;
};

TEST_F(DriverTest, FailureStatusesBecomeCodesAndMessages) {
  // Code and text are checked separately because they do not map one to one: 0xE8010002 and
  // 0xE8010007 both give code 32 but different messages. 0x28010000 gives code 0 and must still
  // count as a failed call.
  struct Case {
    uint32_t status;
    uint32_t code;
    const char* message;
  } cases[] = {
      {0xE8010008, 30, "DeviceIoControl failed => QV_RESULT_TIMEOUT"},
      {0xE801000F, 21, "DeviceIoControl failed => Driver reported no IP address is available"},
      {0x28010000, 0, "DeviceIoControl failed => QV_RESULT_OK"},
      {0xE8010002, 32, "DeviceIoControl failed => Driver reported lost data"},
      {0xE8010007, 32, "DeviceIoControl failed => QV_RESULT_UNEXPECTED_ERROR"},
      {0xE8010013, 32, "DeviceIoControl failed => QV_RESULT_UNEXPECTED_ERROR"},
      {0xE8010015, 38, "DeviceIoControl failed => QV_RESULT_CORRUPTED_IMAGE"},
  };
  LinkDrv link;
  link.Open(nic);
  for (const Case& c : cases) {
    fake->FailNext(IOCTL_CMD_STATUS, c.status);
    try {
      // The last argument selects how a failure is reported: true throws QvErrorInfo, false makes
      // the same call return false.
      link.IoControl(IOCTL_CMD_STATUS, nullptr, 0, nullptr, 0, nullptr, nullptr, true);
      FAIL() << std::hex << c.status;
    } catch (const QvErrorInfo& e) {
      EXPECT_EQ(e.ResultCode, c.code);
      EXPECT_STREQ(e.Message, c.message);
      EXPECT_EQ(e.SystemError, c.status);
      EXPECT_STREQ(e.SourceFile, "LinkDrv");
    }
    // A queued failure serves one request, so it is queued again for the second call.
    fake->FailNext(IOCTL_CMD_STATUS, c.status);
    EXPECT_FALSE(link.IoControl(IOCTL_CMD_STATUS, nullptr, 0, nullptr, 0, nullptr, nullptr, false));
  }
}

TEST_F(DriverTest, PendingRequestIsAcceptedAndCompletesLater) {
  // Setting pending while returning 0 makes the request finish later: IoControl returns true, and
  // the status and byte count arrive through the completion callback.
  fake->SetHandler([](const FakeDriverRequest&, uint8_t* out, uint32_t& returned, bool& pending) {
    out[0] = 0x5A;
    returned = 1;
    pending = true;
    return 0u;
  });
  LinkDrv link;
  link.Open(nic);
  uint8_t out[4] = {};
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  // Starts at a value the handler does not report, so the final 1 can only come from the callback.
  uint32_t count = 99;
  EXPECT_TRUE(link.IoControl(
      0x222300, nullptr, 0, out, 4, nullptr,
      [&](uint32_t status, uint32_t returned) {
        EXPECT_EQ(status, 0u);
        std::lock_guard<std::mutex> lock(m);
        count = returned;
        done = true;
        // Notifying with the mutex held keeps the waiting test from leaving its scope, and
        // destroying cv, before this call is done.
        cv.notify_all();
      },
      true));
  std::unique_lock<std::mutex> lock(m);
  // The predicate also covers a completion that came before the wait began; done is then already
  // true and the wait returns at once.
  ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(60), [&] { return done; }));
  EXPECT_EQ(count, 1u);
}

TEST_F(DriverTest, InstancesAreFoundByIdentity) {
  // The second adapter is added with true where nic has false. Lookups must pass the matching
  // flag, and indexes count within one kind, which is why both adapters are found at index 0.
  fake->AddInstance(true, QvAdapterID(1, 2, 3, 4, 5, 6), inet_addr("127.0.10.40"));
  uint32_t index = 9, address = 0;
  EXPECT_TRUE(LinkDrv::FindAdapterIndex(nic, false, index));
  EXPECT_EQ(index, 0u);
  EXPECT_FALSE(LinkDrv::FindAdapterIndex(QvAdapterID(9, 9, 9, 9, 9, 9), false, index));
  EXPECT_TRUE(LinkDrv::FindAdapterAddress(QvAdapterID(1, 2, 3, 4, 5, 6), true, address));
  EXPECT_EQ(address, inet_addr("127.0.10.40"));
  QvAdapterID id;
  EXPECT_TRUE(QvAdapterID::GetIdentifier(0, 0, id));
  EXPECT_EQ(id, nic);
  EXPECT_TRUE(QvAdapterID::GetIdentifier(3, 0, id));
  EXPECT_EQ(id, QvAdapterID(1, 2, 3, 4, 5, 6));
  // Only one adapter was added with true, so index 1 is past the end.
  EXPECT_FALSE(QvAdapterID::GetIdentifier(3, 1, id));
  LinkDrv link;
  try {
    // nic is known to the fake, as the lookups above show, but was added with false; opening it by
    // name is refused all the same.
    link.OpenByName(nic);
    FAIL();
  } catch (const QvErrorInfo& e) {
    EXPECT_STREQ(e.Message, "Adapter ID does not exist");
    EXPECT_EQ(e.ResultCode, QV_RESULT_INVALID_ARGUMENT);
  }
}

// Uses TEST and not the fixture, so no fake back-end is installed and opening by index and
// connecting by identity must both fail.
TEST(DriverProduction, NoDriverOnThisPlatform) {
  LinkDrv link;
  try {
    link.OpenInterface(0);
    FAIL();
  } catch (const QvErrorInfo& e) {
    EXPECT_STREQ(e.Message, "Cannot connect to the driver");
    EXPECT_EQ(e.ResultCode, QV_RESULT_DRIVER_ERROR);
  }
  CmdLinkDrv command;
  try {
    command.Connect(QvAdapterID(), "[127.0.10.41]");
    FAIL();
  } catch (const QvErrorInfo& e) {
    EXPECT_STREQ(e.Message, "Adapter ID does not exist");
  }
}

TEST(DriverConnectRecord, AddressForms) {
  struct Case {
    const char* address;
    const char* multicast;
    bool enable;
    // Layout as the cases show it: bytes 0-5 hardware address, byte 6 is 1 for a hardware address,
    // 2 for an IP address alone and 0 for neither, bytes 7-10 the IP address, byte 11 is 1 when no
    // IP address was taken. Bytes 12-13 hold the port, low byte first, and byte 16 is 1 only with
    // both a group and enable.
    Bytes record;
  } cases[] = {
      {"", "", true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {" [1.2.3.4]", "", true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"{00-11-22-33-44-55}", "", true, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"{00-11-22-33-44-55;[192.168.2.2]}", "", true, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 1, 192, 168, 2,
                                                       2,    0,    0,    0,    0,    0,    0, 0,   0,   0}},
      {"[192.168.2.2]", "", true, {0, 0, 0, 0, 0, 0, 2, 192, 168, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      // Group 239.1.2.3: base port 2 + 256 × 3 = 770 = 0x0302.
      {"[192.168.2.2]", "[239.1.2.3]", true, {0, 0, 0, 0, 0, 0, 2, 192, 168, 2, 2, 0, 0x02, 0x03, 0, 0, 1, 0, 0, 0}},
      {"[192.168.2.2]", "[239.1.2.3]", false, {0, 0, 0, 0, 0, 0, 2, 192, 168, 2, 2, 0, 0x02, 0x03, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    uint8_t record[20];
    CmdLinkDrv::BuildConnectRecord(c.address, c.multicast, c.enable, record);
    EXPECT_EQ(Bytes(record, record + 20), c.record) << c.address << " " << c.multicast;
  }
  uint8_t record[20];
  // Both strings have too few fields, three of six and three of four; the malformed hardware
  // address gets the same message as the malformed IP address.
  for (const char* bad : {"{00-11-22}", "[10.0.0]"}) {
    try {
      CmdLinkDrv::BuildConnectRecord(bad, "", true, record);
      FAIL() << bad;
    } catch (const QvErrorInfo& e) {
      EXPECT_STREQ(e.Message, "Invalid numerical IP address");
      EXPECT_EQ(e.ResultCode, QV_RESULT_BAD_ADDRESS);
    }
  }
}

TEST(PacketSizeLimits, UdpAndDriver) {
  CmdLinkUDP udp;
  CmdLinkDrv drv;
  struct Case {
    uint32_t size;
    uint32_t udp, drv;
  } cases[] = {{8160, 0, 18}, {16256, 18, 18}, {16, 18, 18}, {48, 18, 18}, {32, 0, 0}, {8128, 0, 0}, {16224, 0, 18}};
  // The order of the cases matters, as both links live through the whole loop and a refused size
  // leaves the earlier one in place. The accepted sizes are multiples of 32, so 48 is refused
  // although it lies between the accepted 32 and 8128.
  for (const Case& c : cases) {
    EXPECT_EQ(udp.SetPacketSize(c.size), c.udp) << c.size;
    EXPECT_EQ(drv.SetPacketSize(c.size), c.drv) << c.size;
  }
  EXPECT_EQ(udp.GetPacketSize(), 16224u);
  EXPECT_EQ(drv.GetPacketSize(), 8128u);  // kept after the refusals
}

TEST_F(DriverTest, CommandLinkThroughTheDriver) {
  nvi::EmuOptions options;
  // The address named unless a run beside this one holds it (127.0.12.x:
  // used by no test); the connect record carries the one taken.
  options.address = TestLoopbackAddress::Own("127.0.10.42", "127.0.12.", 100, 199);
  nvi::EmuDevice device(options);
  ASSERT_TRUE(device.Start());
  CmdLinkDrv link;
  // Must come before Connect, because the connect record carries the group's port and the enable
  // byte.
  link.SetMulticast("[239.1.2.3]", true);
  link.Connect(nic, ("[" + options.address + "]").c_str());
  ASSERT_EQ(fake->Requests(IOCTL_CONNECT).size(), 1u);
  Bytes connect{0, 0, 0, 0, 0, 0, 2, 127, 0, 10, 42, 0, 0x02, 0x03, 0, 0, 1, 0, 0, 0};
  const in_addr_t taken = inet_addr(options.address.c_str());
  // Bytes 7-10 are replaced by the address really taken. inet_addr returns network byte order, so
  // a plain copy puts the fields in the right order.
  std::memcpy(connect.data() + 7, &taken, 4);
  EXPECT_EQ(fake->Requests(IOCTL_CONNECT)[0].input, connect);
  EXPECT_EQ(link.SetAnswerTimeout(60), 0u);
  // Four 32-bit values, low byte first: the answer timeout goes in the first, and the other three
  // are sent as 0xFFFFFFFF.
  EXPECT_EQ(fake->Requests(IOCTL_SET_TIMEOUTS).back().input,
            (Bytes{60, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  uint32_t value = 0;
  link.ReadRegisters(0x08, &value, 1, REQ_FLAG_EXPECT_RESET);
  EXPECT_EQ(value, 1440u);
  link.ResetDevice();
  EXPECT_FALSE(device.ResetFlag());
  // Read in the device itself, not through the link: the register that gave 1440 before the reset
  // now holds 8128.
  EXPECT_EQ(device.PeekRegister(0x08), 8128u);

  device.SetSilent(true);
  // Counted first, so that the difference below covers just the unanswered read, which is sent
  // three times before it times out.
  const size_t before = device.Received(nvi::kCommandPort).size();
  try {
    link.ReadRegisters(0x08, &value, 1, 0);
    FAIL();
  } catch (const QvErrorInfo& e) {
    EXPECT_EQ(e.ResultCode, QV_RESULT_TIMEOUT);
    EXPECT_STREQ(e.Message, "The device does not respond");
  }
  EXPECT_EQ(device.Received(nvi::kCommandPort).size() - before, 3u);

  link.SetOption(0x101);
  EXPECT_EQ(fake->Requests(IOCTL_CMD_OPTION).back().input, (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  fake->FailNext(IOCTL_SET_TIMEOUTS, 0xE8010005);
  // The driver's failure comes back as a result code here, and the link still keeps the new value
  // 70; CheckStatus below throws instead.
  EXPECT_EQ(link.SetAnswerTimeout(70), QV_RESULT_DEVICE_ERROR);
  EXPECT_EQ(link.GetAnswerTimeout(), 70u);
  fake->FailNext(IOCTL_CMD_STATUS, 0xE8010010);
  EXPECT_THROW(link.CheckStatus(), QvErrorInfo);
}

}  // namespace
