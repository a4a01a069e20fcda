/*
 * Runs the main window as real Qt widgets and compares what they show with the window's model.
 * Most tests change the form through its methods or write to its model, let Sync carry the change
 * over where it is needed, and then look the widget up by its object name, which is the control's
 * name in the model. The picture tests follow the picture control into the neighbour registry, a
 * file and the clipboard. The last test runs the whole program in its own data folder and closes
 * its window from a timer.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <map>
#include <string>
#include <vector>

#include "CommonSlider.h"
#include "AppState.h"
#include "TachyraProgram.h"
#include "UiTest.h"
#include "grabber/GrabberParams.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "testing/ServicesFixture.h"
#include "testing/VirtualWaitService.h"
#include "window/frmMain.h"
#include "exit/EndProgram.h"
#include "startup/Startup.h"
#include "texts/ErrorTexts.h"
#include "texts/LanguageFile.h"
#include "texts/ToolTips.h"
#include <unistd.h>

using namespace qv::ui::testing;

namespace {

// Only the main window's slot is filled; the picture slot stays empty, which the picture control's
// test relies on. The window is loaded and shown before its widget is fetched, and that pointer is
// fetched just once: the test that unloads and loads the form again works through the form alone.
class MainWindowViewTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    Neighbours n;
    n.main = &form;
    InstallNeighbours(n);
    form.Load();
    form.Show(nullptr);
    window = form.Widget();
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    // The form is unloaded while the services' state that the base class set up still exists.
    form.Unload();
    ServicesFixture::TearDown();
  }
  VirtualWaitService waits;
  frmMain form;
  QWidget* window = nullptr;
};

// Looks for a QObject rather than a QWidget, because a QAction is no widget and would not be found
// otherwise. A missing control ends only this helper, so the caller's loop goes on to the next
// name; a control of the wrong kind is reported with the class it really has. A class derived from
// T passes too.
template <typename T>
void ExpectKind(QWidget* window, const char* name) {
  SCOPED_TRACE(name);
  QObject* found = window->findChild<QObject*>(name);
  ASSERT_NE(found, nullptr);
  EXPECT_NE(qobject_cast<T*>(found), nullptr) << found->metaObject()->className();
}

TEST_F(MainWindowViewTest, EveryNamedControlIsThereAsItsKind) {
  for (const char* menu : {"mnuFile", "mnuPlay", "mnuRecord", "mnuCamera", "mnuView", "mnuTools", "mnuLanguage",
                           "mnuTest", "mnuHelp"}) {
    ExpectKind<QMenu>(window, menu);
  }
  // A menu that opens is a QMenu, while an entry to be chosen is a QAction; elements of a menu
  // array carry their index in the name.
  for (const char* item :
       {"mnuLoad",         "mnuLoadRaw",         "mnuLoadSDCard",   "mnuSave",          "mnuSaveRaw",
        "mnuSaveAVI",      "mnuSave2SDCard",     "mnuExit",         "mnuBack",          "mnuStepBack",
        "mnuStop",         "mnuStepForward",     "mnuForward",      "mnuPlaySettings",  "mnuMark",
        "mnuMarker(0)",    "mnuMarker(4)",       "mnuLive",         "mnuStartRecord",   "mnuRecordSettings",
        "mnuRecordAndDisplay", "mnuFastLiveMode", "mnuRecordingLoop", "mnuCameraSetup", "mnuCameraSelect",
        "mnuAdapterSelect", "mnuCameraStandby",  "mnuLoadFactoryProfile", "mnuLastRecordingGeo",
        "mnuDownloadFirmware", "mnuCameraTemp",  "mnuADConversion", "mnuSettings",      "mnuToolBar",
        "mnuInfoLine",     "mnuInfotext",        "mnuCrossHair",    "mnuGammaCorrection", "mnuDisplayPpin",
        "mnuRaw",          "mnuBayerBinning",    "mnuFilter",       "mnuMeasure",       "mnuEnglish",
        "mnuGerman",       "mnuStartHelp",       "mnuInfo",         "mnuProducts",      "mnuTestIt(0)",
        "mnuTestIt(18)"}) {
    ExpectKind<QAction>(window, item);
  }
  // The toolbar's buttons are labels with a picture, not push buttons, so they are looked for
  // among the labels.
  for (const char* image : {"imgBack", "imgStepBack", "imgStop", "imgStepForward", "imgForward", "imgLive",
                            "imgStartRecord", "imgBackUp", "imgBackDown", "imgdisBack", "imgdis1Back",
                            "imgdisimgStandby", "imgdis1Forward", "imgdisForward", "imgStopUp", "imgStopDown",
                            "imgdisLive", "imgL", "imgR", "imgConnectCheck", "imgConnected", "imgConnectedNot"}) {
    ExpectKind<QLabel>(window, image);
  }
  for (const char* label : {"lblStatus", "lblTimeStamp", "lblFrameNumber", "lblCameraTemp", "lblSync",
                            "lblMeasureResult", "lblDigStatus", "lblAnalogStatus", "lblInfo2", "lblLiveHint",
                            "lblSequence", "lblLastFrame", "lblMIF(0)", "lblMIF(1)", "lblIFFV(3)", "lblIFF1(0)"}) {
    ExpectKind<QLabel>(window, label);
  }
  for (const char* slider : {"vsbZoom", "vsbBright", "vsbContrast", "vsbContrastBase"}) {
    ExpectKind<QScrollBar>(window, slider);
  }
  // The frame slider has a class of its own, unlike the four scroll bars above.
  ExpectKind<qv::ui::CommonSlider>(window, "hsbFrame");
  for (const char* button : {"cmdConnect", "cmdBegSeq", "cmdEndSeq", "cmdSequnce(0)"}) {
    ExpectKind<QPushButton>(window, button);
  }
  ExpectKind<QCheckBox>(window, "chkAllRings");
  ExpectKind<QProgressBar>(window, "pgbReconnect");
  ExpectKind<QStatusBar>(window, "StatusBar1");
  // For these only the presence of a widget is required, not its class.
  for (const char* other : {"Pictor1", "picToolBar", "picRingInfo", "picBrightText", "picContrastText",
                            "picContrastBaseText", "picZoomText", "txtZoom"}) {
    SCOPED_TRACE(other);
    EXPECT_NE(window->findChild<QWidget*>(other), nullptr);
  }
}

// A menu item shows a check mark while it is checked and no box at all
// otherwise: the File menu, whose items are never checked, shows none.
TEST_F(MainWindowViewTest, OnlyACheckedMenuItemShowsACheckMark) {
  auto* file = window->findChild<QMenu*>("mnuFile");
  ASSERT_NE(file, nullptr);
  // With an empty menu the loop below would check nothing and still pass.
  ASSERT_FALSE(file->actions().isEmpty());
  for (QAction* item : file->actions()) {
    SCOPED_TRACE(item->objectName().toStdString());
    EXPECT_FALSE(item->isCheckable());
  }
  auto* live = window->findChild<QAction*>("mnuLive");
  ASSERT_NE(live, nullptr);
  EXPECT_FALSE(live->isCheckable());
  form.SetMenuStateLive();
  // The item becomes checkable together with its check mark and loses both again when stopped,
  // since a checkable but unchecked item could still show an empty box.
  EXPECT_TRUE(live->isCheckable());
  EXPECT_TRUE(live->isChecked());
  form.DoStopActions();
  EXPECT_FALSE(live->isCheckable());
  EXPECT_FALSE(live->isChecked());
}

// A label set at every frame shows each new text and repaints alone: the
// window's other controls, unchanged, are not painted anew, and a text
// that stays paints nothing. What the window's code changes in the model
// itself is shown at the next Sync.
TEST_F(MainWindowViewTest, AFrameLabelRepaintsAloneAndOnlyWhenItsTextChanges) {
  // Counts paint events by the watched widget's object name. The filter returns false, so each
  // event still reaches its widget and the painting goes on as usual.
  struct PaintCounter : QObject {
    std::map<std::string, int> paints;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints[watched->objectName().toStdString()];
      return false;
    }
  } counter;
  // The live button is in this list, so the counter already watches it when its picture changes at
  // the end of the test.
  const std::vector<std::string> others = {"imgLive", "imgStop", "cmdConnect", "hsbFrame", "vsbZoom", "vsbBright",
                                           "lblStatus", "StatusBar1"};
  for (const std::string& name : others) {
    QWidget* w = window->findChild<QWidget*>(QString::fromStdString(name));
    ASSERT_NE(w, nullptr) << name;
    w->installEventFilter(&counter);
  }
  QWidget* label = window->findChild<QWidget*>("lblFrameNumber");
  ASSERT_NE(label, nullptr);
  label->installEventFilter(&counter);
  // Qt posts repaints to the event queue rather than painting at once, so a count means something
  // only after the queue has been worked off.
  auto settle = [] {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  };
  // Both labels get a known text and the first paints are let through, so that clearing the counts
  // leaves a quiet window to start from.
  form.SetFrameNumberCaption("1");
  form.SetTimeStampLabel("0.0 [ms]");
  settle();
  counter.paints.clear();
  // There is no Sync here: the setter alone must bring the new text to the label.
  form.SetFrameNumberCaption("2");
  settle();
  EXPECT_EQ(Text(window, "lblFrameNumber"), "2");
  EXPECT_GT(counter.paints["lblFrameNumber"], 0) << "the label is painted with its new text";
  // A name that was never painted is not in the map yet, and the lookup adds it with 0.
  for (const std::string& name : others) EXPECT_EQ(counter.paints[name], 0) << name;
  counter.paints.clear();
  form.SetFrameNumberCaption("2");
  // A full Sync with nothing changed must not repaint the label either.
  form.Sync();
  settle();
  EXPECT_EQ(counter.paints["lblFrameNumber"], 0) << "the same text again";
  form.Model()("lblStatus").caption = "Live";
  form.Model()("imgLive").picture = "imgLiveDown";
  form.Sync();
  EXPECT_EQ(Text(window, "lblStatus"), "Live");
  EXPECT_EQ(form.Model()("imgLive").picture, "imgLiveDown");
  settle();
  EXPECT_GT(counter.paints["imgLive"], 0) << "the button's new picture";
}

// Takes the window through idle, live, recording and a width too small, with one picture of each.
// The pictures are only checked for not being empty; the state behind them is checked on the
// widgets. Each mode is undone by enabling its buttons again and stopping before the next one
// starts, as otherwise its disabled buttons would show in the next picture.
TEST_F(MainWindowViewTest, ScreenshotsOfTheModes) {
  KGRAB::ResizeAllowed(1, -1);
  form.Model().gbolPlayMenusEnabled = true;
  form.SetMenuStateStop();
  form.DispStatus(1);
  form.SetTimeStampLabel("12.5 [ms]");
  form.SetCameraTempLabel(32768, true);
  // Written after SetCameraTempLabel, so that the picture shows this fixed temperature whatever
  // the call has put there.
  form.Model()("lblCameraTemp").caption = "38.5 C";
  form.SetConnectPicture(true);
  form.Form_Resize();
  EXPECT_FALSE(Screenshot(window, "frmMain_idle").isEmpty());

  form.SetMenuStateLive();
  form.ShowToolbarButtonDown(7);
  // False disables the controls that must not be used in live mode, and true further down enables
  // them again.
  form.Dis_EnableButtonsForLive(false);
  form.DispStatus(2);
  EXPECT_EQ(Text(window, "lblStatus"), "Live");
  EXPECT_FALSE(window->findChild<QAction*>("mnuBack")->isEnabled());
  EXPECT_TRUE(window->findChild<QAction*>("mnuLive")->isChecked());
  EXPECT_FALSE(Screenshot(window, "frmMain_live").isEmpty());
  form.Dis_EnableButtonsForLive(true);
  form.DoStopActions();

  form.Dis_EnableButtonsForRecord(false);
  form.SetMenuStateRecord();
  form.ShowToolbarButtonDown(3);
  form.DispStatus(6);
  EXPECT_FALSE(window->findChild<QLabel*>("imgLive")->isEnabled());
  // Stop has to stay usable while recording, although live is disabled.
  EXPECT_TRUE(window->findChild<QLabel*>("imgStop")->isEnabled());
  EXPECT_FALSE(Screenshot(window, "frmMain_recording").isEmpty());
  form.Dis_EnableButtonsForRecord(true);
  form.DoStopActions();

  window->resize(150, window->height());  // narrower than the record image: widened again
  QApplication::processEvents();
  const auto& record = form.Model()("imgStartRecord");
  // The widget counts in pixels and the model in twips, 15 to the pixel: the 150 pixels asked for
  // are 2250 twips.
  EXPECT_GE(window->width() * 15, record.left + record.width + 150);
  EXPECT_FALSE(Screenshot(window, "frmMain_narrow").isEmpty());
}

// The file dialog saves a shown frame and copies it through the main
// picture; Qt's own reader and clipboard see the result.
// The status bar's first panel takes the width that its design rule gives
// (imgStartRecord's left less 1500 twips) or its text's, whichever is more:
// the image size, frame rate and gain are read whole.
TEST_F(MainWindowViewTest, TheStatusPanelsShowTheirWholeTexts) {
  KGRAB::SetToolTips(0);
  const std::string text = "Image: 1280x1024, 1000 Hz, *1.0";
  form.SetStatusPanelText(1, text);
  form.SetStatusPanelText(2, "Recording time: 1.6");
  form.Sync();
  auto* panel = window->findChild<QLabel*>("StatusBar1Panel1");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->text().toStdString(), text);
  // The contents rectangle leaves out the frame and margins, so the text has to fit into what is
  // really left for it.
  EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()));
  // A width of 0 would let the next comparison pass for any panel.
  EXPECT_GT(form.StatusPanelWidth(1), 0);
  EXPECT_GE(panel->width(), form.StatusPanelWidth(1) / 15) << "never narrower than the design rule";
  auto* second = window->findChild<QLabel*>("StatusBar1Panel2");
  ASSERT_NE(second, nullptr);
  EXPECT_GE(second->contentsRect().width(), second->fontMetrics().horizontalAdvance(second->text()));
  EXPECT_FALSE(Screenshot(window, "frmMain_status_bar").isEmpty());
}

TEST_F(MainWindowViewTest, ThePictureSavesTheFrameShownAsABitmapAndCopiesItToTheClipboard) {
  std::vector<uint8_t> frame(64 * 32);
  // Each row is the same ramp, with column x holding 4 * x: from 0 to 252, so no value overflows
  // the byte. Column 10 therefore holds 40 in whichever row it is read.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(4 * (i % 64));
  IPictureView& picture = form.Pictor1();
  // The picture is handed the buffer's address as a number, so the vector is kept until the end of
  // the test.
  ASSERT_TRUE(picture.SetColorPicture(reinterpret_cast<intptr_t>(frame.data()), 64, 32, 8));
  const std::string file = (dataFolder / "shown.bmp").string();
  ASSERT_TRUE(picture.BMPsave(file));
  const QImage saved(QString::fromStdString(file));
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.width(), 64);
  // The height is compared with the one the picture control itself reports, not with the frame's
  // 32 lines.
  EXPECT_EQ(saved.height(), picture.ImageFullHeight());
  EXPECT_EQ(qGray(saved.pixel(10, saved.height() - 1)), 40);
  // Emptied first, so that an image left from before cannot pass for the copy.
  QGuiApplication::clipboard()->clear();
  ASSERT_TRUE(picture.CopyToClipboard());
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), saved.size());
}

// The services reach the window's picture control through the neighbour
// registry while the window shows it; a picture installed in the slot keeps
// its place while the control comes and goes.
TEST_F(MainWindowViewTest, ThePictureControlSitsInTheEmptyPictureSlotWhileItIsShown) {
  ASSERT_TRUE(form.HasPictor());
  // The slot was empty when the form was loaded, so the services and the form now reach the same
  // control.
  EXPECT_EQ(&Picture(), &form.Pictor1());
  EXPECT_NE(Picture().lpCtrl(), 0);
  form.Unload();
  EXPECT_FALSE(form.HasPictor());
  EXPECT_EQ(Picture().lpCtrl(), 0) << "the registry's default answers";
  // Without a control of its own the form hands out the registry's picture.
  EXPECT_EQ(&form.Pictor1(), &Picture());
  IPictureView installed;
  Neighbours n;
  // This is a new set of neighbours, so the main window has to be named in it again.
  n.main = &form;
  n.picture = &installed;
  InstallNeighbours(n);
  form.Load();
  ASSERT_TRUE(form.HasPictor());
  // The installed picture keeps the slot although the form has a control of its own again, which
  // the next check shows by its handle.
  EXPECT_EQ(&Picture(), &installed);
  EXPECT_NE(form.Pictor1().lpCtrl(), 0);
  form.Unload();
  EXPECT_EQ(&Picture(), &installed);
  // The slot is emptied before the form is loaded, so that the control can take it. It also has to
  // let go of the installed picture, which is a local of this test and is gone before TearDown
  // unloads the form.
  n.picture = nullptr;
  InstallNeighbours(n);
  form.Load();
  EXPECT_EQ(&Picture(), &form.Pictor1());
  EXPECT_NE(Picture().lpCtrl(), 0);
}

TEST_F(MainWindowViewTest, HiddenDiagnosticLabelDoesNotReloadAFrame) {
  form.Model()("lblInfo2").visible = true;
  form.Model()("lblInfo2").caption = "hint";
  form.Sync();
  QLabel* info2 = window->findChild<QLabel*>("lblInfo2");
  ASSERT_NE(info2, nullptr);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // Sent directly, so the click has been handled when the call returns: the label is hidden and
  // its caption emptied in the model.
  QApplication::sendEvent(info2, &press);
  EXPECT_FALSE(info2->isVisible());
  EXPECT_EQ(form.Model()("lblInfo2").caption, "");
}

TEST_F(MainWindowViewTest, DiagnosticLabelsCarryTheAddressAndFollowServiceItem4) {
  App().glngIIFAddress = 0;  // "IIFAdr=" below 2048
  form.ShowMIFAddress();
  EXPECT_EQ(form.Model()("lblMIF(0)").toolTip, "click here to get MIF with FPN-frame 0 (adr 0)");
  EXPECT_EQ(Text(window, "lblMIF(1)"), "0 hex (click here for reload):");
  // The further diagnostic labels stay hidden as long as service item 4 is not checked.
  EXPECT_FALSE(form.Model()("lblIFFV(2)").visible);
  form.Model()("mnuTestIt(4)").checked = true;
  // The texts show the address in hexadecimal without a prefix: 74565 appears as 12345.
  App().glngIIFAddress = 0x12345;
  form.ShowMIFAddress();
  EXPECT_TRUE(window->findChild<QLabel*>("lblIFF1(0)")->isVisible());
  EXPECT_EQ(form.Model()("lblIFFV(3)").toolTip, "click here to get MIF with FPN-frame 0 (adr 12345)");
  EXPECT_TRUE(form.InfoVisible());
  // Item 4 is still checked, but a minimized window counts as showing no diagnostics.
  App().gbolFormMinimized = -1;
  EXPECT_FALSE(form.InfoVisible());
}

// The program: starts (in an application-data folder of the test's own,
// the grabber library finding no adapter), shows frmMain and ends with
// status 0 when it is closed.
class TachyraProgramTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    ::setenv("APPDATA", (root / "appdata").c_str(), 1);
    // The process number in the lock's name keeps test processes that run side by side from taking
    // each other for a second instance of the program.
    Startup::SetInstanceLockNameForTest("tachyra-program-test-" + std::to_string(::getpid()));
    KGRAB::SetEndProgramHookForTest([this](int) { ++ends; });
  }
  void TearDown() override {
    // The hook counts into this fixture and must not outlive it.
    KGRAB::SetEndProgramHookForTest({});
    Startup::SetInstanceLockNameForTest("");
    ::unsetenv("APPDATA");
    ServicesFixture::TearDown();
  }
  int ends = 0;
};

// RunTachyra returns only when the program has ended, so all that the test does in between hangs
// on a timer that the program's own message loop serves. Everything the start-up reads, and the
// message box it is expected to show, is therefore prepared before the call, and the results are
// checked after it.
TEST_F(TachyraProgramTest, StartsShowsTheMainWindowAndEndsWhenClosed) {
  bool shown = false;
  // The start-up lets the message loop run: the window is looked for until
  // it is on the screen.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      // Being visible is not enough: the window may appear before the start-up is done, and
      // closing it then would cut the start-up short.
      if (top->objectName() == "frmMain" && top->isVisible() && App().gbolStartupDone != 0) {
        shown = true;
        // Stopped before the close, so that no further tick closes the window a second time if the
        // unload runs the message loop.
        poll.stop();
        top->close();
      }
    }
  });
  poll.start(20);
  // An adapter and a camera stored, so that no selection is shown; the
  // adapter is none of the host's, so the library refuses at once.
  const auto data = root / "appdata" / App().gstrAppExeName / "1";
  std::filesystem::create_directories(data);
  // The remainder plus 10 lies between 10 and 99 and so always fills the address's two digits:
  // process 12345 gives 15 + 10 = 25. Processes with different remainders get cameras of different
  // addresses.
  WriteFile(data / "hpxgb.ini", "[CAMERA_REL]\r\nAdapterMAC=02-00-00-00-00-99\r\nCameraMAC00=00-50-C2-10-" +
                                    std::to_string(::getpid() % 90 + 10) + "-99\r\n");
  // The expected text is fetched before the program has loaded its language file, so the test
  // loads it here.
  App().gstrLangTextFile = KGRAB::LanguageTextFilePath(0);
  ASSERT_EQ(KGRAB::LoadLanguageFile(), 0);
  ExpectBox(QString::fromStdString(KGRAB::GetErrorText(-407)), 1);
  EXPECT_EQ(RunTachyra(""), 0);
  EXPECT_TRUE(shown);
  EXPECT_EQ(App().gbolStartupDone, -1);
  EXPECT_EQ(ends, 1) << "the unload ends the program";
  // Finding the log in this folder also shows that the program followed the APPDATA set for the
  // test.
  EXPECT_NE(ReadFile(data / "qktest.log").find("exit "), std::string::npos);
}

}  // namespace
