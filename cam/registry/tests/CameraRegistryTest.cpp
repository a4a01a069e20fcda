// The camera registry: the type table and its searches, creating cameras,
// camera plug-ins and the library's application object.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CCamLibApp.h"
#include "EmulatedInterface.h"
#include "QvCamVendor.h"
#include "QvCameraCreator.h"
#include "QvCameraInterface.h"
#include "QvCameraRegistry.h"
#include "QvGrabber.h"
#include "QvPluginList.h"
#include "QvResultCode.h"

namespace {

namespace fs = std::filesystem;

// One pixel type is enough for a camera to be constructed; the creation test clears it to get a
// camera that fails.
QvCameraLimits GreyLimits() {
  QvCameraLimits limits;
  limits.mMaxSizeX = limits.mMaxSizeY = 16383;
  limits.mMaxOffsetX = limits.mMaxOffsetY = 16383;
  limits.mMaxDecimationX = limits.mMaxDecimationY = 16;
  limits.mMaxTapQuantity = 8;
  limits.AddPixelTypeInfo("Grayscale 8", 0x10001, 1);
  return limits;
}

// A creator of this test: cameras with the given limits, or none.
struct TestCreator : QvCameraCreator {
  // With makes false the creator answers null, which stands for a creator that cannot build its
  // camera.
  explicit TestCreator(bool makes = true, QvCameraLimits limits = GreyLimits()) : makes(makes), limits(limits) {}
  QvCameraInterface* Create(QvGrabber* grabber) override {
    // Counted before the outcome is chosen, so that a test can tell a creator that was never asked
    // from one that returned null.
    ++calls;
    return makes ? new QvCameraInterface(grabber, limits) : nullptr;
  }
  bool makes;
  QvCameraLimits limits;
  int calls = 0;
};

std::string CurrentName(const QvCameraRegistry& registry) {
  std::string name;
  // GetName fails when the registry has no current entry; the placeholder lets a test compare that
  // case like a name.
  return registry.GetName(name) == 0 ? name : "(none)";
}

// Each test starts with an empty software root, so that no plug-in loads.
struct CameraRegistry : EmulatedInterface {
  // Plug-ins load once in a process, for the first registry built there. The root must therefore
  // be set before a test builds a registry, and the plug-in tests need a process in which none was
  // built earlier. The process ID in the folder name keeps runs side by side apart.
  void SetUp() override {
    EmulatedInterface::SetUp();
    root = fs::temp_directory_path() / ("cam_registry_" + std::to_string(::getpid()));
    fs::create_directories(root / "Binaries");
    ::setenv("DRAVENOR_ROOT", root.c_str(), 1);
  }
  void TearDown() override {
    // The grabber goes while the emulator it may be connected to still exists; the emulator
    // belongs to the base and is destroyed later.
    grabber.reset();
    ::unsetenv("DRAVENOR_ROOT");
    // Plug-ins already loaded stay usable, since Linux keeps a deleted file's mapping alive.
    fs::remove_all(root);
    EmulatedInterface::TearDown();
  }
  void Plugin(const char* built, const char* as) {
    // copy_file throws if the target exists, so a test can use each target name once.
    fs::copy_file(fs::path(QV_TEST_PLUGIN_DIR) / built, root / "Binaries" / as);
  }
  void ConnectWithVendor(const char* address, uint8_t vendor) {
    nvi::EmuOptions options;
    options.identity.moduleId = 4;  // the device library takes module 4 of any vendor
    options.identity.vendorId = vendor;
    // Start and Config both map the address through Own, so the grabber reaches this emulator even
    // when the address had to be exchanged. A failed assertion in this helper ends only the
    // helper, not the test that called it.
    Start(address, options);
    ASSERT_EQ(grabber->Connect(Config(address)), 0u) << Message(*grabber);
  }
  fs::path root;
  std::unique_ptr<QvGrabber> grabber = std::make_unique<QvGrabber>();
};

TEST_F(CameraRegistry, AddingRefusesBadEntries) {
  TestCreator creator;
  QvCameraRegistry registry;
  // The library registers types of its own, so the test compares with the count found at the start
  // instead of a fixed number.
  const uint16_t before = registry.CountCameras();
  EXPECT_EQ(QvCameraRegistry::AddCamera(0, "zero", &creator), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(QvCameraRegistry::AddCamera(0x200, "", &creator), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(QvCameraRegistry::AddCamera(0x200, "none", nullptr), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(registry.CountCameras(), before);
  // 0x201 is added, 0 is refused and 0x202 is never reached. The entry made before the failure
  // stays, hence one "list" camera below.
  EXPECT_EQ(QvCameraRegistry::AddCamera({0x201, 0, 0x202}, "list", &creator), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(registry.CountCameras("list"), 1) << "stopped at the first failure";
  // With no ID in the list there is nothing to refuse, so the call succeeds without adding an
  // entry.
  EXPECT_EQ(QvCameraRegistry::AddCamera(std::list<uint32_t>{}, "empty", &creator), 0u);
  TestCreator unused;
  EXPECT_EQ(QvCameraRegistry::RemoveCamera(&unused), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(registry.GetErrorInfo(nullptr), 0u) << "the static operations store nothing";
}

TEST_F(CameraRegistry, SearchesWalkInCameraIdOrder) {
  TestCreator first, second;
  // The higher ID is given first, so that a walk in registration order would meet 0x2100 first and
  // fail the check below.
  ASSERT_EQ(QvCameraRegistry::AddCamera({0x2100, 0x2000}, "Type A", &first), 0u);
  ASSERT_EQ(QvCameraRegistry::AddCamera(0x2101, "Type B", &second), 0u);
  // One creator may stand behind several types, even under the same ID.
  ASSERT_EQ(QvCameraRegistry::AddCamera(0x2101, "Type C", &second), 0u);
  QvCameraRegistry registry;
  EXPECT_EQ(registry.CountCameras(0x2101), 2);
  EXPECT_EQ(registry.CountCameras("Type A"), 2);
  EXPECT_EQ(registry.CountCameras("type a"), 0) << "names compare with their case";
  ASSERT_EQ(registry.FindCamera("Type A"), 0u);
  uint32_t id = 0;
  registry.GetID(id);
  EXPECT_EQ(id, 0x2000u) << "met first under the lower ID";
  // The search goes on behind the current entry, from 0x2000 to 0x2100, and then finds no third
  // one.
  ASSERT_EQ(registry.FindNextCamera("Type A"), 0u);
  registry.GetID(id);
  EXPECT_EQ(id, 0x2100u);
  EXPECT_EQ(registry.FindNextCamera("Type A"), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(registry), "No more camera matching the given name was found");
  // Two types under one ID: in registration order.
  ASSERT_EQ(registry.FindCamera(0x2101), 0u);
  EXPECT_EQ(CurrentName(registry), "Type B");
  ASSERT_EQ(registry.FindNextCamera(0x2101), 0u);
  EXPECT_EQ(CurrentName(registry), "Type C");
  uint8_t module = 0, sub = 0;
  registry.GetModuleID(module);
  registry.GetSubModuleID(sub);
  // The high byte of the camera ID is the module and the low byte the sub-module: 0x2101 gives
  // 0x21 and 1.
  EXPECT_EQ(module, 0x21);
  EXPECT_EQ(sub, 1);
  EXPECT_EQ(registry.FindNextCamera(0x2101), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(registry), "No more camera matching the given ID was found");
  // ID 0 stands for the Goto forms.
  ASSERT_EQ(registry.FindCamera(0u), 0u);
  std::string firstName = CurrentName(registry);
  // What comes first depends on the library's own types, so the two ways of getting there are
  // compared with each other and not with a fixed name.
  ASSERT_EQ(registry.GotoFirstCamera(), 0u);
  EXPECT_EQ(CurrentName(registry), firstName);
  ASSERT_EQ(registry.FindNextCamera(0u), 0u);
  std::string nextName = CurrentName(registry);
  ASSERT_EQ(registry.GotoFirstCamera(), 0u);
  ASSERT_EQ(registry.GotoNextCamera(), 0u);
  EXPECT_EQ(CurrentName(registry), nextName);
  QvCameraRegistry other;
  EXPECT_EQ(CurrentName(other), "(none)") << "each registry has its own current entry";
  // Module and sub-module of a camera ID (one of the library's own types).
  ASSERT_EQ(registry.FindCamera(0x1101), 0u);
  registry.GetModuleID(module);
  registry.GetSubModuleID(sub);
  EXPECT_EQ(module, 17);
  EXPECT_EQ(sub, 1);
  // The way back: 17 x 256 + 1 = 4353, which is 0x1101.
  EXPECT_EQ(QvCameraRegistry::GetCameraID(17, 1), 0x1101u);
}

TEST_F(CameraRegistry, AFailedSearchLeavesNoCurrentEntry) {
  TestCreator creator;
  ASSERT_EQ(QvCameraRegistry::AddCamera(0x300, "Present", &creator), 0u);
  QvCameraRegistry registry;
  // A new registry has no current entry. The three stepping calls all need one, and each reports
  // its absence with its own message.
  EXPECT_EQ(registry.GotoNextCamera(), QV_RESULT_NOT_FOUND) << "nothing to step on from";
  EXPECT_EQ(Message(registry), "No more in the registry");
  EXPECT_EQ(registry.FindNextCamera("Present"), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(registry), "No more camera matching the given name was found");
  // The ID is in the table, so it is the missing position that makes this fail and not a missing
  // type.
  EXPECT_EQ(registry.FindNextCamera(0x300u), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(registry), "No more camera matching the given ID was found");
  ASSERT_EQ(registry.FindCamera("Present"), 0u);
  // This search replaces the position gained by the successful one above with none; the checks
  // that follow show that neither reading nor stepping falls back to "Present".
  EXPECT_EQ(registry.FindCamera("Absent"), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(registry), "No camera matching the given name was found");
  std::string name;
  EXPECT_EQ(registry.GetName(name), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(registry), "Invalid camera, need to parse or search for camera first");
  EXPECT_EQ(registry.GotoNextCamera(), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(registry), "No more in the registry");
  EXPECT_EQ(registry.FindNextCamera(0x300u), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(registry.FindNextCamera("Present"), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(registry.FindCamera(0xFFFF), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(registry), "No camera matching the given ID was found");
  uint32_t id = 0;
  EXPECT_EQ(registry.GetID(id), QV_RESULT_NOT_FOUND);
}

// Each call mends just the fault reported before it, so the messages show the order of the checks:
// camera pointer, grabber, connection, current entry.
TEST_F(CameraRegistry, CreateCameraChecksInOrder) {
  TestCreator creator;
  ASSERT_EQ(QvCameraRegistry::AddCamera(0x400, "Creatable", &creator), 0u);
  QvCameraRegistry registry;
  // A non-null value that is no camera; it must not be dereferenced or deleted before a creation
  // has succeeded.
  QvCameraInterface* camera = reinterpret_cast<QvCameraInterface*>(1);
  EXPECT_EQ(registry.CreateCamera(nullptr, grabber.get()), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(registry), "Invalid parameter ( aCamera )");
  EXPECT_EQ(registry.CreateCamera(&camera, nullptr), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(registry), "Invalid parameter ( aGrabber )");
  EXPECT_EQ(registry.CreateCamera(&camera, grabber.get()), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(registry), "Grabber must be connected") << "before any entry is looked at";
  // Vendor 0 is compatible with every type, so the vendor check cannot disturb the checks that
  // follow.
  ConnectWithVendor("127.0.107.10", 0);
  EXPECT_EQ(registry.CreateCamera(&camera, grabber.get()), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(registry), "Invalid camera, need to parse or search for camera first");
  // The form with a name searches by itself, so it works although the registry had no current
  // entry a moment ago.
  ASSERT_EQ(registry.CreateCamera("Creatable", &camera, grabber.get()), 0u) << Message(registry);
  ASSERT_NE(camera, nullptr);
  EXPECT_TRUE(grabber->IsLinkedTo(*camera));
  // The caller owns the camera it was given.
  delete camera;
  // A camera whose construction failed is not handed out.
  QvCameraLimits none = GreyLimits();
  // Without a pixel type the constructor fails, yet the creator still returns an object. The
  // registry has to notice the error and report it as its own.
  none.ClearPixelTypes();
  TestCreator failing(true, none), nothing(false);
  ASSERT_EQ(QvCameraRegistry::AddCamera(0x401, "Failing", &failing), 0u);
  ASSERT_EQ(QvCameraRegistry::AddCamera(0x402, "Nothing", &nothing), 0u);
  EXPECT_EQ(registry.CreateCamera("Failing", &camera, grabber.get()), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(registry), "Invalid pixel type");
  // The variable held the address of the deleted camera until now, so null here shows that a
  // failed creation clears it.
  EXPECT_EQ(camera, nullptr);
  EXPECT_EQ(registry.CreateCamera("Nothing", &camera, grabber.get()), QV_RESULT_INVALID_ARGUMENT);
  // A creator that returns null leaves no camera to take an error from, so the registry gives a
  // general message.
  EXPECT_EQ(Message(registry), "Could not create camera");
}

TEST_F(CameraRegistry, ASilentIdentityQueryEndsTheCreation) {
  TestCreator creator;
  ASSERT_EQ(QvCameraRegistry::AddCamera(0x500, "Silent", &creator), 0u);
  ConnectWithVendor("127.0.107.11", 0);
  // Returning true for the identity command leaves it unanswered. The handler is set after
  // connecting, so that the connection itself gets its answers.
  emulator->OnCommand([](nvi::EmuPort&, const nvi::Datagram&, const nvi::WireHeader& h) {
    return h.command == nvi::kCmdModule && h.address == nvi::kModuleIdentity;
  });
  QvCameraRegistry registry;
  QvCameraInterface* camera = nullptr;
  EXPECT_EQ(registry.CreateCamera("Silent", &camera, grabber.get()), QV_RESULT_NETWORK_ERROR);
  EXPECT_EQ(Message(registry), "Could not obtain module ID and sub-module ID from device");
  EXPECT_EQ(camera, nullptr);
  EXPECT_EQ(creator.calls, 0) << "ended before the creator was asked";
}

// Registries on several threads at once, each adding, finding and removing
// types of its own in the one table.
TEST_F(CameraRegistry, RegistriesOnSeveralThreadsShareOneTable) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 300;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&wrong, t] {
      QvCameraRegistry registry;
      // Each thread has two IDs of its own: thread 3 uses 0x3003 and 0x3103. The name is common to
      // all of them.
      const uint32_t id = 0x3000 + t;
      for (int round = 0; round < kRounds; ++round) {
        // Made anew in each round, because its destruction takes its entries out of the table. An
        // entry left over would raise the next round's count for this ID to 2.
        TestCreator creator;
        if (QvCameraRegistry::AddCamera({id, id + 0x100}, "Threaded", &creator) != 0) ++wrong;
        if (registry.CountCameras(id) != 1) ++wrong;
        // The second entry lies under id + 0x100, so a further search for id must find nothing,
        // whatever the other threads add meanwhile.
        if (registry.FindCamera(id) != 0 || registry.FindNextCamera(id) != QV_RESULT_NOT_FOUND) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
  QvCameraRegistry registry;
  EXPECT_EQ(registry.CountCameras("Threaded"), 0) << "every creator removed its entries";
}

// ---- plug-ins ----

struct CameraPlugins : CameraRegistry {
  // The base creates the folder and points the root to it; the files must all be there before the
  // test builds its first registry.
  void SetUp() override {
    CameraRegistry::SetUp();
    Plugin("libQvCamTestGood.so", "libQvCamGood.so");
    Plugin("libQvCamTestForeign.so", "libQvCamForeign.so");
    Plugin("libQvCamTestNoExport.so", "libQvCamNoExport.so");
    // The names cover the rules of Candidates: listed names, a _Dbg or _Prf part, a missing prefix
    // and a wrong ending. Each file is a real plug-in, so loading one by mistake would show up as
    // an "Excluded Camera".
    for (const char* excluded :
         {"libQvCamLib.so", "libQvCamLib_Dbg.so", "libQvCamComp.so", "libQvCamComp_Dbg.so", "libQvCamSpecial_Dbg.so",
          "libQvCamFast_Prf.so", "QvCamExcluded.so", "libQvCamExcluded.so.1"}) {
      Plugin("libQvCamTestExcluded.so", excluded);
    }
    // The name passes the filter, but dlopen refuses the content, and the file must simply be
    // skipped.
    std::ofstream(root / "Binaries" / "libQvCamText.so") << "no library";
  }
};

TEST_F(CameraPlugins, OnlyARightVendorsPluginIsKept) {
  QvCameraRegistry registry;
  EXPECT_EQ(registry.CountCameras("Test Plugin Camera"), 1);
  EXPECT_EQ(registry.CountCameras("Foreign Camera"), 0) << "another vendor: released, its type removed";
  // The file loads and registers its type, but without QvGetVendorID it cannot prove its vendor
  // and is released like a foreign one.
  EXPECT_EQ(registry.CountCameras("Unexported Camera"), 0);
  EXPECT_EQ(registry.CountCameras("Excluded Camera"), 0) << "excluded names are never loaded";
  QvCameraRegistry later;  // loads nothing more
  EXPECT_EQ(later.CountCameras("Test Plugin Camera"), 1);
}

TEST_F(CameraPlugins, TwoThreadsBuildingTheFirstRegistriesBothFindThePlugins) {
  std::atomic<int> ready{0};
  // Each thread writes only its own element, and both are read after the joins, so no lock is
  // needed.
  uint16_t counts[2] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      ++ready;
      // Both threads spin until the other has arrived, so that the two constructors run as close
      // together as possible. One that did not wait for the other's load could count 0.
      while (ready.load() < 2) {
      }
      QvCameraRegistry registry;
      counts[t] = registry.CountCameras("Test Plugin Camera");
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[1], 1);
}

TEST_F(CameraPlugins, APluginTypeNeedsTheDevicesVendor) {
  // The emulated identity holds the vendor in one byte, so only the low byte of the constant is
  // passed.
  ConnectWithVendor("127.0.107.12", QV_CAMERA_LIBRARY_VENDOR_ID & 0xFF);
  QvCameraRegistry registry;
  QvCameraInterface* camera = nullptr;
  ASSERT_EQ(registry.CreateCamera("Test Plugin Camera", &camera, grabber.get()), 0u) << Message(registry);
  ASSERT_NE(camera, nullptr);
  // Zero means that the camera's constructor stored no error.
  EXPECT_EQ(camera->GetErrorInfo(nullptr), 0u);
  delete camera;
}

TEST_F(CameraPlugins, AnotherVendorsDeviceRefusesAPluginType) {
  // The plug-in itself is kept, because its own vendor is right; it is the device's vendor, 5,
  // that makes the creation fail.
  ConnectWithVendor("127.0.107.13", 5);
  QvCameraRegistry registry;
  QvCameraInterface* camera = nullptr;
  EXPECT_EQ(registry.CreateCamera("Test Plugin Camera", &camera, grabber.get()), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(registry), "Selected camera is incompatible with device");
  EXPECT_EQ(camera, nullptr);
}

TEST_F(CameraPlugins, ADeviceOfVendorZeroTakesEveryType) {
  ConnectWithVendor("127.0.107.14", 0);
  QvCameraRegistry registry;
  QvCameraInterface* camera = nullptr;
  ASSERT_EQ(registry.CreateCamera("Test Plugin Camera", &camera, grabber.get()), 0u) << Message(registry);
  delete camera;
}

// This test needs no fixture: it asks only for the folder's name, and so loads no plug-in.
TEST(CameraPluginFolder, WithoutASoftwareRootTheLibrarysOwnFolder) {
  ::unsetenv("DRAVENOR_ROOT");
  Dl_info info{};
  // The address of a library function leads to the file it was loaded from, the same lookup that
  // Folder makes. Folder uses the result only if that file is called libQvCamLib.so.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&QvCameraRegistry::GetCameraID), &info), 0);
  EXPECT_EQ(QvCamPluginFolderForTests(), fs::path(info.dli_fname).parent_path().string() + "/");
  ::setenv("DRAVENOR_ROOT", "/opt/dravenor", 1);
  EXPECT_EQ(QvCamPluginFolderForTests(), "/opt/dravenor/Binaries/");
  ::unsetenv("DRAVENOR_ROOT");
}

// ---- the application object ----

TEST(CamLibApp, HelpFileAndUserSettings) {
  // Both build suffixes are in the name, so the path expected below shows that they are removed
  // together.
  CCamLibApp app("/opt/dravenor/QvCamLib_Dbg_Prf.hlp");
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(app.GetHelpFilePath(), "/opt/dravenor/QvCamLib.hlp");
  EXPECT_EQ(app.GetAppName(), "Tavrel Camera Library");
  EXPECT_EQ(app.GetRegistryKey(), "Dravenor GmbH");
  const fs::path config = fs::temp_directory_path() / ("cam_app_" + std::to_string(::getpid()));
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  ASSERT_TRUE(app.Settings().WriteString("", "ShowTriggerPage", "1"));
  // The registry key names the folder and the application name the file in it.
  const fs::path file = config / "Dravenor GmbH" / "Tavrel Camera Library.ini";
  EXPECT_TRUE(fs::exists(file));
  // The default is 0, so reading 1 proves that the value came from the file.
  EXPECT_EQ(app.Settings().ReadInt("", "ShowTriggerPage", 0), 1);
  fs::remove_all(config);
  ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
