#pragma once

#include <string>
#include <vector>

#include "AppState.h"
#include "CamState.h"
#include "testing/FakeNeighbours.h"
#include "testing/ServicesFixture.h"

// Test equipment: every case of the camera control starts from fresh
// application and camera states with recording neighbours installed and the
// log window loaded, so that the log lines can be read back.
class CamFixture : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    ResetCamState();
    neighbours = std::make_unique<FakeNeighbours>();
    App().frmLog.Form_Load();
  }
  void TearDown() override {
    neighbours.reset();
    ResetCamState();
    ServicesFixture::TearDown();
  }

  // The log lines without their time part.
  std::vector<std::string> LogTexts() const {
    std::vector<std::string> texts;
    for (const auto& line : App().frmLog.Lines()) {
      const size_t at = line.find("  ");
      texts.push_back(at == std::string::npos ? line : line.substr(at + 2));
    }
    return texts;
  }
  bool Logged(const std::string& text) const {
    for (const auto& t : LogTexts()) {
      if (t.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::unique_ptr<FakeNeighbours> neighbours;
};
