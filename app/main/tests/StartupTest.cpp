// The start-up in the test process: the emulated camera 7500 behind the
// test serial library on the camera's virtual clock, the grabber's opens
// scripted by the recording frame read-out, the files module itself, and a
// program folder and application-data folder of the test's own.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "AppState.h"
#include "ini/IniFile.h"
#include "vb/VbError.h"
#include "CamControlServices.h"
#include "CamState.h"
#include "Environment.h"
#include "FilesModule.h"
#include "FilesState.h"
#include "StyledMessageBox.h"
#include "UiApplication.h"
#include "UiTest.h"
#include "exit/EndProgram.h"
#include "flat/FlatApis.h"
#include "log/LogFlags.h"
#include "servicemenu/ServiceMenu.h"
#include "startup/Startup.h"
#include "testing/EmulatedCameraFixture.h"
#include "testing/FakeForm.h"
#include "texts/ErrorTexts.h"
#include "window/frmMain.h"

using namespace qv::ui::testing;

namespace {

namespace fs = std::filesystem;

// Replaces kgrab_setparam and reports 0 for whatever is set. It is installed through a void
// pointer, so the compiler does not check that the signature fits the caller.
int32_t RecordSetParam(const char*, const char*, int32_t) { return 0; }

// A selection dialog that stays open (its flag set) for a few turns of the
// message loop and notes the reason it was opened with.
class SelectionDialog : public FakeForm {
 public:
  SelectionDialog(const char* name, int16_t& openFlag) : FakeForm(name, false), m_flag(openFlag) {}
  // Keeps the reason at the moment of showing, as the global may have changed by the time the test
  // looks. Raising the flag here is what makes the start-up wait.
  void Show(Form* owner) override {
    FakeForm::Show(owner);
    reason = App().gstrCameraSelectReason;
    ++shows;
    m_flag = -1;
    turnsLeft = 3;
  }
  // Called from each turn of the message loop.
  void Turn() {
    // Goes 3, 2, 1, 0 and clears the flag on the third turn. Before the first Show, and after
    // closing, the count is 0 and nothing is touched.
    if (turnsLeft > 0 && --turnsLeft == 0) m_flag = 0;
  }
  std::string reason;
  int shows = 0;
  int turnsLeft = 0;

 private:
  int16_t& m_flag;
};

// Runs the whole start-up of the real window with the real camera and files modules. SetUp builds
// a private program folder, names and an application-data path; a test then stores ini files,
// optionally sets onTurn, and calls Start. Waiting inside the start-up turns the virtual message
// loop, which moves the camera's clock and calls onTurn, the place where tests close dialogs or
// watch windows.
class StartupTest : public CamControl::EmulatedCameraFixture {
 protected:
  void SetUp() override {
    EmulatedCameraFixture::SetUp();
    program = root / "program";
    appData = root / "appdata";
    fs::create_directories(program);
    // The real text files are copied, so captions and messages can be compared with the actual
    // wording.
    for (const char* text : {"CORVAeng.txt", "CORVAger.txt"}) {
      fs::copy_file(qv::platform::ProgramFolder() / text, program / text);
    }
    WriteFile(program / "LANG.DAT", "0\r\n");
    WriteFile(program / "hpxgb.ini", "[CAMERA_REL]\r\n");
    App().gstrAppPath = program.string();
    App().gstrAppExeName = "tachyra";
    ::setenv("APPDATA", appData.c_str(), 1);
    // The process id and test name keep test processes running side by side from taking each other
    // for a second instance.
    lockName = "tachyra-test-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    Startup::SetInstanceLockNameForTest(lockName);
    char mac[32];
    // The low 24 bits of the process id form the last three bytes: 70000 is hex 011170 and gives
    // 00-50-C2-01-11-70. The camera lock is named by this address, so parallel runs need different
    // ones.
    std::snprintf(mac, sizeof mac, "00-50-C2-%02X-%02X-%02X", (::getpid() >> 16) & 0xFF, (::getpid() >> 8) & 0xFF,
                  ::getpid() & 0xFF);
    cameraMac = mac;
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", reinterpret_cast<void*>(&RecordSetParam));
    KGRAB::SetEndProgramHookForTest([this](int) { ++ends; });
    ResetFilesState();
    Connect("7500");
    UseVirtualTime();
    // Each clock movement first brings the camera to the same time, in nanoseconds, and then runs
    // the test's own callback.
    waits->OnClockMoved([this](int64_t nowMs) {
      if (clock) clock->AdvanceTo(nowMs * nvi::kNsPerMs);
      if (onTurn) onTurn();
    });
    // Filled by position: camera, main window and files are the real ones, the others keep
    // recording.
    InstallNeighbours({&camera_, &form, &neighbours->trigger, &files, &neighbours->frames, &neighbours->setup,
                       &neighbours->picture, &neighbours->service, &neighbours->profile});
  }
  void TearDown() override {
    form.Info().Unload();
    form.Unload();
    // The connection took the camera's lock; the program's exit lets it go.
    try {
      // An error from letting go is swallowed so that the remaining clean-up still runs.
      IniFile::CameraMutex(IniFile::CAMERA_LOCK_LET_GO, "");
    } catch (const vb::VbError&) {
    }
    // The hook, the replaced entry and the lock name outlive the fixture object, so they are
    // withdrawn here.
    KGRAB::SetEndProgramHookForTest({});
    FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", nullptr);
    Startup::SetInstanceLockNameForTest("");
    ::unsetenv("APPDATA");
    ResetFilesState();
    EmulatedCameraFixture::TearDown();
  }

  // Joins strings instead of using the path operator, which would drop everything before an
  // absolute "/1". The value is appended as it stands: "x" gives a folder ending in "tachyrax".
  fs::path Data(const std::string& value = "/1") const { return fs::path(appData.string() + "/tachyra" + value); }
  // The data folder's grabber ini file with an adapter and this test's
  // camera.
  void StoreCamera(const fs::path& data) {
    // With both adapter and camera stored, the start-up connects without a selection dialog.
    fs::create_directories(data);
    WriteFile(data / "hpxgb.ini", "[CAMERA_REL]\r\nAdapterMAC=02-00-00-00-00-01\r\nCameraMAC00=" + cameraMac + "\r\n");
  }
  void Start(const std::string& commandLine) {
    // Must be set before the window loads, since the start-up takes its switches from it.
    App().gstrCommandLine = commandLine;
    form.Load();
    form.Form_Load();
  }
  // Keeps commands 3, 4 and 5 for ring 0 in call order. "ReadAndShowFrame(0," is 19 characters
  // long, so index 19 is the command digit.
  std::vector<std::string> LiveCommands() const {
    std::vector<std::string> commands;
    for (const auto& call : neighbours->log.calls) {
      if (call == "ReadAndShowFrame(0,3)" || call == "ReadAndShowFrame(0,4)" || call == "ReadAndShowFrame(0,5)")
        commands.push_back(call.substr(19, 1));
    }
    return commands;
  }

  fs::path program, appData;
  std::string lockName, cameraMac;
  CamControlServices camera_;
  FilesModule files;
  frmMain form;
  int ends = 0;
  std::function<void()> onTurn;
};

TEST_F(StartupTest, AnEmptyCommandLineStartsInTheDefaultDataFolderAndShowsALiveFrame) {
  StoreCamera(Data());
  Start("");
  EXPECT_TRUE(fs::is_directory(Data()));
  EXPECT_EQ(App().gstrDataPath, Data().string());
  const std::string log = ReadFile(Data() / "qktest.log");
  for (const std::string& line : {std::string("Start tachyra.exe, "), std::string("Oszillator frequency =  25000000"),
                                  std::string("Init  tachyra.exe, Version: "),
                                  "MAC address of camera in use: " + cameraMac}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
  EXPECT_TRUE(fs::exists(Data() / "LANG.DAT")) << "the default data files are copied";
  EXPECT_EQ(App().gLanguage, 0);
  EXPECT_EQ(form.Model()("mnuFile").caption, "&File");
  EXPECT_EQ(form.Model()("chkAllRings").caption, "All sequences");
  EXPECT_EQ(App().gstrMsgTitle, "Tachyra");
  EXPECT_FALSE(form.Model()("mnuTest").visible);
  EXPECT_FALSE(form.Model()("mnuSettings").visible);
  // Comparing the full list proves the order and that no second live frame followed.
  EXPECT_EQ(LiveCommands(), (std::vector<std::string>{"3", "5", "4"})) << "one live frame";
  EXPECT_EQ(Cam().gintConnectionState, 1);
  EXPECT_EQ(Cam().CamVers.CameraType, 6);
  EXPECT_TRUE(form.Model()("mnuRecordAndDisplay").checked);
  EXPECT_NE(App().gLogFlags & FLAG_DISPLAY_RECORD, 0);
  EXPECT_EQ(App().gbolStartupDone, -1);
  EXPECT_EQ(App().gbolStartingUp, 0);
  EXPECT_FALSE(form.Info().IsLoaded());
  EXPECT_EQ(ends, 0);
  EXPECT_FALSE(Screenshot(form.Widget(), "frmMain_started").isEmpty());
}

// A frame read of the connection that timed out shows "Timeout" (red); the
// start-up colours the status label green later, and after its first live
// frame the status line shows the idle state again, as after a
// reconnection: no green "Timeout" over a live picture.
TEST_F(StartupTest, ATimeoutOfTheConnectionDoesNotOutliveTheFirstLiveFrame) {
  StoreCamera(Data());
  bool timedOut = false;
  // Shows the timeout at the first FC_SHOW_FRAME and not again, so a later frame can bring back
  // the idle state.
  neighbours->frames.onReadAndShowFrame = [&](int32_t, int16_t command) {
    if (command == FC_SHOW_FRAME && !timedOut) {
      timedOut = true;
      form.DispStatus(3);
    }
  };
  Start("");
  ASSERT_TRUE(timedOut) << "the connection read a frame";
  EXPECT_EQ(LiveCommands(), (std::vector<std::string>{"3", "5", "4"}));
  EXPECT_FALSE(form.Model()("lblStatus").visible) << form.Model()("lblStatus").caption;
  EXPECT_TRUE(form.Model()("lblTimeStamp").visible);
}

TEST_F(StartupTest, TheInifilesKeyNamesTheDataFolder) {
  // The leading backslash of the key becomes a slash, so \2 names the subfolder 2 of the program's
  // data folder.
  EXPECT_EQ(Startup::DataFolderFor("tachyra", "\\2"), Data("/2").string());
  EXPECT_EQ(Startup::DataFolderFor("tachyra", ""), Data("").string());
  EXPECT_EQ(Startup::DataFolderFor("tachyra", "x"), Data("x").string());
  WriteFile(program / "directory.ini", "[directories]\r\ninifiles=\\2\r\n");
  // The camera is stored in the folder the key names; in the default folder the start-up would not
  // find it.
  StoreCamera(Data("/2"));
  Start("");
  EXPECT_EQ(App().gstrDataPath, Data("/2").string());
  EXPECT_TRUE(fs::exists(Data("/2") / "qktest.log"));
}

TEST_F(StartupTest, TorvikKeepsEverythingInTheProgramFolder) {
  StoreCamera(program);
  Start("Torvik");
  EXPECT_EQ(App().gstrDataPath, program.string());
  // SetUp sets this path without creating it, so its existence would show that the start-up had
  // written there.
  EXPECT_FALSE(fs::exists(appData)) << "nothing made, nothing copied";
  EXPECT_TRUE(fs::exists(program / "qktest.log"));
}

TEST_F(StartupTest, AMissingLanguageChoiceIsReportedAndEnglishIsKept) {
  // With the program's copy gone there is nothing to copy into the data folder, so the choice is
  // absent there too.
  fs::remove(program / "LANG.DAT");
  StoreCamera(Data());
  const std::string path = Data().string() + "/LANG.DAT";
  // Both boxes are announced before Start, as they open during it: first the failed opening, then
  // the reading from a file that is not open.
  ExpectBox(QString::fromStdString("runtime-error  53, File not found " + path), 1);
  ExpectBox(QString::fromStdString("runtime-error  52, Bad file name or number " + path), 1);
  Start("");
  EXPECT_EQ(App().gLanguage, 0);
  EXPECT_EQ(form.Model()("mnuFile").caption, "&File");
  EXPECT_EQ(App().gbolStartupDone, -1);
}

TEST_F(StartupTest, GermanIsChosenByTheLanguageFile) {
  StoreCamera(Data());
  // The program folder's file says 0, so this 1 has to survive the copying of the default data
  // files.
  WriteFile(Data() / "LANG.DAT", "1\r\n");
  Start("");
  EXPECT_EQ(App().gLanguage, 1);
  EXPECT_EQ(form.Model()("mnuFile").caption, "&Datei");
  EXPECT_TRUE(form.Model()("mnuGerman").checked);
  EXPECT_FALSE(form.Model()("mnuEnglish").checked);
  EXPECT_EQ(App().gstrHelpFile, program.string() + "/kv_kestra_d.chm");
  // The buttons of the message boxes speak German too.
  EXPECT_EQ(qv::ui::StyledMessageBox(nullptr, "", "", 4).ButtonFor(6)->text(), "&Ja");
  // The button texts are shared by the whole process and would stay German for later tests.
  qv::ui::UseStandardTexts(QLocale::English);
}

// A second process holds the instance lock.
class InstanceHolder {
 public:
  // The child takes the lock, reports over one pipe and then blocks on the other. The constructor
  // waits for that report, so the lock is already held, or known to have failed, when it returns.
  explicit InstanceHolder(const std::string& name) {
    int ready[2], quit[2];
    EXPECT_EQ(::pipe(ready), 0);
    EXPECT_EQ(::pipe(quit), 0);
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(quit[1]);
      // Two steps: operation 0 yields a handle for the name, operation 2 takes the lock. The
      // answer is y if both give nonzero.
      const int32_t handle = FlatApis::fnMutex(0, 0, name.c_str(), 0);
      char ok = handle != 0 && FlatApis::fnMutex(2, handle, nullptr, 0) != 0 ? 'y' : 'n';
      (void)!::write(ready[1], &ok, 1);
      // Blocks until the parent closes its end. This works because the child closed its own copy
      // of the write end; otherwise the end of the pipe would never be seen.
      char c;
      (void)!::read(quit[0], &c, 1);
      ::_exit(0);
    }
    char ok = 0;
    EXPECT_EQ(::read(ready[0], &ok, 1), 1);
    taken = ok == 'y';
    ::close(ready[0]), ::close(ready[1]), ::close(quit[0]);
    m_quit = quit[1];
  }
  // The pipe is closed before waiting: that wakes the child and lets it exit. In the other order
  // both processes would wait for each other.
  ~InstanceHolder() {
    ::close(m_quit);
    ::waitpid(m_pid, nullptr, 0);
  }
  bool taken = false;

 private:
  pid_t m_pid = -1;
  int m_quit = -1;
};

TEST_F(StartupTest, ASecondInstanceEndsBeforeItTouchesTheDataFolder) {
  StoreCamera(Data());
  WriteFile(Data() / "Testmenu.ini", "[Servicemenu]\r\nlog camera=1\r\n");
  // A normal start sets giAutoSave back to 0, so a 1 left in the file shows that the second
  // instance stopped before that step.
  WriteFile(Data() / "AutoSave.ini", "[AutoSave_Params]\r\ngiAutoSave=1\r\n");
  InstanceHolder holder(lockName);
  ASSERT_TRUE(holder.taken);
  ExpectBox("The program is already running.", 1);
  Start("");
  EXPECT_EQ(ends, 1);
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].style, 16u);
  EXPECT_TRUE(fs::exists(Data() / "Testmenu.ini"));
  EXPECT_NE(ReadFile(Data() / "AutoSave.ini").find("giAutoSave=1"), std::string::npos);
  EXPECT_EQ(App().gbolStartupDone, 0);
}

TEST_F(StartupTest, WithTheServiceMenuASecondInstanceStarts) {
  StoreCamera(Data());
  InstanceHolder holder(lockName);
  ASSERT_TRUE(holder.taken);
  // The same lock is held as in the test before, but this switch permits a second instance, so no
  // box is expected.
  Start("Servicemenu");
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(App().gbolStartupDone, -1);
  EXPECT_TRUE(form.Model()("mnuTest").visible);
  EXPECT_TRUE(form.Model()("mnuSettings").visible);
}

TEST_F(StartupTest, WithoutAStoredCameraTheSelectionIsShownAndWaitedFor) {
  fs::create_directories(Data());
  // The adapter is present and just the camera is missing, so the camera selection is the one that
  // opens.
  WriteFile(Data() / "hpxgb.ini", "[CAMERA_REL]\r\nAdapterMAC=02-00-00-00-00-01\r\n");
  SelectionDialog select("frmCameraSelect", App().gbolCameraSelectOpen);
  int turnsWhileOpen = 0;
  onTurn = [&] {
    // Counted before Turn, so the turn that closes the dialog is included and the total is 3; the
    // other order would give 2.
    if (App().gbolCameraSelectOpen != 0) ++turnsWhileOpen;
    select.Turn();
  };
  Start("");
  EXPECT_EQ(select.reason, LangText(Startup::TEXT_NO_CAMERA));
  EXPECT_EQ(turnsWhileOpen, 3);
}

// A grabber ini file whose adapter is NUL bytes (as a crash can leave it)
// stores no adapter: the adapter selection is offered before the connection.
TEST_F(StartupTest, AnAdapterOfNulBytesIsOfferedForSelection) {
  fs::create_directories(Data());
  WriteFile(Data() / "hpxgb.ini",
            "[CAMERA_REL]\r\nAdapterMAC=" + std::string(17, '\0') + "\r\nCameraMAC00=" + cameraMac + "\r\n");
  SelectionDialog select("frmAdapterSelect", App().gbolAdapterSelectOpen);
  onTurn = [&] { select.Turn(); };
  Start("");
  EXPECT_EQ(select.shows, 1);
  EXPECT_EQ(select.turnsLeft, 0) << "waited for until closed";
}

TEST_F(StartupTest, ACameraHeldByAnotherProcessIsOfferedForSelection) {
  StoreCamera(Data());
  // The same helper serves as another program here, since instance and camera locks are both named
  // mutexes.
  InstanceHolder otherProgram(cameraMac);  // the camera lock is named by the MAC
  ASSERT_TRUE(otherProgram.taken);
  SelectionDialog select("frmCameraSelect", App().gbolCameraSelectOpen);
  onTurn = [&] { select.Turn(); };
  Start("");
  EXPECT_EQ(select.reason, LangText(Startup::TEXT_CAMERA_IN_USE));
}

TEST_F(StartupTest, AnActiveAutoSaveIsSwitchedOffUnlessMultiAutoSave) {
  for (const bool multi : {false, true}) {
    SCOPED_TRACE(multi);
    StoreCamera(Data());
    // Written anew in each pass, because the first pass leaves 0 behind and the second needs 1 to
    // prove that it is kept.
    WriteFile(Data() / "AutoSave.ini", "[AutoSave_Params]\r\ngiAutoSave=1\r\n");
    form.Unload();
    Start(multi ? "MultiAutoSave" : "");
    EXPECT_NE(ReadFile(Data() / "AutoSave.ini").find(multi ? "giAutoSave=1" : "giAutoSave=0"), std::string::npos);
    EXPECT_EQ(FilesMod().AutoSaveParam.giAutoSave, multi ? 1 : 0);
  }
}

TEST_F(StartupTest, ARecordingAtStartOnlyAfterAGoodConnection) {
  for (const bool connected : {true, false}) {
    SCOPED_TRACE(connected);
    StoreCamera(Data());
    form.Unload();
    form.Model().mbolRecordStartPending = false;
    // A failed opening is scripted by -402, whose error text is expected in a box in that pass
    // alone.
    neighbours->frames.openResult = connected ? 0 : -402;
    if (!connected) ExpectBox(QString::fromStdString(KGRAB::GetErrorText(-402)), 1);
    Start("StartRecordAfterPowerUp");
    // The pending mark must follow the connection: set after a good one, clear after the failed
    // one.
    EXPECT_EQ(form.Model().mbolRecordStartPending, connected);
    // The recording itself is not this test's: its start stays armed only.
    CamControl::Waits().SetTimer(WaitService::TMR_RECORD_ACTION, 0, false);
    const int64_t end = waits->NowMs() + 50;
    while (waits->NowMs() < end) CamControl::Waits().DoEvents();
  }
}

TEST_F(StartupTest, FormMinimizedNeverShowsTheInformationWindow) {
  StoreCamera(Data());
  bool infoShown = false;
  // Sampled on each turn and remembered, because a window shown and hidden again during the
  // start-up would be missed by a check at the end.
  onTurn = [&] { infoShown = infoShown || (form.Info().Widget() != nullptr && form.Info().Widget()->isVisible()); };
  Start("FormMinimized");
  EXPECT_FALSE(infoShown);
  EXPECT_EQ(form.GetWindowState(), Form::vbMinimized);
  EXPECT_EQ(App().gbolStartupDone, -1);
}

TEST_F(StartupTest, DiagnoseShowsTheServiceMenuWithItsFourItems) {
  StoreCamera(Data());
  // Both switches share one command line: the first limits the items to the design's four, the
  // second activates the caption and sets the three low log bits without a stored Testmenu.ini.
  Start("diagnos log_camera");
  EXPECT_TRUE(form.Model()("mnuTest").visible);
  for (int i = 0; i < ServiceMenu::ITEM_COUNT; ++i) {
    EXPECT_EQ(form.Model()("mnuTestIt", i).visible, i == 7 || i == 8 || i == 9 || i == 18) << i;
  }
  EXPECT_EQ(form.Model()("mnuTest").caption, "Test - ACTIVATED");
  EXPECT_EQ(App().gLogFlags & 7, 7);
}

}  // namespace
