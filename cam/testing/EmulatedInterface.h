#pragma once

// An emulated network video interface on a loopback address of the run, the
// configuration that selects it, and what the tests read from its logs.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EmuDevice.h"
#include "EmuWire.h"
#include "QvConfig.h"
#include "QvDevice.h"
#include "QvErrorInfo.h"
#include "QvErrorInterface.h"
#include "testing/TestLoopbackAddress.h"

struct EmulatedInterface : ::testing::Test {
  // The grabber registers and the control register, in the order written.
  static constexpr uint32_t kGrabberRegisters[] = {0x0C, 0x10, 0x14, 0x18, 0x30, 0x40};

  void SetUp() override { QvDevice::SetFallbackPause(50); }
  void TearDown() override { QvDevice::SetFallbackPause(4000); }

  // The loopback address of the interface a test names: that one unless a
  // run beside this one holds it, else one of 127.0.124.x (used by no test);
  // the same for the same name throughout the program, so that the emulator
  // and the configuration that selects it meet.
  static std::string Own(const char* address) { return TestLoopbackAddress::Own(address, "127.0.124.", 1, 254); }

  void Start(const char* address, nvi::EmuOptions options = {}) {
    options.address = Own(address);
    options.interruptRepeatMs = 50;
    emulator = std::make_unique<nvi::EmuDevice>(options);
    std::string error;
    ASSERT_TRUE(emulator->Start(&error)) << error;
  }
  static QvConfig Config(const char* address) {
    QvConfig c;
    c.AddDevice();
    c.SetAddress(("[" + Own(address) + "]").c_str());
    // Long enough that a loaded machine's late answers are not taken for lost ones.
    c.SetAnswerTimeOut(250);
    c.SetMACAddress("00-50-C2-10-00-01");
    return c;
  }
  // A multicast slave that joins no group (connected with
  // FLAG_MULTICAST_NO_DATA). The group's last two bytes give its data link's
  // local port (channel + third byte + 256 x fourth): with both 0 the link
  // of channel 0 takes a free port, so that no two tests share one.
  static QvConfig SlaveConfig(const char* address) { return SlaveConfig(address, 0); }
  // The same with the group 239.255.104.groupByte: channel 0's link binds
  // 104 + 256 x groupByte (0: a free port).
  static QvConfig SlaveConfig(const char* address, int groupByte) {
    QvConfig c = Config(address);
    // The port binds every local address: a group a run beside this one holds
    // is traded for one of 239.255.104.200-254 (used by no test).
    const std::string group =
        groupByte ? TestLoopbackAddress::Own("239.255.104." + std::to_string(groupByte), "239.255.104.", 200, 254)
                  : "239.255.0.0";
    c.SetMulticastAddress(("[" + group + "]").c_str());
    c.SetMulticast(true, false);
    return c;
  }
  // Module resets the host asked for.
  size_t ModuleResets() const {
    size_t n = 0;
    for (const auto& d : emulator->Received(nvi::kCommandPort)) {
      nvi::WireHeader h;
      if (nvi::DecodeHeader(d.bytes.data(), d.bytes.size(), h) && h.command == nvi::kCmdModule &&
          h.address == nvi::kModuleReset)
        ++n;
    }
    return n;
  }
  // The host's register writes to the given addresses, in order.
  std::vector<std::pair<uint32_t, uint32_t>> WritesTo(const std::vector<uint32_t>& addresses) const {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const auto& w : emulator->RegisterWrites()) {
      for (uint32_t a : addresses)
        if (w.first == a) out.push_back(w);
    }
    return out;
  }
  std::vector<std::pair<uint32_t, uint32_t>> GrabberWrites() const {
    return WritesTo({std::begin(kGrabberRegisters), std::end(kGrabberRegisters)});
  }
  static std::string Message(const QvErrorInterface& object) {
    QvErrorInfo info;
    object.GetErrorInfo(&info);
    return info.Message;
  }

  std::unique_ptr<nvi::EmuDevice> emulator;
};
