// Connection of the device object against the emulated interface.

#include <arpa/inet.h>

#include <atomic>
#include <thread>
#include <vector>

#include "DeviceFixture.h"
#include "LinkUDP.h"
#include "QvDeviceList.h"
#include "QvResultCode.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Counts reset callbacks and hands a chosen result back to the device. The count is atomic, so it
// may be raised on another thread than the test's.
struct Counter {
  std::atomic<int> resets{0};
  uint32_t result = 0;
  // A static function, because the device takes a plain function pointer. The counter comes back
  // through the context pointer given at registration.
  static uint32_t OnReset(void* context, QvDevice::CallbackId id) {
    auto* c = static_cast<Counter*>(context);
    if (id == QvDevice::CALLBACK_DEVICE_RESET) ++c->resets;
    return c->result;
  }
};

using DeviceConnect = DeviceFixture;

TEST_F(DeviceConnect, CommandOnlyConnectWalksTheWholeSequence) {
  StartEmulator("127.0.10.70");
  Counter counter;
  // Registered before Connect, since the reset is reported while Connect runs.
  device->RegisterCallback(QvDevice::CALLBACK_DEVICE_RESET, &Counter::OnReset, &counter);
  QvConfig config = Config("127.0.10.70");
  // 8160 is 0x1FE0, which appears below as the bytes E0 1F 00 00 and again in register 0x08.
  config.SetPacketSize(8160);
  ASSERT_EQ(device->Connect(config, QvDevice::FLAG_COMMAND_ONLY), 0u) << Message();
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CONNECTED);
  EXPECT_EQ(counter.resets, 1);
  // Reading the flag clears it, so the second read must give false.
  EXPECT_TRUE(device->GetChangedStatus());
  EXPECT_FALSE(device->GetChangedStatus());

  // The sequence on the command port, request by request (ids 1 to 7).
  const std::vector<Bytes> expected{
      {0x04, 0x01, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00},              // register 0, accepting a reset answer
      {0x07, 0x01, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00},  // CFG_RESET := 1
      {0x05, 0x01, 0x03, 0x00, 0x04, 0x00, 0x08, 0x00, 0x00, 0x00, 0xE0, 0x1F, 0x00, 0x00},  // packet size 8160
      {0x05, 0x01, 0x04, 0x00, 0x04, 0x00, 0x3C, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01, 0x00},  // acknowledge 0x10003
      {0x09, 0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},                          // identity query
      {0x04, 0x01, 0x06, 0x00, 0x04, 0x00, 0xF0, 0x00, 0x00, 0x00},                          // capabilities
  };
  std::vector<Bytes> got;
  for (const auto& d : emulator->Received(nvi::kCommandPort)) got.push_back(d.bytes);
  // Comparing the whole lists catches an extra, missing or reordered request. The mask check after
  // it is just as strict: each value adds one bit to the value before, such as 0x3 to 0x10003.
  EXPECT_EQ(got, expected);
  // Ten mask exchanges on the interrupt port, after the acknowledge.
  EXPECT_EQ(emulator->MaskHistory(),
            (std::vector<uint32_t>{0x2, 0x3, 0x10003, 0x10023, 0x10033, 0x10133, 0x10333, 0x10733, 0x10F33, 0x11F33}));
  EXPECT_FALSE(emulator->ResetFlag());
  EXPECT_EQ(emulator->PeekRegister(0x08), 8160u);

  EXPECT_EQ(device->Disconnect(), 0u);
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CLOSED);
  EXPECT_TRUE(device->GetChangedStatus());
  // A second Disconnect still reports success.
  EXPECT_EQ(device->Disconnect(), 0u);
  EXPECT_FALSE(device->GetChangedStatus());  // only the first sets it
  EXPECT_FALSE(device->IsConnected());
  // The code is returned even when no structure is passed to fill.
  EXPECT_EQ(device->GetErrorInfo(nullptr), QV_RESULT_NOT_CONNECTED);
  EXPECT_EQ(Message(), "Not connected");
}

}  // namespace
