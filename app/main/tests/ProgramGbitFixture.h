#pragma once

// The real main window with the program's own forms and modules, against the
// emulated camera 7500 behind the grabber library itself. The program's
// timers run on Qt's event loop. Each test connects at an address of its own
// (its camera lock is by the MAC ending given).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "channel/QtWaitService.h"
#include "forms/FormRegistry.h"
#include "log/WriteLog.h"
#include "program/ProgramForms.h"
#include "tests/MainGbitFixture.h"

class ProgramGbitFixture : public MainGbitFixture {
 protected:
  void SetUp() override {
    MainGbitFixture::SetUp();
    programFolder = root / "program";
    std::filesystem::create_directories(programFolder);
    App().gstrAppPath = programFolder.string();
    App().gstrDataPath = dataFolder.string();
    App().gstrLogFile = (dataFolder / "qktest.log").string();
  }
  // The camera behind the interface at `address`, the program's forms and
  // the main window connected to it, the program's timers on Qt's.
  void Connect(const char* address, uint8_t macLast) {
    ASSERT_NO_FATAL_FAILURE(StartCamera(address, macLast, "7500"));
    KeepMemoryWordOfAnEarlierSession();
    forms = std::make_unique<ProgramForms>(form);
    InstallNeighbours(forms->AsNeighbours());
    App().gbolfrmMainLoaded = -1;
    App().gbolAppRunning = -1;  // as from the start-up on: a closed main window ends the program
    form.Load();
    form.Show(nullptr);
    ASSERT_EQ(form.InitGrabberCamera(false, 3, true), 0);
    ASSERT_EQ(Cam().CamVers.CameraType, 6);
    modWritelog::SetCounterSource(
        [] {
          return std::chrono::duration_cast<std::chrono::microseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
              .count();
        },
        1000000);
    CamControl::InstallWaitService(&waits);
  }
  void TearDown() override {
    CamControl::InstallWaitService(nullptr);
    if (forms != nullptr) {
      CloseCamera();
      InstallNeighbours({});
      forms.reset();
    }
    form.Unload();
    modWritelog::SetCounterSource({}, 0);
    MainGbitFixture::TearDown();
  }

  std::filesystem::path programFolder;
  QtWaitService waits;
  std::unique_ptr<ProgramForms> forms;
};
