#pragma once

// What the configuration dialog's tests share: a camera type of the test
// program (as a plug-in's would be) with its protected operations reachable,
// limits that switch pages on and off, a grabber on an emulated interface,
// per-user values of the test's own (for "ShowTriggerPage"), and a sheet run
// without windows that records the pages and answers as the test says.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CameraDialogEntry.h"
#include "DialogCamera.h"
#include "EmulatedInterface.h"
#include "QvCameraInterface.h"
#include "QvGrabber.h"
#include "QvPropertyPage.h"
#include "QvPropertySheet.h"
#include "UserSettings.h"

// Connect info (register 0xF0) of a device with I/O blocks: bit 31 (the
// word is valid; the timestamp counter), pulse generators in bits 0-2,
// rescalers 4-6, delayers 8-10, counters 12-14, debouncing 16, triggers 18,
// function select 23.
constexpr uint32_t kConnectInfoValid = 0x80000000u;

// A sheet that deletes its pages with itself.
struct OwnedSheet : QvPropertySheet {
  OwnedSheet() : QvPropertySheet("Configuration", nullptr, 0) {}
  ~OwnedSheet() { DeletePages(); }
};

// One sheet run without windows: what the sheet held when it ran.
struct SheetRun {
  std::vector<std::string> captions;
  int startPage = -99;
  bool callbackAddsHelp = false;
};

struct DialogTest : EmulatedInterface {
  void SetUp() override {
    EmulatedInterface::SetUp();
    char pattern[] = "/tmp/qv-cam-dialog-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    configHome = pattern;
    ::setenv("XDG_CONFIG_HOME", pattern, 1);
    Current() = this;
    SetCameraDialogEntries(&RunSheet, nullptr);
  }
  void TearDown() override {
    SetCameraDialogEntries(nullptr, nullptr);
    Current() = nullptr;
    camera.reset();
    grabber.reset();
    ::unsetenv("XDG_CONFIG_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(configHome, ignored);
    EmulatedInterface::TearDown();
  }
  void Connect(const char* address, nvi::EmuOptions options = {}) {
    Start(address, options);
    ASSERT_EQ(grabber->Connect(Config(address), QvGrabber::FLAG_REUSE_SETTINGS), 0u) << Message(*grabber);
  }
  void ConnectSlave(const char* address, int group, nvi::EmuOptions options = {}) {
    Start(address, options);
    emulator->SetResetFlag(false);  // the group's master has prepared the device
    ASSERT_EQ(grabber->Connect(SlaveConfig(address, group), QvDevice::FLAG_MULTICAST_NO_DATA), 0u) << Message(*grabber);
  }
  DialogCamera& Make(const QvCameraLimits& limits) {
    camera.reset();
    camera = std::make_unique<DialogCamera>(grabber.get(), limits);
    EXPECT_EQ(camera->GetErrorInfo(nullptr), 0u) << Message(*camera);
    return *camera;
  }
  static void SetShowTriggerPage(int value) {
    qv::platform::UserSettings("Dravenor GmbH", "Tavrel Camera Library").WriteInt("", "ShowTriggerPage", value);
  }
  // The pages AddPropertyPage alone makes.
  std::vector<std::string> AddedPages(uint32_t* result = nullptr) {
    OwnedSheet sheet;
    const uint32_t r = camera->AddPropertyPage(&sheet);
    if (result) *result = r;
    std::vector<std::string> captions;
    for (int i = 0; i < sheet.GetPageCount(); ++i) captions.push_back(sheet.GetPage(i)->GetCaption());
    return captions;
  }

  static DialogTest*& Current() {
    static DialogTest* current = nullptr;
    return current;
  }
  static uint32_t RunSheet(const CameraDialogContext&, QvPropertySheet& sheet) {
    DialogTest* test = Current();
    SheetRun run;
    for (int i = 0; i < sheet.GetPageCount(); ++i) run.captions.push_back(sheet.GetPage(i)->GetCaption());
    run.startPage = sheet.GetStartPage();
    uint32_t style = 0;
    if ((sheet.m_dwFlags & QvPropertySheet::PSH_USECALLBACK) && sheet.m_pfnCallback)
      sheet.m_pfnCallback(&style, QvPropertySheet::PSCB_INITIALIZED, 0);
    run.callbackAddsHelp = (style & QvPropertySheet::WS_EX_CONTEXTHELP) != 0;
    test->runs.push_back(run);
    return test->script ? test->script(sheet) : 2;
  }

  std::filesystem::path configHome;
  std::unique_ptr<QvGrabber> grabber = std::make_unique<QvGrabber>();
  std::unique_ptr<DialogCamera> camera;
  std::vector<SheetRun> runs;
  // Acts on the sheet as the window would; its result is the run's (1 OK).
  std::function<uint32_t(QvPropertySheet&)> script;
};
