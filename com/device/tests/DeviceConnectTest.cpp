// Connection of the device object against the emulated interface.

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "DeviceFixture.h"
#include "IntLink.h"
#include "LinkUDP.h"
#include "QvDeviceList.h"
#include "QvResultCode.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Context for the reset callback: counts the resets and holds the value the callback hands back to
// the device. The counter is atomic so that it stays right whichever thread makes the call.
struct Counter {
  std::atomic<int> resets{0};
  uint32_t result = 0;
  // Static, because the device stores a plain function pointer; the registered context leads back
  // to the object.
  static uint32_t OnReset(void* context, QvDevice::CallbackId id) {
    auto* c = static_cast<Counter*>(context);
    if (id == QvDevice::CALLBACK_DEVICE_RESET) ++c->resets;
    return c->result;
  }
};

using DeviceConnect = DeviceFixture;

// Compares the raw datagrams the emulator logged with a fixed list, so a change in the order, the
// ids or the flags of the connect sequence shows up here.
TEST_F(DeviceConnect, CommandOnlyConnectWalksTheWholeSequence) {
  StartEmulator("127.0.10.70");
  Counter counter;
  device->RegisterCallback(QvDevice::CALLBACK_DEVICE_RESET, &Counter::OnReset, &counter);
  QvConfig config = Config("127.0.10.70");
  // 8160 is 0x1FE0, which appears as E0 1F 00 00 in the third expected request and again in
  // register 0x08 below.
  config.SetPacketSize(8160);
  ASSERT_EQ(device->Connect(config, QvDevice::FLAG_COMMAND_ONLY), 0u) << Message();
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CONNECTED);
  EXPECT_EQ(counter.resets, 1);
  // Reading the status clears it: the first call reports the change of state, the second has
  // nothing new.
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
  // Just the bytes are compared; the sender's address and port in the log differ from run to run.
  std::vector<Bytes> got;
  for (const auto& d : emulator->Received(nvi::kCommandPort)) got.push_back(d.bytes);
  EXPECT_EQ(got, expected);
  // Ten mask exchanges on the interrupt port, after the acknowledge.
  EXPECT_EQ(emulator->MaskHistory(),
            (std::vector<uint32_t>{0x2, 0x3, 0x10003, 0x10023, 0x10033, 0x10133, 0x10333, 0x10733, 0x10F33, 0x11F33}));
  // The emulator's reset flag must be down after the sequence, or later requests would be answered
  // with a reset.
  EXPECT_FALSE(emulator->ResetFlag());
  EXPECT_EQ(emulator->PeekRegister(0x08), 8160u);

  EXPECT_EQ(device->Disconnect(), 0u);
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CLOSED);
  EXPECT_TRUE(device->GetChangedStatus());
  // A second Disconnect is harmless and returns 0, but must not report another change of state.
  EXPECT_EQ(device->Disconnect(), 0u);
  EXPECT_FALSE(device->GetChangedStatus());  // only the first sets it
  // After Disconnect the query does not reopen the links; it returns false and leaves its reason
  // in the error info checked next.
  EXPECT_FALSE(device->IsConnected());
  EXPECT_EQ(device->GetErrorInfo(nullptr), QV_RESULT_NOT_CONNECTED);
  EXPECT_EQ(Message(), "Not connected");
}

}  // namespace

namespace {

// Stands in for the host's adapter list, so the subnet check sees known addresses whatever machine
// runs the test.
class FixedAdapters : public HostAdapterSource {
 public:
  explicit FixedAdapters(std::vector<HostAdapterInfo> list) : list_(std::move(list)) {}
  std::vector<HostAdapterInfo> ListAdapters() override { return list_; }

 private:
  std::vector<HostAdapterInfo> list_;
};

// Counts the logged requests that are a bare 10-byte header with command 0x09 and address 0, the
// same form as the identity query in the sequence above.
size_t IdentityQueries(const nvi::EmuDevice& emulator) {
  size_t n = 0;
  for (const auto& d : emulator.Received(nvi::kCommandPort))
    if (d.bytes.size() == 10 && d.bytes[0] == 0x09 && d.bytes[6] == 0x00 && d.bytes[7] == 0x00) ++n;
  return n;
}

// The selection is tested before anything is taken from the configuration, so the state stays
// CLOSED and register access is refused.
TEST_F(DeviceConnect, NoSelectedDevice) {
  QvConfig config = Config("127.0.10.71");
  config.GoNext();  // entries, none selected
  EXPECT_EQ(device->Connect(config, 0), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(), "No selected device");
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CLOSED);
  uint32_t v = 0;
  EXPECT_EQ(device->ReadRegisters(0, &v, 1, 0), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(Message(), "Invalid State");
}

// Without a command link the device cannot be asked, so the channel count and the capabilities
// must come from defaults: one channel, two pulse generators, no timestamp counter.
TEST_F(DeviceConnect, DataOnlyAssumesOneChannelAndAsksNothing) {
  StartEmulator("127.0.10.72");
  ASSERT_EQ(device->Connect(Config("127.0.10.72"), QvDevice::FLAG_DATA_ONLY), 0u) << Message();
  EXPECT_EQ(device->GetChannelCount(), 1);
  EXPECT_EQ(device->GetChannel(0).GetName(), "Channel 0");
  EXPECT_EQ(IdentityQueries(*emulator), 0u);
  EXPECT_EQ(device->GetPulseGeneratorCount(), 2);
  EXPECT_FALSE(device->GetCapabilities().hasTimestampCounter);
}

// The channel list is read once per device object and kept; the compatibility check asks again at
// each connect. That gives 2 identity queries after the first connect and 3 after the second.
TEST_F(DeviceConnect, ChannelsComeFromTheIdentityOnceAndBadIndexesGiveTheInvalidChannel) {
  nvi::EmuOptions options;
  options.identity.channelCount = 2;
  StartEmulator("127.0.10.73", options);
  QvConfig config = Config("127.0.10.73");
  ASSERT_EQ(device->Connect(config, 0), 0u) << Message();
  EXPECT_EQ(device->GetChannelCount(), 2);
  EXPECT_EQ(device->GetChannel(1).GetName(), "Channel 1");
  // Index 5 is outside the two channels. The caller gets a placeholder with ID 0xFFFF instead of a
  // failure, so the result can be used without a test for null.
  EXPECT_EQ(device->GetChannel(5).GetID(), 0xFFFF);
  EXPECT_EQ(device->GetChannel(5).GetName(), "Invalid channel");
  // One query for the channels, one for the compatibility check; a second
  // connect asks only for the latter.
  EXPECT_EQ(IdentityQueries(*emulator), 2u);
  // The master writes the multicast base port (0 without multicast).
  EXPECT_EQ(emulator->ConfigWrites().back(), (std::pair<uint16_t, uint16_t>{6, 0}));
  // Connects again without a Disconnect in between.
  ASSERT_EQ(device->Connect(config, 0), 0u) << Message();
  EXPECT_EQ(device->GetChannelCount(), 2);
  EXPECT_EQ(IdentityQueries(*emulator), 3u);
}

// Module 7 with vendor 5 must be refused, and the refusal closes the device fully, unlike a
// timeout, which leaves it CONFIGURED.
TEST_F(DeviceConnect, IncompatibleDeviceIsRefused) {
  nvi::EmuOptions options;
  options.identity.moduleId = 7;
  options.identity.vendorId = 5;
  StartEmulator("127.0.10.74", options);
  EXPECT_EQ(device->Connect(Config("127.0.10.74"), QvDevice::FLAG_COMMAND_ONLY), QV_RESULT_NOT_SUPPORTED);
  EXPECT_EQ(Message(), "Device is not compatible with software version");
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CLOSED);
  // Vendor 23 alone is enough.
  device = std::make_unique<QvDevice>();
  // The first emulator must release the address before a second one with the new identity can take
  // it.
  emulator.reset();
  options.identity.vendorId = 23;
  StartEmulator("127.0.10.74", options);
  EXPECT_EQ(device->Connect(Config("127.0.10.74"), QvDevice::FLAG_COMMAND_ONLY), 0u) << Message();
}

// Feeds the emulator one capability word per case and compares the decoded record. Bit 31 decides
// whether the word counts at all.
TEST_F(DeviceConnect, CapabilityWordDecoding) {
  struct Case {
    uint32_t word;
    uint8_t moduleId;
    unsigned short pulse;
    struct {
      uint16_t rescalerCount, rescalerSizeKind, delayerCount, counterCount;
      bool hasDebouncing, hasTimestampCounter, hasTimestampTriggers, hasGpioFunctionSelect;
    } expected;
  } cases[] = {
      {0x80000000, 4, 0, {0, 0, 0, 0, false, true, false, false}},
      {0x82855353, 4, 3, {5, 1, 3, 5, true, true, true, true}},
      {0x00000007, 4, 2, {0, 0, 0, 0, false, false, false, false}},  // bit 31 clear: defaults stay
      {0x00000000, 2, 2, {0, 0, 0, 0, false, false, false, true}},   // module 2: function select
  };
  int n = 0;
  for (const Case& c : cases) {
    nvi::EmuOptions options;
    options.connectInfo = c.word;
    options.identity.moduleId = c.moduleId;
    const std::string address = "127.0.10." + std::to_string(75 + n++);
    // Both ends are replaced: a fresh device carries over no channels or capabilities from the
    // previous case.
    emulator.reset();
    device = std::make_unique<QvDevice>();
    StartEmulator(address.c_str(), options);
    ASSERT_EQ(device->Connect(Config(address.c_str()), QvDevice::FLAG_COMMAND_ONLY), 0u) << Message();
    const DeviceCapabilityRecord r = device->GetCapabilities();
    EXPECT_EQ(device->GetPulseGeneratorCount(), c.pulse) << std::hex << c.word;
    EXPECT_EQ(r.rescalerCount, c.expected.rescalerCount);
    EXPECT_EQ(r.rescalerSizeKind, c.expected.rescalerSizeKind);
    EXPECT_EQ(r.delayerCount, c.expected.delayerCount);
    EXPECT_EQ(r.counterCount, c.expected.counterCount);
    EXPECT_EQ(r.hasDebouncing, c.expected.hasDebouncing);
    EXPECT_EQ(r.hasTimestampCounter, c.expected.hasTimestampCounter);
    EXPECT_EQ(r.hasTimestampTriggers, c.expected.hasTimestampTriggers);
    EXPECT_EQ(r.hasGpioFunctionSelect, c.expected.hasGpioFunctionSelect) << std::hex << c.word;
    EXPECT_EQ(r.connectFlags, QvDevice::FLAG_COMMAND_ONLY);
    EXPECT_EQ(r.macAddress, "00-50-C2-10-00-01");
  }
}

// Three connects that fail at different points: the subnet check, the binding of the link, and the
// conversion of the address text.
TEST_F(DeviceConnect, SubnetRefusalLeavesTheDeviceConfigured) {
  const QvAdapterID nic(0x00, 0x50, 0xC2, 0x77, 0x00, 0x09);
  HostAdapterInfo adapter;
  adapter.id = nic;
  adapter.address = inet_addr("127.0.0.1");
  adapter.mask = inet_addr("255.255.255.255");
  LinkUDP::SetHostAdapterSource(std::make_shared<FixedAdapters>(std::vector<HostAdapterInfo>{adapter}));
  StartEmulator("127.0.10.80");
  QvConfig config = Config("127.0.10.80");
  config.SetAdapterID(nic);
  EXPECT_EQ(device->Connect(config, QvDevice::FLAG_COMMAND_ONLY), QV_RESULT_NETWORK_ERROR);
  EXPECT_EQ(Message(),
            "The IP addresses of the adapter and the device are not on the same subnet!\n\nPlease verify your "
            "network configuration!\n\nThe general rule is: ( Source IP & Subnet mask ) = ( Destination IP & "
            "Subnet mask )");
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CONFIGURED);
  // The refused connect had already stored the configuration, and IsConnected opens the links from
  // it without repeating the subnet check.
  EXPECT_TRUE(device->IsConnected());  // opens the links anyway
  // The source is static and so shared by all tests in the process; null takes the fixed list out
  // again.
  LinkUDP::SetHostAdapterSource(nullptr);
  // An adapter the host does not have passes the check (address and mask 0).
  config.SetAdapterID(QvAdapterID(1, 2, 3, 4, 5, 6));
  device = std::make_unique<QvDevice>();
  EXPECT_EQ(device->Connect(config, QvDevice::FLAG_COMMAND_ONLY), QV_RESULT_NETWORK_ERROR);
  EXPECT_EQ(Message(), "Cannot get host address");  // the check passed; the link could not bind
  // A malformed bracketed address is the conversion's error.
  QvConfig bad = Config("10.0.0");
  EXPECT_EQ(device->Connect(bad, 0), QV_RESULT_BAD_ADDRESS);
  EXPECT_EQ(Message(), "Invalid numerical IP address");
}

// Follows the callback count through a reset: 1 after the connect, still 1 when the reset is
// noticed, 2 once the links are reopened, and 2 from then on.
TEST_F(DeviceConnect, DeviceResetAnswerFallsBackAndTheNextOpeningRaisesTheCallbackOnce) {
  StartEmulator("127.0.10.81");
  Counter counter;
  device->RegisterCallback(QvDevice::CALLBACK_DEVICE_RESET, &Counter::OnReset, &counter);
  ASSERT_EQ(device->Connect(Config("127.0.10.81"), QvDevice::FLAG_COMMAND_ONLY), 0u) << Message();
  ASSERT_EQ(counter.resets, 1);
  emulator->SetResetFlag(true);
  // Accepted with REQ_FLAG_EXPECT_RESET, no change of state.
  EXPECT_EQ(device->WriteRegister(0x20, 1, 0x10000000), 0u);
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CONNECTED);
  // The same write without the flag reports the reset and drops the device to CONFIGURED, so the
  // read below is refused without a new opening.
  EXPECT_EQ(device->WriteRegister(0x20, 1, 0), QV_RESULT_DEVICE_RESET);
  EXPECT_EQ(Message(), "Device reset");
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CONFIGURED);
  uint32_t v = 0;
  EXPECT_EQ(device->ReadRegisters(0x20, &v, 1, 0), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(counter.resets, 1);
  // This query has a side effect: in the CONFIGURED state it opens the links again, and that is
  // what raises the callback.
  EXPECT_TRUE(device->IsConnected());
  EXPECT_EQ(counter.resets, 2);
  EXPECT_EQ(device->ReadRegisters(0x20, &v, 1, 0), 0u);
  // Already connected, so nothing is opened and the count must not move.
  EXPECT_TRUE(device->IsConnected());
  EXPECT_EQ(counter.resets, 2);  // exactly once
}

// The callback's return value is not a veto: the connect goes on and succeeds.
TEST_F(DeviceConnect, ACallbackThatReturnsNonZeroStillConnects) {
  StartEmulator("127.0.10.82");
  Counter counter;
  counter.result = 1;
  device->RegisterCallback(QvDevice::CALLBACK_DEVICE_RESET, &Counter::OnReset, &counter);
  EXPECT_EQ(device->Connect(Config("127.0.10.82"), QvDevice::FLAG_COMMAND_ONLY), 0u) << Message();
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CONNECTED);
}

TEST_F(DeviceConnect, FailedGetterOrCapabilityReadFailsTheConnect) {
  StartEmulator("127.0.10.83");
  QvConfig config = Config("127.0.10.83");
  // 2100 characters do not fit the buffer that the connect hands to the getter. The getter's error
  // is passed on and the device stays CLOSED.
  config.SetAddress(std::string(2100, 'a').c_str());
  EXPECT_EQ(device->Connect(config, 0), QV_RESULT_BUFFER_TOO_SMALL);
  EXPECT_EQ(Message(), "The address is longer than the output buffer");
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CLOSED);
  // The capability read goes unanswered: its code, not 0.
  emulator->OnCommand([](nvi::EmuPort&, const nvi::Datagram&, const nvi::WireHeader& h) {
    // Returning true marks the request as handled, so the emulator sends no answer. Only the read
    // of 0xF0, last in the connect sequence, is swallowed; the steps before it succeed.
    return h.command == 4 && h.address == 0xF0;
  });
  EXPECT_EQ(device->Connect(Config("127.0.10.83"), QvDevice::FLAG_COMMAND_ONLY), QV_RESULT_TIMEOUT);
  // Failing this late still leaves the configuration in place, in contrast to the getter failure
  // above.
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CONFIGURED);
}

TEST_F(DeviceConnect, SilentDeviceAndConfigurationTimeouts) {
  StartEmulator("127.0.10.84");
  emulator->SetSilent(true);
  // Set to a value unlike the configuration's 30, to show which of the two wins.
  device->SetAnswerTimeOut(500);
  EXPECT_EQ(device->Connect(Config("127.0.10.84", 30), QvDevice::FLAG_COMMAND_ONLY), QV_RESULT_TIMEOUT);
  EXPECT_EQ(Message(), "The device does not respond");
  EXPECT_EQ(device->GetAnswerTimeOut(), 30u);  // replaced by the configuration's
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CONFIGURED);
  // The connect gives up after three datagrams, none of them answered.
  EXPECT_EQ(emulator->Received(nvi::kCommandPort).size(), 3u);
}

// Covers the getters and setters that work on an open command link, comparing them with the
// emulator's registers where possible.
TEST_F(DeviceConnect, PacketSizeIdentityAndDataGenerator) {
  StartEmulator("127.0.10.85");
  ASSERT_EQ(device->Connect(Config("127.0.10.85"), QvDevice::FLAG_COMMAND_ONLY), 0u) << Message();
  EXPECT_EQ(device->SetPacketSize(100), QV_RESULT_INVALID_ARGUMENT);
  // The two getters differ after a refused size: this one returns the 100 that was asked for,
  // while the one with a pointer gives the link's 1440.
  EXPECT_EQ(device->GetPacketSize(), 100u);
  uint32_t size = 0;
  EXPECT_EQ(device->GetPacketSize(&size), 0u);
  EXPECT_EQ(size, 1440u);  // the link kept its size
  // Starts at 9 so that the expected 0 proves the value was written.
  unsigned char d = 0, m = 0, s = 9;
  EXPECT_EQ(device->GetId(&d, &m, &s), 0u);
  EXPECT_EQ(d, 1);
  EXPECT_EQ(m, 4);
  EXPECT_EQ(s, 0);
  // One byte for each output of GetDeviceInfo, in parameter order, so the whole identity can be
  // compared as a block.
  unsigned char o[17] = {};
  EXPECT_EQ(device->GetDeviceInfo(&o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &o[6], &o[7], &o[8], &o[9], &o[10], &o[11],
                                  &o[12], &o[13], &o[14], &o[15], &o[16]),
            0u);
  // 127.0.10.85 in bytes 10 to 13: the address the emulator took.
  Bytes identity{1, 4, 0, 23, 0x00, 0x50, 0xC2, 0x10, 0x00, 0x01, 127, 0, 10, 85, 3, 0, 1};
  // inet_addr returns network order, so copying its bytes puts the first number of the address
  // first, as in the identity record.
  const uint32_t taken = inet_addr(Address("127.0.10.85").c_str());
  std::memcpy(&identity[10], &taken, 4);
  EXPECT_EQ(Bytes(o, o + 17), identity);
  // Each output is optional: with all of them null the call still succeeds.
  EXPECT_EQ(device->GetDeviceInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            0u);
  bool on = true;
  EXPECT_EQ(device->SetDataGenEnable(true), 0u);
  // Enabling sets register 0x04 to 0x2 and disabling brings it back to 0.
  EXPECT_EQ(emulator->PeekRegister(0x04), 0x2u);
  EXPECT_EQ(device->GetDataGenEnable(&on), 0u);
  EXPECT_TRUE(on);
  EXPECT_EQ(device->SetDataGenEnable(false), 0u);
  EXPECT_EQ(emulator->PeekRegister(0x04), 0x0u);
  // The connect and the calls above have used up ids from 1 on, so the next one must have moved
  // past it.
  EXPECT_NE(device->GetNextRequestID(), 1);
}

// The configuration is accepted before the driver link fails to open, hence CONFIGURED and not
// CLOSED.
TEST_F(DeviceConnect, DriverModeWithoutADriver) {
  QvConfig config = Config("127.0.10.86");
  config.SetAccessMode(QvConfig::MODE_DRV);
  EXPECT_EQ(device->Connect(config, QvDevice::FLAG_COMMAND_ONLY), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(), "Adapter ID does not exist");
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CONFIGURED);
}

TEST_F(DeviceConnect, DeviceListFollowsConstructionAndDestruction) {
  // The list is shared by the whole process, so the counts are checked against this starting value
  // and not against fixed numbers.
  const uint16_t before = QvDeviceList::GetDeviceCount();
  // Starts at 99 so that a lookup which does not write the index cannot pass unnoticed.
  uint16_t index = 99;
  EXPECT_EQ(QvDeviceList::FindDevice(*device, index), 0u);
  EXPECT_EQ(&QvDeviceList::GetDevice(index), device.get());
  {
    QvDevice second;
    EXPECT_EQ(QvDeviceList::GetDeviceCount(), before + 1);
    // The constructor has already entered the device, so adding it by hand is refused as a
    // duplicate. Leaving the block removes it again.
    EXPECT_EQ(QvDeviceList::AddDevice(&second), QV_RESULT_INVALID_ARGUMENT);
  }
  EXPECT_EQ(QvDeviceList::GetDeviceCount(), before);
  // Serves purely as an address that is not in the list. There is no QvDevice behind it, so
  // RemoveDevice must compare pointers without following them.
  QvDevice* gone = reinterpret_cast<QvDevice*>(&index);
  EXPECT_EQ(QvDeviceList::RemoveDevice(gone), QV_RESULT_NOT_FOUND);
}

// The handler is installed after the connect, so the sequence itself gets a proper identity and
// just the later query meets the bad answer.
TEST_F(DeviceConnect, MalformedOrMissingIdentityAnswersGive19WithTheirOwnMessage) {
  StartEmulator("127.0.10.87");
  ASSERT_EQ(device->Connect(Config("127.0.10.87"), QvDevice::FLAG_COMMAND_ONLY), 0u) << Message();
  emulator->OnCommand([](nvi::EmuPort& port, const nvi::Datagram& d, const nvi::WireHeader& h) {
    if (h.command != 9 || h.address != 0) return false;
    // Bytes 2 and 3 repeat the request's id, so the answer is matched to the query and is refused
    // for its content. Byte 4 gives the payload length, 18, which agrees with the bytes that
    // follow.
    Bytes answer{0x09, 0x00, d.bytes[2], d.bytes[3], 18, 0x00, 0x00, 0x00, 0x00, 0x00};
    answer.resize(10 + 18, 0x01);  // 18 payload bytes
    port.SendTo(d.from, answer);
    // True keeps the emulator from adding its own, valid answer; the false above leaves other
    // requests to it.
    return true;
  });
  unsigned char channels = 0;
  EXPECT_EQ(device->GetDeviceInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &channels),
            QV_RESULT_NETWORK_ERROR);
  EXPECT_EQ(Message(), "The device gave no valid answer to the identity query");
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CONNECTED);  // no fallback of its own
  // With the link closed the query cannot be sent at all, yet the caller gets the same code as for
  // a bad answer.
  device->Disconnect();
  EXPECT_EQ(device->GetDeviceInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &channels),
            QV_RESULT_NETWORK_ERROR);  // no command link
}

TEST_F(DeviceConnect, MulticastMasterWritesTheBasePortAndTheInterruptLinkListensBelowIt) {
  // Collects the names of the socket options that the links try to set, in order of the calls.
  std::vector<int> options;
  LinkUDP::SetSocketOptionObserver([&](int, int name, const void*, socklen_t) {
    options.push_back(name);
    return true;  // recorded only: no group traffic in tests
  });
  StartEmulator("127.0.10.88");
  QvConfig config = Config("127.0.10.88");
  config.SetMulticast(true, true);
  // Base port 16 + 256 x 4 = 1040 (every local address binds it): a group a
  // run beside this one holds is traded for another of its last field.
  const std::string group = TestLoopbackAddress::Own("239.1.16.4", "239.1.16.", 5, 99);
  // The group in use may differ from the one asked for, so the port is worked out from its last
  // field: 7 would give 16 + 256 x 7 = 1808, with the interrupt link on 1807.
  const int base = 16 + 256 * std::stoi(group.substr(group.rfind('.') + 1));
  config.SetMulticastAddress(("[" + group + "]").c_str());
  ASSERT_EQ(device->Connect(config, 0), 0u) << Message();
  EXPECT_EQ(emulator->ConfigWrites().back(), (std::pair<uint16_t, uint16_t>{6, static_cast<uint16_t>(base)}));
  EXPECT_EQ(static_cast<IntLinkUDP*>(device->InterruptLink())->Socket().GetLocalPort(), base - 1);
  // The interrupt link joins (and the data link of channel 0 with it).
  const auto joins = std::count(options.begin(), options.end(), IP_ADD_MEMBERSHIP);
  EXPECT_GE(joins, 1);
  // Joins are the sole options seen so far; any other name in the list would make the sizes
  // differ.
  EXPECT_EQ(static_cast<size_t>(joins), options.size());
  EXPECT_EQ(emulator->MaskHistory().size(), 10u);  // the master takes interrupts
  device->Disconnect();
  // Each join must be matched by a drop when the links close.
  EXPECT_EQ(std::count(options.begin(), options.end(), IP_DROP_MEMBERSHIP), joins);
  // The observer refers to the local vector, so it is taken out before the vector goes out of
  // scope.
  LinkUDP::SetSocketOptionObserver(nullptr);
}

// Both texts are needed to set the address, so a bad one must stop the connect before a single
// datagram leaves; the empty log at the end proves it.
TEST_F(DeviceConnect, SetIpOnConnectChecksTheTextsBeforeTheLinksOpen) {
  StartEmulator("127.0.10.89");
  QvConfig config = Config("127.0.10.89");
  config.SetAddress("[127.0.10.89");  // readable for the subnet check, not as "[%d.%d.%d.%d]"
  EXPECT_EQ(device->Connect(config, QvDevice::FLAG_SET_IP_ON_CONNECT | QvDevice::FLAG_COMMAND_ONLY),
            QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(), "Invalid IP address format for QvDevice::FLAG_SET_IP_ON_CONNECT");
  EXPECT_EQ(device->GetLinkState(), LINK_STATE_CONFIGURED);
  // Built by hand instead of through Config, with a well-formed address but no MAC address set, so
  // the check gets past the first text and fails on the second.
  QvConfig noMac;
  noMac.AddDevice();
  noMac.SetAddress("[127.0.10.89]");
  EXPECT_EQ(device->Connect(noMac, QvDevice::FLAG_SET_IP_ON_CONNECT | QvDevice::FLAG_COMMAND_ONLY),
            QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(), "Invalid MAC address format for QvDevice::FLAG_SET_IP_ON_CONNECT");
  EXPECT_TRUE(emulator->Received(nvi::kCommandPort).empty());
}

}  // namespace
