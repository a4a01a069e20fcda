// The device's I/O and timing blocks against the emulated interface: the
// register words each operation writes (worked out by hand), read-back, the
// range checks with their messages, the look-up-table load, the rescaler
// arithmetic on measured periods and the timestamp trigger FIFO.

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EmuDevice.h"
#include "EmuIo.h"
#include "IntLink.h"
#include "LinkUDP.h"
#include "QvConfig.h"
#include "QvDevice.h"
#include "QvErrorInfo.h"
#include "testing/TestLoopbackAddress.h"

namespace {

using Writes = std::vector<std::pair<uint32_t, uint32_t>>;

// Capabilities register 0xF0: valid, 4 pulse generators, 1 rescaler, 1
// delayer, 1 counter, debouncing, timestamp triggers, GPIO function select,
// rescaler size kind 0.
constexpr uint32_t kFullDevice = 0x80851114;
// Added to kFullDevice with |, since bit 25 is clear there: 0x80851114 becomes 0x82851114. The
// device then reports a rescaler size of 65535 instead of 4095 and picks other granularity codes
// for the same input.
constexpr uint32_t kSizeKind1 = 1u << 25;

// The text is returned as a std::string, so it stays valid after the local info is gone. It has to
// be read right after the call under test, because the next failing call leaves its own message.
std::string Message(const QvDevice& device) {
  QvErrorInfo info;
  device.GetErrorInfo(&info);
  return info.Message;
}

// ExpectRefused compares this with "QvDevice", so a refusal has to be recorded under that name and
// not just carry the right code and message.
std::string SourceFile(const QvDevice& device) {
  QvErrorInfo info;
  device.GetErrorInfo(&info);
  return info.SourceFile;
}

class DeviceIo : public ::testing::Test {
 protected:
  // GoogleTest runs this once, before the first test of the fixture. Both settings are static, so
  // they hold for the devices of the later tests too and keep waits on failed accesses short.
  static void SetUpTestSuite() {
    QvDevice::SetFallbackPause(0);
    IntLink::SetWaits(200, 100);
  }

  void Start(const char* address, uint32_t connectInfo = kFullDevice, size_t fifoCapacity = 3,
             const char* slaveGroup = nullptr) {
    nvi::EmuOptions options;
    options.address = TestLoopbackAddress::Own(address, "127.0.12.", 100, 199);  // 127.0.12.x: used by no test
    options.connectInfo = connectInfo;
    options.interruptRepeatMs = 50;
    emulator = std::make_unique<nvi::EmuDevice>(options);
    // Built before emulator->Start, so the I/O blocks are attached by the time the emulator begins
    // to answer.
    io = std::make_unique<nvi::EmuIo>(*emulator, fifoCapacity);
    std::string error;
    ASSERT_TRUE(emulator->Start(&error)) << error;
    config.AddDevice();
    // Chosen must be asked with the same address that was given to Own above, so that the
    // configuration points to where the emulator listens. The temporary string lives until the
    // call returns, which keeps c_str() valid for it.
    config.SetAddress(("[" + TestLoopbackAddress::Chosen(address) + "]").c_str());
    config.SetAccessMode(QvConfig::MODE_UDP);
    config.SetAnswerTimeOut(50);
    if (slaveGroup) {
      // A slave only listens to a group (its membership is taken as set) and
      // leaves the preparation of the device to the master.
      emulator->SetResetFlag(false);
      LinkUDP::SetSocketOptionObserver([](int, int, const void*, socklen_t) { return true; });
      config.SetMulticast(true, false);
      // The group sets the interrupt port every local address binds: a group
      // a run beside this one holds is traded for another of its last field.
      const std::string group(slaveGroup + 1, std::strlen(slaveGroup) - 2);
      const std::string prefix = group.substr(0, group.rfind('.') + 1);
      config.SetMulticastAddress(("[" + TestLoopbackAddress::Own(group, prefix, 200, 254) + "]").c_str());
    }
    device.reset(new QvDevice());
    ASSERT_EQ(device->Connect(config, QvDevice::FLAG_COMMAND_ONLY), 0u) << Message(*device);
    ASSERT_EQ(device->GetLinkState(), LINK_STATE_CONNECTED);
    // Whatever Connect wrote stays before the mark, so the first Since() of a test holds just the
    // writes of its own calls.
    Mark();
  }

  // The device goes first, while the emulator is still there to answer it, and io goes before the
  // emulator it was built on. The redirect and the observer are static and would otherwise reach
  // into the next test. Resetting an empty pointer does nothing, so this also works after a Start
  // that ended early or without a bystander.
  void TearDown() override {
    LinkUDP::ResetBroadcastRedirect();
    device.reset();
    LinkUDP::SetSocketOptionObserver(nullptr);
    io.reset();
    emulator.reset();
    bystander.reset();
  }

  // A second emulated device that takes whatever the host broadcasts.
  void StartBystander(const char* address) {
    nvi::EmuOptions options;
    options.address = TestLoopbackAddress::Own(address, "127.0.12.", 100, 199);
    bystander = std::make_unique<nvi::EmuDevice>(options);
    std::string error;
    ASSERT_TRUE(bystander->Start(&error)) << error;
    in_addr target{};
    ::inet_pton(AF_INET, options.address.c_str(), &target);
    // s_addr is in network byte order, as inet_pton stores it. From here on the host's broadcasts
    // go to the bystander, until TearDown resets the redirect.
    LinkUDP::SetBroadcastTarget(target.s_addr);
  }

  // Remembers a position and clears nothing. Since() does not move it, so a test calls Mark()
  // after checking a group of writes; otherwise they turn up again in the next comparison.
  void Mark() { mark = emulator->RegisterWrites().size(); }
  // The register writes the host made since the last Mark.
  Writes Since() const {
    // The list is taken once into a local, because both iterators below must come from the same
    // vector.
    Writes all = emulator->RegisterWrites();
    return Writes(all.begin() + static_cast<std::ptrdiff_t>(mark), all.end());
  }
  // A refusal: the code, the message, nothing written.
  void ExpectRefused(uint32_t result, uint32_t code, const std::string& message) {
    // The device call is an argument of this method, so it has already run and its error is the
    // one read here. Since() must be empty, so a test has to call Mark() after earlier successful
    // writes before it expects a refusal.
    EXPECT_EQ(result, code);
    EXPECT_EQ(Message(*device), message);
    EXPECT_EQ(SourceFile(*device), "QvDevice");
    EXPECT_TRUE(Since().empty());
    Mark();
  }

  // Members are destroyed in reverse order of declaration, so the device and io go before the
  // emulator even without TearDown.
  std::unique_ptr<nvi::EmuDevice> emulator;
  std::unique_ptr<nvi::EmuDevice> bystander;
  std::unique_ptr<nvi::EmuIo> io;
  QvConfig config;
  std::unique_ptr<QvDevice> device;
  // Index into the emulator's list of register writes, at which Since() starts.
  size_t mark = 0;
};

// A typed constant, because SetPulseGenerator is overloaded for a uint8_t mode and a bool trigger
// flag. A plain 2 is an int, which converts equally well to both, and the call would be ambiguous.
const uint8_t kMode2 = 2;

TEST(DeviceIoUnconnected, CountsFlagsAndRefusalsBeforeConnect) {
  QvDevice device;
  EXPECT_EQ(device.GetPulseGeneratorCount(), 2);
  // Before a connection two generators are assumed, so index 2 is the first invalid one. It yields
  // 18 and not 28, which shows that the index is checked before the state of the links.
  EXPECT_EQ(device.SetPulseGenerator(2, 100, 200, 3, true, kMode2), 18u);
  EXPECT_EQ(Message(device), "Invalid Pulse Generator index");
  // Index 0 passes the checks and meets the closed links.
  EXPECT_EQ(device.SetPulseGenerator(0, 100, 200, 3, true, kMode2), 28u);
  EXPECT_EQ(Message(device), "Invalid State");

  EXPECT_EQ(device.GetRescalerCount(), 0);
  EXPECT_EQ(device.GetRescalerSize(), 0u);
  EXPECT_EQ(device.GetDelayerCount(), 0);
  EXPECT_EQ(device.GetCounterCount(), 0);
  EXPECT_FALSE(device.SupportsDebouncing());
  EXPECT_FALSE(device.SupportsGPIOFunctionSelect());
  EXPECT_FALSE(device.SupportsTimestampCounter());
  EXPECT_FALSE(device.SupportsTimestampTriggers());

  uint32_t value = 0;
  // The calls are stored as lambdas and run in the loop below, so that each message is read before
  // the next call replaces it. The faulty look-up table program yields 18 on closed links, so it
  // is parsed before anything is sent.
  const struct {
    std::function<uint32_t()> call;
    uint32_t code;
    const char* message;
  } refusals[] = {
      {[&] { return device.SetRescaler(0, 0, 0, 1, 0, false, 0, 0); }, 18, "Invalid rescaler index"},
      {[&] { return device.SetDelayer(0, 1, 0, 0); }, 18, "Invalid delayer index"},
      {[&] { return device.SetCounter(0, 0, 0, 0, 0); }, 18, "Invalid counter index"},
      {[&] { return device.SetDebouncing(1, 2); }, 18, "Device does not support debouncing"},
      {[&] { return device.SetGPIOFunction(1, 2, 3, 0); }, 26, "Device does not support this function"},
      {[&] { return device.SetTimestampCounterSetValue(5, false); }, 18, "Timestamp counter is not supported"},
      {[&] { return device.GetTimestampCounterCurrentValue(value); }, 18, "Timestamp counter is not supported"},
      {[&] { return device.SetTimestampTrigger(1, 0, 5); }, 18, "Timestamp triggers are not supported"},
      {[&] { return device.ClearTimestampTriggers(); }, 18, "Timestamp triggers are not supported"},
      {[&] { return device.SetGPIOLookUpTable("Q0=(I0"); }, 18, "Error parsing GPIO Look-up table program"},
  };
  for (const auto& r : refusals) {
    EXPECT_EQ(r.call(), r.code) << r.message;
    EXPECT_EQ(Message(device), r.message);
  }

  // Clears the error of the last refusal, so that the 0 at the end proves that the two FIFO
  // queries set none. Without trigger support both return false; a false from
  // IsTimestampTriggerFIFOFull therefore does not mean that there is room.
  device.ClearErrorInfo();
  EXPECT_FALSE(device.IsTimestampTriggerFIFOEmpty());
  EXPECT_FALSE(device.IsTimestampTriggerFIFOFull());
  EXPECT_EQ(device.GetErrorInfo(nullptr), 0u);
}

TEST_F(DeviceIo, PulseGeneratorWordsAndReadBack) {
  Start("127.0.30.10");
  EXPECT_EQ(device->GetPulseGeneratorCount(), 4);
  // Register 0x20 takes the width in the upper half and the delay in the lower: 200 is 0xC8 and
  // 100 is 0x64. Register 0x24 takes the granularity in its low bits, the periodic flag in bit 16
  // and the mode from bit 18 up: 2 << 18 | 1 << 16 | 3 is 0x00090003.
  ASSERT_EQ(device->SetPulseGenerator(0, 100, 200, 3, true, kMode2), 0u);
  EXPECT_EQ(Since(), (Writes{{0x20, 0x00C80064}, {0x24, 0x00090003}}));
  Mark();

  uint16_t delay = 0, width = 0;
  uint8_t granularity = 0, mode = 0;
  // triggered starts as true and periodic as false, the opposite of what is expected, so a call
  // that left them alone would be noticed.
  bool periodic = false, triggered = true;
  ASSERT_EQ(device->GetPulseGenerator(0, delay, width, granularity, periodic, mode), 0u);
  EXPECT_EQ(delay, 100);
  EXPECT_EQ(width, 200);
  EXPECT_EQ(granularity, 3);
  EXPECT_TRUE(periodic);
  EXPECT_EQ(mode, 2);
  ASSERT_EQ(device->GetPulseGenerator(0, delay, width, granularity, periodic, triggered), 0u);
  EXPECT_FALSE(triggered);  // mode 2 is not "triggered"

  // The bool form writes mode 1; generators 1 to 3 have their own registers.
  ASSERT_EQ(device->SetPulseGenerator(1, 1, 2, 0, false, true), 0u);
  ASSERT_EQ(device->SetPulseGenerator(2, 0xFFFF, 0, 0xFF, false, false), 0u);
  // Mode 4 is the highest one accepted: 4 << 18 | 1 << 16 | 1 is 0x00110001. The cast selects the
  // mode overload, for the same reason as kMode2.
  ASSERT_EQ(device->SetPulseGenerator(3, 7, 9, 1, true, static_cast<uint8_t>(4)), 0u);
  EXPECT_EQ(Since(), (Writes{{0x28, 0x00020001},
                             {0x2C, 0x00040000},
                             {0x80, 0x0000FFFF},
                             {0x84, 0x000000FF},
                             {0x88, 0x00090007},
                             {0x8C, 0x00110001}}));
  Mark();
  ASSERT_EQ(device->GetPulseGenerator(1, delay, width, granularity, periodic, triggered), 0u);
  EXPECT_TRUE(triggered);
  EXPECT_EQ(delay, 1);
  EXPECT_EQ(width, 2);
  EXPECT_FALSE(periodic);

  ExpectRefused(device->SetPulseGenerator(0, 1, 1, 1, false, static_cast<uint8_t>(5)), 18,
                "Invalid trigger mode, must be between 0 and 4");
  ExpectRefused(device->SetPulseGenerator(4, 1, 1, 1, false, kMode2), 18, "Invalid Pulse Generator index");
  ExpectRefused(device->GetPulseGenerator(4, delay, width, granularity, periodic, mode), 18,
                "Invalid Pulse Generator index");
}

TEST_F(DeviceIo, FailedPulseGeneratorAccessesStopThere) {
  Start("127.0.61.10");
  // The timing write is answered with the device's error flag: its code, and
  // the control register is not written.
  emulator->ErrorAnswers(1);
  EXPECT_EQ(device->SetPulseGenerator(1, 100, 200, 3, true, kMode2), 12u);
  // The emulator records the write although it answers it with an error, so exactly one entry is
  // expected: the timing word, without the control word for 0x2C.
  EXPECT_EQ(Since(), (Writes{{0x28, 0x00C80064}}));
  ASSERT_TRUE(device->IsConnected());
  Mark();

  // The control read fails after the timing read succeeded: no output is set.
  emulator->PokeRegister(0x20, 0x00C80064);
  emulator->PokeRegister(0x24, 0x00090003);
  nvi::EmuDevice* emu = emulator.get();
  // The error is armed only while 0x24 is being read, so the read of 0x20 before it still
  // succeeds. Armed in advance, it would hit that first read instead. The hook stays installed and
  // serves the second GetPulseGenerator call as well.
  emulator->OnRegisterRead([emu](uint32_t address, uint32_t&) {
    if (address == 0x24) emu->ErrorAnswers(1);
    return false;
  });
  // None of these start values matches what the registers would give (100, 200, 3, periodic, mode
  // 2, not triggered), so any output that was set despite the failure shows up.
  uint16_t delay = 7, width = 7;
  uint8_t granularity = 7, mode = 7;
  bool periodic = false, triggered = true;
  EXPECT_EQ(device->GetPulseGenerator(0, delay, width, granularity, periodic, mode), 12u);
  EXPECT_EQ(delay, 7);
  EXPECT_EQ(width, 7);
  EXPECT_EQ(granularity, 7);
  EXPECT_FALSE(periodic);
  EXPECT_EQ(mode, 7);
  ASSERT_TRUE(device->IsConnected());
  Mark();
  EXPECT_EQ(device->GetPulseGenerator(0, delay, width, granularity, periodic, triggered), 12u);
  EXPECT_TRUE(triggered);
  EXPECT_EQ(delay, 7);
  EXPECT_TRUE(Since().empty());
}

TEST_F(DeviceIo, ReportedCountBeyondTheRegistersIsRefused) {
  Start("127.0.30.11", 0x80000007);  // 7 pulse generators reported, registers for 4
  EXPECT_EQ(device->GetPulseGeneratorCount(), 7);
  ASSERT_EQ(device->SetPulseGenerator(3, 1, 2, 3, false, kMode2), 0u);
  Mark();
  // Indexes 4 and 6 lie below the reported count of 7, so what refuses them is the limit of four
  // generators with registers. A caller cannot take each index below GetPulseGeneratorCount() as
  // usable.
  ExpectRefused(device->SetPulseGenerator(4, 1, 2, 3, false, kMode2), 18, "Invalid Pulse Generator index");
  ExpectRefused(device->SetPulseGenerator(6, 1, 2, 3, false, kMode2), 18, "Invalid Pulse Generator index");
  // Without the blocks of the full device: none of them, and no size.
  EXPECT_EQ(device->GetRescalerSize(), 0u);
  device->ClearErrorInfo();
  EXPECT_FALSE(device->IsTimestampTriggerFIFOEmpty());
  EXPECT_EQ(device->GetErrorInfo(nullptr), 0u);
  EXPECT_TRUE(device->SupportsTimestampCounter());  // a valid register means a timestamp counter
}

TEST_F(DeviceIo, GpioAssignmentsFunctionsBitsAndDebouncers) {
  Start("127.0.30.12");
  // Each assignment has four bits, split over the word: for GPIO n the low two go to bits 2n and
  // 2n+1, the high two to bits 16+2n and 17+2n. The low pairs 1, 2, 3, 0, 1, 2, 3, 3 make 0xF939
  // and the high pairs 0, 0, 0, 1, 1, 1, 1, 3 make 0xD540.
  ASSERT_EQ(device->SetGPIOConfiguration(1, 2, 3, 4, 5, 6, 7, 15), 0u);
  EXPECT_EQ(Since(), (Writes{{0x78, 0xD540F939}}));
  Mark();
  uint8_t a[16] = {};
  ASSERT_EQ(device->GetGPIOConfiguration(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]), 0u);
  EXPECT_EQ(std::vector<uint8_t>(a, a + 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 15}));
  ExpectRefused(device->SetGPIOConfiguration(0, 0, 0, 0, 0, 0, 16, 0), 18, "Invalid GPIO assignment configuration");
  // The low pair of GPIO 0 is 1 and its high pair is 3, so it reads as 3 * 4 + 1 = 13. A poke does
  // not count as a host write: the next Since() holds just the word for 0x70.
  emulator->PokeRegister(0x78, 0x00030001);
  ASSERT_EQ(device->GetGPIOConfiguration(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]), 0u);
  EXPECT_EQ(a[0], 13);
  EXPECT_EQ(a[1], 0);

  // Two bits per function, the first in the lowest: 1 | 2 << 2 | 3 << 4 is 0x39. The form with 16
  // values fills the whole word, so the last 3 lands in bits 30 and 31. A value of 4 would not fit
  // its field and is refused below.
  ASSERT_EQ(device->SetGPIOFunction(1, 2, 3, 0), 0u);
  EXPECT_EQ(Since(), (Writes{{0x70, 0x00000039}}));
  Mark();
  ASSERT_EQ(device->SetGPIOFunction(0, 1, 2, 3, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 3), 0u);
  EXPECT_EQ(Since(), (Writes{{0x70, 0xC000E4E4}}));
  Mark();
  ASSERT_EQ(device->GetGPIOFunction(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12],
                                    a[13], a[14], a[15]),
            0u);
  EXPECT_EQ(std::vector<uint8_t>(a, a + 16), (std::vector<uint8_t>{0, 1, 2, 3, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 3}));
  emulator->PokeRegister(0x70, 0x39);
  ASSERT_EQ(device->GetGPIOFunction(a[0], a[1], a[2], a[3]), 0u);
  EXPECT_EQ(std::vector<uint8_t>(a, a + 4), (std::vector<uint8_t>{1, 2, 3, 0}));
  ExpectRefused(device->SetGPIOFunction(0, 4, 0, 0), 18, "Invalid GPIO function select");

  ASSERT_EQ(device->WriteGPIO(0x1234, 0x5678), 0u);
  EXPECT_EQ(Since(), (Writes{{0x64, 0x12345678}}));
  Mark();
  emulator->PokeRegister(0x64, 0xABCD0123);
  uint16_t high = 0, low = 0;
  ASSERT_EQ(device->ReadGPIO(high, low), 0u);
  EXPECT_EQ(high, 0xABCD);
  EXPECT_EQ(low, 0x0123);

  EXPECT_TRUE(device->SupportsDebouncing());
  // The first value goes to the lower half. The form with two values writes 0x94 alone; the one
  // with four writes 0x94 and then 0xCC.
  ASSERT_EQ(device->SetDebouncing(0x1111, 0x2222), 0u);
  EXPECT_EQ(Since(), (Writes{{0x94, 0x22221111}}));
  Mark();
  ASSERT_EQ(device->SetDebouncing(1, 2, 3, 4), 0u);
  EXPECT_EQ(Since(), (Writes{{0x94, 0x00020001}, {0xCC, 0x00040003}}));
  uint16_t d[4] = {};
  ASSERT_EQ(device->GetDebouncing(d[0], d[1], d[2], d[3]), 0u);
  EXPECT_EQ(std::vector<uint16_t>(d, d + 4), (std::vector<uint16_t>{1, 2, 3, 4}));
  emulator->PokeRegister(0x94, 0x00070008);
  ASSERT_EQ(device->GetDebouncing(d[0], d[1]), 0u);
  EXPECT_EQ(d[0], 8);
  EXPECT_EQ(d[1], 7);
}

TEST_F(DeviceIo, BroadcastGpioWriteGoesToEveryDevice) {
  Start("127.0.30.13");
  StartBystander("127.0.30.14");
  // The bystander takes the broadcast; its answer comes from another address
  // than the device's, which the device's connected socket does not take, so
  // on loopback the write ends without an answer.
  device->SetAnswerTimeOut(20);
  // The result is left unchecked, since the write ends without an answer here. What counts is
  // which emulator received the word.
  device->WriteGPIO(0x1234, 0x5678, true);
  const Writes taken = bystander->RegisterWrites();
  // front() on an empty vector is undefined, so the test has to stop here if nothing arrived.
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(taken.front(), (std::pair<uint32_t, uint32_t>{0x64, 0x12345678}));
  // Just address 0x64 is ruled out, so other writes the host makes to its own device meanwhile do
  // not fail the test.
  for (auto& [address, value] : Since()) EXPECT_NE(address, 0x64u);
}

TEST_F(DeviceIo, LookUpTableLoads) {
  Start("127.0.30.15");
  // The empty program: 256 entries without outputs, the last with the end bit.
  ASSERT_EQ(device->SetGPIOLookUpTable(""), 0u);
  Writes expected;
  // Bit 31 is set in each entry word and the entry index sits in bits 16 to 23. The last entry
  // adds the end bit 29: 0x80000000 | 0x20000000 | 0x00FF0000 is 0xA0FF0000.
  for (uint32_t i = 0; i < 255; ++i) expected.push_back({0x74, 0x80000000 | i << 16});
  expected.push_back({0x74, 0xA0FF0000});
  EXPECT_EQ(Since(), expected);
  EXPECT_TRUE(io->LutComplete());
  Mark();

  // Q16=1: bit 26 in every entry.
  ASSERT_EQ(device->SetGPIOLookUpTable("Q16=1"), 0u);
  Writes all = Since();
  ASSERT_EQ(all.size(), 256u);
  for (uint32_t i = 0; i < 256; ++i) EXPECT_EQ(all[i].second, 0x84000000 | i << 16 | (i == 255 ? 0x20000000u : 0u));
  Mark();

  // Outputs on both halves of the word.
  ASSERT_EQ(device->SetGPIOLookUpTable("Q0=I0\r\nQ17=!I7 // high half\nQ15=I6&I7"), 0u);
  all = Since();
  ASSERT_EQ(all.size(), 256u);
  // Q16 and Q17 go to bits 26 and 27, because the index occupies bits 16 to 23. Entry 0 has I7
  // clear, so Q17 is on: 0x80000000 | 0x08000000. Entry 0xC1 has I7, I6 and I0 set: Q17 is off,
  // while Q15 and Q0 give 0x8001.
  EXPECT_EQ(all[0].second, 0x88000000u);
  EXPECT_EQ(all[1].second, 0x88010001u);
  EXPECT_EQ(all[0x80].second, 0x80800000u);
  EXPECT_EQ(all[0xC1].second, 0x80C18001u);
  EXPECT_EQ(all[0xFF].second, 0xA0FF8001u);
  for (uint32_t v = 0; v < 256; ++v) {
    // These are the outputs as the signal map holds them, with Q17 in bit 17. LutEntry returns
    // this form and not the register word, where Q17 is bit 27.
    const uint32_t outputs = (v & 1) | (v < 128 ? 1u << 17 : 0u) | ((v & 0xC0) == 0xC0 ? 1u << 15 : 0u);
    ASSERT_EQ(io->LutEntry(static_cast<uint8_t>(v)), outputs) << v;
  }
  Mark();

  // A second ! directly after the first is no valid program. Nothing is written for a rejected
  // text, so the table loaded before stays in the device.
  ExpectRefused(device->SetGPIOLookUpTable("Q0=!!I0"), 18, "Error parsing GPIO Look-up table program");
  ExpectRefused(device->SetGPIOLookUpTable(nullptr), 18, "Error parsing GPIO Look-up table program");
}

TEST_F(DeviceIo, LookUpTableLoadStopsAtTheFirstFailedWrite) {
  Start("127.0.30.16");
  // The counter sits behind a pointer because a lambda that is not mutable cannot change its
  // captured copies. The shared ownership keeps it alive as long as the hook.
  auto entries = std::make_shared<int>(0);
  nvi::EmuDevice* emu = emulator.get();
  emulator->OnRegisterWrite([entries, emu](uint32_t address, uint32_t) {
    if (address == 0x74 && ++*entries == 10) emu->SetSilent(true);
  });
  EXPECT_EQ(device->SetGPIOLookUpTable("Q3=1"), 30u);
  emulator->SetSilent(false);
  uint32_t highest = 0;
  for (auto& [address, value] : Since()) {
    // The highest index is looked for instead of counting writes, so an entry that is sent again
    // after a missing answer does not change the result.
    if (address == 0x74) highest = std::max(highest, value >> 16 & 0xFF);
  }
  EXPECT_EQ(highest, 9u);  // entries 0 to 9 sent (the tenth unanswered), none behind
  EXPECT_FALSE(io->LutComplete());
}

TEST_F(DeviceIo, RescalerWordsRangesAndReadBack) {
  Start("127.0.30.17");
  EXPECT_EQ(device->GetRescalerCount(), 1);
  EXPECT_EQ(device->GetRescalerSize(), 4095u);
  // 0xC4 is written first, with the window 500 (0x1F4) in its upper half. 0xC0 holds the divider
  // 100 (0x64) in its upper half, then the factor code from bit 8, the granularity from bit 5 and
  // the input in the low bits: 1 << 8 | 2 << 5 | 3 is 0x143.
  ASSERT_EQ(device->SetRescaler(0, 2, 1, 100, 3, true, 1, 500), 0u);
  EXPECT_EQ(Since(), (Writes{{0xC4, 0x01F40011}, {0xC0, 0x00640143}}));
  Mark();
  uint8_t granularity = 0, multiplicator = 0, input = 0, backupInput = 0;
  uint16_t divider = 0, window = 0;
  bool backup = false;
  ASSERT_EQ(device->GetRescaler(0, granularity, multiplicator, divider, input, backup, backupInput, window), 0u);
  EXPECT_EQ(granularity, 2);
  EXPECT_EQ(multiplicator, 1);
  EXPECT_EQ(divider, 100);
  EXPECT_EQ(input, 3);
  EXPECT_TRUE(backup);
  EXPECT_EQ(backupInput, 1);
  EXPECT_EQ(window, 500);

  // The window is not range-checked like the divider: 0xFFFF is accepted and cut to 12 bits, so
  // 0xFFF is what reads back. Input 8 passes the check as well but reads back as 0.
  ASSERT_EQ(device->SetRescaler(0, 0, 0, 4095, 8, false, 8, 0xFFFF), 0u);
  EXPECT_EQ(Since(), (Writes{{0xC4, 0x0FFF0000}, {0xC0, 0x0FFF0000}}));  // inputs 8 do not fit their fields
  Mark();
  ASSERT_EQ(device->GetRescaler(0, granularity, multiplicator, divider, input, backup, backupInput, window), 0u);
  EXPECT_EQ(input, 0);
  EXPECT_EQ(divider, 4095);
  EXPECT_EQ(window, 0xFFF);
  emulator->PokeRegister(0xC0, 0x00000143);
  ASSERT_EQ(device->GetRescaler(0, granularity, multiplicator, divider, input, backup, backupInput, window), 0u);
  EXPECT_EQ(divider, 1);  // a divider field of 0 reads as 1

  ExpectRefused(device->SetRescaler(1, 0, 0, 1, 0, false, 0, 0), 18, "Invalid rescaler index");
  ExpectRefused(device->SetRescaler(0, 4, 0, 1, 0, false, 0, 0), 18,
                "Invalid granularity value, must be between 0 and 3.");
  ExpectRefused(device->SetRescaler(0, 0, 3, 1, 0, false, 0, 0), 18,
                "Invalid rescaler multiplication factor value, must be between 0 and 2.");
  ExpectRefused(device->SetRescaler(0, 0, 0, 4096, 0, false, 0, 0), 18,
                "Invalid rescaler divider value, must be between 1 and 4095.");
  ExpectRefused(device->SetRescaler(0, 0, 0, 0, 0, false, 0, 0), 18,
                "Invalid rescaler divider value, must be between 1 and 4095.");
  ExpectRefused(device->SetRescaler(0, 0, 0, 1, 9, false, 0, 0), 18,
                "Invalid rescaler input, must be between 0 and 8.");
  ExpectRefused(device->SetRescaler(0, 0, 0, 1, 0, false, 9, 0), 18,
                "Invalid rescaler backup input, must be between 0 and 8.");
  ExpectRefused(device->GetRescaler(1, granularity, multiplicator, divider, input, backup, backupInput, window), 18,
                "Invalid rescaler index");
}

TEST_F(DeviceIo, RescalerInputFrequencyAndBestSettings) {
  Start("127.0.30.18");
  // Divider 1, factor code 0, granularity code 1, 1000 units: 8333.33 Hz.
  emulator->PokeRegister(0xC0, 0x00010020);
  // The numbers imply a cycle of 30 ns, with four cycles to a unit of granularity code 1: 1000
  // units are 120 microseconds, thus 8333.33 Hz.
  emulator->PokeRegister(0xC8, 1000);
  double frequency = 0;
  ASSERT_EQ(device->GetRescalerInputFrequency(0, frequency), 0u);
  EXPECT_NEAR(frequency, 8333.333, 0.001);

  // 8333.33 Hz on a kind-0 device: granularity code 0. Target 1000 Hz is
  // 33334 cycles; factor code 1 with divider 533 comes nearest (33312).
  uint8_t granularity = 9, multiplicator = 9;
  uint16_t divider = 9;
  // The call measures the input frequency itself from the poked registers, then computes the three
  // settings. It writes none of them; a caller has to pass them to SetRescaler. The outputs start
  // at 9, which is no expected result.
  ASSERT_EQ(device->GetBestRescalerSettings(0, 1000, granularity, multiplicator, divider), 0u);
  EXPECT_EQ(granularity, 0);
  EXPECT_EQ(multiplicator, 1);
  EXPECT_EQ(divider, 533);

  // 13333 units of one cycle: 2500.06 Hz, granularity code 1. Target 100 Hz
  // (333334 cycles): factor codes 0 (divider 1600) and 1 (divider 100) both
  // give 333325; the smaller code stays.
  emulator->PokeRegister(0xC0, 0x00010000);
  // 13333 cycles of 30 ns are 399.99 microseconds, hence 2500.0625 Hz. At this cycle 100 Hz is
  // 333333.3 cycles, which is rounded up to 333334.
  emulator->PokeRegister(0xC8, 13333);
  ASSERT_EQ(device->GetRescalerInputFrequency(0, frequency), 0u);
  EXPECT_NEAR(frequency, 2500.0625, 0.001);
  ASSERT_EQ(device->GetBestRescalerSettings(0, 100, granularity, multiplicator, divider), 0u);
  EXPECT_EQ(granularity, 1);
  EXPECT_EQ(multiplicator, 0);
  EXPECT_EQ(divider, 1600);

  // Targets without a period, or too far away.
  granularity = 9;
  ExpectRefused(device->GetBestRescalerSettings(0, 0, granularity, multiplicator, divider), 25,
                "Invalid rescaler target frequency, must be above 0 Hz.");
  EXPECT_EQ(granularity, 1);  // the granularity is chosen before the target is looked at
  ExpectRefused(device->GetBestRescalerSettings(0, -3, granularity, multiplicator, divider), 25,
                "Invalid rescaler target frequency, must be above 0 Hz.");
  ExpectRefused(device->GetBestRescalerSettings(0, 0.1, granularity, multiplicator, divider), 25,
                "Could not compute rescaler settings, probably because target is two far from current frequency!");
  ExpectRefused(device->GetBestRescalerSettings(0, 1e9, granularity, multiplicator, divider), 25,
                "Could not compute rescaler settings, probably because target is two far from current frequency!");

  // Measurements that give no frequency.
  emulator->PokeRegister(0xC0, 0x00010020);
  emulator->PokeRegister(0xC8, 100);  // 1 * 100 < 256
  ExpectRefused(device->GetRescalerInputFrequency(0, frequency), 25, "Input frequency too slow.");
  // The failed measurement comes through with its own code and message, not with the one about
  // settings that could not be computed.
  ExpectRefused(device->GetBestRescalerSettings(0, 1000, granularity, multiplicator, divider), 25,
                "Input frequency too slow.");
  // 4095 equals the rescaler size of this device and stands for no usable measurement. The larger
  // count 13333 was converted above, so it is this value that is singled out, not everything from
  // it upwards.
  emulator->PokeRegister(0xC8, 4095);
  ExpectRefused(device->GetRescalerInputFrequency(0, frequency), 25,
                "Input frequency to slow or no input assigned to rescaler.");
  ExpectRefused(device->GetRescalerInputFrequency(1, frequency), 18, "Invalid rescaler index");
}

TEST_F(DeviceIo, RescalerOfSizeKind1) {
  Start("127.0.30.19", kFullDevice | kSizeKind1);
  EXPECT_EQ(device->GetRescalerSize(), 65535u);
  // Size kind 1 accepts a divider up to 65535, which fills the whole upper half of 0xC0; factor
  // code 2 from bit 8 gives 0x200. 0xC4 is written even though its fields are all 0.
  ASSERT_EQ(device->SetRescaler(0, 0, 2, 65535, 0, false, 0, 0), 0u);
  EXPECT_EQ(Since(), (Writes{{0xC4, 0}, {0xC0, 0xFFFF0200}}));
  Mark();
  // 2500.06 Hz on a kind-1 device: granularity code 0.
  emulator->PokeRegister(0xC0, 0x00010000);
  emulator->PokeRegister(0xC8, 13333);
  uint8_t granularity = 9, multiplicator = 9;
  uint16_t divider = 9;
  ASSERT_EQ(device->GetBestRescalerSettings(0, 100, granularity, multiplicator, divider), 0u);
  // The same measurement gave granularity code 1 on the kind-0 device, so the choice depends on
  // the size kind as well as on the frequency.
  EXPECT_EQ(granularity, 0);
  EXPECT_TRUE(Since().empty());
}

TEST_F(DeviceIo, DelayersAndCounters) {
  Start("127.0.30.20");
  // The delay 1000 (0x3E8) takes the upper half, the reference 6 starts at bit 4 and the input 7
  // is in the low bits, which gives 0x03E80067.
  ASSERT_EQ(device->SetDelayer(0, 1000, 6, 7), 0u);
  EXPECT_EQ(Since(), (Writes{{0x90, 0x03E80067}}));
  Mark();
  uint16_t delay = 0;
  uint8_t reference = 0, input = 0;
  ASSERT_EQ(device->GetDelayer(0, delay, reference, input), 0u);
  EXPECT_EQ(delay, 1000);
  EXPECT_EQ(reference, 6);
  EXPECT_EQ(input, 7);
  ExpectRefused(device->SetDelayer(0, 0, 0, 0), 18, "Invalid delay, must be 1 or higher");
  ExpectRefused(device->SetDelayer(0, 1, 7, 0), 18, "Invalid delayer reference, must be 0 to 6");
  ExpectRefused(device->SetDelayer(0, 1, 0, 8), 18, "Invalid delayer input source, must be 0 to 7");
  ExpectRefused(device->SetDelayer(1, 1, 0, 0), 18, "Invalid delayer index");

  // The up, down and clear events take four bits each from bit 0 on, and the clear input starts at
  // bit 16: 4 << 16 | 3 << 8 | 2 << 4 | 1 is 0x00040321.
  ASSERT_EQ(device->SetCounter(0, 1, 2, 3, 4), 0u);
  EXPECT_EQ(Since(), (Writes{{0xD0, 0x00040321}}));
  Mark();
  uint8_t up = 0, down = 0, clear = 0, clearInput = 0;
  // The 5 in bits 12 to 15 belongs to no field and must not leak into the clear event, whose own
  // bits 8 to 11 are 0.
  emulator->PokeRegister(0xD0, 0x00075045);
  ASSERT_EQ(device->GetCounter(0, up, down, clear, clearInput), 0u);
  EXPECT_EQ(up, 5);
  EXPECT_EQ(down, 4);
  EXPECT_EQ(clear, 0);
  EXPECT_EQ(clearInput, 7);
  ExpectRefused(device->SetCounter(0, 6, 0, 0, 0), 18, "Invalid counter up event, must be between 0 and 5.");
  ExpectRefused(device->SetCounter(0, 0, 6, 0, 0), 18, "Invalid counter down event, must be between 0 and 5.");
  ExpectRefused(device->SetCounter(0, 0, 0, 6, 0), 18, "Invalid counter clear event, must be between 0 and 5.");
  ExpectRefused(device->SetCounter(0, 0, 0, 0, 8), 18, "Invalid counter clear event input, must be between 0 and 7.");

  ASSERT_EQ(device->SetCounterCompareValue(0, 0xDEADBEEF), 0u);
  EXPECT_EQ(Since(), (Writes{{0xD4, 0xDEADBEEF}}));
  Mark();
  uint32_t value = 0;
  ASSERT_EQ(device->GetCounterCompareValue(0, value), 0u);
  EXPECT_EQ(value, 0xDEADBEEFu);
  emulator->PokeRegister(0xD8, 123456);
  ASSERT_EQ(device->GetCurrentCounterValue(0, value), 0u);
  EXPECT_EQ(value, 123456u);
  ExpectRefused(device->GetCurrentCounterValue(1, value), 18, "Invalid counter index");
}

TEST_F(DeviceIo, TimestampCounter) {
  Start("127.0.30.21");
  EXPECT_TRUE(device->SupportsTimestampCounter());
  ASSERT_EQ(device->SetTimestampCounter(3, 2, 7, 1, 5, 1, false), 0u);
  EXPECT_EQ(Since(), (Writes{{0xDC, 0x0002A5D3}}));
  Mark();
  uint8_t f[6] = {};
  ASSERT_EQ(device->GetTimestampCounter(f[0], f[1], f[2], f[3], f[4], f[5]), 0u);
  EXPECT_EQ(std::vector<uint8_t>(f, f + 6), (std::vector<uint8_t>{3, 2, 7, 1, 5, 1}));

  // Each call breaks a single range, by one above its top value, and leaves the other arguments at
  // 0, so the message shows which check refused it.
  ExpectRefused(device->SetTimestampCounter(4, 0, 0, 0, 0, 0, false), 18, "Invalid timestamp counter granularity!");
  ExpectRefused(device->SetTimestampCounter(0, 3, 0, 0, 0, 0, false), 18, "Invalid timestamp counter set mode!");
  ExpectRefused(device->SetTimestampCounter(0, 0, 8, 0, 0, 0, false), 18, "Invalid timestamp counter set input!");
  ExpectRefused(device->SetTimestampCounter(0, 0, 0, 3, 0, 0, false), 18, "Invalid timestamp counter clear mode!");
  ExpectRefused(device->SetTimestampCounter(0, 0, 0, 0, 8, 0, false), 18, "Invalid timestamp counter clear input!");
  ExpectRefused(device->SetTimestampCounter(0, 0, 0, 0, 0, 2, false), 18, "Invalid timestamp counter counter select!");

  ASSERT_EQ(device->SetTimestampCounterSetValue(77, false), 0u);
  EXPECT_EQ(Since(), (Writes{{0xE0, 77}}));
  Mark();
  uint32_t value = 0;
  ASSERT_EQ(device->GetTimestampCounterSetValue(value), 0u);
  EXPECT_EQ(value, 77u);
  emulator->PokeRegister(0xE4, 0x01020304);
  ASSERT_EQ(device->GetTimestampCounterCurrentValue(value), 0u);
  EXPECT_EQ(value, 0x01020304u);
}

TEST_F(DeviceIo, TimestampCounterBroadcasts) {
  Start("127.0.30.22");
  StartBystander("127.0.30.23");
  device->SetAnswerTimeOut(20);
  device->SetTimestampCounter(3, 2, 7, 1, 5, 1, true);
  Writes taken = bystander->RegisterWrites();
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(taken.back(), (std::pair<uint32_t, uint32_t>{0xDC, 0x0002A5D3}));
  // The unanswered write dropped the links; reopen them for the next one.
  ASSERT_TRUE(device->IsConnected());
  // Reopening the links may write registers of its own, so the mark is moved behind it before the
  // second broadcast.
  Mark();
  device->SetTimestampCounterSetValue(99, true);
  taken = bystander->RegisterWrites();
  EXPECT_EQ(taken.back(), (std::pair<uint32_t, uint32_t>{0xE0, 99}));
  for (auto& [address, value] : Since()) EXPECT_NE(address, 0xE0u);
}

TEST_F(DeviceIo, TimestampTriggerFifo) {
  Start("127.0.30.24", kFullDevice, 3);
  StartBystander("127.0.30.25");  // trigger writes are not broadcast: it sees none
  EXPECT_TRUE(device->SupportsTimestampTriggers());
  EXPECT_TRUE(device->IsTimestampTriggerFIFOEmpty());
  EXPECT_FALSE(device->IsTimestampTriggerFIFOFull());

  // The value goes to 0xEC before 0xE8 is written. In 0xE8 the bit mask starts at bit 8, bit 4 is
  // set for a new trigger and bit 0 selects the counter: 5 << 8 | 1 << 4 | 1 is 0x511.
  ASSERT_EQ(device->SetTimestampTrigger(5, 1, 1234), 0u);
  EXPECT_EQ(Since(), (Writes{{0xEC, 1234}, {0xE8, 0x00000511}}));
  Mark();
  ASSERT_EQ(io->Triggers().size(), 1u);
  EXPECT_EQ(io->Triggers()[0].value, 1234u);
  EXPECT_FALSE(device->IsTimestampTriggerFIFOEmpty());

  // Queued triggers use counter 1: counter 0 must wait for an empty FIFO.
  ExpectRefused(device->SetTimestampTrigger(3, 0, 99), 28,
                "New trigger must be using the same counter as other triggers in FIFO!  Can change counter when FIFO "
                "is empty!");
  ExpectRefused(device->SetTimestampTrigger(0x10, 1, 99), 18, "Invalid bit mask, must be between 0x0001 and 0x000f");
  ExpectRefused(device->SetTimestampTrigger(0, 1, 99), 18, "Invalid bit mask, must be between 0x0001 and 0x000f");
  // Counter 2 also differs from the counter 1 of the queued trigger, yet the range message comes
  // back: arguments are checked before the FIFO.
  ExpectRefused(device->SetTimestampTrigger(1, 2, 99), 18, "Invalid counter selection, must be 0 or 1.");

  ASSERT_EQ(device->SetTimestampTrigger(15, 1, 2000), 0u);
  ASSERT_EQ(device->SetTimestampTrigger(1, 1, 3000), 0u);
  EXPECT_EQ(Since(), (Writes{{0xEC, 2000}, {0xE8, 0x00000F11}, {0xEC, 3000}, {0xE8, 0x00000111}}));
  Mark();
  EXPECT_TRUE(device->IsTimestampTriggerFIFOFull());
  // Mask and counter are valid here and match the queue, so the three queued triggers are the sole
  // reason for the refusal.
  ExpectRefused(device->SetTimestampTrigger(1, 1, 4000), 28, "Timestamp trigger FIFO is full!");

  // Clearing is a single write of bit 3 to 0xE8, without a value in 0xEC.
  ASSERT_EQ(device->ClearTimestampTriggers(), 0u);
  EXPECT_EQ(Since(), (Writes{{0xE8, 8}}));
  Mark();
  EXPECT_TRUE(io->Triggers().empty());
  EXPECT_TRUE(device->IsTimestampTriggerFIFOEmpty());
  // On an empty FIFO the counter may change.
  ASSERT_EQ(device->SetTimestampTrigger(2, 0, 5000), 0u);
  EXPECT_EQ(Since(), (Writes{{0xEC, 5000}, {0xE8, 0x00000210}}));
  EXPECT_TRUE(bystander->RegisterWrites().empty());
}

TEST_F(DeviceIo, MulticastSlaveReadsButDoesNotWrite) {
  Start("127.0.30.26", kFullDevice, 3, "[239.1.30.120]");  // interrupt port 30749
  ASSERT_TRUE(device->IsMulticastSlave());
  // Counts what the command port has received so far. The comparison after the loop shows that the
  // refused calls sent nothing at all, not even a read, which the list of register writes could
  // not show.
  const size_t sent = emulator->Received(nvi::kCommandPort).size();
  const std::string slave = "This mode does not support command operation";
  uint16_t w16[4] = {};
  uint8_t w8[16] = {};
  uint32_t value = 0;
  bool flag = false;
  double frequency = 0;
  // Getters stand beside setters here, because several of them are refused to a slave too. The
  // arguments are within range, so the slave check is what answers.
  const struct {
    const char* name;
    std::function<uint32_t()> call;
  } refused[] = {
      {"SetGPIOLookUpTable", [&] { return device->SetGPIOLookUpTable("Q0=I0"); }},
      {"SetPulseGenerator", [&] { return device->SetPulseGenerator(0, 1, 2, 3, false, kMode2); }},
      {"SetGPIOConfiguration", [&] { return device->SetGPIOConfiguration(0, 0, 0, 0, 0, 0, 0, 0); }},
      {"SetDebouncing", [&] { return device->SetDebouncing(1, 2, 3, 4); }},
      {"GetDebouncing", [&] { return device->GetDebouncing(w16[0], w16[1]); }},
      {"WriteGPIO", [&] { return device->WriteGPIO(1, 2, true); }},
      {"SetGPIOFunction", [&] { return device->SetGPIOFunction(1, 2, 3, 0); }},
      {"GetGPIOFunction", [&] { return device->GetGPIOFunction(w8[0], w8[1], w8[2], w8[3]); }},
      {"SetRescaler", [&] { return device->SetRescaler(0, 0, 0, 1, 0, false, 0, 0); }},
      {"GetRescalerInputFrequency", [&] { return device->GetRescalerInputFrequency(0, frequency); }},
      {"SetDelayer", [&] { return device->SetDelayer(0, 1, 0, 0); }},
      {"GetDelayer", [&] { return device->GetDelayer(0, w16[0], w8[0], w8[1]); }},
      {"SetCounter", [&] { return device->SetCounter(0, 0, 0, 0, 0); }},
      {"GetCurrentCounterValue", [&] { return device->GetCurrentCounterValue(0, value); }},
      {"SetTimestampCounter", [&] { return device->SetTimestampCounter(0, 0, 0, 0, 0, 0, false); }},
      {"ClearTimestampTriggers", [&] { return device->ClearTimestampTriggers(); }},
  };
  for (const auto& r : refused) {
    EXPECT_EQ(r.call(), 28u) << r.name;
    EXPECT_EQ(Message(*device), slave) << r.name;
  }
  EXPECT_EQ(emulator->Received(nvi::kCommandPort).size(), sent);  // nothing sent
  EXPECT_TRUE(Since().empty());

  // These read the device.
  emulator->PokeRegister(0x20, 0x00C80064);
  emulator->PokeRegister(0x24, 0x00090003);
  emulator->PokeRegister(0x78, 0x00030001);
  emulator->PokeRegister(0x64, 0x12345678);
  emulator->PokeRegister(0xE4, 4321);
  uint8_t mode = 0;
  ASSERT_EQ(device->GetPulseGenerator(0, w16[0], w16[1], w8[0], flag, mode), 0u);
  EXPECT_EQ(w16[1], 200);
  EXPECT_EQ(mode, 2);
  ASSERT_EQ(device->GetGPIOConfiguration(w8[0], w8[1], w8[2], w8[3], w8[4], w8[5], w8[6], w8[7]), 0u);
  EXPECT_EQ(w8[0], 13);
  ASSERT_EQ(device->ReadGPIO(w16[0], w16[1]), 0u);
  EXPECT_EQ(w16[0], 0x1234);
  ASSERT_EQ(device->GetTimestampCounterCurrentValue(value), 0u);
  EXPECT_EQ(value, 4321u);
  // The trigger has no slave check of its own: it reads the FIFO, then its
  // first write is refused.
  EXPECT_EQ(device->SetTimestampTrigger(1, 0, 7), 28u);
  EXPECT_TRUE(Since().empty());
}

TEST_F(DeviceIo, MissingFunctionSelectIsReportedBeforeTheSlave) {
  // This capabilities word is valid and reports two pulse generators, but no function select. The
  // calls below yield 26 where the slave of the previous test got 28, so the support check has to
  // stay ahead of the slave check.
  Start("127.0.30.27", 0x80000002, 3, "[239.1.32.120]");  // interrupt port 30751
  ASSERT_TRUE(device->IsMulticastSlave());
  EXPECT_FALSE(device->SupportsGPIOFunctionSelect());
  EXPECT_EQ(device->SetGPIOFunction(1, 2, 3, 0), 26u);
  EXPECT_EQ(Message(*device), "Device does not support this function");
  uint8_t a[4];
  EXPECT_EQ(device->GetGPIOFunction(a[0], a[1], a[2], a[3]), 26u);
}

}  // namespace
