// The display window on Qt, offscreen: the window's set-up and operations,
// the image drawn through the Qt device as the window shows it, closing, the
// message pump, a caller's widget, display threads and screen changes.

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "CloseNoticeDisplay.h"
#include "DisplayTestSeams.h"
#include "ImageWriter.h"
#include "QtDisplayBackend.h"
#include "QtSurfaceDevice.h"
#include "QvDisplayEx.h"
#include "QvErrorInfo.h"
#include "QvImageBuffer.h"
#include "QvResultCode.h"
#include "QvWindow.h"
#include "UiTest.h"
#include "DisplayWindowFixture.h"

namespace {

using DisplayWindow = DisplayWindowTest;
using qv::ui::testing::Screenshot;
using qv::ui::testing::WaitUntil;

constexpr uint32_t kBayerGrbg8 = 0x20010;
constexpr uint32_t kGrey8 = 0x10001;
// G 10, R 200 / B 50, G 20.
const std::vector<uint8_t> kBayerFrame = {10, 200, 50, 20};

// A Bayer frame (GRBG) whose colours run across it: red rising to the right,
// blue rising downwards, green in squares of 8 << tone pixels.
std::vector<uint8_t> ColourFrame(int width, int height, int tone) {
  std::vector<uint8_t> frame(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool evenRow = y % 2 == 0, evenColumn = x % 2 == 0;
      uint8_t value = 0;
      // Rows and columns of different parity hold red (even row) or blue (odd row), equal parity
      // green. In a frame 200 wide, x = 101 in row 0 gives red 255 * 101 / 200 = 128. As x stays
      // below width, the value stays below 255.
      if (evenRow != evenColumn) {
        value = static_cast<uint8_t>(evenRow ? 255 * x / width : 255 * y / height);  // red / blue
      } else {
        // The side runs from 8 pixels at tone 0 to 64 at tone 3, so frames with different tones
        // differ in their green pattern.
        const int side = 8 << tone;
        value = static_cast<uint8_t>(((x / side + y / side) % 2) * 220);  // green squares
      }
      frame[static_cast<size_t>(y) * width + x] = value;
    }
  }
  return frame;
}

TEST_F(DisplayWindow, OpensTitledWithTheDefaultClientArea) {
  OpenDefault(2, 2);
  QvWindow* window = Window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "QvDisplayEx");
  EXPECT_EQ(window->size(), QSize(640, 480));
  EXPECT_FALSE(window->windowIcon().isNull());
  // The size limits come from the display's OnMinMaxInfo, which the window's constructor applies;
  // here they are those of a 2 by 2 grid.
  EXPECT_EQ(window->minimumSize(), QSize(4, 1));
  EXPECT_EQ(window->maximumSize(), QSize(16384, 16384));
  EXPECT_EQ(window->parentWidget(), nullptr);
  uint16_t width = 0, height = 0;
  ASSERT_EQ(display->GetSize(width, height), 0u);
  EXPECT_EQ(width, 640u);
  EXPECT_EQ(height, 480u);
  EXPECT_EQ(QvDisplayEx::GetSystemDisplayCount(), 1u);
}

// A window whose opener lets the system place it opens on its screen:
// centred in the screen's available area, at the area's top-left corner
// when it is larger (the window manager alone may put it partly off).
TEST_F(DisplayWindow, ASystemPlacedWindowOpensInTheScreensAvailableArea) {
  struct Case {
    QSize size;
    QRect area;
    QPoint at;
  } cases[] = {
      {{640, 480}, {0, 0, 1600, 1200}, {480, 360}},       // centred
      {{640, 480}, {1600, 24, 1280, 1000}, {1920, 284}},  // a second screen's area
      {{2000, 1500}, {0, 0, 1600, 1200}, {0, 0}},         // larger: the top-left corner
      {{2000, 480}, {100, 50, 1600, 1200}, {100, 410}},   // wider: at the left edge, centred down
      {{1600, 1200}, {0, 30, 1600, 1170}, {0, 30}},       // taller than the area below a panel
  };
  // Each axis is placed by itself: centred if the window fits, at the area's start if not. For the
  // second case x = 1600 + (1280 - 640) / 2 = 1920 and y = 24 + (1000 - 480) / 2 = 284. In the
  // fourth the width does not fit, so x = 100, while y = 50 + (1200 - 480) / 2 = 410.
  for (const Case& c : cases) {
    EXPECT_EQ(QtDisplayBackend::DefaultPlacement(c.size, c.area), c.at) << c.size.width() << " x " << c.size.height();
  }
  OpenDefault();
  QvWindow* window = Window();
  ASSERT_NE(window, nullptr);
  const QRect area = window->screen()->availableGeometry();
  // The opened window has to follow the same rule as the table above, whatever the size of the
  // test platform's screen.
  EXPECT_EQ(window->pos(), QtDisplayBackend::DefaultPlacement(QSize(640, 480), area));
  EXPECT_TRUE(area.contains(window->frameGeometry())) << area.width() << " x " << area.height();
}

TEST_F(DisplayWindow, AnOwnerWidgetOwnsTheWindow) {
  QWidget owner;
  owner.show();
  ASSERT_EQ(display->Open(&owner, 0, 0, 320, 240, 1, 1, false), 0u);
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->parentWidget(), &owner);
  // It has a parent and is still a top-level window, which the Qt::Window flag brings about.
  EXPECT_TRUE(Window()->isWindow());
  ASSERT_EQ(display->Close(), 0u);
  // An owner that is no widget: no owner.
  int notAWidget = 0;
  // The same display is opened again after Close. A pointer to something other than a widget is
  // accepted here and counts as no owner, unlike in the overload that draws into a caller's
  // widget.
  ASSERT_EQ(display->Open(&notAWidget, 0, 0, 320, 240, 1, 1, false), 0u);
  EXPECT_EQ(Window()->parentWidget(), nullptr);
}

TEST_F(DisplayWindow, FullScreenTakesTheScreensGeometry) {
  ASSERT_EQ(display->Open(nullptr, 0, 0, 640, 480, 1, 1, true), 0u) << Message(*display);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  uint16_t width = 0, height = 0;
  ASSERT_EQ(display->GetSize(width, height), 0u);
  // The 640 x 480 asked for gives way to the screen's whole size.
  EXPECT_EQ(width, screen.width());
  EXPECT_EQ(height, screen.height());
  ASSERT_NE(Window(), nullptr);
  EXPECT_TRUE(Window()->isFullScreen());
  EXPECT_TRUE(Window()->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(Window()->windowFlags() & Qt::WindowStaysOnTopHint);
  // A full-screen window cannot be moved; the call is refused with a state error.
  EXPECT_EQ(display->Move(int16_t{1}, int16_t{1}), QV_RESULT_STATE_ERROR);
}

TEST_F(DisplayWindow, TheBayerFrameShowsAsOnTheMemoryDevice) {
  OpenDefault();
  ASSERT_EQ(display->ZoomFullRes(0), 0u);
  ASSERT_EQ(display->Display(kBayerFrame.data(), 4, 2, 2, kBayerGrbg8, 0, 0), 0u) << Message(*display);
  const QImage shown = Shown(Window());
  // At full resolution the 2 x 2 image is centred in 640 x 480, so its first pixel is at (640 - 2)
  // / 2 = 319 and (480 - 2) / 2 = 239. Red 200 and blue 50 are shared by the whole block.
  EXPECT_EQ(shown.pixel(319, 239), 0xFFC80A32u) << "opaque, red C8, green 0A, blue 32";
  // Green comes from the pixel's own column: 20 (hex 14) from below at the red site here, 10 (hex
  // 0A) from above at the blue site in the next check.
  EXPECT_EQ(shown.pixel(320, 239), 0xFFC81432u);
  EXPECT_EQ(shown.pixel(319, 240), 0xFFC80A32u);
  // One pixel left of the image the background shows.
  EXPECT_EQ(shown.pixel(318, 239), 0xFF7F7F7Fu);
}

TEST_F(DisplayWindow, GreyImagesShowOpaque) {
  // The grey converter writes its value into all four bytes of RGB32.
  OpenDefault();
  ASSERT_EQ(display->ZoomFullRes(0), 0u);
  const std::vector<uint8_t> grey(16, 0x40);
  ASSERT_EQ(display->Display(grey.data(), 16, 4, 4, kGrey8, 0, 0), 0u);
  // The fourth byte holds 40 as well, so a window that took it for alpha would show the pixel
  // translucent; the expected alpha is FF.
  EXPECT_EQ(Shown(Window()).pixel(320, 240), 0xFF404040u);
}

TEST_F(DisplayWindow, AGridOfFramesAndOneFocused) {
  OpenDefault(2, 2);
  // Square frames fitted into 320 x 240 cells: 240 x 240 with the
  // background at both sides.
  const auto show = [&](uint16_t sub) {
    // The sub-display's number serves as the tone, so that the four frames can be told apart.
    const std::vector<uint8_t> frame = ColourFrame(200, 200, sub);
    return display->Display(frame.data(), static_cast<uint32_t>(frame.size()), 200, 200, kBayerGrbg8, sub, 0);
  };
  for (uint16_t sub = 0; sub < 4; ++sub) ASSERT_EQ(show(sub), 0u) << Message(*display);
  const QImage grid = Shown(Window());
  EXPECT_FALSE(Screenshot(Window(), "display_window_grid").isEmpty());
  // Each cell has margins of (320 - 240) / 2 = 40 pixels. Column 10 lies in the left margin of the
  // first cell, and column 630 in the right margin of the last, whose image spans 360 to 599.
  EXPECT_EQ(grid.pixel(10, 10), 0xFF7F7F7Fu);
  EXPECT_EQ(grid.pixel(630, 470), 0xFF7F7F7Fu);
  EXPECT_NE(grid.copy(40, 0, 240, 240), grid.copy(360, 0, 240, 240)) << "each cell shows its own frame";
  ASSERT_EQ(display->FocusOnSubDisplay(3, true), 0u);
  // The frame is shown again after the focus change, so that the window holds it at its new size.
  ASSERT_EQ(show(3), 0u);
  const QImage focused = Shown(Window());
  EXPECT_FALSE(Screenshot(Window(), "display_window_focused").isEmpty());
  // Sub-display 3's image pixel (100, 100): the centre of its cell before,
  // the centre of the window now.
  EXPECT_EQ(focused.pixel(320, 240), grid.pixel(480, 360));
  // Column 40 lies in the 80 pixel margin beside the focused frame.
  EXPECT_EQ(focused.pixel(40, 240), 0xFF7F7F7Fu);
}

TEST_F(DisplayWindow, WindowOperations) {
  OpenDefault();
  QvWindow* window = Window();
  ASSERT_EQ(display->Resize(1024, 768), 0u);
  EXPECT_EQ(window->size(), QSize(1024, 768));
  uint16_t width = 0, height = 0;
  ASSERT_EQ(display->GetSize(width, height), 0u);
  EXPECT_EQ(width, 1024u);
  EXPECT_EQ(height, 768u);
  ASSERT_EQ(display->Move(int16_t{30}, int16_t{40}), 0u);
  EXPECT_EQ(window->pos(), QPoint(30, 40));
  ASSERT_EQ(display->SetWindowTitle("cam 1"), 0u);
  char title[16] = {};
  ASSERT_EQ(display->GetWindowTitle(title, sizeof title), 0u);
  EXPECT_STREQ(title, "cam 1");
  EXPECT_EQ(window->windowTitle(), "cam 1");
  ASSERT_EQ(display->MaximizeWindow(), 0u);
  EXPECT_TRUE(display->IsMaximized());
  EXPECT_EQ(display->RestoreWindow(), 0u);
  EXPECT_FALSE(display->IsMaximized());
  // Restoring a window that is already normal is an error with its own message, not a silent
  // success.
  EXPECT_EQ(display->RestoreWindow(), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(Message(*display), "Window is already restored");
  ASSERT_EQ(display->MinimizeWindow(), 0u);
  EXPECT_TRUE(display->IsMinimized());
}

TEST_F(DisplayWindow, ClosingTheWindowClosesTheDisplay) {
  OpenDefault(2, 1);
  QvWindow* window = Window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->close());
  // The display is closed by the time close() returns, before any further event is handled.
  EXPECT_FALSE(display->IsOpened());
  EXPECT_EQ(display->GetErrorInfo(nullptr), 0u) << Message(*display);
  // The widget itself goes only with the deferred deletes that Flush runs.
  Flush();
  EXPECT_EQ(Window(), nullptr);
  EXPECT_FALSE(QvDisplayEx::PumpGUIMessage());
}

TEST_F(DisplayWindow, ThePumpRunsUntilTheLastWindowCloses) {
  OpenDefault();
  QvDisplayEx second;
  ASSERT_EQ(second.Open(nullptr, 700, 0, 200, 100, 1, 1, false), 0u);
  // Both timers fire inside the pump. The first closes one display by its own call; by the second,
  // Window() can find only the other window, which closes as a user would close it. The pump has
  // to outlast the first closing.
  QTimer::singleShot(0, [&] { second.Close(); });
  QTimer::singleShot(10, [] {
    if (QvWindow* window = Window()) window->close();
  });
  QvDisplayEx::PerformGUIMessagePump();
  EXPECT_FALSE(display->IsOpened());
  EXPECT_FALSE(second.IsOpened());
}

TEST_F(DisplayWindow, ACallersWidgetIsDrawnIntoAndKept) {
  QWidget host;
  host.resize(320, 240);
  host.show();
  ASSERT_EQ(display->Open(&host, 1, 1, false), 0u) << Message(*display);
  EXPECT_TRUE(display->IsUsingExternalWindow());
  uint16_t width = 0, height = 0;
  ASSERT_EQ(display->GetSize(width, height), 0u);
  EXPECT_EQ(width, 320u);
  EXPECT_EQ(height, 240u);
  ASSERT_EQ(display->ZoomFullRes(0), 0u);
  ASSERT_EQ(display->Display(kBayerFrame.data(), 4, 2, 2, kBayerGrbg8, 0, 0), 0u) << Message(*display);
  const QImage shown = Shown(&host);
  // The 2 x 2 image is centred in the host's 320 x 240: (320 - 2) / 2 = 159 and (240 - 2) / 2 =
  // 119.
  EXPECT_EQ(shown.pixel(159, 119), 0xFFC80A32u);
  EXPECT_EQ(shown.pixel(160, 119), 0xFFC81432u);
  EXPECT_EQ(Window(), nullptr) << "no window of its own";
  ASSERT_EQ(display->Close(), 0u);
  // Runs the deferred deletes, so that the view is gone from the host before its children are
  // counted.
  Flush();
  EXPECT_TRUE(host.isVisible());
  EXPECT_EQ(host.findChildren<QWidget*>().size(), 0) << "the view went, the widget stays";

  int notAWidget = 0;
  // Here the widget is what gets drawn into, so a pointer to anything else is refused, and so is
  // null.
  EXPECT_EQ(display->Open(&notAWidget, 1, 1, false), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(*display), "aWindow parameter must be a HWND!");
  EXPECT_EQ(display->Open(nullptr, 1, 1, false), QV_RESULT_INVALID_ARGUMENT);
}

TEST_F(DisplayWindow, ACallersWidgetDeletedUnderTheDisplayClosesIt) {
  auto host = std::make_unique<QWidget>();
  host->resize(100, 100);
  ASSERT_EQ(display->Open(host.get(), 1, 1, false), 0u);
  // The widget is destroyed while the display is open on it. The display has to notice at once,
  // with no turn of the event loop, and to count this as a normal close without an error.
  host.reset();
  EXPECT_FALSE(display->IsOpened());
  EXPECT_EQ(display->GetErrorInfo(nullptr), 0u);
}

TEST_F(DisplayWindow, AThreadDrawingWhileTheWindowMovesResizesAndCloses) {
  OpenDefault(2, 1);
  QvImageBuffer buffer(64, 48, kBayerGrbg8);
  std::atomic<bool> stop{false};
  std::thread feeder([&] {
    const std::vector<uint8_t> frame = ColourFrame(64, 48, 1);
    uint32_t id = 1;
    while (!stop) WriteImage(buffer, frame, id++);
  });
  ASSERT_EQ(display->StartDisplaying(buffer, 1, QvDisplayEx::FLAG_KEEP_CONVERTER), 0u);
  // Waits until images really are being drawn, so that the moves and resizes below run against a
  // busy display thread.
  ASSERT_TRUE(WaitUntil([&] { return display->GetLastImageID(1) > 2; }));
  QvWindow* window = Window();
  for (int i = 0; i < 20; ++i) {
    window->move(10 * i, 5 * i);
    // Sizes run from 300 x 200 to 680 x 390, and each turn of the loop lets the events through
    // before the next change.
    window->resize(300 + 20 * i, 200 + 10 * i);
    QCoreApplication::processEvents();
  }
  window->close();
  EXPECT_FALSE(display->IsOpened());
  // The feeder stops only after the close, so images keep arriving while the display shuts down.
  // It is joined before the buffer it writes to goes out of scope.
  stop = true;
  feeder.join();
  Flush();
}

// The display hears of the user's close while the window still exists: an
// image its thread takes before it is stopped is drawn, not refused as one
// for a display that is no longer opened (which would leave that error on
// the display the user closed).
TEST_F(DisplayWindow, AThreadDrawsUntilTheUsersCloseHasStoppedIt) {
  auto* watched = new CloseNoticeDisplay;
  // The fixture's pointer takes ownership; watched is kept only to reach the members of the
  // derived class.
  display.reset(watched);
  OpenDefault(2, 1);
  QvImageBuffer buffer(64, 48, kBayerGrbg8);
  std::atomic<bool> stop{false};
  std::thread feeder([&] {
    const std::vector<uint8_t> frame = ColourFrame(64, 48, 1);
    uint32_t id = 1;
    while (!stop) WriteImage(buffer, frame, id++);
  });
  ASSERT_EQ(display->StartDisplaying(buffer, 1, QvDisplayEx::FLAG_KEEP_CONVERTER), 0u);
  QvPerfMonitor& monitor = display->GetPerformanceMonitor(1);
  // An EXPECT, so that a timeout still lets the test run on to the join at its end.
  EXPECT_TRUE(WaitUntil([&] { return monitor.GetImageCount() != 0; }, 120000));
  // Armed just before the close, so that the next notice is the one the close brings.
  watched->WatchAtTheNextNotice(monitor);
  EXPECT_TRUE(Window()->close());
  EXPECT_FALSE(display->IsOpened());
  // The point of the test: an image refused during the close would have left its error here.
  EXPECT_EQ(display->GetErrorInfo(nullptr), 0u) << Message(*display);
  stop = true;
  feeder.join();
  Flush();
}

TEST_F(DisplayWindow, AScreenChangeRebuildsTheSetUpAtTheNextImage) {
  OpenDefault();
  const std::vector<uint8_t> grey(64, 0x20);
  ASSERT_EQ(display->Display(grey.data(), 64, 8, 8, kGrey8, 0, 0), 0u);
  // The counter is shared by all devices, so the test compares with the count taken here instead
  // of a fixed number.
  const int made = QtSurfaceDevice::MadeCount();
  Window()->ScreenChanged();
  EXPECT_TRUE(display->GetSubDisplayInfo(0).displayRebuildRequest);
  ASSERT_EQ(display->Display(grey.data(), 64, 8, 8, kGrey8, 0, 0), 0u) << Message(*display);
  // The next image makes exactly one new device and clears the request, and the back buffer has
  // the image's 8 pixel width again.
  EXPECT_EQ(QtSurfaceDevice::MadeCount(), made + 1);
  EXPECT_FALSE(display->GetSubDisplayInfo(0).displayRebuildRequest);
  ASSERT_NE(display->GetSubDisplayInfo(0).backBuffer, nullptr);
  EXPECT_EQ(display->GetSubDisplayInfo(0).backBuffer->GetWidth(), 8u);
  EXPECT_EQ(display->GetSubDisplayInfo(0).imageWidth, 8u);
}

TEST_F(DisplayWindow, SettingChangesAndALostFocusAskForARestore) {
  OpenDefault();
  QvDisplayInfo& first = display->GetSubDisplayInfo(0);
  // Cleared by hand before each step, so that only the event under test can have raised it.
  first.surfaceRestoreRequest = false;
  QPalette palette = Window()->palette();
  palette.setColor(QPalette::Window, Qt::darkBlue);
  Window()->setPalette(palette);
  EXPECT_TRUE(first.surfaceRestoreRequest);
  first.surfaceRestoreRequest = false;
  QFocusEvent focusOut(QEvent::FocusOut);
  // The lost focus is only noted by the window; the grab in Shown makes it paint, and that paint
  // raises the request.
  QCoreApplication::sendEvent(Window(), &focusOut);
  EXPECT_FALSE(first.surfaceRestoreRequest) << "at the next paint";
  Shown(Window());
  EXPECT_TRUE(first.surfaceRestoreRequest);
}

}  // namespace
