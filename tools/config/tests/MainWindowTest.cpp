// The main window: its menu and buttons, the routing of commands and keys to
// the window, the application and the page shown, the Tools menu's queue
// settings, the host PC interrupt counters, and Configure against the
// emulated interface on 127.0.150.x.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <limits>

#include "BufferSize.h"
#include "CommandIds.h"
#include "MessageBoxStyle.h"
#include "QvAcquisitionPage.h"
#include "QvCameraInterface.h"
#include "QvCameraRegistry.h"
#include "QvDeviceDlg.h"
#include "QvGrabber.h"
#include "QvImageBuffer.h"
#include "TavrelFixture.h"

namespace {

using namespace tavrel;
using qv::ui::testing::Press;
using qv::ui::testing::Trigger;
using tavrel::testing::TavrelTest;

// Drives the main window through its menu items, buttons and keys, and checks the effect on the
// application object behind it. The fixture's Start makes the application and Show brings up the
// window and its pages, so a test that needs configuration entries adds them between the two.
// Queue settings travel from a menu item to the image buffers, and interrupts from the emulated
// interface to the application's counters. The Configure tests first bring up a running stream and
// display, then compare control words, buffer size and display flags before and after the dialog.
QStringList Items(const QMenu* menu) {
  QStringList items;
  for (const QAction* action : menu->actions()) items << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return items;
}

TEST(BufferSizeRule, BinningBlocksAndDecimationGiveTheWidthAndHeight) {
  struct Case {
    CameraGeometry geometry;
    std::optional<BufferSize> size;
  };
  // The fields are the size, binning, decimation block and decimation, each as an x and y pair. In
  // the second row 1280 pixels make 640 blocks of 2, of which one in 3 is kept, rounded up to 214,
  // so 428 wide; 1024 / 2 = 512 high. The third row rounds 1000 / 3 up to 334, and 7 lines binned
  // by 2 and decimated by 3 up to 2.
  const Case cases[] = {
      // 1000 / 1 = 1000, 250 blocks of 4, 84 kept: 336.
      {{1000, 480, 1, 1, 4, 1, 3, 1}, BufferSize{336, 480}},
      {{1280, 1024, 1, 2, 2, 1, 3, 1}, BufferSize{428, 512}},
      {{1000, 7, 3, 2, 1, 1, 1, 3}, BufferSize{334, 2}},
      {{1000, 480, 1, 1, 1, 1, 0, 1}, std::nullopt},
      {{1000, 480, 1, 1, 1, 1, 1, 0}, std::nullopt},
      {{1000, 480, 0, 1, 1, 1, 1, 1}, std::nullopt},  // no defined result: the buffer is kept
      {{1000, 480, 1, 1, 0, 1, 1, 1}, std::nullopt},
      {{65535, 65535, 1, 1, 1, 1, 1, 1}, BufferSize{65535, 65535}},
  };
  for (const Case& c : cases) {
    const std::optional<BufferSize> size = ComputeBufferSize(c.geometry);
    // Once both sides agree on having a value, the expected size can be dereferenced below without
    // a check of its own.
    ASSERT_EQ(size.has_value(), c.size.has_value()) << c.geometry.sizeX;
    if (!size) continue;
    EXPECT_EQ(size->width, c.size->width) << c.geometry.sizeX;
    EXPECT_EQ(size->height, c.size->height) << c.geometry.sizeX;
  }
}

// Pins the menu texts, the initial check marks and the button states before a camera exists. The
// accelerators and the tab before a shortcut are part of the compared text, and a separator is
// listed as "-".
TEST_F(TavrelTest, TheMenuTheHiddenButtonsAndConfigure) {
  Start();
  Show();
  QvPropertySheet& sheet = app->m_sheet;
  EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Camera Interface Application"));
  QStringList titles;
  for (int i = 0; i < 5; ++i) titles << sheet.Submenu(i)->title();
  EXPECT_EQ(titles, (QStringList{"&File", "&Camera", "&Tools", "Display", "&Help"}));
  EXPECT_EQ(Items(sheet.Submenu(0)), (QStringList{"&New\tCtrl+N", "&Open...\tCtrl+O", "&Save...\tCtrl+S",
                                                  "Save &As...\tCtrl+V", "-", "Save adapter as index", "-", "E&xit"}));
  EXPECT_EQ(Items(sheet.Submenu(2)), (QStringList{"&Color Adjustment", "Buffer Queue Size", "Buffer Queue Mode",
                                                  "Reset Host PC Interrupt count"}));
  EXPECT_EQ(Items(sheet.findChild<QMenu*>(QStringLiteral("Buffer Queue Size"))),
            (QStringList{"1 (default)", "2", "4", "8", "16", "32", "64", "128", "256"}));
  EXPECT_TRUE(sheet.MenuItem(ID_QUEUE_SIZE_1)->isChecked());
  EXPECT_TRUE(sheet.MenuItem(ID_QUEUE_MODE_REMOVE_FIRST)->isChecked());
  EXPECT_FALSE(sheet.MenuItem(ID_QUEUE_MODE_DROP_NEW)->isChecked());
  EXPECT_FALSE(sheet.MenuItem(ID_BAYER_INTERPOLATION)->isChecked());
  // An item's object name is a number written as text, the same scheme by which the Configure
  // button is found as "1000" below.
  EXPECT_EQ(sheet.MenuItem(ID_QUEUE_SIZE_8)->objectName(), QStringLiteral("32793"));

  EXPECT_FALSE(sheet.OkButton()->isVisible());
  EXPECT_FALSE(sheet.OkButton()->isEnabled());
  EXPECT_FALSE(sheet.CancelButton()->isVisible());
  EXPECT_FALSE(sheet.CancelButton()->isEnabled());
  EXPECT_EQ(sheet.ApplyButton()->text(), QStringLiteral("A&pply"));
  QPushButton* configure = sheet.findChild<QPushButton*>(QStringLiteral("1000"));
  ASSERT_NE(configure, nullptr);
  EXPECT_EQ(configure->text(), QStringLiteral("&Configure..."));
  EXPECT_TRUE(configure->isVisible());
  EXPECT_FALSE(configure->isEnabled());
  sheet.EnableConfigure(true);
  EXPECT_TRUE(configure->isEnabled());
  // Configure shares the Apply button's row and ends to the left of it, without overlapping.
  EXPECT_EQ(configure->geometry().top(), sheet.ApplyButton()->geometry().top());
  EXPECT_LT(configure->geometry().right(), sheet.ApplyButton()->geometry().left());
  // Without a camera object Configure does nothing.
  EXPECT_TRUE(Press(&sheet, QStringLiteral("1000")));
  EXPECT_TRUE(ui.Boxes().empty());
}

// The wish is kept apart from the button, because pages can call EnableConfigure before the button
// exists. The latest wish wins: the true set here is overwritten by the Device page during Show,
// and the button then starts out disabled.
TEST_F(TavrelTest, ConfigureIsOnlyAWishBeforeTheWindowIsInitialised) {
  Start();
  app->m_sheet.EnableConfigure(true);
  EXPECT_EQ(app->m_sheet.ConfigureButton(), nullptr);
  EXPECT_TRUE(app->m_sheet.IsConfigureEnabled());
  // The Device page, made first, wishes it off (no camera object).
  Show();
  EXPECT_FALSE(app->m_sheet.IsConfigureEnabled());
  EXPECT_FALSE(app->m_sheet.ConfigureButton()->isEnabled());
  app->m_sheet.EnableConfigure(true);
  EXPECT_TRUE(app->m_sheet.ConfigureButton()->isEnabled());
}

TEST_F(TavrelTest, QueueSizeAndModeGoToEveryBufferPresentAndMoveTheChecks) {
  Start();
  QvPropertySheet& sheet = app->m_sheet;
  // No buffer yet: only the check moves.
  sheet.MenuItem(ID_QUEUE_SIZE_16)->trigger();
  EXPECT_TRUE(app->m_imageBuffers.empty());
  EXPECT_TRUE(sheet.MenuItem(ID_QUEUE_SIZE_16)->isChecked());
  EXPECT_FALSE(sheet.MenuItem(ID_QUEUE_SIZE_1)->isChecked());

  // Asking for a channel's buffer creates it on first use. Both references are used to the end of
  // the test, so making another buffer must not move the ones already handed out.
  QvImageBuffer& zero = app->GetImageBuffer(QvChannel(0, ""));
  QvImageBuffer& three = app->GetImageBuffer(QvChannel(3, ""));
  EXPECT_EQ(zero.GetQueueSize(), 1u) << "a buffer made later keeps its own";
  EXPECT_EQ(zero.GetCapacity(), 1u);
  // Buffers are looked up by channel number alone; a different name for channel 0 leads to the
  // same object.
  EXPECT_EQ(&app->GetImageBuffer(QvChannel(0, "other name")), &zero);
  sheet.MenuItem(ID_QUEUE_SIZE_256)->trigger();
  EXPECT_EQ(zero.GetQueueSize(), 256u);
  EXPECT_EQ(three.GetQueueSize(), 256u);
  int checked = 0;
  // Each checked item adds 1, so a sum of 1 proves that the sizes exclude one another, not just
  // that the newest is checked.
  for (const QueueSizeItem& item : kQueueSizeItems) checked += sheet.MenuItem(item.command)->isChecked();
  EXPECT_EQ(checked, 1);
  EXPECT_TRUE(sheet.MenuItem(ID_QUEUE_SIZE_256)->isChecked());
  sheet.MenuItem(ID_QUEUE_SIZE_256)->trigger();  // a checked item stays checked
  EXPECT_TRUE(sheet.MenuItem(ID_QUEUE_SIZE_256)->isChecked());

  sheet.MenuItem(ID_QUEUE_MODE_DROP_NEW)->trigger();
  // The queue mode is a flag: true drops new images when the queue is full, false removes the
  // first one.
  EXPECT_TRUE(zero.GetQueueMode());
  EXPECT_TRUE(three.GetQueueMode());
  EXPECT_TRUE(sheet.MenuItem(ID_QUEUE_MODE_DROP_NEW)->isChecked());
  EXPECT_FALSE(sheet.MenuItem(ID_QUEUE_MODE_REMOVE_FIRST)->isChecked());
  sheet.MenuItem(ID_QUEUE_MODE_REMOVE_FIRST)->trigger();
  EXPECT_FALSE(zero.GetQueueMode());
  EXPECT_TRUE(sheet.MenuItem(ID_QUEUE_MODE_REMOVE_FIRST)->isChecked());
  EXPECT_FALSE(sheet.MenuItem(ID_QUEUE_MODE_DROP_NEW)->isChecked());
}

// Sends the same shortcuts to different targets to show who handles them. The steps build on one
// another: New on the Device page empties the stored path, which is why the last Save has to ask
// for a file.
TEST_F(TavrelTest, KeysReachThePageShownThenTheMainWindowAndTheApplication) {
  StartEmulator("127.0.150.10");
  Start();
  AddEntry("First", "127.0.150.10", "Standard CameraLink Camera");
  AddEntry("Second", "127.0.150.10", "Standard CameraLink Camera");
  // With a path already set, Ctrl+S can write the file without opening a file dialog.
  app->m_configPath = File("keys.xml").string();
  Show();
  QWidget* acquisition = app->GetPages().acquisition;
  QWidget* device = app->GetPages().device;
  ASSERT_TRUE(app->m_sheet.SetActivePage(1));
  // Save through the application.
  QTest::keyClick(acquisition, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(std::filesystem::exists(File("keys.xml")));
  // New and Open mean nothing on the Acquisition page, by key or by menu.
  QTest::keyClick(acquisition, Qt::Key_N, Qt::ControlModifier);
  app->m_sheet.MenuItem(ID_FILE_NEW)->trigger();
  QTest::keyClick(acquisition, Qt::Key_O, Qt::ControlModifier);
  // The two entries are still there and no question was asked, so neither New nor Open ran.
  EXPECT_EQ(app->m_config.GetCount(), 2u);
  EXPECT_TRUE(ui.Boxes().empty());
  // Shift or Alt with Ctrl match nothing.
  QTest::keyClick(acquisition, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(ui.FileRequests().empty());
  // The Device page's own New.
  ASSERT_TRUE(app->m_sheet.SetActivePage(0));
  // The answer is queued before the key press because the question comes up while the key is being
  // handled. Answering No drops the settings without saving.
  ExpectBox(QStringLiteral("All your current settings will be lost!\nSave?"), qv::ui::MessageBoxStyle::IDNO);
  QTest::keyClick(device, Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(app->m_config.GetCount(), 0u);
  EXPECT_TRUE(app->m_configPath.empty());
  // A key aimed at the window outside any page: the main window's commands.
  ui.ExpectSaveFile({});
  // The key goes to a button of the window itself, so no page gets to handle it first.
  QTest::keyClick(app->m_sheet.ApplyButton(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ui.FileRequests().size(), 1u) << "no path: Save asks for one";
}

// Asks for help twice, by command and by F1, with a different page shown each time. The help
// context number must follow the page: 107 for the first, 154 for the Diagnostic page that "/diag"
// adds.
TEST_F(TavrelTest, HelpIsThatOfThePageShown) {
  StartEmulator("127.0.150.12");
  Start({"/diag"});
  AddEntry("Helped", "127.0.150.12", "Standard CameraLink Camera");
  Show();
  app->m_sheet.OnCommand(ID_HELP);
  // The Acquisition page gives channel 0's buffer its size, which the
  // Diagnostic page needs.
  ASSERT_TRUE(app->m_sheet.SetActivePage(1));
  ASSERT_TRUE(app->m_sheet.SetActivePage(2));
  QTest::keyClick(app->GetPages().acquisition->window(), Qt::Key_F1);
  ASSERT_EQ(ui.HelpCalls().size(), 2u);
  EXPECT_EQ(ui.HelpCalls()[0].id, 107u);
  EXPECT_EQ(ui.HelpCalls()[0].command, qv::ui::UiServices::HELP_CONTEXT);
  EXPECT_EQ(ui.HelpCalls()[0].file, QString::fromStdString(app->m_helpFilePath));
  EXPECT_EQ(ui.HelpCalls()[1].id, 154u);
}

TEST_F(TavrelTest, HostPcInterruptsAreCountedAndReset) {
  StartEmulator("127.0.150.20");
  Start();
  AddEntry("Counter", "127.0.150.20");
  ConnectGrabber();
  // The first word is the time stamp and the second the status, whose bits 16-23 hold the mask:
  // 0x00050000 gives 5.
  emulator->RaiseInterruptWords(0x10000, {100, 0x00050000});
  ASSERT_TRUE(qv::ui::testing::WaitUntil([&] { return app->m_interruptCount.load() == 1; }));
  EXPECT_EQ(app->m_interruptTime.load(), 100u);
  EXPECT_EQ(app->m_interruptMask.load(), 5u);
  // Bits 16-23 only.
  QvDevice::InterruptStatus status;
  status.value = 0xFFABFFFF;
  // Starting from the highest 32-bit value, one more interrupt brings the counter round to 0.
  app->m_interruptCount = std::numeric_limits<uint32_t>::max();
  // The callback is static and gets the application as its context pointer, so it can be called
  // here without an interface. From 0xFFABFFFF it must keep 0xAB.
  QvApp::OnHostPcInterrupt(app.get(), QvDevice::CALLBACK_HOST_PC_INTERRUPT, 7, status);
  EXPECT_EQ(app->m_interruptCount.load(), 0u) << "wraps";
  EXPECT_EQ(app->m_interruptMask.load(), 0xABu);
  EXPECT_EQ(app->m_interruptTime.load(), 7u);
  // The time 7 and mask 0xAB left by the direct call are what the reset has to clear.
  app->m_sheet.MenuItem(ID_RESET_INTERRUPT_COUNT)->trigger();
  EXPECT_EQ(app->m_interruptCount.load(), 0u);
  EXPECT_EQ(app->m_interruptMask.load(), 0u);
  EXPECT_EQ(app->m_interruptTime.load(), 0u);
}

struct Configure : TavrelTest {
  // Channel 0 grabbing into its buffer and shown on sub-display 0, with a
  // camera of 1000 x 480, binning 1, decimation block 4 and decimation 3 not
  // yet sent to it. The buffer holds the images the interface sends now, as
  // the Acquisition page sizes it: a buffer smaller than the image never
  // completes an image, and the grabber's recovery from each time-out (a stop
  // and a start word) would mix with the words of Configure.
  void Run(const char* address) {
    StartEmulator(address);
    channel->SetRate(640.0 * 480 * 50);
    Start();
    AddEntry("Configured", address, "Standard CameraLink Camera");
    // The Device page connects and makes the camera object.
    Show();
    ASSERT_NE(app->m_camera, nullptr);
    QvCameraInterface* made = app->m_camera.get();
    // The buffer is sized before the camera values change, so it matches the stream that is still
    // running. Applying the size after the setters would already give the decimated 336 x 480.
    ASSERT_TRUE(ApplyBufferSize(*made, app->GetImageBuffer(zero)));
    ASSERT_EQ(made->SetSizeX(1000), 0u) << Message(*made);
    ASSERT_EQ(made->SetDecimationBlockX(4), 0u) << Message(*made);
    ASSERT_EQ(made->SetDecimationX(3), 0u) << Message(*made);
    EXPECT_TRUE(app->m_sheet.ConfigureButton()->isEnabled());
    ASSERT_EQ(app->m_display.Open(nullptr, QvDisplayEx::DEFAULT_POSITION, QvDisplayEx::DEFAULT_POSITION,
                                  QvDisplayEx::DEFAULT_SIZE, QvDisplayEx::DEFAULT_SIZE, 1, 1, false),
              0u)
        << Message(app->m_display);
    QvImageBuffer& buffer = app->GetImageBuffer(zero);
    ASSERT_EQ(app->m_grabber->StartGrabbing(zero, buffer), 0u) << Message(*app->m_grabber);
    ASSERT_EQ(app->m_display.StartDisplaying(buffer, 0, 0), 0u) << Message(app->m_display);
    // Set after StartDisplaying was given flags of 0, so the running display does not have it. The
    // flag shows up on the sub-display only if Configure starts the display again, which the tests
    // below use to tell a restart from an untouched display.
    app->m_displayFlags = QvDisplayEx::FLAG_BAYER_INTERPOLATE;
    ASSERT_TRUE(channel->WaitForControlWords(1, 5000));
    // The start word alone does not prove that data flows. Waiting for a finished image makes sure
    // Configure meets a working stream.
    ASSERT_TRUE(qv::ui::testing::WaitUntil([&] { return Grabbed() >= 1; }, 30000)) << "a whole image";
    ASSERT_EQ(app->m_grabber->GetPerformanceMonitor(zero).GetBadImageCount(), 0u);
  }
  uint32_t Grabbed() { return app->m_grabber->GetPerformanceMonitor(zero).GetImageCount(); }
  // A control word of 0 is a stop request, so counting zeros tells stops from the other words sent
  // to the interface.
  size_t StopWords() const {
    size_t n = 0;
    for (uint32_t word : channel->ControlWords()) n += word == 0;
    return n;
  }
  const QvChannel zero{0, ""};
};

TEST_F(Configure, ConfirmedStopsGrabbingAndDisplayResizesTheBufferAndStartsBothAgain) {
  Run("127.0.150.30");
  // The handler must be in place before the button is pressed, since Press does not return until
  // the modal dialog has closed.
  OnModal(QStringLiteral("QvPropertySheet"), [](QDialog& dialog) { EXPECT_TRUE(Press(&dialog, "IDOK")); });
  const size_t stops = StopWords();
  const size_t words = channel->ControlWords().size();
  Press(&app->m_sheet, QStringLiteral("1000"));
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(ui.Boxes().empty()) << ui.BoxTexts().front().toStdString();
  EXPECT_TRUE(app->m_cameraConfigModified);
  QvImageBuffer& buffer = app->GetImageBuffer(zero);
  // 1000 pixels are 250 blocks of 4; keeping one in 3 gives 84 blocks, or 336 pixels. The height
  // has neither binning nor decimation and stays 480.
  EXPECT_EQ(buffer.GetSizeX(), 336u);
  EXPECT_EQ(buffer.GetSizeY(), 480u);
  EXPECT_TRUE(app->m_grabber->IsStarted(zero));
  EXPECT_TRUE(app->m_display.IsDisplaying(0));
  // The flag was not passed when Run started the display, so finding it here shows that the
  // display was started again with the application's current flags.
  EXPECT_EQ(app->m_display.GetSubDisplayFlag(0) & QvDisplayEx::FLAG_BAYER_INTERPOLATE,
            QvDisplayEx::FLAG_BAYER_INTERPOLATE);
  // Grabbing was stopped (the stop request) and started again (a new word);
  // the interface takes both in after they were sent.
  ASSERT_TRUE(channel->WaitForControlWords(words + 2, 30000));
  EXPECT_GT(StopWords(), stops);
  // Display and grabber are stopped while the buffer they both use still exists.
  app->m_display.StopDisplaying(0);
  app->m_grabber->StopGrabbing(zero);
}

TEST_F(Configure, CancelledStopsNothingAndChangesNothing) {
  Run("127.0.150.31");
  OnModal(QStringLiteral("QvPropertySheet"), [](QDialog& dialog) { dialog.reject(); });
  // Counted before the dialog opens, so that a stop or start word sent by a cancelled Configure
  // would show up in the comparison at the end.
  const size_t words = channel->ControlWords().size();
  const uint32_t capacity = app->GetImageBuffer(zero).GetCapacity();
  Press(&app->m_sheet, QStringLiteral("1000"));
  EXPECT_FALSE(app->m_cameraConfigModified);
  EXPECT_EQ(app->GetImageBuffer(zero).GetCapacity(), capacity);
  EXPECT_TRUE(app->m_grabber->IsStarted(zero));
  EXPECT_TRUE(app->m_display.IsDisplaying(0));
  // Still 0 although the application's flags now include Bayer interpolation: the display was not
  // restarted.
  EXPECT_EQ(app->m_display.GetSubDisplayFlag(0) & QvDisplayEx::FLAG_BAYER_INTERPOLATE, 0u);
  // The stream goes on as it was: images keep arriving whole on the first
  // word alone (a word sent while Configure ran has arrived by then).
  const uint32_t grabbed = Grabbed();
  ASSERT_TRUE(qv::ui::testing::WaitUntil([&] { return Grabbed() > grabbed; }, 30000));
  EXPECT_EQ(app->m_grabber->GetPerformanceMonitor(zero).GetBadImageCount(), 0u);
  EXPECT_EQ(channel->ControlWords().size(), words);
  app->m_display.StopDisplaying(0);
  app->m_grabber->StopGrabbing(zero);
}

TEST_F(TavrelTest, ScreenshotOfTheMainWindowWithItsFileMenuOpen) {
  Start();
  Show();
  QMenu* file = app->m_sheet.Submenu(0);
  const QRect item = app->m_sheet.MenuBar()->actionGeometry(file->menuAction());
  // popup() returns at once, where exec() would block until the menu closed. The item's rectangle
  // is relative to the menu bar and has to be mapped to the screen.
  file->popup(app->m_sheet.MenuBar()->mapToGlobal(item.bottomLeft()));
  ASSERT_TRUE(qv::ui::testing::WaitUntil([&] { return file->isVisible(); }));
  // An open menu is a window of its own and is missing from the sheet's picture, so it is grabbed
  // separately and painted in at its offset from the sheet.
  QPixmap shot = app->m_sheet.grab();
  {
    // The inner block ends the painter before the pixmap is saved.
    QPainter painter(&shot);
    painter.drawPixmap(file->pos() - app->m_sheet.mapToGlobal(QPoint(0, 0)), file->grab());
  }
  const QString folder = qEnvironmentVariableIsSet("QV_SCREENSHOT_DIR") ? qEnvironmentVariable("QV_SCREENSHOT_DIR")
                                                                         : QStringLiteral("screenshots");
  QDir().mkpath(folder);
  EXPECT_TRUE(shot.save(folder + QStringLiteral("/tavrel_main_window_file_menu.png")));
  file->hide();
}

}  // namespace
