// Registers, configuration words, resets, I2C, the driver pass-through and
// callbacks of the device object against the emulated interface.

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "DeviceFixture.h"
#include "EmuI2C.h"
#include "FakeDriver.h"
#include "LinkDrv.h"
#include "LinkUDP.h"
#include "QvResultCode.h"
#include "QvResultEvent.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The counter is atomic, so the test thread can read it whichever thread the callback arrives on.
struct Resets {
  std::atomic<int> count{0};
  static uint32_t On(void* context, QvDevice::CallbackId) {
    ++static_cast<Resets*>(context)->count;
    return 0;
  }
};

// Collects host PC interrupts reaching the status callback.
struct HostInterrupts {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::pair<uint32_t, uint32_t>> calls;
  // While this is true, On waits before recording anything, which lets a test act as a slow
  // callback.
  std::atomic<bool> hold{false};
  static uint32_t On(void* context, QvDevice::CallbackId id, uint32_t value, QvDevice::InterruptStatus status) {
    auto* h = static_cast<HostInterrupts*>(context);
    EXPECT_EQ(id, QvDevice::CALLBACK_HOST_PC_INTERRUPT);
    while (h->hold) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The lock is taken after the hold loop, so a stalled callback does not block Count or
    // WaitFor, and a stalled call is not yet in the list.
    std::lock_guard<std::mutex> lock(h->m);
    h->calls.emplace_back(value, status.value);
    h->cv.notify_all();
    return 0;
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(m);
    return calls.size();
  }
  // The count n is cumulative, because nothing clears the list: a test that has seen 1 call and
  // expects 10 more waits for 11. Calls that came before the wait are counted too. Gives false if
  // fewer than n have arrived after five seconds.
  bool WaitFor(size_t n) {
    std::unique_lock<std::mutex> lock(m);
    return cv.wait_for(lock, std::chrono::seconds(5), [&] { return calls.size() >= n; });
  }
};

struct Simple {
  std::atomic<int> calls{0};
  static uint32_t On(void* context, QvDevice::CallbackId id) {
    // Other callback ids are ignored, so the count stands for host PC interrupts alone.
    if (id == QvDevice::CALLBACK_HOST_PC_INTERRUPT) ++static_cast<Simple*>(context)->calls;
    return 0;
  }
};

// The callback contexts outlive the device (reset in TearDown).
struct DeviceRegisters : DeviceFixture {
  Resets resets;
  HostInterrupts host;
  Simple simple;

  // The emulator is started first so that the device finds it. A failed ASSERT in a helper leaves
  // just the helper, and the calling test body goes on.
  void Connect(const char* address, uint32_t flags = QvDevice::FLAG_COMMAND_ONLY) {
    StartEmulator(address);
    ASSERT_EQ(device->Connect(Config(address), flags), 0u) << Message();
  }
};

TEST_F(DeviceRegisters, RegisterAndConfigurationAccess) {
  Connect("127.0.10.90");
  const uint32_t values[2] = {0x00C80064, 0x00090003};
  EXPECT_EQ(device->WriteRegisters(0x20, values, 2, 0), 0u);
  uint32_t back[2] = {};
  EXPECT_EQ(device->ReadRegisters(0x20, back, 2, 0), 0u);
  EXPECT_EQ(back[0], 0x00C80064u);
  EXPECT_EQ(device->WriteRegister(0x64, 0x00030001, 0), 0u);
  // Looks into the emulator directly, so the write is checked without relying on the device's own
  // read path.
  EXPECT_EQ(emulator->PeekRegister(0x64), 0x00030001u);
  const unsigned short words[2] = {7, 8};
  EXPECT_EQ(device->WriteConfigs(10, words, 2, 0), 0u);
  EXPECT_EQ(device->WriteConfig(12, 9, 0), 0u);
  unsigned short w[3] = {};
  // Reads three words from 10 on: 7 and 8 come from the block write and 9 from the single write to
  // 12, so w[2] proves that both writes use the same addressing.
  EXPECT_EQ(device->ReadConfigs(10, w, 3, 0), 0u);
  EXPECT_EQ(w[2], 9);
  EXPECT_EQ(device->SetInterPacketDelay(25), 0u);
  unsigned short delay = 0;
  EXPECT_EQ(device->GetInterPacketDelay(delay), 0u);
  EXPECT_EQ(delay, 25);
  // Counted just before the write, so that before + 1 below can be met by this one request. The
  // write does not wait for an answer, so the emulator may see it after the call has returned.
  const size_t before = emulator->Received(nvi::kCommandPort).size();
  EXPECT_EQ(device->WriteRegister(0x20, 5, 0x40000000), 0u);  // sent, not awaited
  ASSERT_TRUE(emulator->WaitForReceived(nvi::kCommandPort, before + 1, 1000));
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CONNECTED);
}

TEST_F(DeviceRegisters, I2CTransfers) {
  StartEmulator("127.0.10.91");
  // The I2C emulation is attached before the device connects.
  nvi::EmuI2C i2c(*emulator);
  i2c.SetDeviceBytes(0x50, 0xA5, 0x5A);
  ASSERT_EQ(device->Connect(Config("127.0.10.91"), QvDevice::FLAG_COMMAND_ONLY), 0u) << Message();
  const uint8_t data[2] = {0x12, 0x34};
  EXPECT_EQ(device->I2CWrite(0x50, data, 2), 0u);
  uint8_t got[2] = {};
  EXPECT_EQ(device->I2CRead(0x50, got, 1), 0u);
  // One word is expected per transfer. The address 0x50 shifted left by one gives 0xA0 for the
  // write, and 0xA1 with the read bit set. The data bytes 0x12 and 0x34 fill the word from its
  // lowest byte up, which gives 0x3412.
  EXPECT_EQ(i2c.Requests(), (std::vector<uint32_t>{0xC0A03412, 0x80A10000}));
  EXPECT_EQ(got[0], 0xA5);
  EXPECT_EQ(i2c.Written(0x50), (Bytes{0x12, 0x34}));
  EXPECT_EQ(device->I2CRead(0x50, got, 2), 0u);
  EXPECT_EQ(got[1], 0x5A);

  // Far more busy answers than the device is ready to poll for: it gives up after 101 status reads
  // and reports a timeout.
  i2c.SetBusyReads(1000);
  EXPECT_EQ(device->I2CWrite(0x50, data, 1), QV_RESULT_TIMEOUT);
  EXPECT_EQ(Message(), "I2C Timeout");
  EXPECT_EQ(i2c.StatusReads(), 101u);
  i2c.SetOverflow(true);
  EXPECT_EQ(device->I2CRead(0x50, got, 1), QV_RESULT_OVERFLOW);
  EXPECT_EQ(Message(), "I2C Overflow error");
  // The overflow ends the polling at the first status read, although the test has not taken back
  // the busy setting. The figure also shows that the count starts again with a new transfer.
  EXPECT_EQ(i2c.StatusReads(), 1u);
  i2c.SetOverflow(false);
  i2c.SetBusyReads(3);
  i2c.SetError(true);
  // Cleared because the earlier reads left 0xA5 here; the check below then proves that the failing
  // read stored the byte itself.
  got[0] = 0;
  EXPECT_EQ(device->I2CRead(0x50, got, 1), QV_RESULT_UNEXPECTED_ERROR);
  EXPECT_EQ(Message(), "Unexpected error from device");
  EXPECT_EQ(got[0], 0xA5);  // the byte is stored even then
  // Three busy answers and the one that ends the wait.
  EXPECT_EQ(i2c.StatusReads(), 4u);
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CONNECTED);  // no state change of its own
}

TEST_F(DeviceRegisters, ResetClosesAndResetModuleRaisesTheCallbackOnce) {
  // Registered before connecting, because connecting raises this callback once too, as the count
  // of 1 below shows.
  device->RegisterCallback(QvDevice::CALLBACK_DEVICE_RESET, &Resets::On, &resets);
  Connect("127.0.10.92");
  ASSERT_EQ(resets.count, 1);
  const size_t before = emulator->Received(nvi::kCommandPort).size();
  EXPECT_EQ(device->ResetModule(), 0u);
  EXPECT_EQ(resets.count, 2);
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CONNECTED);
  auto sent = emulator->Received(nvi::kCommandPort);
  // Exactly one datagram more: ResetModule sends a single command.
  ASSERT_EQ(sent.size(), before + 1);
  EXPECT_EQ(sent.back().bytes[0], 0x09);
  EXPECT_EQ(sent.back().bytes[6], 0x04);
  EXPECT_EQ(sent.back().bytes[7], 0x20);

  EXPECT_EQ(device->ResetLink(), 0u);
  EXPECT_FALSE(emulator->ResetFlag());
  EXPECT_EQ(device->Reset(), 0u);
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CLOSED);
  EXPECT_FALSE(device->IsConnected());
  // ResetModule accounts for one of the four datagrams, which leaves three for ResetLink and
  // Reset. The wait is needed because the emulator may still be taking in the last one when Reset
  // returns.
  ASSERT_TRUE(emulator->WaitForReceived(nvi::kCommandPort, before + 4, 1000));
  EXPECT_TRUE(emulator->ResetFlag());
  // The third byte is taken from the received datagram itself, so its value is left unchecked
  // while the other bytes must match.
  EXPECT_EQ(emulator->Received(nvi::kCommandPort).back().bytes,
            (Bytes{0x05, 0x01, emulator->Received(nvi::kCommandPort).back().bytes[2], 0x00, 0x04, 0x00, 0x04, 0x00,
                   0x00, 0x00, 0x00, 0x00, 0x00, 0x40}));
}

TEST_F(DeviceRegisters, MulticastSlaveRefusesWritesAndReads) {
  LinkUDP::SetSocketOptionObserver([](int, int, const void*, socklen_t) { return true; });
  StartEmulator("127.0.10.93");
  QvConfig config = Config("127.0.10.93");
  // With these arguments the device joins as a slave, which IsMulticastSlave confirms after the
  // connect.
  config.SetMulticast(true, false);
  // Ports 2091-2092 (every local address): a group a run beside this one
  // holds is traded for another.
  config.SetMulticastAddress(("[" + TestLoopbackAddress::Own("239.1.44.8", "239.1.44.", 9, 99) + "]").c_str());
  emulator->SetResetFlag(false);               // the group's master prepared the device
  ASSERT_EQ(device->Connect(config, QvDevice::FLAG_COMMAND_ONLY), 0u) << Message();
  EXPECT_TRUE(device->IsMulticastSlave());
  EXPECT_TRUE(emulator->MaskHistory().empty());  // no mask requests
  // Taken after the connect, so its own traffic does not count; the refused calls below must leave
  // the number unchanged.
  const size_t before = emulator->Received(nvi::kCommandPort).size();
  EXPECT_EQ(device->WriteRegister(0x20, 1, 0), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(Message(), "This mode does not support command operation");
  EXPECT_EQ(device->SetDataGenEnable(true), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(device->SetPacketSize(1440), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(device->Reset(), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(device->ResetModule(), QV_RESULT_STATE_ERROR);
  // The slave check wins here: over plain UDP without multicast the same call gives
  // QV_RESULT_NOT_SUPPORTED instead.
  EXPECT_EQ(device->DeviceIoControl(0x222300, nullptr, 0, nullptr, 0), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(emulator->Received(nvi::kCommandPort).size(), before);  // nothing sent
  // Starts as true so that the false below must have been written by the call, which succeeds even
  // for a slave.
  bool on = true;
  EXPECT_EQ(device->GetDataGenEnable(&on), 0u);
  EXPECT_FALSE(on);
  // The observer is set through a static function and is not tied to this device, so it is taken
  // out again for the tests that follow.
  LinkUDP::SetSocketOptionObserver(nullptr);
}

TEST_F(DeviceRegisters, PassThroughIsRefusedOverUdpAndFallsBackToOpen) {
  device->RegisterCallback(QvDevice::CALLBACK_DEVICE_RESET, &Resets::On, &resets);
  Connect("127.0.10.94");
  EXPECT_EQ(device->DeviceIoControl(0x222300, nullptr, 0, nullptr, 0), QV_RESULT_NOT_SUPPORTED);
  EXPECT_EQ(Message(), "This connection type does not support this function");
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_OPEN);
  EXPECT_TRUE(device->IsConnected());
  // One reset callback came from the connect and the second from the fall back to the open state.
  EXPECT_EQ(resets.count, 2);
}

TEST_F(DeviceRegisters, PassThroughToTheDriver) {
  auto fake = std::make_shared<FakeDriver>();
  const QvAdapterID nic(0x00, 0x50, 0xC2, 0x77, 0x00, 0x03);
  fake->AddInstance(false, nic, inet_addr("127.0.0.1"));
  // The byte count the driver reports, changed later by the test to provoke a mismatch. The
  // handler holds it by reference.
  std::atomic<uint32_t> bytes{4};
  fake->SetHandler([&](const FakeDriverRequest& r, uint8_t* out, uint32_t& returned, bool& pending) {
    // Requests with code 0x222304 stay pending and complete through the event; 0x222300 completes
    // within the call.
    pending = r.code == 0x222304;
    // The copy stops at the caller's buffer, but the full count is still reported. With a buffer
    // of 3 the driver writes 3 bytes and claims 4.
    for (uint32_t i = 0; i < bytes && i < r.outputLength; ++i) out[i] = static_cast<uint8_t>(0xA0 + i);
    returned = bytes;
    return 0u;
  });
  SetDriverBackend(fake);
  StartEmulator("127.0.10.95");
  QvConfig config = Config("127.0.10.95");
  config.SetAccessMode(QvConfig::MODE_DRV);
  // Must equal the identity given to AddInstance, as this is how the connection is matched to the
  // fake driver.
  config.SetAdapterID(nic);
  ASSERT_EQ(device->Connect(config, QvDevice::FLAG_COMMAND_ONLY), 0u) << Message();

  uint8_t out[4] = {};
  const uint8_t in[2] = {1, 2};
  EXPECT_EQ(device->DeviceIoControl(0x222300, in, 2, out, 4), 0u);
  EXPECT_EQ(out[3], 0xA3);
  EXPECT_EQ(fake->Requests(0x222300).back().input, (Bytes{1, 2}));
  // The driver reports 4 bytes for a buffer of 3. The call fails and the link drops to the open
  // state, yet the device still counts as connected.
  EXPECT_EQ(device->DeviceIoControl(0x222300, in, 2, out, 3), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(), "Bad output buffer size");
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_OPEN);
  ASSERT_TRUE(device->IsConnected());

  // Pending: the count is compared when the request completes.
  QvResultEvent event(false, false);
  uint32_t returned = 0;
  EXPECT_EQ(device->DeviceIoControl(0x222304, in, 2, out, 4, &event, &returned), 0u);
  EXPECT_EQ(event.WaitUntilSignaled(2000), 0u);
  EXPECT_EQ(returned, 4u);
  bytes = 2;
  // Now 2 bytes are reported for a buffer of 4, so a count that is too small is an error as well.
  // The call itself returns 0 because the request is pending, and the event carries the failure.
  EXPECT_EQ(device->DeviceIoControl(0x222304, in, 2, out, 4, &event, &returned), 0u);
  EXPECT_EQ(event.WaitUntilSignaled(2000), QV_RESULT_INVALID_ARGUMENT);
  // Unlike the mismatch found within the call, the one found on completion leaves the link
  // connected.
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CONNECTED);
  // The device goes first, while the driver backend and the local count used by its handler still
  // exist.
  device.reset();
  SetDriverBackend(nullptr);
}

TEST_F(DeviceRegisters, HostPcInterruptsReachTheStatusCallbackInOrder) {
  device->RegisterCallback2(QvDevice::CALLBACK_HOST_PC_INTERRUPT, &HostInterrupts::On, &host);
  Connect("127.0.10.96");
  // The first word becomes the callback's value and the second its status.
  emulator->RaiseInterruptWords(0x10000, {100, 0x00050000});
  ASSERT_TRUE(host.WaitFor(1));
  EXPECT_EQ(host.calls[0], (std::pair<uint32_t, uint32_t>{100, 0x00050000}));
  QvDevice::InterruptStatus s;
  s.value = host.calls[0].second;
  // The parts share storage with the value: 0x00050000 holds 5 in the bits from 16 up, which the
  // mask field gives back.
  EXPECT_EQ(s.parts.mask, 0x05);

  // Ten while the callback is busy: afterwards, in order, one call each.
  // (the interrupt link's thread waits meanwhile, and the device repeats).
  host.hold = true;
  for (uint32_t i = 1; i <= 10; ++i) emulator->RaiseInterruptWords(0x10000, {i, 0});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Still the one earlier call, since the held callback waits before it records.
  EXPECT_EQ(host.calls.size(), 1u);
  host.hold = false;
  ASSERT_TRUE(host.WaitFor(11));
  // Entry 0 is the interrupt from before the hold, so interrupt i sits at index i.
  for (uint32_t i = 1; i <= 10; ++i) EXPECT_EQ(host.calls[i].first, i);

  // One word or none: the calendar time and status 0.
  const uint32_t now = static_cast<uint32_t>(std::time(nullptr));
  // The single word 7 is not passed on. The time was read before raising, so the value cannot be
  // smaller, and the margin of 5 matches the longest wait in WaitFor.
  emulator->RaiseInterruptWords(0x10000, {7});
  ASSERT_TRUE(host.WaitFor(12));
  EXPECT_GE(host.calls[11].first, now);
  EXPECT_LE(host.calls[11].first, now + 5);
  EXPECT_EQ(host.calls[11].second, 0u);

  // A simple callback for id 1 removes the status callback.
  device->RegisterCallback(QvDevice::CALLBACK_HOST_PC_INTERRUPT, &Simple::On, &simple);
  emulator->RaiseInterruptWords(0x10000, {8, 0});
  ASSERT_TRUE(emulator->WaitForInterruptsDone(5000));
  // The emulator may be done before the callback has run, so the count is polled for up to a
  // second, 100 times 10 ms.
  for (int i = 0; i < 100 && simple.calls == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(simple.calls, 1);
  EXPECT_EQ(host.calls.size(), 12u);
}

TEST_F(DeviceRegisters, ADeviceDestroyedWhileHostPcInterruptsStreamStopsItsLinksBeforeItsCallbackThread) {
  StartEmulator("127.0.16.1");
  for (int round = 0; round < 3; ++round) {
    device = std::make_unique<QvDevice>();
    device->RegisterCallback2(QvDevice::CALLBACK_HOST_PC_INTERRUPT, &HostInterrupts::On, &host);
    ASSERT_EQ(device->Connect(Config("127.0.16.1"), QvDevice::FLAG_COMMAND_ONLY), 0u) << Message();
    // The list keeps growing over the rounds, so the wait is relative to what is already there.
    const size_t before = host.Count();
    for (uint32_t i = 0; i < 500; ++i) emulator->RaiseInterruptWords(0x10000, {i, 0});
    // Five of the 500 are enough to know that the stream is running; the device is then destroyed
    // with up to 495 still on their way. Nothing is checked afterwards: the test passes if the
    // destruction neither crashes nor hangs.
    ASSERT_TRUE(host.WaitFor(before + 5));
    // The interrupt link goes on queueing while the device goes.
    device.reset();
    // One emulator serves all three rounds, so it is reset before the next device connects.
    emulator->ResetDevice();
  }
}

TEST_F(DeviceRegisters, RegisterCallback2ForDeviceResetClearsItsSimpleCallback) {
  device->RegisterCallback(QvDevice::CALLBACK_DEVICE_RESET, &Resets::On, &resets);
  // Registered under the reset id, but HostInterrupts::On expects the host PC interrupt id, so the
  // id passed to it is checked as well.
  device->RegisterCallback2(QvDevice::CALLBACK_DEVICE_RESET, &HostInterrupts::On, &host);
  Connect("127.0.10.97");
  // Connecting would have raised the simple callback once, so 0 proves that it is gone.
  EXPECT_EQ(resets.count, 0);  // cleared
  emulator->RaiseInterruptWords(0x10000, {3, 4});
  ASSERT_TRUE(host.WaitFor(1));  // and the function serves host PC interrupts
  EXPECT_EQ(host.calls[0].first, 3u);
}

}  // namespace
