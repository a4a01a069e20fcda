#pragma once

// What the white-box tests of HpxGBit share: a temporary program folder
// with the camera settings file and HPXGB.INI, the peers of GbitTestPeers.h
// (the host network faked, emulated interfaces) and broadcasts pointed at
// the emulated interfaces.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GbitTestPeers.h"
#include "HpxGBit.h"
#include "KgrabLibrary.h"
#include "QvComTestEquipment.h"
#include "QvDevice.h"
#include "testing/TestLoopbackAddress.h"

namespace gbittest {

struct HpxGBitFixture : ::testing::Test {
  void SetUp() override {
    char pattern[] = "/tmp/hpxgbit-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    std::filesystem::create_directory(folder / "windows");
    ::setenv("WINDIR", (folder / "windows").c_str(), 1);
    KgrabSetProgramFolder(folder);
    KgrabSetDiscoveryTime(150);
    QvDevice::SetFallbackPause(50);
    UseNetwork(std::make_shared<ScriptedNetwork>());
    WriteFile("x.cam", "[cam/mode]\r\nLinelen=64\r\nNumlin=16\r\n");
  }
  void TearDown() override {
    // What a close keeps goes too, so that the next test of the process
    // starts from a library just loaded.
    for (int device = 0; device < 100; ++device) {
      kgrab_close(device);
      KgrabDeviceRecord& record = TheLibrary().records[device];
      record.deviceNumber = -1;
      std::memset(record.cameraMac, 0, sizeof record.cameraMac);
      std::memset(record.cameraIp, 0, sizeof record.cameraIp);
      std::memset(record.adapterMac, 0, sizeof record.adapterMac);
      record.serialState = KgrabUartState{};
    }
    TheLibrary().SetNamedIniFile({});
    TheLibrary().SetSerialTemplate(KgrabDefaultSerialTemplate());
    cameras.clear();
    QvComTestEquipment::Reset();
    QvDevice::SetFallbackPause(4000);
    KgrabSetDiscoveryTime(KgrabLibrary::kDiscoveryTimeMs);
    ::unsetenv("WINDIR");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  void UseNetwork(std::shared_ptr<ScriptedNetwork> scripted) {
    network = std::move(scripted);
    QvComTestEquipment::UseHostNetwork(network);
  }
  std::string WriteFile(const std::string& name, const std::string& text) {
    std::ofstream out(folder / name, std::ios::binary);
    out << text;
    return (folder / name).string();
  }
  // HPXGB.INI in the program folder: the adapter and the camera of device
  // 0, and the interface settings given. The device reset of a connection
  // is never answered: a short answer time-out makes it quick.
  void WriteIni(const std::string& more = "", const std::string& cameraRel = "") {
    WriteFile("HPXGB.INI", std::string("[CAMERA_REL]\r\nAdapterMAC=") + kAdapterMac + "\r\nCameraMAC00=" + kCameraMac +
                               "\r\n" + cameraRel + "[TORVIK_PARAMS]\r\nAnswerTimeOut=" +
                               std::to_string(answerTimeOut) + "\r\n" + more);
  }
  // The answer time-out WriteIni writes (ms). A register write whose answer
  // comes later is sent again, and the interface carries it out twice: a
  // test that counts the bytes of a UART sets a time-out a busy machine
  // does not reach.
  int answerTimeOut = 100;
  // An emulated interface on `address` (or, when another run beside this
  // one holds that, on one of its own: Taken); broadcasts go to every one
  // started.
  EmulatedCamera& StartCamera(const char* address, nvi::EmuOptions options = {}) {
    options.address = TestLoopbackAddress::Own(address);
    cameras.push_back(std::make_unique<EmulatedCamera>(options));
    EXPECT_TRUE(cameras.back()->Start());
    std::vector<std::string> targets;
    for (const auto& c : cameras) targets.push_back(c->device.AddressText());
    QvComTestEquipment::RedirectBroadcasts(targets);
    QvComTestEquipment::RedirectBroadcastPort(68, kBootpPort);
    return *cameras.back();
  }
  // The address the emulator named `address` took (`address` itself for one
  // that none took), as text and as its four bytes.
  static std::string Taken(const std::string& address) { return TestLoopbackAddress::Chosen(address); }
  static std::vector<uint8_t> TakenBytes(const std::string& address) {
    const uint32_t taken = Address(Taken(address).c_str());
    const auto* bytes = reinterpret_cast<const uint8_t*>(&taken);
    return {bytes, bytes + 4};
  }
  std::string OpenText(const std::string& settings = "x.cam") const {
    return (folder / settings).string() + ";cam/mode";
  }
  int32_t Open(int32_t device = 0) { return kgrab_open(OpenText().c_str(), device); }

  std::filesystem::path folder;
  std::shared_ptr<ScriptedNetwork> network;
  std::vector<std::unique_ptr<EmulatedCamera>> cameras;
};

}  // namespace gbittest
