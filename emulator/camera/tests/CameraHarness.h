#pragma once

// A camera of one model on a virtual clock, asked one command text at a time.

#include <memory>
#include <string>

#include "EmuCamera.h"
#include "EmuCameraClock.h"
#include "EmuCameraModel.h"

constexpr int64_t kMs = nvi::kNsPerMs;

struct CameraHarness {
  explicit CameraHarness(const std::string& model) : CameraHarness(*nvi::EmuCameraModel::Find(model)) {}
  explicit CameraHarness(const nvi::EmuCameraRow& row)
      : clock(std::make_shared<nvi::EmuCameraClock>()), camera(std::make_shared<nvi::EmuCamera>(row, clock)) {}

  // Sends `text` and collects every reply byte, moving the clock to each.
  std::string Ask(const std::string& text) {
    camera->Receive(text);
    return Collect();
  }
  std::string Collect() {
    std::string out;
    while (std::optional<int64_t> due = camera->NextDue()) {
      clock->AdvanceTo(*due);
      camera->TakeDue(out);
    }
    return out;
  }
  void At(int64_t t) { clock->AdvanceTo(t); }

  std::shared_ptr<nvi::EmuCameraClock> clock;
  std::shared_ptr<nvi::EmuCamera> camera;
};

inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}
