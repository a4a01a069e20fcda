/*
 * Runs the camera selection dialog without a window and checks what a selection leaves behind: the
 * stored MAC, the calls to the grabber library and the other modules, the message boxes, the
 * camera lock and the log. SetUp() lists two cameras, Open() loads the dialog, does its first scan
 * and then empties the call records, so that later checks see just what the case itself set off. A
 * case therefore prepares stored MACs, names, adapters and locks before Open(), and announces a
 * box before the click that raises it. Locks are tested from other processes, through Prober and
 * OtherProcess.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "CameraSelect.h"
#include "SelectionFixture.h"
#include "display/DisplayHelpers.h"
#include "ini/IniFile.h"
#include "log/LogFlags.h"
#include "testing/FakeForm.h"
#include "testing/LockPeers.h"
#include "texts/ErrorTexts.h"

namespace {

// MACs of their own per test process (lock names), as the library writes
// them.
std::string Mac(int n) {
  // Seventeen characters and the terminator, so n has to stay within two hex digits: a third one
  // would be cut off by snprintf. Process 0x1234 with n = 1 gives 02-12-34-00-00-01.
  char text[18];
  std::snprintf(text, sizeof text, "02-%02X-%02X-00-00-%02X", (::getpid() >> 8) & 0xFF, ::getpid() & 0xFF, n);
  return text;
}

// The selection of a camera without a window: the grabber library and the
// other modules answered by fakes, the camera lock real (DnrMutex).
class CameraSelection : public SelectionFixture {
 protected:
  void SetUp() override {
    // The base goes first, as dataFolder is used right after it. The texts set below differ from
    // one another, so a case can tell by its text which box came up.
    SelectionFixture::SetUp();
    App().gstrLogFile = (dataFolder / "qktest.log").string();
    App().gaLangText[0][258] = "no MAC given";
    App().gaLangText[0][289] = "camera in use";
    App().gaLangText[0][359] = "not in the adapter's subnet";
    App().gaLangText[0][292] = " - Camera: ";
    // The end of the cut range that a change of camera has to arrive at; the first case reads it
    // back.
    fakes.trigger.lastFrame = 77;
    listed = {{1, Mac(1), "127.0.0.49"}, {1, Mac(2), "127.0.0.50"}};
    // The list is read when the library is asked, not here, so a case may still change it before a
    // scan. Other parameter names get -72.
    AnswerGetParam([this](const char* name, void* value, int32_t) {
      return std::string(name) == "GetCameraList" ? WriteList(value, listed) : -72;
    });
  }
  void TearDown() override {
    // The dialog goes before the lock and the base fixture's state. The lock belongs to the
    // process, so one left held here would reach into the next case.
    dialog.reset();
    IniFile::CameraMutex(IniFile::CAMERA_LOCK_LET_GO, "");
    SelectionFixture::TearDown();
  }
  // The dialog loaded, its first scan done.
  void Open() {
    DialogHooks hooks;
    // With doEvents doing nothing, no second action can slip into a running selection; the case
    // about nesting brings its own hook.
    hooks.doEvents = [] {};
    hooks.unload = [this] { ++unloads; };
    dialog = std::make_unique<CameraSelect>(form, hooks);
    dialog->Form_Load();
    // The timer is run by hand, as nothing here waits for it. The first scan's GetCameraList is
    // then wiped from calls, so a later count of 1 means a second scan.
    dialog->tmrProgress_Timer();
    calls.clear();
    fakes.log.calls.clear();
  }
  std::string Log() const { return ReadFile(dataFolder / "qktest.log"); }
  // Read from the file itself, not from the dialog, so it proves what was written. An entry that
  // does not exist comes back as "(missing)".
  std::string StoredCamera() const { return ReadBack(dataFolder / "hpxgb.ini", "CAMERA_REL", "CameraMAC00"); }
  // One text for each call, MAC and device joined by a comma, so a single comparison covers
  // number, order and arguments of the calls.
  std::vector<std::string> SetMacCalls() const {
    std::vector<std::string> values;
    for (const Call& c : CallsOf("SetMACAddress")) values.push_back(c.value + "," + std::to_string(c.device));
    return values;
  }
  // Compares the whole text: "DoReConnect(False)" does not match the same call with another
  // argument.
  bool Called(const std::string& name) const {
    return std::find(fakes.log.calls.begin(), fakes.log.calls.end(), name) != fakes.log.calls.end();
  }

  // Declared before the dialog built on it, since members are destroyed in reverse order.
  FakeForm form{"frmCameraSelect"};
  std::unique_ptr<CameraSelect> dialog;
  std::vector<Camera> listed;
  // The unload hook only counts, so the dialog is still there to be looked at after it has asked
  // to close. Open() does not reset the count.
  int unloads = 0;
};

TEST_F(CameraSelection, FromTheMenuASelectionReconnectsResetsTheCutRangeAndScansAgain) {
  App().gLogFlags = LOG_GRAB;
  Open();
  // A number above 0 sets the limit and 0 just reads it, as the checks below do. Both limits start
  // off the expected 1 and 77, so a reset that did not happen shows.
  KGRAB::CutRangeFrom(5);
  KGRAB::CutRangeTo(9);
  dialog->grdMacIp_Click(2);
  dialog->cmdSelect_Click();

  EXPECT_EQ(SetMacCalls(), std::vector<std::string>({Mac(2) + ",0"}));
  EXPECT_EQ(StoredCamera(), Mac(2));
  EXPECT_EQ(dialog->lblConfiguredMac.caption, Mac(2));
  const std::vector<std::string> expected = {"DoStopActions", "CloseGrabber(0,0)", "DoReConnect(False)"};
  std::vector<std::string> seen;
  // Calls of no interest are dropped, but order and repetitions are kept: a second reconnect or a
  // swapped pair fails the comparison.
  for (const std::string& c : fakes.log.calls)
    if (std::find(expected.begin(), expected.end(), c) != expected.end()) seen.push_back(c);
  EXPECT_EQ(seen, expected) << "stop, disconnect, then reconnect";
  EXPECT_EQ(KGRAB::CutRangeFrom(0), 1);
  EXPECT_EQ(KGRAB::CutRangeTo(0), 77) << "the new camera's last frame";
  EXPECT_EQ(CallsOf("GetCameraList").size(), 1u) << "scanned again";
  EXPECT_EQ(unloads, 0) << "stays open";
  EXPECT_FALSE(dialog->SelectBusy());
  EXPECT_FALSE(dialog->pgbProgress.visible);

  const std::string log = Log();
  // These two lines depend on LOG_GRAB, set at the top of the case; the next case, without the
  // flag, finds none of them.
  EXPECT_NE(log.find("before kgrab_setparam (SetMACAddress," + Mac(2) + ", 0)"), std::string::npos) << log;
  EXPECT_NE(log.find("after kgrab_setparam (SetMACAddress," + Mac(2) + ", 0), lngRC =  0"), std::string::npos);
  EXPECT_NE(log.find("Selected MAC address of camera: " + Mac(2)), std::string::npos);
}

TEST_F(CameraSelection, TheSameCameraAgainRenewsTheConnectionButLeavesTheCutRange) {
  // Stored before Open(), so that the dialog already has this camera as the configured one and
  // selecting row 1 is no change of camera.
  IniFile::WriteCameraMAC(Mac(1));
  Open();
  KGRAB::CutRangeFrom(5);
  dialog->grdMacIp_Click(1);
  dialog->cmdSelect_Click();
  EXPECT_TRUE(Called("DoReConnect(False)"));
  EXPECT_EQ(KGRAB::CutRangeFrom(0), 5);
  EXPECT_EQ(Log().find("before kgrab_setparam"), std::string::npos) << "without LOG_GRAB or LOG_DEBUG";
  EXPECT_NE(Log().find("Selected MAC address of camera: " + Mac(1)), std::string::npos);
}

TEST_F(CameraSelection, AtStartUpASelectionClosesWithoutTouchingTheConnection) {
  // Has to be set before Open(), because the button's caption is already the start-up one when the
  // dialog has loaded.
  App().gbolStartingUp = 1;
  Open();
  EXPECT_EQ(dialog->cmdSelect.caption, LangText(290));
  dialog->grdMacIp_Click(1);
  dialog->cmdSelect_Click();
  EXPECT_EQ(StoredCamera(), Mac(1));
  EXPECT_EQ(SetMacCalls().size(), 1u);
  EXPECT_FALSE(Called("DoStopActions"));
  EXPECT_FALSE(Called("CloseGrabber(0,0)"));
  EXPECT_FALSE(Called("DoReConnect(False)"));
  EXPECT_TRUE(CallsOf("GetCameraList").empty());
  EXPECT_EQ(unloads, 1);
}

TEST_F(CameraSelection, ADoubleClickSelectsAndClosesFromTheMenuAndAtStartUp) {
  for (int16_t startingUp : {0, 1}) {
    SCOPED_TRACE(startingUp);
    App().gbolStartingUp = startingUp;
    // The second pass opens a new dialog on the same fixture, and the count would otherwise go on
    // from the first pass.
    unloads = 0;
    Open();
    dialog->grdMacIp_DblClick(2);
    EXPECT_EQ(StoredCamera(), Mac(2));
    EXPECT_EQ(Called("DoReConnect(False)"), startingUp == 0);
    EXPECT_TRUE(CallsOf("GetCameraList").empty()) << "no scan before closing";
    EXPECT_EQ(unloads, 1);
    // Overwrites the MAC stored by this pass; otherwise the next pass would find Mac(2) even if
    // its own double click stored nothing.
    IniFile::WriteCameraMAC("");
  }
}

TEST_F(CameraSelection, ATypedMacIsTakenAsTypedAndAnEmptyOneIsRefused) {
  Open();
  // The number is the answer the box will give. Nothing is chosen or typed yet, so the MAC is
  // empty and the selection has to end before the library or the ini file is touched.
  ui.ExpectBox("no MAC given", 1);
  dialog->cmdSelect_Click();
  EXPECT_TRUE(SetMacCalls().empty());
  EXPECT_EQ(StoredCamera(), "(missing)");
  EXPECT_EQ(ui.Boxes().back().style, 48u);

  dialog->SetMacBoxText(Mac(9));
  dialog->cmdSelect_Click();
  EXPECT_EQ(SetMacCalls(), std::vector<std::string>({Mac(9) + ",0"}));
  EXPECT_EQ(StoredCamera(), Mac(9));
}

TEST_F(CameraSelection, ACameraOutsideTheAdaptersSubnetIsAskedForAndNoCancels) {
  qv::platform::ScriptHostAdaptersForTest("eth7=00-1B-21-3A-4F-5C,192.168.1.10/255.255.255.0");
  IniFile::WriteAdapterMAC("00-1B-21-3A-4F-5C");
  IniFile::WriteCameraMAC(Mac(2));
  Open();
  dialog->grdMacIp_Click(1);  // 127.0.0.49
  ui.ExpectBox("not in the adapter's subnet", 7);
  dialog->cmdSelect_Click();
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].style, 4u);
  EXPECT_EQ(ui.Boxes()[0].title, "") << "the application's own title";
  EXPECT_TRUE(SetMacCalls().empty());
  EXPECT_EQ(StoredCamera(), Mac(2)) << "No changes nothing";
  EXPECT_FALSE(dialog->pgbProgress.visible);

  // Row 1 is still chosen after the No, so pressing the button again asks again; 7 was No, 6 is
  // Yes.
  ui.ExpectBox("not in the adapter's subnet", 6);
  dialog->cmdSelect_Click();
  EXPECT_EQ(StoredCamera(), Mac(1)) << "Yes goes ahead";

  // A MAC typed that no row has: no camera address, no question.
  dialog->SetMacBoxText(Mac(8));
  dialog->cmdSelect_Click();
  EXPECT_EQ(ui.Boxes().size(), 2u);
  EXPECT_EQ(StoredCamera(), Mac(8));
}

TEST_F(CameraSelection, AnAdapterInTheCamerasSubnetAsksNothing) {
  qv::platform::ScriptHostAdaptersForTest("lo=02-00-00-00-00-01,127.0.0.1/255.255.255.0");
  IniFile::WriteAdapterMAC("02-00-00-00-00-01");
  Open();
  dialog->grdMacIp_Click(2);
  dialog->cmdSelect_Click();
  EXPECT_TRUE(ui.Boxes().empty());
  EXPECT_EQ(StoredCamera(), Mac(2));
}

TEST_F(CameraSelection, ACameraHeldByAnotherProgramKeepsThePreviousCameraAndItsLock) {
  Prober prober;  // forked before this process takes a lock
  IniFile::WriteCameraMAC(Mac(1));
  ASSERT_NE(IniFile::CameraMutex(IniFile::CAMERA_LOCK_TAKE, Mac(1)), 0);
  // Holds the lock of Mac(2) from a process of its own, so that this program's attempt to take it
  // fails as it would against a second running program.
  OtherProcess holder(Mac(2));
  ASSERT_TRUE(holder.taken);
  Open();
  dialog->grdMacIp_Click(2);
  ui.ExpectBox("camera in use", 1);
  dialog->cmdSelect_Click();

  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].style, 48u);
  // The lock is tried before the library is told: a held camera never gets as far as
  // SetMACAddress.
  EXPECT_TRUE(SetMacCalls().empty());
  EXPECT_EQ(StoredCamera(), Mac(1)) << "the configured camera stays";
  EXPECT_EQ(dialog->lblConfiguredMac.caption, Mac(1));
  EXPECT_FALSE(prober.Takes(Mac(1))) << "the lock this program held is held again";
  EXPECT_FALSE(Called("DoReConnect(False)"));
  EXPECT_EQ(unloads, 0);
  EXPECT_FALSE(dialog->pgbProgress.visible);
  // The log names the camera that stays in use, not the one that was clicked.
  EXPECT_NE(Log().find("Selected MAC address of camera: " + Mac(1)), std::string::npos);
}

TEST_F(CameraSelection, ARefusalOfTheLibraryGivesTheNewLockBackAndKeepsThePreviousCamera) {
  Prober prober;
  IniFile::WriteCameraMAC(Mac(1));
  ASSERT_NE(IniFile::CameraMutex(IniFile::CAMERA_LOCK_TAKE, Mac(1)), 0);
  Open();
  // Set after Open() and for this one parameter only, so loading and scanning run as usual and the
  // failure comes after the new lock has been taken.
  AnswerSetParam([](const char* name, const char*, int32_t) { return std::string(name) == "SetMACAddress" ? -53 : 0; });
  dialog->grdMacIp_Click(2);
  ui.ExpectBox(QString::fromStdString(KGRAB::GetErrorText(-53)), 1);
  dialog->cmdSelect_Click();
  // Unlike with a held lock, the library was asked once. The way back therefore has two parts:
  // release Mac(2), then hold Mac(1) again.
  EXPECT_EQ(SetMacCalls().size(), 1u);
  EXPECT_EQ(StoredCamera(), Mac(1));
  EXPECT_EQ(dialog->lblConfiguredMac.caption, Mac(1));
  EXPECT_TRUE(prober.Takes(Mac(2))) << "the new camera's lock was given back";
  EXPECT_FALSE(prober.Takes(Mac(1)));
  EXPECT_FALSE(Called("DoReConnect(False)"));
}

TEST_F(CameraSelection, AFailedSelectionWithoutAPreviousLockHoldsNone) {
  Prober prober;
  OtherProcess holder(Mac(2));
  Open();
  dialog->grdMacIp_Click(2);
  ui.ExpectBox("camera in use", 1);
  dialog->cmdSelect_Click();
  EXPECT_EQ(StoredCamera(), "");
  EXPECT_TRUE(App().cameraLock.name.empty());
  // While the holder lives, Mac(2) is taken anyway. Only with it gone does the prober's success
  // show that this process did not keep the lock.
  holder.Kill();
  EXPECT_TRUE(prober.Takes(Mac(2)));
}

TEST_F(CameraSelection, ANameIsStoredOnlyWhenItWasEdited) {
  Open();
  dialog->grdMacIp_Click(1);
  // The click on the row filled the fields without counting as an edit, so no file is created and
  // no new name is set.
  dialog->cmdSetCameraName_Click();
  EXPECT_FALSE(std::filesystem::exists(windowsFolder / "hpxgbCameras.ini"));
  EXPECT_EQ(Cam().CamVers.strNewName, "");

  dialog->SetDescriptionText("left bench");
  EXPECT_TRUE(dialog->NameEdited());
  dialog->cmdSetCameraName_Click();
  EXPECT_FALSE(dialog->NameEdited());
  EXPECT_EQ(ReadBack(windowsFolder / "hpxgbCameras.ini", Mac(1), "CameraName"), "left bench");
  EXPECT_EQ(Cam().CamVers.strNewName, "left bench");
  EXPECT_EQ(dialog->grdMacIp.TextMatrix(1, 3), "left bench");

  dialog->SetDescriptionText("");
  dialog->cmdSetCameraName_Click();
  EXPECT_EQ(ReadBack(windowsFolder / "hpxgbCameras.ini", Mac(1), "CameraName"), "");
  EXPECT_EQ(Cam().CamVers.strNewName, " ") << "one blank for an empty name";

  // A click on a row forgets an edit; without a MAC nothing is named.
  dialog->SetDescriptionText("typed");
  dialog->grdMacIp_Click(2);
  EXPECT_FALSE(dialog->NameEdited());
  dialog->SetMacBoxText("");
  dialog->SetDescriptionText("nobody");
  dialog->cmdSetCameraName_Click();
  EXPECT_EQ(ReadBack(windowsFolder / "hpxgbCameras.ini", "", "CameraName"), "(missing)");
  EXPECT_EQ(Cam().CamVers.strNewName, " ");
}

TEST_F(CameraSelection, ASelectionStoresAPendingNameEditFirstAndRenamesTheTitles) {
  IniFile::WriteCameraName(Mac(2), "right bench");
  Open();
  dialog->grdMacIp_Click(2);
  dialog->cmdSelect_Click();
  EXPECT_EQ(form.caption, LangText(238) + " - Camera: right bench") << "the titles of the new camera";
  // Typed but not confirmed with the name button; the selection itself has to store it.
  dialog->SetDescriptionText("bench 2");
  dialog->cmdSelect_Click();
  EXPECT_EQ(ReadBack(windowsFolder / "hpxgbCameras.ini", Mac(2), "CameraName"), "bench 2");
}

TEST_F(CameraSelection, ASelectionThatRunsIgnoresASecondOne) {
  Open();
  DialogHooks hooks;
  int nested = 0;
  hooks.doEvents = [&] {
    // Runs inside the selection. The busy test comes first, so events pumped while loading do not
    // use up the one nested attempt, and the counter keeps the nested clicks from starting further
    // ones.
    if (dialog->SelectBusy() && nested++ == 0) {
      dialog->cmdSelect_Click();
      dialog->grdMacIp_DblClick(1);
    }
  };
  hooks.unload = [this] { ++unloads; };
  // Replaces the dialog Open() made, as hooks are handed over on construction; load and first scan
  // have to be repeated for the new one.
  dialog = std::make_unique<CameraSelect>(form, hooks);
  dialog->Form_Load();
  dialog->tmrProgress_Timer();
  calls.clear();
  dialog->grdMacIp_Click(1);
  dialog->cmdSelect_Click();
  EXPECT_EQ(SetMacCalls().size(), 1u);
  EXPECT_EQ(unloads, 0) << "the nested double click selected nothing";
}

}  // namespace
