#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AppState.h"
#include "CamState.h"
#include "EmuCameraClBackend.h"
#include "EmuCameraMirror.h"
#include "EmuCameraModel.h"
#include "Environment.h"
#include "channel/CameraLinkLibrary.h"
#include "channel/SerialTransport.h"
#include "flat/FlatApis.h"
#include "log/LogFlags.h"
#include "testing/CamFixture.h"
#include "testing/VirtualWaitService.h"

// Test equipment: the camera control against the emulated camera on
// transport 3, through SerBridge and the test serial library libclseremu.so
// (serial index 0), on the camera's virtual clock; optionally with the
// serial mirror's taps. One test thread.
namespace CamControl {

// What identification makes of each emulated model, worked out from the
// rows' version texts.
struct ModelIdentity {
  const char* model;
  int32_t type, subKind;
  const char* typeName;
  const char* title;
  const char* serial;
  int32_t width, height, clockBase;
  int32_t memorySize, memoryConfig;
};

inline const ModelIdentity kModelIdentities[] = {
    {"1", 1, -1, "Brevan ECO", "Zeltrin Brevan ECO", "10001", 640, 512, 1005, 8388608, 4 | 64},
    {"2", 2, -1, "Brevan", "Zeltrin Brevan", "12345", 1280, 1024, 50000, 8388608, 4 | 64},
    {"3", 3, -1, "Brevan e2", "Zeltrin Brevan e2", "30003", 512, 512, 150000, 8388608, 4 | 64},
    {"4", 4, -1, "Tolvex", "Zeltrin Tolvex", "40004", 1280, 1024, 120000, 134217728, 12},
    {"7526", 4, -1, "Tachyra 3 LT", "Zeltrin Tachyra 3 LT", "75261", 1024, 768, 1004, 134217728, 12},
    {"5", 5, -1, "Tolvex VLS", "Zeltrin Tolvex VLS", "50006", 512, 512, 300000, 134217728, 12},
    {"7500", 6, 0, "Vymar Kestra6", "Zeltrin Vymar Kestra6", "60001", 1280, 1024, 120000, 134217728, 12},
    {"7501", 6, 0, "Tachyra 2 LT", "Zeltrin Tachyra 2 LT", "60002", 1008, 624, 1021, 134217728, 12},
    {"7530", 6, 1, "Vymar brev1", "Zeltrin Vymar brev1", "60003", 1280, 1024, 120000, 134217728, 12},
    {"7539", 6, 2, "Tachyra 1", "Zeltrin Tachyra 1", "60004", 1280, 1024, 120000, 134217728, 12},
    {"7536", 6, 1, "HALDRIX", "Zeltrin HALDRIX", "60005", 1280, 1024, 120000, 134217728, 12},
    {"5424", 7, 0, "Vymar Kestra7", "Zeltrin Vymar Kestra7", "70001", 1696, 1710, 1725000, 134217728, 0},
    {"5434", 7, 1, "Vymar brev2", "Zeltrin Vymar brev2", "70002", 1696, 1710, 1725000, 134217728, 0},
    {"5439", 7, 2, "Tachyra 4", "Zeltrin Tachyra 4", "70003", 1696, 1710, 1725000, 134217728, 0},
};

using AttachFunction = int32_t (*)(uint32_t, void*);

class EmulatedCameraFixture : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    library_ = ::dlopen((qv::platform::ProgramFolder() / "libclseremu.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << ::dlerror();
    attach_ = reinterpret_cast<AttachFunction>(::dlsym(library_, "emu_clser_attach"));
    ASSERT_NE(attach_, nullptr);
    Cam().CamVers.bolMultiSequenceAllowed = -1;
    Cam().CamVers.bolGlintraAllowed = -1;
    App().gLogFlags = LOG_CAMERA;
  }
  void TearDown() override {
    waits.reset();
    if (attach_ != nullptr) attach_(0, nullptr);
    FlatApis::FreeCLLibrary();
    SetSerialLibraryForTest("");
    backend_.reset();
    if (library_ != nullptr) ::dlclose(library_);
    CamFixture::TearDown();
  }

  // A camera of the model on a virtual clock behind serial index 0, the
  // library loaded through SerBridge and its channel opened.
  void Connect(const nvi::EmuCameraRow& row, bool mirrored = false) {
    clock = std::make_shared<nvi::EmuCameraClock>();
    camera = std::make_shared<nvi::EmuCamera>(row, clock);
    if (mirrored) {
      auto mirror = std::make_unique<nvi::EmuCameraMirror>(camera);
      ASSERT_TRUE(mirror->Start());
      this->mirror = mirror.get();
      backend_ = std::move(mirror);
    } else {
      backend_ = std::make_unique<nvi::EmuCameraClBackend>(camera);
    }
    ASSERT_EQ(attach_(0, backend_.get()), 0);
    SetSerialLibraryForTest("libclseremu.so");
    LoadCameraLinkLibrary(-1);
    ASSERT_EQ(Cam().block.bolSerialLibLoaded, -1);
    Cam().gCommandPort = PORT_CAMERA_LINK;
    InitCameraLinkSerial(PORT_CAMERA_LINK);
    ASSERT_NE(Cam().gSerialRef, nullptr);
  }
  void Connect(const std::string& model) { Connect(*nvi::EmuCameraModel::Find(model)); }
  void Disconnect() { attach_(0, nullptr); }

  // The waits of the camera control on the camera's clock: a pause or a
  // tick moves the camera's time, a read that waits moves the waits' time.
  void UseVirtualTime() {
    waits = std::make_unique<VirtualWaitService>();
    waits->FollowClock([this] { return clock ? clock->Now() / nvi::kNsPerMs : 0; });
    waits->OnClockMoved([this](int64_t nowMs) {
      if (clock) clock->AdvanceTo(nowMs * nvi::kNsPerMs);
    });
  }

  std::string Read(int32_t count, int32_t& code, int32_t* received = nullptr) {
    int32_t n = count;
    std::string answer = ReadSerial(PORT_CAMERA_LINK, READ_COUNT, n, code, 302);
    if (received != nullptr) *received = n;
    return answer;
  }

  // The identification dialogue: ":v", seven characters; the newer form is
  // read on to the silence, the old one to 34 characters; ":V" for the
  // newer form and for an old one that ends in two blanks.
  void ReadVersionTexts(std::string& version, std::string& extended) {
    int32_t code = 0;
    SendString(PORT_CAMERA_LINK, ":v", 302);
    version = Read(7, code);
    bool askExtended = false;
    if (version.size() == 7 && version[6] == '-') {
      for (std::string more; !(more = Read(1, code)).empty();) version += more;
      askExtended = true;
    } else {
      version += Read(27, code);
      askExtended = version.size() == 34 && version.compare(32, 2, "  ") == 0;
    }
    extended.clear();
    if (askExtended) {
      SendString(PORT_CAMERA_LINK, ":V", 302);
      extended = Read(16, code);
    }
  }

  std::shared_ptr<nvi::EmuCameraClock> clock;
  std::shared_ptr<nvi::EmuCamera> camera;
  nvi::EmuCameraMirror* mirror = nullptr;
  std::unique_ptr<VirtualWaitService> waits;

 private:
  void* library_ = nullptr;
  AttachFunction attach_ = nullptr;
  std::unique_ptr<nvi::EmuClSerialBackend> backend_;
};

}  // namespace CamControl
