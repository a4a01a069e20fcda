// The display window's input offscreen: the context menu by its items'
// names, the properties and zoom ratio dialogs, the background colour, and
// mouse, wheel and keys through Qt's events.

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <QWheelEvent>
#include <atomic>
#include <thread>
#include <vector>

#include "DisplayWindowFixture.h"
#include "ImageWriter.h"
#include "QvImageBuffer.h"
#include "QvProperties.h"
#include "QvResultCode.h"

namespace {

using Menus = DisplayWindowTest;
using qv::ui::testing::Press;
using qv::ui::testing::Screenshot;
using qv::ui::testing::SetText;
using qv::ui::testing::Text;
using qv::ui::testing::WaitUntil;

constexpr uint32_t kGrey8 = 0x10001;

// A right click at a point of the window's client area.
QMenu* RightClick(QvWindow* window, QPoint at) {
  // The event is sent and not posted, so the window has handled it by the time its menu is read.
  // The result is null where no menu opens.
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, window->mapToGlobal(at));
  QCoreApplication::sendEvent(window, &event);
  return window->ContextMenu();
}

// Each action carries its command id in decimal as its object name. A missing item is recorded as
// a failure and returned as null, which Choose checks for.
QAction* Item(QMenu* menu, uint32_t id) {
  QAction* action = menu->findChild<QAction*>(QString::number(id));
  if (action == nullptr) ADD_FAILURE() << "the menu has no item " << id;
  return action;
}

// Chooses a menu item as the user does; the menu closes.
void Choose(QMenu* menu, uint32_t id) {
  QAction* action = Item(menu, id);
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(action->isEnabled()) << id;
  // The menu is closed first because trigger can run a modal dialog and then returns only when
  // that dialog has ended. The action is used after the close, so it must outlive it.
  menu->close();
  action->trigger();
}

void Wheel(QvWindow* window, QPoint at, int delta) {
  // The angle delta counts eighths of a degree, so 120 is the 15 degrees of one usual wheel notch.
  // The pixel delta is left empty.
  QWheelEvent event(QPointF(at), QPointF(window->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(window, &event);
}

TEST_F(Menus, TheContextMenuWithItsItemsInOrder) {
  OpenDefault(3, 3);
  QvWindow* window = Window();
  EXPECT_EQ(RightClick(window, QPoint(639, 400)), nullptr) << "index 9: the strip of the last row";
  QMenu* menu = RightClick(window, QPoint(10, 10));
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isVisible());
  EXPECT_EQ(menu->objectName(), "Main");
  EXPECT_EQ(menu->property("menuId").toUInt(), 122u);
  QStringList items;
  // Ids, texts and separators go into one list, so a single comparison also checks their order.
  for (QAction* action : menu->actions()) items << (action->isSeparator() ? "-" : action->objectName() + " " + action->text());
  EXPECT_EQ(items, (QStringList{"40007 Focus", "-", "40002 Zoom Fit", "40003 Zoom 1:1", "40004 Zoom In",
                                "40005 Zoom Out", "40006 Zoom User...", "-", "40009 Recenter", "40010 Lock on center",
                                "-", "40012 Resize &window", "-", "40011 Background...", "-", "40001 Properties..."}));
  EXPECT_TRUE(Item(menu, 40007)->isEnabled());
  EXPECT_TRUE(Item(menu, 40010)->isChecked());
  EXPECT_FALSE(Item(menu, 40012)->isEnabled());
  // The window with its menu, as the user sees them.
  QPixmap picture = window->grab();
  {
    // The painter must end before the pixmap is used further, hence the block of its own.
    QPainter painter(&picture);
    // The menu is a top-level widget and so not part of the window's grab. Its position is in
    // screen coordinates and is mapped back into the window.
    painter.drawPixmap(window->mapFromGlobal(menu->pos()), menu->grab());
  }
  QLabel shot;
  shot.setPixmap(picture);
  shot.resize(picture.size());
  EXPECT_FALSE(Screenshot(&shot, "display_window_context_menu").isEmpty());
  Choose(menu, 40007);
  EXPECT_TRUE(display->IsFocusedOnSubDisplay());
  // The point would be in another cell of the grid, but with sub-display 0 focused the window
  // gives the focused menu, 123, in which the same id 40007 reads Return and leads back.
  menu = RightClick(window, QPoint(300, 300));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->property("menuId").toUInt(), 123u);
  EXPECT_EQ(Item(menu, 40007)->text(), "Return");
  EXPECT_TRUE(Item(menu, 40012)->isEnabled());
  Choose(menu, 40007);
  EXPECT_FALSE(display->IsFocusedOnSubDisplay());
}

TEST_F(Menus, OneSubDisplayGreysTheFocusItem) {
  OpenDefault();
  QMenu* menu = RightClick(Window(), QPoint(100, 100));
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(Item(menu, 40007)->isEnabled());
  // A single sub-display can be fitted without being focused.
  EXPECT_TRUE(Item(menu, 40012)->isEnabled());
  menu->close();
}

TEST_F(Menus, ThePropertiesDialogShowsTheHoverSubDisplay) {
  OpenDefault(2, 1);
  QvWindow* window = Window();
  // The properties dialog is not modal, so Choose returns while it is still open.
  Choose(RightClick(window, QPoint(10, 10)), 40001);
  QvProperties* properties = window->Properties();
  ASSERT_NE(properties, nullptr);
  EXPECT_TRUE(properties->isVisible());
  EXPECT_FALSE(properties->isModal());
  // Refresh is called directly, so the values are current without waiting.
  properties->Refresh();
  EXPECT_EQ(properties->windowTitle(), "Sub-Display 0 Properties");
  // Without a running display thread the five value fields show only dashes.
  for (const char* value : {"1096", "1097", "1098", "1099", "1101"}) EXPECT_EQ(Text(properties, value), "-----");
  EXPECT_FALSE(Screenshot(properties, "display_properties").isEmpty());
  // Greyed in the menu while it exists.
  QMenu* menu = RightClick(window, QPoint(10, 10));
  EXPECT_FALSE(Item(menu, 40001)->isEnabled());
  menu->close();

  // A display thread on sub-display 1, under the pointer.
  QvImageBuffer buffer(8, 8, kGrey8);
  std::atomic<bool> stop{false};
  // The feeder uses buffer and stop by reference, so it has to be joined before they go out of
  // scope. It writes 64 bytes each time, 8 x 8 pixels of one byte, with ids that rise from 1.
  std::thread feeder([&] {
    uint32_t id = 1;
    while (!stop) {
      WriteImage(buffer, std::vector<uint8_t>(64, 0x30), id++);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  ASSERT_EQ(display->StartDisplaying(buffer, 1, 0), 0u);
  // Cells are 320 wide, so x 500 is over sub-display 1. The dialog was opened on sub-display 0 but
  // follows the pointer, as the title shows after the next Refresh.
  QTest::mouseMove(window, QPoint(500, 200));
  ASSERT_TRUE(WaitUntil([&] { return display->GetPerformanceMonitor(1).GetImageCount() > 2; }));
  properties->Refresh();
  EXPECT_EQ(properties->windowTitle(), "Sub-Display 1 Properties");
  // The figures depend on timing, so only their form is checked: a whole number here, three
  // decimals for 1096.
  EXPECT_TRUE(QRegularExpression("^[0-9]+$").match(Text(properties, "1098")).hasMatch())
      << Text(properties, "1098").toStdString();
  EXPECT_EQ(Text(properties, "1099"), "0");
  EXPECT_TRUE(QRegularExpression("^[0-9]+\\.[0-9]{3}$").match(Text(properties, "1096")).hasMatch());
  ASSERT_EQ(display->StopDisplaying(), 0u);
  stop = true;
  feeder.join();

  // Enter is OK: the dialog goes, and the item is back.
  QTest::keyClick(properties, Qt::Key_Return);
  // The dialog is gone only after the pending events have run, so the window's pointer is read
  // after the flush.
  Flush();
  EXPECT_EQ(window->Properties(), nullptr);
  menu = RightClick(window, QPoint(10, 10));
  EXPECT_TRUE(Item(menu, 40001)->isEnabled());
  menu->close();
}

TEST_F(Menus, ClosingThePropertiesDialogReleasesIt) {
  OpenDefault();
  Choose(RightClick(Window(), QPoint(10, 10)), 40001);
  ASSERT_NE(Window()->Properties(), nullptr);
  // Closing the dialog by its window has the same effect as Enter: the window gives up its
  // pointer.
  Window()->Properties()->close();
  Flush();
  EXPECT_EQ(Window()->Properties(), nullptr);
}

TEST_F(Menus, ZoomUserChecksTheRatio) {
  OpenDefault();
  ASSERT_EQ(display->ZoomRatio(0, 1.5), 0u);
  // The handler has to be in place before the menu item is chosen, since the dialog runs modally
  // inside Choose and needs someone to close it.
  OnModal("QvZoomRatioDialog", [this](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Enter zoom ratio");
    EXPECT_EQ(Text(&dialog, "1097"), "1.5");
    EXPECT_FALSE(Screenshot(&dialog, "display_zoom_ratio").isEmpty());
    SetText(&dialog, "1097", "0.0005");
    // The message box is announced before the press that raises it, because 0.0005 is below the
    // lower limit of 0.001.
    ExpectBox("Please enter a number between 0.001 and 1000.", 1);
    Press(&dialog, "1");
    EXPECT_TRUE(dialog.isVisible()) << "out of range: it stays open";
    SetText(&dialog, "1097", "2.5");
    Press(&dialog, "1");
  });
  Choose(RightClick(Window(), QPoint(10, 10)), 40006);
  double ratio = 0;
  ASSERT_EQ(display->GetZoomRatio(0, ratio), 0u);
  EXPECT_EQ(ratio, 2.5);
  EXPECT_EQ(display->GetSubDisplayInfo(0).zoomMode, QvDisplayInfo::ZOOM_RATIO);
  // Cancelled: nothing changes.
  OnModal("QvZoomRatioDialog", [](QDialog& dialog) {
    SetText(&dialog, "1097", "7");
    Press(&dialog, "2");
  });
  Choose(RightClick(Window(), QPoint(10, 10)), 40006);
  ASSERT_EQ(display->GetZoomRatio(0, ratio), 0u);
  // The 7 typed before the cancel was dropped, so the ratio is still the 2.5 from the first
  // dialog.
  EXPECT_EQ(ratio, 2.5);
}

TEST_F(Menus, BackgroundTakesTheChosenColour) {
  OpenDefault(2, 1);
  // The answer is set up before the dialog is asked for. The request recorded afterwards shows the
  // colour the dialog started with, the grey 127 background.
  ui.ExpectColor(QColor(10, 20, 30));
  Choose(RightClick(Window(), QPoint(10, 10)), 40011);
  ASSERT_EQ(ui.ColorRequests().size(), 1u);
  EXPECT_EQ(ui.ColorRequests()[0], QColor(127, 127, 127));
  unsigned char r = 0, g = 0, b = 0;
  ASSERT_EQ(display->GetBackgroundColor(r, g, b), 0u);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(g, 20);
  EXPECT_EQ(b, 30);
  const QImage shown = Shown(Window());
  // 0xFF0A141E is opaque 10, 20, 30. One point is taken in each of the two sub-displays.
  EXPECT_EQ(shown.pixel(100, 100), 0xFF0A141Eu);
  EXPECT_EQ(shown.pixel(500, 400), 0xFF0A141Eu);
  // Cancelled: the colour stays.
  ui.ExpectColor(std::nullopt);
  Choose(RightClick(Window(), QPoint(10, 10)), 40011);
  ASSERT_EQ(display->GetBackgroundColor(r, g, b), 0u);
  EXPECT_EQ(r, 10);
}

TEST_F(Menus, ResizeWindowFitsTheFocusedImage) {
  OpenDefault(2, 2);
  // One byte per pixel: 1024 * 768 = 786432 bytes.
  const std::vector<uint8_t> image(1024 * 768, 0x50);
  ASSERT_EQ(display->Display(image.data(), static_cast<uint32_t>(image.size()), 1024, 768, kGrey8, 3, 0), 0u);
  ASSERT_EQ(display->FocusOnSubDisplay(3, true), 0u);
  // The point 100,100 lies in cell 0, yet the resize uses sub-display 3, because it is focused.
  Choose(RightClick(Window(), QPoint(100, 100)), 40012);
  EXPECT_EQ(Window()->size(), QSize(1024, 768));
}

TEST_F(Menus, MouseWheelAndKeysThroughQtEvents) {
  OpenDefault(2, 2);
  QvWindow* window = Window();
  // A double click on sub-display 3 focuses it; Page Down wraps to 0.
  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(500, 400));
  EXPECT_TRUE(display->IsFocusedOnSubDisplay());
  EXPECT_EQ(display->GetFocusedSubDisplay(), 3u);
  QTest::keyClick(window, Qt::Key_PageDown);
  EXPECT_EQ(display->GetFocusedSubDisplay(), 0u);
  QTest::keyClick(window, Qt::Key_PageUp);
  EXPECT_EQ(display->GetFocusedSubDisplay(), 3u);
  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  EXPECT_FALSE(display->IsFocusedOnSubDisplay());
  // The wheel over sub-display 1: one notch up, one down.
  ASSERT_EQ(display->ZoomRatio(1, 2.0), 0u);
  // 500,100 is column 1, row 0. The wheel also makes sub-display 1 the command sub-display, which
  // the key events below rely on.
  Wheel(window, QPoint(500, 100), 120);
  EXPECT_EQ(display->GetSubDisplayInfo(1).GetZoomRatio(), 3.0);
  Wheel(window, QPoint(500, 100), -120);
  // In IEEE double arithmetic 3.0 * 0.6666666666666666 rounds to exactly 2.0, so the exact
  // comparison holds.
  EXPECT_EQ(display->GetSubDisplayInfo(1).GetZoomRatio(), 2.0);
  // Keypad plus on the command sub-display (1, from the wheel).
  QTest::keyClick(window, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_EQ(display->GetSubDisplayInfo(1).GetZoomRatio(), 3.0);
  // A drag on an unlocked sub-display pans it.
  ASSERT_EQ(display->CenterLock(1, false), 0u);
  const int32_t x = display->GetSubDisplayInfo(1).xOffset;
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(400, 100));
  QTest::mouseMove(window, QPoint(415, 100));
  // Two moves of 15 pixels each add up to the 30 expected below; Left then takes 10 away again.
  QTest::mouseMove(window, QPoint(430, 100));
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(430, 100));
  EXPECT_EQ(display->GetSubDisplayInfo(1).xOffset, x + 30);
  QTest::keyClick(window, Qt::Key_Left);
  EXPECT_EQ(display->GetSubDisplayInfo(1).xOffset, x + 20);
  // Escape does nothing in a windowed display.
  QTest::keyClick(window, Qt::Key_Escape);
  Flush();
  EXPECT_TRUE(display->IsOpened());
}

TEST_F(Menus, EscapeClosesAFullScreenDisplay) {
  // Opened directly and not through OpenDefault, since Escape closes only a display opened with
  // the full-screen flag.
  ASSERT_EQ(display->Open(nullptr, 0, 0, 640, 480, 1, 1, true), 0u);
  QTest::keyClick(Window(), Qt::Key_Escape);
  EXPECT_TRUE(display->IsOpened()) << "a close request, handled by the event loop";
  Flush();
  EXPECT_FALSE(display->IsOpened());
  EXPECT_EQ(display->GetErrorInfo(nullptr), 0u);
}

}  // namespace
