#pragma once

#include <QSettings>
#include <QString>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AppState.h"
#include "CamState.h"
#include "HostAdapters.h"
#include "Module2.h"
#include "flat/FlatApis.h"
#include "testing/FakeNeighbours.h"
#include "testing/ServicesFixture.h"

// Test equipment: the selection dialogs' cases start from the services'
// fresh state with the camera control's state fresh too, recording fakes
// for the other modules, no scripted host adapters, and HpxGBit's
// getparam and setparam answered by the case's functions while it sets them
// (the calls recorded: name, value text, device, and the Long at offset 8
// of a camera list as the call found it). Files are read back with Qt's
// own ini reader.
class SelectionFixture : public ServicesFixture {
 protected:
  struct Call {
    std::string name;
    std::string value;  // setparam's value text
    int32_t device = 0;
    int32_t sizeAtOffset8 = -1;
  };
  using GetParam = std::function<int32_t(const char* name, void* value, int32_t device)>;
  using SetParam = std::function<int32_t(const char* name, const char* value, int32_t device)>;

  void SetUp() override {
    ServicesFixture::SetUp();
    ResetCamState();
    Module2::ResetCameraList();
    qv::platform::ScriptHostAdaptersForTest("");
    Active() = this;
  }
  void TearDown() override {
    FlatApis::OverrideForTest("HpxGBit", "kgrab_getparam", nullptr);
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", nullptr);
    qv::platform::ScriptHostAdaptersForTest("");
    Active() = nullptr;
    ResetCamState();
    ServicesFixture::TearDown();
  }

  // Answers getparam (and records it); setparam answers 0 unless set.
  void AnswerGetParam(GetParam answer) {
    getParam = std::move(answer);
    FlatApis::OverrideForTest("HpxGBit", "kgrab_getparam", reinterpret_cast<void*>(&RecordedGetParam));
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", reinterpret_cast<void*>(&RecordedSetParam));
  }
  void AnswerSetParam(SetParam answer) { setParam = std::move(answer); }

  std::vector<Call> CallsOf(const std::string& name) const {
    std::vector<Call> found;
    for (const Call& c : calls)
      if (c.name == name) found.push_back(c);
    return found;
  }

  // The key as Qt's ini reader sees it; "(missing)" when absent. Qt keeps
  // the files it has read and takes one whose size and time stamp did not
  // change for unchanged: a rewrite of the same length within one tick of the
  // file system's clock would read as the old text. Each read-back therefore
  // reads a copy under a name of its own.
  static std::string ReadBack(const std::filesystem::path& file, const std::string& section, const std::string& key) {
    static int reads = 0;
    const std::filesystem::path copy = file.parent_path() / (".readback-" + std::to_string(++reads) + ".ini");
    std::error_code error;
    std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing, error);
    std::string value = "(missing)";
    if (!error) {
      QSettings settings(QString::fromStdString(copy.string()), QSettings::IniFormat);
      value = settings.value(QString::fromStdString(section + "/" + key), "(missing)").toString().toStdString();
    }
    std::filesystem::remove(copy, error);
    return value;
  }

  // The library's side of a camera list: header and entries as the
  // layout has them (the needed size and the count only when it fits).
  struct Camera {
    int32_t value;
    std::string mac;
    std::string ip;
  };
  static int32_t WriteList(void* value, const std::vector<Camera>& cameras) {
    auto* b = static_cast<uint8_t*>(value);
    auto put = [b](int at, uint32_t v) {
      for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    const uint32_t size = b[8] | b[9] << 8 | b[10] << 16 | uint32_t{b[11]} << 24;
    const uint32_t needed = cameras.empty() ? 0 : 16 + 40 * static_cast<uint32_t>(cameras.size());
    put(0, 0);
    put(4, 1);
    put(8, needed);
    put(12, 0);
    if (size < needed) return -78;
    put(12, static_cast<uint32_t>(cameras.size()));
    for (size_t i = 0; i < cameras.size(); ++i) {
      uint8_t* entry = b + 16 + 40 * i;
      std::memset(entry, 0, 40);
      put(static_cast<int>(16 + 40 * i), static_cast<uint32_t>(cameras[i].value));
      std::memcpy(entry + 4, cameras[i].mac.data(), std::min<size_t>(cameras[i].mac.size(), 18));
      std::memcpy(entry + 22, cameras[i].ip.data(), std::min<size_t>(cameras[i].ip.size(), 16));
    }
    return 0;
  }
  static std::string MacOf(int n) {
    char text[18];
    std::snprintf(text, sizeof text, "00-50-C2-10-00-%02X", n);
    return text;
  }
  static std::vector<Camera> Cameras(int count) {
    std::vector<Camera> cameras;
    for (int n = 1; n <= count; ++n) cameras.push_back({1, MacOf(n), "127.0.0." + std::to_string(100 + n)});
    return cameras;
  }

  FakeNeighbours fakes;
  std::vector<Call> calls;
  GetParam getParam;
  SetParam setParam;

 private:
  static SelectionFixture*& Active() {
    static SelectionFixture* active = nullptr;
    return active;
  }
  static int32_t RecordedGetParam(const char* name, void* value, int32_t device) {
    SelectionFixture& f = *Active();
    Call call{name, "", device, -1};
    if (std::string(name) == "GetCameraList" && value != nullptr) {
      const auto* b = static_cast<const uint8_t*>(value);
      call.sizeAtOffset8 = static_cast<int32_t>(b[8] | b[9] << 8 | b[10] << 16 | uint32_t{b[11]} << 24);
    }
    f.calls.push_back(call);
    return f.getParam ? f.getParam(name, value, device) : -72;
  }
  static int32_t RecordedSetParam(const char* name, const char* value, int32_t device) {
    SelectionFixture& f = *Active();
    f.calls.push_back({name, value != nullptr ? value : "", device, -1});
    return f.setParam ? f.setParam(name, value, device) : 0;
  }
};
