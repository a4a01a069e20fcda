// The service menu: the switches read from and saved to "Testmenu.ini", the
// items shown, the caption, the log categories, the command items, and the
// information-field test pattern written into the emulated camera.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AppState.h"
#include "CamState.h"
#include "log/LogFlags.h"
#include "neighbours/Neighbours.h"
#include "servicemenu/ServiceMenu.h"
#include "testing/EmulatedCameraFixture.h"
#include "testing/FakeForm.h"
#include "testing/ServicesFixture.h"
#include "testing/VirtualWaitService.h"
#include "window/frmMain.h"

namespace {

// Runs the real main window's menu model against a Testmenu.ini in the test's data folder. Tests
// enter either by reading the file through getTestmenuFromInifile or by clicking an item, then
// compare three places that can differ: the item's check mark, its entry in gaServiceMenuState,
// and the saved text. The window is also installed as the main neighbour, so calls made through
// Main() reach the same model.
class ServiceMenuTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    ResetCamState();
    Neighbours n;
    n.main = &form;
    InstallNeighbours(n);
  }
  void TearDown() override {
    ResetCamState();
    ServicesFixture::TearDown();
  }
  std::filesystem::path File() const { return dataFolder / "Testmenu.ini"; }
  // Writes the section header itself, so callers pass just the key lines, each ended by \r\n.
  void WriteMenu(const std::string& lines) { WriteFile(File(), "[Servicemenu]\r\n" + lines); }
  // The file's text as it stands.
  std::string Saved() const { return std::filesystem::exists(File()) ? ReadFile(File()) : std::string(); }
  // A plain substring search: callers include the closing \r\n where the value must end there, so
  // that "=1" cannot match "=10".
  bool Has(const std::string& line) const { return Saved().find(line) != std::string::npos; }
  MainWindowModel::Control& Item(int i) { return form.Model()("mnuTestIt", i); }
  // On is -1 and off is 0 here, unlike the bool of the check mark.
  int16_t Flag(int i) const { return App().gaServiceMenuState[static_cast<size_t>(i)]; }
  const std::string& Caption() { return form.Model()("mnuTest").caption; }

  // Declared before the window, so it is constructed first and destroyed last.
  VirtualWaitService waits;
  frmMain form;
};

TEST_F(ServiceMenuTest, TheDesignShowsFourItemsAndDisablesTwo) {
  for (int i = 0; i < ServiceMenu::ITEM_COUNT; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Item(i).caption, ServiceMenu::kItemCaptions[static_cast<size_t>(i)]);
    EXPECT_EQ(Item(i).visible, i == 7 || i == 8 || i == 9 || i == 18);
    EXPECT_EQ(Item(i).enabled, i != 11 && i != 14);
  }
  EXPECT_EQ(Item(17).caption, "TestLoop");
  EXPECT_EQ(Caption(), "Test");
  EXPECT_FALSE(form.Model()("mnuTest").visible);
}

// Of the values 1, yes and 01, just the exact text 1 switches an item on. Item 11 is disabled in
// the design, yet its switch is taken and checked while it stays invisible.
TEST_F(ServiceMenuTest, OnlyExactlyOneIsOnAndHiddenItemsStillActivate) {
  WriteMenu("Check Frames Before=1\r\nCheck Image Marker=yes\r\nNoFramePreFetch=01\r\nShow physical ring order=1\r\n"
            "Live without serial commands=1\r\n");
  ServiceMenu::getTestmenuFromInifile(form.Model(), false);
  EXPECT_EQ(Flag(0), -1);
  EXPECT_EQ(Flag(1), 0);
  EXPECT_EQ(Flag(12), 0);
  EXPECT_EQ(Flag(11), -1);
  EXPECT_TRUE(Item(11).checked);
  EXPECT_FALSE(Item(11).visible) << "disabled items stay hidden";
  EXPECT_TRUE(Item(0).visible);
  EXPECT_EQ(Caption(), "Test - ACTIVATED");
  EXPECT_TRUE(form.Model()("lblLiveHint").visible);
  EXPECT_FALSE(form.Model()("mnuTest").visible) << "no key Servicemenu";
}

// Neither key counts as an active switch: the menu appears and the flag is set, but the caption
// stays without its suffix.
TEST_F(ServiceMenuTest, TheFileShowsTheMenuAndSetsTheServiceFlag) {
  WriteMenu("Servicemenu=1\r\nservice=1\r\n");
  ServiceMenu::getTestmenuFromInifile(form.Model(), false);
  EXPECT_TRUE(form.Model()("mnuTest").visible);
  EXPECT_NE(App().gLogFlags & FLAG_SERVICE, 0);
  EXPECT_EQ(Caption(), "Test");
}

TEST_F(ServiceMenuTest, DiagnoseShowsOnlyTheDesignItemsAndAnActiveLogSwitchCounts) {
  // Set before the file is read, and the file has no key for item 8, so the test also proves that
  // reading does not clear it.
  App().gaServiceMenuState[8] = -1;  // "log_camera" on the command line
  WriteMenu("NoFramePreFetch=1\r\n");
  ServiceMenu::getTestmenuFromInifile(form.Model(), true);
  for (int i = 0; i < ServiceMenu::ITEM_COUNT; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Item(i).visible, i == 7 || i == 8 || i == 9 || i == 18);
  }
  EXPECT_TRUE(Item(12).checked) << "the switches are still read";
  // All three low bits must be set; a test for nonzero would pass with one of them.
  EXPECT_EQ(App().gLogFlags & 7, 7);
  EXPECT_EQ(Caption(), "Test - ACTIVATED");
}

TEST_F(ServiceMenuTest, ALogCameraSwitchActivatesTheCaptionWithAnEmptyFile) {
  App().gaServiceMenuState[8] = -1;
  ServiceMenu::getTestmenuFromInifile(form.Model(), false);
  EXPECT_EQ(Caption(), "Test - ACTIVATED");
  EXPECT_EQ(App().gLogFlags & 7, 7);
  EXPECT_TRUE(Item(8).checked);
}

// Trace: item 2 on, then item 1 on, which clears 2, then item 1 off. Each change writes the
// partner's key too, so the file cannot keep both at 1.
TEST_F(ServiceMenuTest, TheTwoImageMarkerChecksExcludeEachOtherAndBothAreSaved) {
  form.mnuTestIt_Click(2);
  EXPECT_TRUE(Item(2).checked);
  form.mnuTestIt_Click(1);
  EXPECT_TRUE(Item(1).checked);
  EXPECT_FALSE(Item(2).checked);
  EXPECT_EQ(Flag(2), 0);
  EXPECT_TRUE(Has("Check Image Marker=1\r\n"));
  EXPECT_TRUE(Has("Check Image Marker, stop recording=0\r\n"));
  // Saving also writes this key, so the menu is shown again at the next read.
  EXPECT_TRUE(Has("Servicemenu=1\r\n"));
  EXPECT_EQ(Caption(), "Test - ACTIVATED");
  form.mnuTestIt_Click(1);  // off: item 2 is switched off too
  EXPECT_FALSE(Item(1).checked);
  EXPECT_FALSE(Item(2).checked);
  EXPECT_TRUE(Has("Check Image Marker=0\r\n"));
  EXPECT_EQ(Caption(), "Test") << "after the last switch is off";
}

// Item 17 does not toggle: a second click shows the form again and leaves the mark set. Its mark
// and its stored flag differ on purpose, so a saved file does not reopen the loop.
TEST_F(ServiceMenuTest, TheTestLoopOpensEachTimeAndIsSavedOff) {
  FakeForm loop("frmTestLoop", false);
  form.mnuTestIt_Click(17);
  form.mnuTestIt_Click(17);
  int shown = 0;
  for (const auto& call : loop.calls) shown += call == "Show(frmMain)" ? 1 : 0;
  EXPECT_EQ(shown, 2);
  EXPECT_TRUE(Item(17).checked);
  EXPECT_EQ(Flag(17), 0);
  EXPECT_TRUE(Has("TestLoop=0\r\n"));
  EXPECT_EQ(Caption(), "Test - ACTIVATED") << "its check mark counts";
}

TEST_F(ServiceMenuTest, TheTestLoopsCloseClearsItsCheckMarkThroughTheNeighbour) {
  FakeForm loop("frmTestLoop", false);
  form.mnuTestIt_Click(17);
  ASSERT_EQ(Caption(), "Test - ACTIVATED");
  // Clearing the mark must also recompute the caption, since item 17 counts by its mark while its
  // flag is already 0.
  Main().SetServiceItemChecked(17, false);
  EXPECT_FALSE(Item(17).checked);
  EXPECT_EQ(Caption(), "Test");
}

// Three outcomes: 0 for a file with a section, a negative value when the section header is absent,
// and 53, the "File not found" runtime error, when there is no file.
TEST_F(ServiceMenuTest, SettingsFilesAreReadThroughTheNeighbour) {
  WriteFile(dataFolder / "with.cam", "[test/0]\r\nFrameRate=250\r\n");
  WriteFile(dataFolder / "without.cam", "FrameRate=250\r\n");
  EXPECT_EQ(Main().ReadSettings((dataFolder / "with.cam").string(), true), 0);
  EXPECT_LT(Main().ReadSettings((dataFolder / "without.cam").string(), true), 0);
  EXPECT_EQ(Main().ReadSettings((dataFolder / "missing.cam").string(), true), 53);
}

TEST_F(ServiceMenuTest, TheTestPatternIsNeverSaved) {
  form.handleTestMnu(3, false);
  EXPECT_TRUE(Item(3).checked);
  EXPECT_EQ(Flag(3), -1);
  // Empty text stands for a file that was not written as well as for an empty one.
  EXPECT_EQ(Saved(), "");
}

TEST_F(ServiceMenuTest, LogSwitchesSetTheirCategories) {
  // A known start value allows comparing the whole flag word, so a switch that disturbs another
  // category is noticed.
  App().gLogFlags = LOG_ERROR;
  form.mnuTestIt_Click(7);
  EXPECT_EQ(App().gLogFlags, LOG_ERROR | LOG_GRAB);
  form.mnuTestIt_Click(8);
  EXPECT_EQ(App().gLogFlags, LOG_ERROR | LOG_GRAB | 7);
  form.mnuTestIt_Click(7);
  EXPECT_EQ(App().gLogFlags, LOG_ERROR | 7);
  EXPECT_TRUE(Has("log grabbing=0\r\n"));
  EXPECT_TRUE(Has("log camera=1\r\n"));
}

TEST_F(ServiceMenuTest, TheInformationFieldItemShowsTheDiagnosticLabels) {
  form.mnuTestIt_Click(4);
  for (const char* name : {"lblMIF(0)", "lblMIF(1)", "lblIFFV(0)", "lblIFFV(3)", "lblIFF1(0)"}) {
    EXPECT_TRUE(form.Model()(name).visible) << name;
  }
  form.mnuTestIt_Click(4);
  // Index 2 was not among the names checked above, so the group is sampled at another place.
  EXPECT_FALSE(form.Model()("lblIFFV(2)").visible);
}

TEST_F(ServiceMenuTest, TheEndsOfTheMarkerTestsSwitchTheirItemsOff) {
  form.mnuTestIt_Click(2);
  form.mnuTestIt_Click(13);
  EXPECT_TRUE(form.Model()("lblLiveHint").visible);
  form.doCheckImageMarkerEnd();
  EXPECT_FALSE(Item(2).checked);
  EXPECT_TRUE(Has("Check Image Marker, stop recording=0\r\n"));
  // The end handler must test the item first; a blind click would switch item 5 on here.
  form.doCheckIIF_RSR_End();  // item 5 is off: nothing
  EXPECT_FALSE(Item(5).checked);
  form.mnuTestIt_Click(13);
  EXPECT_FALSE(form.Model()("lblLiveHint").visible);
}

// Item 5 against the emulated camera 7500 behind the test serial library.
class ServiceMenuCameraTest : public CamControl::EmulatedCameraFixture {
 protected:
  void SetUp() override {
    EmulatedCameraFixture::SetUp();
    Connect("7500");
    UseVirtualTime();
  }
  frmMain form;
};

TEST_F(ServiceMenuCameraTest, TheInformationFieldPatternGoesToTheCamera) {
  // The length 16 is four marker bytes plus twelve characters. It must be given because the text
  // starts with a NUL, where a C string would end at once.
  EXPECT_EQ(ServiceMenu::ImageMarkerText(), std::string("\x00\xFF\x00\xFF_RSR_im_IIF_", 16));
  form.mnuTestIt_Click(5);
  // The camera takes a command as complete when the line falls silent.
  const int64_t end = waits->NowMs() + 200;
  while (waits->NowMs() < end) CamControl::Waits().DoEvents();
  EXPECT_EQ(camera->InfoText(0), std::string("\x00\xFF\x00\xFF_RSR_im_IIF_", 16));
  EXPECT_TRUE(ReadFile(dataFolder / "Testmenu.ini").find("test IIF byte 15 to 18=1") != std::string::npos);
  // The counterpart of the earlier test: with item 5 on, the same handler switches it off.
  form.doCheckIIF_RSR_End();
  EXPECT_FALSE(form.Model()("mnuTestIt", 5).checked);
}

}  // namespace
