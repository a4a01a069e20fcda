#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "EmuCameraModel.h"
#include "EmuCameraUart.h"
#include "GbitTestPeers.h"
#include "QvComTestEquipment.h"
#include "testing/TestLoopbackAddress.h"

// What the tests that reach an emulated camera through the grabber library
// itself share: the emulated interface at `address` (or, when another run
// beside this one holds that, at an address of its own; its MAC ending in
// `macLast`) started, a camera of `model` on the steady clock behind its
// UART 0 and on its data channel, and the interface's broadcasts redirected
// to it. Returns the interface's MAC text ("00-50-C2-10-00-xx"); a failed
// start fails the calling test (call through ASSERT_NO_FATAL_FAILURE).
// Test thread only.
namespace GbitEmulatedInterface {

inline std::string Start(const char* wanted, uint8_t macLast, const std::string& model,
                         std::unique_ptr<gbittest::EmulatedCamera>& emulated, std::shared_ptr<nvi::EmuCamera>& camera) {
  const std::string own = TestLoopbackAddress::Own(wanted);
  const char* address = own.c_str();
  nvi::EmuOptions options;
  options.address = address;
  options.identity.mac[5] = macLast;
  char mac[18];
  std::snprintf(mac, sizeof mac, "00-50-C2-10-00-%02X", macLast);
  emulated = std::make_unique<gbittest::EmulatedCamera>(options);
  EXPECT_TRUE(emulated->Start());
  camera = std::make_shared<nvi::EmuCamera>(*nvi::EmuCameraModel::Find(model),
                                            std::make_shared<nvi::EmuCameraClock>(nvi::EmuCameraClock::Kind::STEADY));
  nvi::EmuCameraUart::Attach(*emulated->serial, camera, emulated->channel.get());
  QvComTestEquipment::RedirectBroadcasts({address});
  QvComTestEquipment::RedirectBroadcastPort(68, gbittest::kBootpPort);
  return mac;
}

}  // namespace GbitEmulatedInterface
