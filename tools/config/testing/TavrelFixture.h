#pragma once

// Test equipment: the application object of one test, with the scripted UI
// services and a fresh per-user folder (UiTest), an emulated network video
// interface on the loopback address the test names (or, when another run
// beside this one holds that, on one of its own: TestLoopbackAddress), the memory display backend
// for the application's display, and a folder for the test's files.

#include <QStringList>
#include <filesystem>
#include <memory>
#include <string>

#include "EmuData.h"
#include "EmuDevice.h"
#include "MemoryBackend.h"
#include "QvApp.h"
#include "UiTest.h"
#include "testing/TestLoopbackAddress.h"

namespace tavrel::testing {

class TavrelTest : public qv::ui::testing::UiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The start-up without the modal run, then the main window shown.
  void Start(const QStringList& arguments = {});
  void Show();

  // A profile value of the program (the empty section).
  void SetProfile(const char* name, const std::string& value);

  // The emulated interface on `address` (or on the one taken in its place,
  // Address) with one data channel.
  void StartEmulator(const char* address, nvi::EmuOptions options = {});
  // The address the emulator named `address` took; `address` itself for one
  // that no emulator took.
  static std::string Address(const char* address) { return TestLoopbackAddress::Chosen(address); }
  // A device entry for the emulator, at its Address, made current;
  // `cameraType` names its camera type (empty: none).
  void AddEntry(const char* name, const char* address, const char* cameraType = "");
  // The application's grabber connected to the current entry.
  void ConnectGrabber();
  // The emulator on `address` sending width x height grey images (100 a
  // second), the program started and connected to it with a Camera Link
  // camera of that size, on the Acquisition page.
  void ShowAcquisition(const char* address, uint16_t width, uint16_t height);

  std::string Message(const QvErrorInterface& object) const;
  // A file in the test's folder.
  std::filesystem::path File(const std::string& name) const { return folder / name; }

  std::unique_ptr<QvApp> app;
  // The display's memory backend (outlives the application's display); a
  // test that resets it in its SetUp gets the display's Qt window instead.
  std::unique_ptr<MemoryBackend> display = std::make_unique<MemoryBackend>();
  std::unique_ptr<nvi::EmuDevice> emulator;
  std::unique_ptr<nvi::EmuDataChannel> channel;
  std::filesystem::path folder;
};

}  // namespace tavrel::testing
