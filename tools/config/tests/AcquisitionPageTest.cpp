// The Acquisition page against the emulated interface: the channel list and
// the display's grid, the five modes (with and without image data for this
// program), closing the display window, the buffer and filter set-up at
// activation, Bayer interpolation and the statistics texts.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "CommandIds.h"
#include "MemoryDisplayWindow.h"
#include "MemorySurfaceDevice.h"
#include "MessageBoxStyle.h"
#include "QvAcquisitionPage.h"
#include "QvCameraInterface.h"
#include "QvGrabber.h"
#include "QvImageBuffer.h"
#include "QvRGBFilter.h"
#include "TavrelFixture.h"

namespace {

using namespace tavrel;
using namespace qv::ui::testing;
using qv::ui::MessageBoxStyle;
using tavrel::testing::TavrelTest;

constexpr const char* kCameraType = "Standard CameraLink Camera";
constexpr uint16_t kWidth = 256;
constexpr uint16_t kHeight = 64;

// Asks the window which control holds its focus. QWidget::hasFocus would also need the window to
// be the active one, which a test run cannot count on. A null control counts as not focused.
bool HasFocus(const QWidget* control) { return control != nullptr && control->window()->focusWidget() == control; }

// Connect opens the page with one or more data channels. The other helpers read the page and the
// control words the emulated channel 0 received, which is how the tests tell what the program
// asked of the interface.
struct Acquisition : TavrelTest {
  // Connected through the Device page, a camera of 256 x 64 grey pixels,
  // the Acquisition page shown.
  void Connect(const char* address, uint8_t channels = 1) {
    nvi::EmuOptions options;
    options.identity.channelCount = channels;
    StartEmulator(address, options);
    channel->SetRate(kWidth * kHeight * 100.0);
    // Starts at 1, because StartEmulator has already made channel 0. The further channels must be
    // running before the program starts and connects.
    for (uint8_t n = 1; n < channels; ++n) {
      extra.push_back(std::make_unique<nvi::EmuDataChannel>(*emulator, n));
      std::string error;
      ASSERT_TRUE(extra.back()->Start(&error)) << error;
      extra.back()->SetRate(kWidth * kHeight * 100.0);
    }
    Start();
    AddEntry("Bench", address, kCameraType);
    Show();
    ASSERT_NE(app->m_camera, nullptr);
    QvCameraInterface& camera = *app->m_camera;
    ASSERT_EQ(camera.SetSizeX(kWidth), 0u) << Message(camera);
    ASSERT_EQ(camera.SetSizeY(kHeight), 0u) << Message(camera);
    ASSERT_EQ(camera.UpdateToCamera(false), 0u) << Message(camera);
    ASSERT_TRUE(app->m_sheet.SetActivePage(1));
  }
  // The extra channels refer to the emulator, which the base class destroys, so they have to go
  // before it; the application goes before them. The base class resets the application again,
  // which does nothing on an empty pointer.
  void TearDown() override {
    app.reset();
    extra.clear();
    TavrelTest::TearDown();
  }
  QvAcquisitionPage& Page() const { return *app->GetPages().acquisition; }
  QWidget* Form() const { return app->GetPages().acquisition; }
  void Choose(const char* name, const QString& item) {
    auto* combo = FindAs<QComboBox>(Form(), QString::fromLatin1(name));
    ASSERT_TRUE(Select(Form(), QString::fromLatin1(name), item));
    // QComboBox emits activated only when a user picks an item, not when code selects one. The
    // signal is therefore emitted by hand, or the page would not hear of the choice.
    emit combo->activated(combo->currentIndex());
  }
  bool Enabled(const char* name) const { return FindAs<QWidget>(Form(), QString::fromLatin1(name))->isEnabled(); }
  std::vector<uint32_t> Words() const { return channel->ControlWords(); }
  // Counts the control words whose masked bits equal the value; with bit 31 as both mask and value
  // it counts the continuous grabs.
  size_t Count(uint32_t mask, uint32_t value) const {
    size_t n = 0;
    for (uint32_t w : Words()) n += (w & mask) == value;
    return n;
  }
  MemoryDisplayWindow& Window() const { return *display->Window(); }

  std::vector<std::unique_ptr<nvi::EmuDataChannel>> extra;
  const QvChannel zero{0, ""};
};

// With one channel there is nothing to choose or to focus on: the list is disabled, and the
// display has one sub-display without focus.
TEST_F(Acquisition, OneChannelShowsOneSubDisplayWithoutFocusing) {
  Connect("127.0.153.1");
  auto* channels = FindAs<QComboBox>(Form(), QStringLiteral("1085"));
  EXPECT_EQ(channels->count(), 1);
  EXPECT_EQ(channels->currentText(), QStringLiteral("Channel 0"));
  EXPECT_FALSE(channels->isEnabled());
  EXPECT_EQ(Text(Form(), "1125"), QStringLiteral("Grab - Continuous"));
  EXPECT_TRUE(app->m_sheet.Submenu(3)->isEnabled());
  EXPECT_FALSE(Screenshot(&app->m_sheet, QStringLiteral("tavrel_acquisition_idle")).isEmpty());
  Press(Form(), QStringLiteral("1036"));
  EXPECT_EQ(app->m_display.GetSubDisplayCount(), 1);
  EXPECT_FALSE(app->m_display.IsFocusedOnSubDisplay());
  EXPECT_EQ(Window().GetTitle(), "Bench");
  Press(Form(), QStringLiteral("1037"));
  // Leaving the page greys the Display menu.
  ASSERT_TRUE(app->m_sheet.SetActivePage(0));
  EXPECT_FALSE(app->m_sheet.Submenu(3)->isEnabled());
}

// The grid has a place for each of the two channels, but Start acts only on the channel chosen in
// the list. Channel 0 must stay stopped.
TEST_F(Acquisition, TwoChannelsShowAGridFocusedOnTheCurrentChannel) {
  Connect("127.0.153.2", 2);
  auto* channels = FindAs<QComboBox>(Form(), QStringLiteral("1085"));
  EXPECT_EQ(channels->count(), 2);
  EXPECT_TRUE(channels->isEnabled());
  Choose("1085", QStringLiteral("Channel 1"));
  Press(Form(), QStringLiteral("1036"));
  EXPECT_EQ(app->m_display.GetSubDisplayCount(), 2);
  EXPECT_TRUE(app->m_display.IsFocusedOnSubDisplay());
  EXPECT_EQ(app->m_display.GetFocusedSubDisplay(), 1);
  EXPECT_TRUE(app->m_grabber->IsStarted(QvChannel(1, "")));
  EXPECT_FALSE(app->m_grabber->IsStarted(zero));
  Press(Form(), QStringLiteral("1037"));
  EXPECT_FALSE(app->m_grabber->IsStarted(QvChannel(1, "")));
}

TEST_F(Acquisition, GrabContinuousShowsTheStreamAndItsRatesAndStopShowsTheLastImage) {
  Connect("127.0.153.3");
  const size_t before = Words().size();
  Press(Form(), QStringLiteral("1036"));
  EXPECT_FALSE(Enabled("1036"));
  EXPECT_TRUE(Enabled("1037"));
  EXPECT_TRUE(Enabled("1039"));
  EXPECT_FALSE(Enabled("1125"));
  EXPECT_TRUE(HasFocus(FindAs<QWidget>(Form(), "1037")));
  // Waits until both the rate and the image count have left their zero texts. The two labels are
  // tested together, as one may change before the other.
  ASSERT_TRUE(WaitUntil(
      [&] { return Text(Form(), "1010") != QStringLiteral("0.00 fps, average 0.00 fps") &&
                   !Text(Form(), "1011").startsWith(QStringLiteral("Image: 0000000000")); },
      2000))
      << Text(Form(), "1010").toStdString();
  ASSERT_TRUE(WaitUntil([&] { return Text(Form(), "1009").contains(QStringLiteral("timestamp = ")); }, 2000))
      << Text(Form(), "1009").toStdString();
  EXPECT_EQ(Count(0x80000000u, 0x80000000u), 1u) << "one continuous word";
  // Together with the count above: the one continuous word is all that Start sent, with no word of
  // another kind beside it.
  EXPECT_EQ(Words().size(), before + 1);
  Press(Form(), QStringLiteral("1037"));
  // The stop word is 0. It is awaited because it may reach the emulator only after the button's
  // handler has returned.
  ASSERT_TRUE(WaitUntil([&] { return Words().back() == 0u; }, 2000)) << "the stop word";
  EXPECT_TRUE(Enabled("1036"));
  EXPECT_TRUE(HasFocus(FindAs<QWidget>(Form(), "1036")));
  EXPECT_FALSE(app->m_display.IsDisplaying(0));
  // The window at full resolution shows the last image shown.
  const uint32_t last = app->m_display.GetLastImageID(0);
  ASSERT_NE(last, 0u);
  const DisplayRect client = Window().ClientAreaOnScreen();
  EXPECT_EQ(client.Width(), kWidth);
  EXPECT_EQ(client.Height(), kHeight);
  // Recomputes the byte the emulator's pattern has at column 128 of row 32, offset 32 x 256 + 128
  // = 8320, the middle of the image. At full resolution that pixel lies at (128, 32) in the client
  // area. Multiplying by 0x010101 repeats the grey in the three colour bytes, and the mask drops
  // the fourth.
  const uint8_t grey = nvi::EmuDataChannel::PatternByte(last, 32 * kWidth + 128);
  EXPECT_EQ(display->Device()->PrimaryPixel(client.left + 128, client.top + 32) & 0xFFFFFF, grey * 0x010101u);
}

// Closing the window must not stop the grab by itself; a 500 ms timer on the page finds the window
// gone and stops it. The test records the grabber's state at each tick, so it depends on the order
// of events and not on how fast the machine is.
TEST_F(Acquisition, ClosingTheDisplayWindowStopsGrabbingAtTheNextWatch) {
  Connect("127.0.153.4");
  Press(Form(), QStringLiteral("1036"));
  ASSERT_TRUE(channel->WaitForImages(3, 5000));
  QTimer* watch = Page().DisplayWatch();
  ASSERT_TRUE(watch->isActive());
  EXPECT_EQ(watch->interval(), 500);
  // At each tick of the watch, whether grabbing was still on once the watch
  // had looked (this slot runs after the page's own).
  std::vector<bool> startedAfterTick;
  // Declared after the vector and so destroyed before it, which cuts the connection while the
  // vector still exists. Qt calls slots in the order they were connected, so the page's slot has
  // run when this one looks.
  QObject ticks;
  QObject::connect(watch, &QTimer::timeout, &ticks,
                   [&] { startedAfterTick.push_back(app->m_grabber->IsStarted(zero)); });
  // While the window is open the watch leaves the acquisition alone.
  ASSERT_TRUE(WaitUntil([&] { return !startedAfterTick.empty(); }, 30000)) << "a tick of the watch";
  EXPECT_EQ(startedAfterTick, std::vector<bool>{true});
  EXPECT_TRUE(watch->isActive());
  // Emptied before the close, so that the next entry belongs to the first tick that can find the
  // window gone.
  startedAfterTick.clear();
  Window().CloseByUser();
  // The close itself stops nothing: the watch finds the window gone.
  EXPECT_FALSE(app->m_display.IsOpened());
  EXPECT_TRUE(app->m_grabber->IsStarted(zero));
  EXPECT_TRUE(Page().m_displayInUse);
  const size_t words = Words().size();
  ASSERT_TRUE(WaitUntil([&] { return !startedAfterTick.empty(); }, 30000)) << "a tick of the watch";
  EXPECT_EQ(startedAfterTick, std::vector<bool>{false}) << "stopped at the first tick after the close";
  EXPECT_FALSE(watch->isActive()) << "the watch ends with it";
  ASSERT_TRUE(WaitUntil([&] { return Words().size() > words && Words().back() == 0u; }, 30000)) << "the stop word";
  EXPECT_FALSE(app->m_grabber->IsStarted(zero));
  EXPECT_TRUE(Enabled("1036"));
  EXPECT_FALSE(Enabled("1037"));
  EXPECT_FALSE(Enabled("1039"));
  EXPECT_FALSE(Page().m_displayInUse);
}

// A count of three is sent as three separate triggers of one image each. The image count is read
// without waiting, so the press may return only when all three have been shown.
TEST_F(Acquisition, GrabSingleGrabsTheFrameCountAndShowsEachImage) {
  Connect("127.0.153.5");
  Choose("1125", QStringLiteral("Grab - Single"));
  EXPECT_TRUE(Enabled("1206"));
  SetText(Form(), "1206", QStringLiteral("3"));
  const size_t before = Words().size();
  Press(Form(), QStringLiteral("1036"));
  EXPECT_EQ(Words().size(), before + 3);
  // The mask keeps bit 31, set for continuous grabs, and the low byte with the number of images;
  // the result 1 means one image, not continuous.
  for (size_t i = before; i < Words().size(); ++i) EXPECT_EQ(Words()[i] & 0x800000FFu, 1u) << "a single grab";
  EXPECT_EQ(app->m_display.GetPerformanceMonitor(0).GetImageCount(), 3u);
  EXPECT_TRUE(Enabled("1036"));
  EXPECT_TRUE(HasFocus(FindAs<QWidget>(Form(), "1036")));
  // Out of range: the message, and nothing is sent.
  for (const char* count : {"0", "256"}) {
    SetText(Form(), "1206", QString::fromLatin1(count));
    ExpectBox(QStringLiteral("Please enter an integer between 1 and 255."), MessageBoxStyle::IDOK);
    const size_t words = Words().size();
    Press(Form(), QStringLiteral("1036"));
    EXPECT_EQ(Words().size(), words) << count;
  }
}

// Here no images come back to this program, so it cannot pace the grabs one by one. A single
// trigger carries the whole count, 3 in the low byte, in contrast to the three triggers of one
// image in the test above.
TEST_F(Acquisition, WithoutImageDataForThisProgramSingleTriggersOnceAndOpensNoWindow) {
  Connect("127.0.153.6");
  app->m_multicastNoData = true;
  Choose("1125", QStringLiteral("Grab - Single"));
  SetText(Form(), "1206", QStringLiteral("3"));
  const size_t before = Words().size();
  Press(Form(), QStringLiteral("1036"));
  ASSERT_TRUE(channel->WaitForControlWords(before + 1, 2000));
  ASSERT_TRUE(channel->WaitForImages(3, 2000));
  EXPECT_EQ(Words().size(), before + 1);
  EXPECT_EQ(Words().back() & 0x800000FFu, 3u) << "one trigger of three";
  EXPECT_FALSE(app->m_display.IsOpened());
  // Continuous: the interface sends, nothing is displayed; Stop ends it.
  Choose("1125", QStringLiteral("Grab - Continuous"));
  Press(Form(), QStringLiteral("1036"));
  ASSERT_TRUE(channel->WaitForControlWords(before + 2, 2000));
  EXPECT_EQ(Words().back() & 0x80000000u, 0x80000000u);
  EXPECT_FALSE(app->m_display.IsOpened());
  Press(Form(), QStringLiteral("1037"));
  ASSERT_TRUE(channel->WaitForControlWords(before + 3, 2000));
  EXPECT_EQ(Words().back(), 0u);
  app->m_multicastNoData = false;
}

// Records first, then plays back two images. The ids shown must be those of the recording, not new
// ones.
TEST_F(Acquisition, ARecordingIsPlayedBackWithItsIds) {
  Connect("127.0.153.7");
  Choose("1125", QStringLiteral("Recording"));
  Press(Form(), QStringLiteral("1036"));
  ASSERT_TRUE(WaitUntil([&] { return !Words().empty() && Words().back() == 0x80009000u; }, 2000));
  // Four recorded images are more than the two played back, so the playback cannot run out.
  ASSERT_TRUE(WaitUntil([&] { return channel->RecordedIds().size() >= 4; }, 3000));
  Press(Form(), QStringLiteral("1037"));
  ASSERT_TRUE(WaitUntil([&] { return Words().back() == 0x1000u; }, 2000));
  // The list of ids is copied only after the channel has stopped recording; until then it could
  // still grow.
  ASSERT_TRUE(WaitUntil([&] { return !channel->IsRecording(); }, 1000));
  const std::vector<uint32_t> recorded = channel->RecordedIds();
  Choose("1125", QStringLiteral("Playback - Single"));
  SetText(Form(), "1206", QStringLiteral("2"));
  std::vector<uint32_t> shown;
  Press(Form(), QStringLiteral("1036"));
  EXPECT_EQ(app->m_display.GetPerformanceMonitor(0).GetImageCount(), 2u);
  // Two images were shown, so the last one is the second recorded, at index 1.
  EXPECT_EQ(app->m_display.GetLastImageID(0), recorded[1]) << "the first two recorded ids";
  EXPECT_EQ(Words().back() & 0x2000u, 0x2000u);
}

TEST_F(Acquisition, TheBufferFollowsTheCameraAtEachActivationAndTheWindowItsSize) {
  Connect("127.0.153.8");
  QvImageBuffer& buffer = app->GetImageBuffer(zero);
  EXPECT_EQ(buffer.GetSizeX(), kWidth);
  EXPECT_EQ(buffer.GetSizeY(), kHeight);
  QvCameraInterface& camera = *app->m_camera;
  struct Case {
    uint16_t size, binning, block, decimation;
    unsigned width;
  };
  // The widths round up. With blocks of 2 kept out of every 6 pixels, 1280 holds 213 full groups,
  // or 426 pixels, and the 2 left over are kept too: 428. Binning by 3 makes 1000 / 3 = 333.3 into
  // 334.
  for (const Case& c : {Case{1280, 1, 2, 3, 428}, Case{1000, 3, 1, 1, 334}}) {
    ASSERT_EQ(camera.SetSizeX(c.size), 0u) << Message(camera);
    camera.SetBinningX(c.binning);
    ASSERT_EQ(camera.SetDecimationBlockX(c.block), 0u) << Message(camera);
    ASSERT_EQ(camera.SetDecimationX(c.decimation), 0u) << Message(camera);
    // The binning is read back because the setter's result is not checked; without this a camera
    // type that ignores it would fail on the width.
    uint16_t binning = 0;
    camera.GetBinningX(binning);
    if (binning != c.binning) continue;  // a camera type without binning
    ASSERT_TRUE(app->m_sheet.SetActivePage(0));
    ASSERT_TRUE(app->m_sheet.SetActivePage(1));
    EXPECT_EQ(buffer.GetSizeX(), c.width) << c.size;
  }
  // A 4 x 4 buffer opens a window of the default size; 5 x 2 one of 5 x 2.
  struct Window {
    unsigned width, height, shownWidth, shownHeight;
  };
  for (const Window& w : {Window{4, 4, 640, 480}, Window{5, 2, 5, 2}}) {
    ASSERT_TRUE(app->m_sheet.SetActivePage(0));
    buffer.SetCapacity(w.width, w.height, 0x10001);
    Choose("1125", QStringLiteral("Grab - Single"));
    // The set-up of the next activation would resize it again: Start at once.
    Page().m_displayEnabled = true;
    app->m_sheet.SetActivePage(1);
    // Set a second time because activating the page has just sized the buffer to the camera again.
    buffer.SetCapacity(w.width, w.height, 0x10001);
    // A window that is still open would keep its size; only one opened anew by Start takes its
    // size from the buffer.
    app->m_display.Close();
    Press(Form(), QStringLiteral("1036"));
    ASSERT_TRUE(app->m_display.IsOpened());
    // Reaches the window through the display member, since the local struct Window hides the
    // fixture's Window().
    const DisplayRect client = display->Window()->ClientAreaOnScreen();
    EXPECT_EQ(static_cast<unsigned>(client.Width()), w.shownWidth) << w.width;
    EXPECT_EQ(static_cast<unsigned>(client.Height()), w.shownHeight) << w.width;
  }
}

TEST_F(Acquisition, TheFilterFollowsThePixelDepthAndKeepsTheValuesItWasGiven) {
  Connect("127.0.153.9");
  ASSERT_NE(Page().Filter(), nullptr);
  EXPECT_EQ(Page().Filter()->GetBitSize(), 8u);
  FilterValues values;
  values.gain = {2.0, 1.0, 1.0};
  values.offset = {10, 0, 0};
  Page().ApplyFilterValues(values);
  // A plain pointer, good only until the page switch below renews the filter, so it is read before
  // that. Entry 1 is 1 x 2 + 10 = 12.
  const QvRGBFilter* applied = Page().Filter().get();
  EXPECT_EQ(applied->GetRedValue16(1), 12);
  ASSERT_TRUE(app->m_sheet.SetActivePage(0));
  ASSERT_TRUE(app->m_sheet.SetActivePage(1));
  // Renewed from the values given, not from the saturated 8-bit table.
  ASSERT_TRUE(Page().RecordedFilterValues().has_value());
  EXPECT_DOUBLE_EQ(Page().RecordedFilterValues()->gain[0], 2.0);
  // From the recorded gain, 100 x 2 + 10 = 210. Values read back from the 8-bit table would have a
  // gain of about 0.96 and give 106.
  EXPECT_EQ(Page().Filter()->GetRedValue16(100), 210);
  EXPECT_EQ(Page().Filter()->GetRedValue16(1), 12);
  // A display showing with the page's filter gets the new one at renewal.
  Press(Form(), QStringLiteral("1036"));
  ASSERT_TRUE(app->m_display.HasRGBFilter(0));
  // Grabbing goes on while the page is left and entered again, so the filter is exchanged under a
  // running display, which must still be displaying afterwards.
  ASSERT_TRUE(app->m_sheet.SetActivePage(0));
  ASSERT_TRUE(app->m_sheet.SetActivePage(1));
  EXPECT_TRUE(app->m_display.IsDisplaying(0));
  Press(Form(), QStringLiteral("1037"));
}

// The menu item has to change three things together: the application's flags, the flag of the
// sub-display already open, and its own check mark. Both directions are tried, so a flag that is
// only ever set would be found.
TEST_F(Acquisition, BayerInterpolationTogglesTheFlagAndItsCheck) {
  Connect("127.0.153.10");
  Press(Form(), QStringLiteral("1036"));
  QAction* item = app->m_sheet.MenuItem(ID_BAYER_INTERPOLATION);
  item->trigger();
  EXPECT_EQ(app->m_displayFlags, 0x100u);
  EXPECT_EQ(app->m_display.GetSubDisplayFlag(0) & 0x100u, 0x100u);
  EXPECT_TRUE(item->isChecked());
  item->trigger();
  EXPECT_EQ(app->m_displayFlags, 0u);
  EXPECT_EQ(app->m_display.GetSubDisplayFlag(0) & 0x100u, 0u);
  EXPECT_FALSE(item->isChecked());
  Press(Form(), QStringLiteral("1037"));
}

TEST_F(Acquisition, TheStatisticsBeforeAnyAcquisitionAndTheInvertCheck) {
  Connect("127.0.153.11");
  // The texts are not there as soon as the page opens; the wait lasts until they have been filled
  // in once.
  ASSERT_TRUE(WaitUntil([&] { return !Text(Form(), "1011").isEmpty(); }, 2000));
  EXPECT_EQ(Text(Form(), "1009"), QStringLiteral("0.00 fps, average 0.00 fps (Last Image ID = 00000000)"));
  EXPECT_EQ(Text(Form(), "1010"), QStringLiteral("0.00 fps, average 0.00 fps"));
  EXPECT_EQ(Text(Form(), "1011"), QStringLiteral("Image: 0000000000  (Bad: 00000)"));
  EXPECT_EQ(Text(Form(), "1012"),
            QStringLiteral("No errors.  Host PC Interrupt: Count = 0, Mask = 0x00, Time = 0"));
  // isVisibleTo asks whether the control would show if the form did, so the answer depends on the
  // control and not on the state of the main window.
  EXPECT_FALSE(FindAs<QWidget>(Form(), "1023")->isVisibleTo(Form()));
}

// The display in its Qt window, for the screenshots.
struct AcquisitionWindow : Acquisition {
  // The memory backend is dropped after the fixture is set up and before a display is opened, so
  // the display gets a real Qt window. From here on display is null, and Window() and
  // display->Device() must not be used in these tests.
  void SetUp() override {
    Acquisition::SetUp();
    display.reset();
  }
};

TEST_F(AcquisitionWindow, ScreenshotsOfThePageRunningAndOfTheDisplayWindow) {
  Connect("127.0.153.12");
  Press(Form(), QStringLiteral("1036"));
  // Some images must have been shown before the screenshots, so that they do not catch an empty
  // window or the texts of an idle page.
  ASSERT_TRUE(WaitUntil([&] { return app->m_display.GetLastImageID(0) > 3; }, 5000));
  ASSERT_TRUE(WaitUntil(
      [&] {
        return Text(Form(), "1011").startsWith(QStringLiteral("Image: ")) &&
               !Text(Form(), "1011").startsWith(QStringLiteral("Image: 0000000000")) &&
               Text(Form(), "1009").contains(QStringLiteral("timestamp"));
      },
      3000));
  EXPECT_FALSE(Screenshot(&app->m_sheet, QStringLiteral("tavrel_acquisition_running")).isEmpty());
  QWidget* window = nullptr;
  // The Qt window is not reachable through the fixture, so it is searched for by object name among
  // the top-level widgets. The visibility test passes over a window of that name that is not
  // showing.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->objectName() == QStringLiteral("QvWindow") && top->isVisible()) window = top;
  }
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Bench"));
  EXPECT_FALSE(Screenshot(window, QStringLiteral("tavrel_display_window")).isEmpty());
  Press(Form(), QStringLiteral("1037"));
  // Stop leaves the window open with its last image; the second button closes it, which is checked
  // right after the press.
  Press(Form(), QStringLiteral("1039"));
  EXPECT_FALSE(app->m_display.IsOpened());
}

}  // namespace
