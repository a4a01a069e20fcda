/*
 * Runs the adapter and camera selection dialogs from scan to stored choice. Emulated interfaces
 * answer the redirected broadcasts, the dialogs list them in a grid, and a click writes the choice
 * to hpxgb.ini in the data folder, where the tests read it back. Interfaces and the redirection
 * have to be in place before the camera dialog is shown, because showing it starts the first scan.
 * LibraryGetParam and LibrarySetParam reach the grabber library directly, either to check what it
 * knows or to answer the dialogs' calls in its place.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <set>

#include "AdapterSelectView.h"
#include "CameraSelectView.h"
#include "EmuDevice.h"
#include "Environment.h"
#include "GridClicks.h"
#include "QvComTestEquipment.h"
#include "SelectionFixture.h"
#include "UiTest.h"
#include "ini/IniFile.h"
#include "testing/TestLoopbackAddress.h"
#include "texts/ErrorTexts.h"
#include "texts/LanguageFile.h"

namespace {

using qv::ui::testing::FindAs;
using qv::ui::testing::Text;
using qv::ui::testing::WaitUntil;

// The scripted host adapter, the grid and the INI entry must all carry this same address.
constexpr const char* kAdapter = "02-00-00-00-00-01";

// The grabber library's own calls, from the file beside the program that the
// dialogs' binding by name loads too (its header's grab modes would clash
// with the application's names).
void* GrabberFunction(const char* name) {
  // Loaded once, on the first call, and not closed here, so the function pointers taken from it
  // stay valid. A failed load is remembered as null and reported again by each later call.
  static void* library = ::dlopen((qv::platform::ProgramFolder() / "libHpxGBit.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    ADD_FAILURE() << "the grabber library cannot be loaded: " << ::dlerror();
    return nullptr;
  }
  void* function = ::dlsym(library, name);
  if (function == nullptr) ADD_FAILURE() << "the grabber library has no " << name;
  return function;
}
using GetParamFunction = int32_t (*)(const char*, void*, int32_t);
using SetParamFunction = int32_t (*)(const char*, const char*, int32_t);
int32_t LibraryGetParam(const char* name, void* value, int32_t device) {
  // The lookup happens only once. If it failed, callers get -53 instead of a call through a null
  // pointer.
  static auto function = reinterpret_cast<GetParamFunction>(GrabberFunction("kgrab_getparam"));
  return function != nullptr ? function(name, value, device) : -53;
}
int32_t LibrarySetParam(const char* name, const char* value, int32_t device) {
  static auto function = reinterpret_cast<SetParamFunction>(GrabberFunction("kgrab_setparam"));
  return function != nullptr ? function(name, value, device) : -53;
}

// Both selection dialogs on their windows against emulated interfaces on
// 127.0.0.61 to 127.0.0.63, through the grabber library itself (its
// broadcasts redirected to the emulators, the host's adapter scripted as
// kAdapter on loopback). The HPXGB.INI beside the program, the first
// start's default copy, names no adapter and no camera: the library finds
// the dialogs' choices only in what they write into the data folder.
class SelectionOnTheWire : public SelectionFixture {
 protected:
  void SetUp() override {
    SelectionFixture::SetUp();
    const auto shipped = qv::platform::FindWithoutCase(qv::platform::ProgramFolder(), "HPXGB.INI");
    // Without such a file there is nothing to check, and the set-up goes on.
    if (std::filesystem::exists(shipped)) {
      const auto copy = dataFolder / "shipped-hpxgb.ini";  // read where nothing else writes
      std::filesystem::copy_file(shipped, copy);
      ASSERT_EQ(ReadBack(copy, "CAMERA_REL", "AdapterMAC"), "");
      ASSERT_EQ(ReadBack(copy, "CAMERA_REL", "CameraMAC00"), "");
      // Removed again so that the data folder does not keep a stray INI when the test begins.
      std::filesystem::remove(copy);
    }
    App().gstrAppPath = qv::platform::ProgramFolder().string();
    App().gstrLangTextFile = KGRAB::LanguageTextFilePath(0);
    ASSERT_EQ(KGRAB::LoadLanguageFile(), 0);
    qv::platform::ScriptHostAdaptersForTest(std::string("lo=") + kAdapter + ",127.0.0.1/255.255.255.0");
  }
  // The forms are unloaded while the emulators they talk to still exist. The camera lock is then
  // let go, since a selection leaves it owned and the next test may need it.
  void TearDown() override {
    cameraForm.Unload();
    adapterForm.Unload();
    IniFile::CameraMutex(IniFile::CAMERA_LOCK_LET_GO, "");
    QvComTestEquipment::Reset();
    devices.clear();
    SelectionFixture::TearDown();
  }
  // The loopback address a test names: that one unless a run beside this one
  // holds it, else one of 127.0.0.200-249 (the adapter's subnet).
  static std::string Own(const char* address) { return TestLoopbackAddress::Own(address, "127.0.0.", 200, 249); }
  // An ASSERT in a helper ends only the helper, so a test goes on after a failed start, with the
  // failure recorded.
  void StartInterface(const char* address, uint8_t last) {
    nvi::EmuOptions options;
    // Tests call Own again with the same name for the redirection and the expected rows, and rely
    // on getting the same address each time.
    options.address = Own(address);
    // Only the last byte varies: 0x61 appears in the grid as 00-50-C2-10-00-61.
    options.identity.mac[5] = last;
    devices.push_back(std::make_unique<nvi::EmuDevice>(options));
    std::string error;
    ASSERT_TRUE(devices.back()->Start(&error)) << error;
  }
  // The camera dialog shown, its first scan done.
  QWidget* OpenCameraSelect() {
    cameraForm.Show(nullptr);
    QWidget* w = cameraForm.Widget();
    // Both conditions are needed: no scan still waiting to start and none running. A timeout after
    // 20 seconds is recorded, but the window is returned all the same.
    EXPECT_TRUE(WaitUntil([this] { return cameraForm.Model()->ScanPending() == 0 && !cameraForm.Model()->ScanBusy(); },
                          20000));
    QTest::qWait(60);
    return w;
  }
  std::string StoredCamera() const { return ReadBack(dataFolder / "hpxgb.ini", "CAMERA_REL", "CameraMAC00"); }

  AdapterSelectForm adapterForm;
  CameraSelectForm cameraForm;
  std::vector<std::unique_ptr<nvi::EmuDevice>> devices;
};

TEST_F(SelectionOnTheWire, AFreshStartChoosesTheAdapterThenListsAndSelectsACamera) {
  StartInterface("127.0.0.61", 0x61);
  StartInterface("127.0.0.62", 0x62);
  QvComTestEquipment::RedirectBroadcasts({Own("127.0.0.61"), Own("127.0.0.62")});
  // Only the first interface gets a name, so the rows show both a filled and an empty name column.
  IniFile::WriteCameraName("00-50-C2-10-00-61", "bench A");
  App().gbolStartingUp = 1;
  App().gstrCameraSelectReason = LangText(293);

  // No hpxgb.ini exists in the data folder yet. The box has to be announced before Show, which
  // brings it up.
  ui.ExpectBox(QString::fromStdString(IniFile::GetGrabberIniPath()) + " not found, error = 53", 1);
  adapterForm.Show(nullptr);
  QWidget* adapters = adapterForm.Widget();
  auto* adapterGrid = FindAs<QTableWidget>(adapters, "grdMacIp");
  ASSERT_EQ(adapterGrid->rowCount(), 1);
  EXPECT_EQ(CellText(adapterGrid, 0, 3), kAdapter);
  // With true as the last argument the click completes the choice and the dialog closes by itself;
  // the later click without it leaves the window open for the screenshot.
  ASSERT_TRUE(ClickCell(adapterGrid, 0, 1, true));
  ASSERT_TRUE(WaitUntil([] { return App().gbolAdapterSelectOpen == 0; }));
  // The adapter must be stored by now, as the library looks it up there for the camera scan.
  EXPECT_EQ(ReadBack(dataFolder / "hpxgb.ini", "CAMERA_REL", "AdapterMAC"), kAdapter);

  QWidget* w = OpenCameraSelect();
  auto* grid = FindAs<QTableWidget>(w, "grdMacIp");
  ASSERT_EQ(grid->rowCount(), 2);
  // Collected as a set, because the order in which the interfaces answer is not fixed.
  std::set<std::string> rows;
  for (int r = 0; r < 2; ++r)
    rows.insert((CellText(grid, r, 1) + "|" + CellText(grid, r, 2) + "|" + CellText(grid, r, 3)).toStdString());
  EXPECT_EQ(rows, std::set<std::string>(
                      {Own("127.0.0.61") + "|00-50-C2-10-00-61|bench A", Own("127.0.0.62") + "|00-50-C2-10-00-62|"}));
  EXPECT_EQ(HeaderText(grid, 2), "MAC address");
  EXPECT_TRUE(FindAs<QPushButton>(w, "cmdSelect")->isEnabled());
  EXPECT_EQ(Text(w, "cmdSelect"), "Configure and proceed");
  EXPECT_EQ(Text(w, "lblInfo"), QString::fromStdString(LangText(293)));
  // The reason is used up: shown once in lblInfo, then cleared.
  EXPECT_EQ(App().gstrCameraSelectReason, "");
  EXPECT_TRUE(AllRowsShown(grid));
  ASSERT_TRUE(ClickCell(grid, 0, 1));
  EXPECT_FALSE(qv::ui::testing::Screenshot(w, "frmCameraSelect").isEmpty());

  // Read from the grid rather than assumed, since either camera may be in row 1.
  const std::string chosen = CellText(grid, 1, 2).toStdString();
  ASSERT_TRUE(ClickCell(grid, 1, 1, true));
  ASSERT_TRUE(WaitUntil([] { return App().gbolCameraSelectOpen == 0; }, 10000));
  EXPECT_EQ(StoredCamera(), chosen);
  // Selecting also takes the camera lock, under the MAC address of the chosen camera.
  EXPECT_TRUE(App().cameraLock.owned);
  EXPECT_EQ(App().cameraLock.name, chosen);
  // Six pairs of digits and five dashes make 17 characters, plus the terminating zero.
  char mac[18] = {};
  ASSERT_EQ(LibraryGetParam("GetMACAddress", mac, 0), 0);
  EXPECT_EQ(std::string(mac), chosen) << "the library knows the camera of device 0";
}

TEST_F(SelectionOnTheWire, NoCameraAnsweringLeavesOneEmptyRowAndSelectEnabled) {
  WriteFile(dataFolder / "hpxgb.ini", std::string("[CAMERA_REL]\r\nAdapterMAC=") + kAdapter + "\r\n");
  // No interface is started in this test, so the broadcasts reach an address where no emulator of
  // its own answers.
  QvComTestEquipment::RedirectBroadcasts({Own("127.0.0.63")});
  QWidget* w = OpenCameraSelect();
  auto* grid = FindAs<QTableWidget>(w, "grdMacIp");
  ASSERT_EQ(grid->rowCount(), 1);
  EXPECT_EQ(CellText(grid, 0, 2), "");
  EXPECT_TRUE(FindAs<QPushButton>(w, "cmdSelect")->isEnabled());
  // Neither the start-up flag nor a reason is set here, so the button lacks "and proceed" and
  // lblInfo stays empty.
  EXPECT_EQ(Text(w, "cmdSelect"), "Configure");
  EXPECT_EQ(Text(w, "lblInfo"), "");
}

TEST_F(SelectionOnTheWire, WithoutAnAdapterTheListIsAskedTwiceAtOneSizeAndTheErrorShown) {
  // The file exists but names no adapter, so the expected box is the library's error -408 and not
  // the missing file.
  WriteFile(dataFolder / "hpxgb.ini", "[CAMERA_REL]\r\n");
  // The calls still end in the real library, but pass through the fixture, whose record CallsOf
  // reads below.
  AnswerGetParam([](const char* name, void* value, int32_t device) { return LibraryGetParam(name, value, device); });
  AnswerSetParam([](const char* name, const char* value, int32_t device) {
    return LibrarySetParam(name, value, device);
  });
  ui.ExpectBox(QString::fromStdString(KGRAB::GetErrorText(-408)), 1);
  QWidget* w = OpenCameraSelect();
  std::vector<int32_t> sizes;
  for (const Call& c : CallsOf("GetCameraList")) sizes.push_back(c.sizeAtOffset8);
  // Two entries mean two requests; the equal sizes show that the second was not made with a larger
  // or smaller buffer.
  EXPECT_EQ(sizes, std::vector<int32_t>({856, 856}));
  // Unlike a scan that finds no camera, a missing adapter leaves only the way out.
  EXPECT_FALSE(FindAs<QPushButton>(w, "cmdSelect")->isEnabled());
  EXPECT_TRUE(FindAs<QPushButton>(w, "cmdExit")->isEnabled());
}

}  // namespace
