#pragma once

// The peers of HpxGBit's tests, for the white-box tests and for those that
// load the library as a caller does: the host network faked (one adapter
// "02-00-00-00-00-01" at 127.0.0.1/24 on loopback, and ARP answered from a
// script) and emulated interfaces with their discovery, data channel and
// UART on addresses of 127.0.0.0/24 that no other test uses (or, when another
// run beside this one holds one, on one of 127.0.0.200 to 127.0.0.249 in its
// place: TestLoopbackAddress).

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>

#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "EmuData.h"
#include "EmuDevice.h"
#include "EmuDiscovery.h"
#include "EmuSerial.h"
#include "EmuSerialPeer.h"
#include "QvAdapterID.h"
#include "QvComTestEquipment.h"
#include "QvDevice.h"
#include "QvHostNetwork.h"
#include "testing/TestLoopbackAddress.h"

namespace gbittest {

using Mac = std::array<uint8_t, 6>;

constexpr const char* kAdapterMac = "02-00-00-00-00-01";
constexpr const char* kCameraMac = "00-50-C2-10-00-01";
constexpr uint16_t kBootpPort = 10068;

inline uint32_t Address(const char* dotted) { return ::inet_addr(dotted); }

// The host's adapters and ARP, scripted: an address answers with the MAC
// given for it; the adapters' own addresses answer with their own MAC.
class ScriptedNetwork : public HostNetworkSource {
 public:
  explicit ScriptedNetwork(const char* address = "127.0.0.1", const char* mask = "255.255.255.0") {
    HostAdapterInfo a;
    a.id = QvAdapterID(kAdapterMac);
    a.address = Address(address);
    a.mask = Address(mask);
    a.interfaceIndex = ::if_nametoindex("lo");
    a.name = "lo";
    adapters_.push_back(a);
  }
  void Answer(const char* address, const Mac& mac) {
    std::lock_guard<std::mutex> hold(lock_);
    answers_[Address(address)] = mac;
  }
  // Every address of first..last (last octets) answers with `mac`.
  void AnswerRange(const char* prefix, int first, int last, const Mac& mac) {
    for (int n = first; n <= last; ++n) Answer((std::string(prefix) + std::to_string(n)).c_str(), mac);
  }
  std::vector<uint32_t> Probed() const {
    std::lock_guard<std::mutex> hold(lock_);
    return probed_;
  }
  int Flushes() const {
    std::lock_guard<std::mutex> hold(lock_);
    return flushes_;
  }

  std::vector<HostAdapterInfo> ListAdapters() override { return adapters_; }
  bool Resolve(const HostAdapterInfo&, uint32_t address, uint32_t, uint8_t mac[6]) override {
    std::lock_guard<std::mutex> hold(lock_);
    probed_.push_back(address);
    for (const HostAdapterInfo& a : adapters_) {
      if (a.address == address) {
        for (unsigned long i = 0; i < 6; ++i) mac[i] = a.id.GetIdentifier(i);
        return true;
      }
    }
    auto it = answers_.find(address);
    if (it == answers_.end()) return false;
    std::copy(it->second.begin(), it->second.end(), mac);
    return true;
  }
  bool Flush(const HostAdapterInfo&) override {
    std::lock_guard<std::mutex> hold(lock_);
    ++flushes_;
    return true;
  }

 private:
  std::vector<HostAdapterInfo> adapters_;
  mutable std::mutex lock_;
  std::map<uint32_t, Mac> answers_;
  std::vector<uint32_t> probed_;
  int flushes_ = 0;
};

// One emulated interface with its discovery (BOOTP), image channel and UART
// with a scripted peer behind it.
struct EmulatedCamera {
  explicit EmulatedCamera(nvi::EmuOptions options) : device(Prepared(options)) {}
  bool Start() {
    std::string error;
    if (!device.Start(&error)) return Fail(error);
    // The grabber registers of a powered-up interface: 640 x 480 grey 8.
    device.SetPowerUpRegister(0x0C, 640 * 480);
    device.SetPowerUpRegister(0x10, 640);
    device.SetPowerUpRegister(0x14, 480);
    discovery = std::make_unique<nvi::EmuDiscovery>(device, kBootpPort);
    if (!discovery->Start(&error)) return Fail(error);
    channel = std::make_unique<nvi::EmuDataChannel>(device);
    if (!channel->Start(&error)) return Fail(error);
    serial = std::make_unique<nvi::EmuSerial>(device);
    peer = std::make_shared<nvi::EmuScriptedPeer>();
    serial->AttachPeer(0, peer);
    return true;
  }
  ~EmulatedCamera() {
    serial.reset();
    if (channel) channel->Stop();
    device.Stop();
  }
  static nvi::EmuOptions Prepared(nvi::EmuOptions options) {
    options.interruptRepeatMs = 50;
    return options;
  }
  bool Fail(const std::string& error) {
    ADD_FAILURE() << error;
    return false;
  }

  nvi::EmuDevice device;
  std::unique_ptr<nvi::EmuDiscovery> discovery;
  std::unique_ptr<nvi::EmuDataChannel> channel;
  std::unique_ptr<nvi::EmuSerial> serial;
  std::shared_ptr<nvi::EmuScriptedPeer> peer;
};

// A test that loads HpxGBit as a caller does: a folder of its own holding
// the ini file (the adapter and camera MAC of the scripted network), the
// host network scripted, and an emulated interface started on demand with
// broadcasts redirected to it. One test thread.
struct CallerTest : ::testing::Test {
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "hpxgbit-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    QvDevice::SetFallbackPause(50);
    QvComTestEquipment::UseHostNetwork(std::make_shared<ScriptedNetwork>());
    Write("hpxgb.ini", std::string("[CAMERA_REL]\r\nAdapterMAC=") + kAdapterMac + "\r\nCameraMAC00=" + kCameraMac +
                           "\r\n[TORVIK_PARAMS]\r\nAnswerTimeOut=100\r\n");
  }
  void TearDown() override {
    camera.reset();
    QvComTestEquipment::Reset();
    QvDevice::SetFallbackPause(4000);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream out(folder / name, std::ios::binary);
    out << text;
  }
  // The emulated interface on `address`, or, when another run beside this
  // one holds that, on one of its own (TestLoopbackAddress).
  EmulatedCamera& Start(const char* address) {
    nvi::EmuOptions options;
    options.address = TestLoopbackAddress::Own(address);
    camera = std::make_unique<EmulatedCamera>(options);
    EXPECT_TRUE(camera->Start());
    QvComTestEquipment::RedirectBroadcasts({options.address});
    QvComTestEquipment::RedirectBroadcastPort(68, kBootpPort);
    return *camera;
  }
  // The application's three-part text: settings file, section, ini file.
  std::string OpenText() const { return (folder / "x.cam").string() + ";cam/mode;" + (folder / "hpxgb.ini").string(); }

  std::filesystem::path folder;
  std::unique_ptr<EmulatedCamera> camera;
};

}  // namespace gbittest
