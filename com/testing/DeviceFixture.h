#pragma once

// A device object and an emulated interface on a loopback address of the
// test, with the waits shortened through the test-only settings.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EmuDevice.h"
#include "IntLink.h"
#include "QvConfig.h"
#include "QvDevice.h"
#include "QvErrorInfo.h"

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
    options.address = address;
    options.interruptRepeatMs = 50;
    emulator = std::make_unique<nvi::EmuDevice>(options);
    std::string error;
    ASSERT_TRUE(emulator->Start(&error)) << error;
  }
  // A configuration with one selected entry for the emulator.
  QvConfig Config(const char* address, uint32_t answerTimeout = 60) {
    QvConfig c;
    c.AddDevice();
    c.SetAddress((std::string("[") + address + "]").c_str());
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
