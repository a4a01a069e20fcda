/*
 * SetUp loads the language texts, points the program's paths at the test's own folders and writes
 * a settings file, then connects the camera, installs the neighbours and initializes grabber and
 * camera through the form. Tests act on the form and read the outcome from the neighbours' call
 * log, the count of program ends and the log file. TearDown takes back the end hook and the
 * library override before the base class clears up.
 */
#pragma once

// The main window against the emulated camera 7500 behind the test serial
// library, connected and identified, on the camera's virtual clock, with
// the recording neighbours of the services installed (the main window is
// the real one) and the grabber's parameters taken and forgotten.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AppState.h"
#include "exit/EndProgram.h"
#include "flat/FlatApis.h"
#include "testing/EmulatedCameraFixture.h"
#include "texts/LanguageFile.h"
#include "window/frmMain.h"

class MainCameraFixture : public CamControl::EmulatedCameraFixture {
 protected:
  void SetUp() override {
    EmulatedCameraFixture::SetUp();
    App().gstrLangTextFile = KGRAB::LanguageTextFilePath(0);
    ASSERT_EQ(KGRAB::LoadLanguageFile(), 0);
    const auto program = root / "program";
    std::filesystem::create_directories(program);
    App().gstrAppPath = program.string();
    App().gstrCamFile = (dataFolder / "CORVA.CAM").string();
    App().gstrLogFile = (dataFolder / "qktest.log").string();
    WriteFile(dataFolder / "CORVA.CAM", "[test/755x]\r\nLineLen=640\r\nNumLin=480\r\nFrameRate=1000\r\n");
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", reinterpret_cast<void*>(&IgnoreSetParam));
    KGRAB::SetEndProgramHookForTest([this](int) { ++ends; });
    Connect("7500");
    UseVirtualTime();
    Neighbours n{&neighbours->camera, &form,  &neighbours->trigger, &neighbours->files,
                 &neighbours->frames, &neighbours->setup, &neighbours->picture, &neighbours->service,
                 &neighbours->profile};
    InstallNeighbours(n);
    ASSERT_EQ(form.InitGrabberCamera(false, 3, true), 0);
    App().gbolfrmMainLoaded = -1;
    // What the initialization itself recorded is dropped, so that a test finds only the calls it
    // caused.
    neighbours->log.calls.clear();
  }
  void TearDown() override {
    // The hook holds this fixture's address, so it has to go before the fixture does.
    KGRAB::SetEndProgramHookForTest({});
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", nullptr);
    EmulatedCameraFixture::TearDown();
  }

  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& call : neighbours->log.calls) {
      if (call.rfind(prefix, 0) == 0) found.push_back(call);
    }
    return found;
  }
  // Matches by beginning, as Calls does: Count("Show") also counts a recorded "ShowPicture".
  size_t Count(const std::string& call) const { return Calls(call).size(); }
  std::string LogText() const { return ReadFile(dataFolder / "qktest.log"); }

  frmMain form;
  int ends = 0;

 private:
  static int32_t IgnoreSetParam(const char*, const char*, int32_t) { return 0; }
};
