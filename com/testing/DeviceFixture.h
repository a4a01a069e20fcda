#pragma once

// A device object and an emulated interface on a loopback address of the
// test (or, when another run beside this one holds that, on one of its own:
// TestLoopbackAddress), with the waits shortened through the test-only
// settings.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EmuDevice.h"
#include "IntLink.h"
#include "QvConfig.h"
#include "QvDevice.h"
#include "QvErrorInfo.h"
#include "testing/TestLoopbackAddress.h"

struct DeviceFixture : ::testing::Test {
  void SetUp() override {
    IntLink::SetWaits(100, 200);
    QvDevice::SetFallbackPause(50);
  }
  void TearDown() override {
    device.reset();
    emulator.reset();
    IntLink::SetWaits(1000, 1000);
    QvDevice::SetFallbackPause(4000);
  }
  void StartEmulator(const char* address, nvi::EmuOptions options = {}) {
    // 127.0.11.x: used by no test.
    options.address = TestLoopbackAddress::Own(address, "127.0.11.", 1, 99);
    options.interruptRepeatMs = 50;
    emulator = std::make_unique<nvi::EmuDevice>(options);
    std::string error;
    ASSERT_TRUE(emulator->Start(&error)) << error;
  }
  // The address the emulator named `address` took; `address` itself for one
  // that no emulator took.
  static std::string Address(const char* address) { return TestLoopbackAddress::Chosen(address); }
  // A configuration with one selected entry for the emulator (at its
  // Address).
  QvConfig Config(const char* address, uint32_t answerTimeout = 60) {
    QvConfig c;
    c.AddDevice();
    c.SetAddress(("[" + Address(address) + "]").c_str());
    c.SetAnswerTimeOut(answerTimeout);
    c.SetMACAddress("00-50-C2-10-00-01");
    return c;
  }
  std::string Message() {
    QvErrorInfo info;
    device->GetErrorInfo(&info);
    return info.Message;
  }

  std::unique_ptr<nvi::EmuDevice> emulator;
  std::unique_ptr<QvDevice> device = std::make_unique<QvDevice>();
};
