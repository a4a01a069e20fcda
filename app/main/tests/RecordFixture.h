#pragma once

// The main window's recordings against the emulated camera 7500: the
// recording loop's camera calls as it tells them, and the camera triggered
// after a number of the loop's position polls.

#include <algorithm>
#include <string>
#include <vector>

#include "record/RecordLoop.h"
#include "tests/MainCameraFixture.h"

class RecordFixture : public MainCameraFixture {
 protected:
  using Seq = std::vector<std::string>;

  void SetUp() override {
    MainCameraFixture::SetUp();
    RecordLoop::SetCallTapForTest([this](const std::string& call) { calls.push_back(call); });
  }
  void TearDown() override {
    RecordLoop::SetCallTapForTest({});
    MainCameraFixture::TearDown();
  }

  int Told(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
  // Recordings begun: each stores its time text first.
  int Recordings() const { return Told("200"); }
  // The camera is triggered once the loop has polled its position `polls`
  // times in all.
  void TriggerAfterPolls(int polls) {
    waits->WhenDoEvents([this, polls] { return Told("217") >= polls; }, [this] { camera->Trigger(); });
  }
  // The calls with each run of the repeated `turn` put as one "turns".
  static Seq Collapse(const Seq& in, const Seq& turn) {
    Seq out;
    for (size_t i = 0; i < in.size();) {
      size_t j = i;
      while (j + turn.size() <= in.size() && std::equal(turn.begin(), turn.end(), in.begin() + j)) j += turn.size();
      if (j > i) {
        out.push_back("turns");
        i = j;
      } else {
        out.push_back(in[i++]);
      }
    }
    return out;
  }
  static std::string Text(const Seq& c) {
    std::string t;
    for (const auto& s : c) t += (t.empty() ? "" : " ") + s;
    return t;
  }

  Seq calls;
};
