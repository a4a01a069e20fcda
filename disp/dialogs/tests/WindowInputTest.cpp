// The display window's input rules without a window, on the memory device:
// the sub-display under the pointer, double clicks, drags, the wheel, keys,
// the context menu's states and the commands.

#include <Qt>

#include "DisplayFixture.h"
#include "DisplayWindowInput.h"
#include "QvResultCode.h"

namespace {

using Input = DisplayWindowInput;

// Open can be called again in the same test. Each call replaces input, so a reference from an
// earlier Open is dead afterwards. The input holds on to the fixture's display, and as a member of
// the derived struct it is destroyed before anything in the base.
struct WindowInput : DisplayTest {
  // A windowed display of columns x rows in 640 x 480 and its input.
  Input& Open(uint16_t columns, uint16_t rows, bool fullScreen = false) {
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. A failed open is
    // reported and the test runs on.
    EXPECT_EQ(display.Open(nullptr, 0, 0, 640, 480, columns, rows, fullScreen), 0u) << Message(display);
    input = std::make_unique<Input>(display, fullScreen);
    return *input;
  }
  std::unique_ptr<Input> input;
};

TEST_F(WindowInput, TheStripsBeyondTheLastCellAreNoSubDisplay) {
  Input& in = Open(3, 3);
  struct Case {
    int x, y;
    bool found;
    uint16_t sub;
  };
  // Cells of 213 x 160; x 639 is the right strip, whose column number is 3:
  // in the last row that is index 9 (none), in the first row index 3 (the
  // lookup's own arithmetic). Beyond the area nothing.
  const Case cases[] = {{10, 10, true, 0},   {300, 200, true, 4}, {638, 470, true, 8}, {639, 400, false, 0},
                        {639, 10, true, 3},  {700, 10, false, 0}, {-1, 10, false, 0}};
  // The index is row * columns + column. The point 300,200 is column 300 / 213 = 1 and row 200 /
  // 160 = 1, so 1 * 3 + 1 = 4; 638 is the last x of column 2, and 470 is in row 2, which gives 8.
  for (const Case& c : cases) {
    // 77 is no index of a 3 x 3 display, so a lookup that reports success without writing sub
    // fails the comparison below.
    uint16_t sub = 77;
    EXPECT_EQ(in.SubDisplayAt(c.x, c.y, sub), c.found) << c.x << "," << c.y;
    // On a miss sub is not compared; the 0 in those cases is only a filler.
    if (c.found) {
      EXPECT_EQ(sub, c.sub) << c.x << "," << c.y;
    }
  }
}

TEST_F(WindowInput, ContextMenuStates) {
  Input& in = Open(3, 3);
  Input::Menu menu;
  EXPECT_FALSE(in.ContextMenuAt(639, 400, false, menu)) << "the right strip of the last row: index 9, no menu";
  ASSERT_TRUE(in.ContextMenuAt(10, 10, false, menu));
  EXPECT_EQ(menu.id, Input::MENU_UNFOCUSED);
  EXPECT_TRUE(menu.focusEnabled);
  EXPECT_TRUE(menu.lockChecked) << "new sub-displays are centre-locked";
  EXPECT_FALSE(menu.resizeEnabled) << "not focused, 9 sub-displays";
  EXPECT_TRUE(menu.propertiesEnabled);
  // The third argument says that a properties dialog exists. The same call also makes the
  // sub-display under the point the command sub-display, here 4.
  ASSERT_TRUE(in.ContextMenuAt(300, 200, true, menu));
  EXPECT_EQ(in.CommandSubDisplay(), 4u);
  EXPECT_FALSE(menu.propertiesEnabled) << "while a properties dialog exists";
  // Only sub-display 4 is unlocked. The point 5,5 lies in cell 0, which is still locked, so the
  // unchecked lock item below shows that the menu describes the focused sub-display and not the
  // one under the pointer.
  ASSERT_EQ(display.CenterLock(4, false), 0u);
  ASSERT_EQ(display.FocusOnSubDisplay(4, true), 0u);
  ASSERT_TRUE(in.ContextMenuAt(5, 5, false, menu));
  EXPECT_EQ(menu.id, Input::MENU_FOCUSED);
  EXPECT_TRUE(menu.resizeEnabled);
  EXPECT_FALSE(menu.lockChecked);
  EXPECT_EQ(in.CommandSubDisplay(), 4u) << "focused: every point is the focused one";
}

TEST_F(WindowInput, OneSubDisplayHasNoFocusItem) {
  Input& in = Open(1, 1);
  Input::Menu menu;
  ASSERT_TRUE(in.ContextMenuAt(100, 100, false, menu));
  EXPECT_FALSE(menu.focusEnabled);
  EXPECT_TRUE(menu.resizeEnabled);
  // The command itself refuses as well, not just the greyed item: sent directly, it leaves the
  // display unfocused.
  EXPECT_EQ(in.Command(Input::ID_FOCUS), Input::Dialog::None);
  EXPECT_FALSE(display.IsFocusedOnSubDisplay());
}

TEST_F(WindowInput, DoubleClicksFocusOrToggleTheZoom) {
  Input& four = Open(2, 2);
  // Cells are 320 x 240, so 500,400 is column 1, row 1: index 1 * 2 + 1 = 3.
  four.LeftDoubleClick(500, 400);
  EXPECT_TRUE(display.IsFocusedOnSubDisplay());
  EXPECT_EQ(display.GetFocusedSubDisplay(), 3u);
  // While a sub-display is focused, a double click returns to the full grid, wherever it lands.
  four.LeftDoubleClick(10, 10);
  EXPECT_FALSE(display.IsFocusedOnSubDisplay());
  // A double click on no sub-display acts on the last one.
  ASSERT_EQ(display.Close(), 0u);
  // This Open destroys the first input, so the reference four must not be used from here on.
  Input& one = Open(1, 1);
  std::vector<uint32_t> modes;
  for (int i = 0; i < 3; ++i) {
    // The mode is noted before each click and once more after the loop, so three clicks give four
    // entries: the start value and the result of each click.
    modes.push_back(display.GetSubDisplayInfo(0).zoomMode);
    one.LeftDoubleClick(100, 100);
  }
  modes.push_back(display.GetSubDisplayInfo(0).zoomMode);
  EXPECT_EQ(modes, (std::vector<uint32_t>{0, 2, 0, 2}));
}

TEST_F(WindowInput, PageKeysMoveTheFocusWithWrap) {
  Input& in = Open(2, 2);
  EXPECT_EQ(in.KeyDown(Input::VK_NEXT), Input::KeyAction::None);
  EXPECT_FALSE(display.IsFocusedOnSubDisplay()) << "unfocused: nothing";
  in.KeyDown(Input::VK_PRIOR);
  EXPECT_FALSE(display.IsFocusedOnSubDisplay());
  // The focus starts on the last sub-display, so the next Page Down has to wrap from 3 to 0.
  ASSERT_EQ(display.FocusOnSubDisplay(3, true), 0u);
  in.KeyDown(Input::VK_NEXT);
  EXPECT_EQ(display.GetFocusedSubDisplay(), 0u);
  in.KeyDown(Input::VK_PRIOR);
  EXPECT_EQ(display.GetFocusedSubDisplay(), 3u) << "from 0 Page Up wraps to the last";
  in.KeyDown(Input::VK_PRIOR);
  EXPECT_EQ(display.GetFocusedSubDisplay(), 2u);
  EXPECT_TRUE(display.IsFocusedOnSubDisplay());
}

TEST_F(WindowInput, EscapeClosesOnlyAFullScreenWindow) {
  EXPECT_EQ(Open(1, 1).KeyDown(Input::VK_ESCAPE), Input::KeyAction::None);
  ASSERT_EQ(display.Close(), 0u);
  // The key's effect is read from the returned action. The two opens differ only in the
  // full-screen flag, so that flag decides between None and Close.
  EXPECT_EQ(Open(1, 1, true).KeyDown(Input::VK_ESCAPE), Input::KeyAction::Close);
}

TEST_F(WindowInput, PanningByDragAndArrows) {
  Input& in = Open(1, 1);
  ASSERT_EQ(display.MakeBackBuffer(0, 100, 100), 0u);
  ASSERT_EQ(display.ZoomFullRes(0), 0u);
  const int32_t centred = display.GetSubDisplayInfo(0).xOffset;
  // A 100 x 100 image at full resolution in 640 x 480 is centred at (640 - 100) / 2 = 270 across
  // and (480 - 100) / 2 = 190 down.
  EXPECT_EQ(centred, 270);
  // Locked: drags and arrows change nothing.
  in.LeftPress(100, 100);
  in.MouseMove(130, 100, true);
  in.KeyDown(Input::VK_RIGHT);
  EXPECT_EQ(display.GetSubDisplayInfo(0).xOffset, centred);
  // "Lock on center" unlocks; a 30-pixel drag then pans by 30.
  Input::Menu menu;
  ASSERT_TRUE(in.ContextMenuAt(100, 100, false, menu));
  EXPECT_TRUE(menu.lockChecked);
  // The command acts on the sub-display that the menu was just opened on, and it toggles: the
  // second menu shows the item unchecked.
  in.Command(Input::ID_LOCK_ON_CENTER);
  ASSERT_TRUE(in.ContextMenuAt(100, 100, false, menu));
  EXPECT_FALSE(menu.lockChecked);
  in.LeftPress(100, 100);
  EXPECT_TRUE(in.IsDragging());
  in.MouseMove(110, 104, true);
  // This move adds the 20 pixels since the last one to the first 10. Adding the whole distance
  // from the press at each move would give 10 + 30 = 40 instead.
  in.MouseMove(130, 100, true);
  EXPECT_EQ(display.GetSubDisplayInfo(0).xOffset, centred + 30);
  EXPECT_EQ(display.GetSubDisplayInfo(0).yOffset, 190) << "down 4 and up 4 again";
  in.LeftRelease(130, 100);
  EXPECT_FALSE(in.IsDragging());
  // After the release a move with the button up must not pan.
  in.MouseMove(200, 200, false);
  EXPECT_EQ(display.GetSubDisplayInfo(0).xOffset, centred + 30);
  // A move without the button ends a drag.
  in.LeftPress(100, 100);
  // The button may have been released where no release event was seen, so the button state passed
  // with the move decides. The 5 pixels of this move are not added either, as the next check
  // shows.
  in.MouseMove(105, 100, false);
  EXPECT_FALSE(in.IsDragging());
  in.KeyDown(Input::VK_LEFT);
  // An arrow key pans by 10: the drag left the offset at centred + 30, and Left takes it to
  // centred + 20.
  EXPECT_EQ(display.GetSubDisplayInfo(0).xOffset, centred + 20);
  in.KeyDown(Input::VK_UP);
  EXPECT_EQ(display.GetSubDisplayInfo(0).yOffset, 180);
  // Home recentres both axes at once.
  in.KeyDown(Input::VK_HOME);
  EXPECT_EQ(display.GetSubDisplayInfo(0).xOffset, centred);
  EXPECT_EQ(display.GetSubDisplayInfo(0).yOffset, 190);
}

TEST_F(WindowInput, TheWheelAndThePlusAndMinusKeysZoom) {
  Input& in = Open(1, 1);
  ASSERT_EQ(display.ZoomRatio(0, 2.0), 0u);
  // One notch of 120 multiplies the ratio by 1.5, so 2.0 becomes 3.0.
  in.Wheel(100, 100, 120);
  EXPECT_EQ(display.GetSubDisplayInfo(0).GetZoomRatio(), 3.0);
  in.Wheel(100, 100, -120);
  // EXPECT_EQ compares doubles exactly, so the expected value is written as the product and not as
  // a rounded result.
  EXPECT_EQ(display.GetSubDisplayInfo(0).GetZoomRatio(), 3.0 * 0.6666666666666666);
  in.Wheel(700, 100, 120);  // off the area: nothing
  EXPECT_EQ(display.GetSubDisplayInfo(0).GetZoomRatio(), 3.0 * 0.6666666666666666);
  for (uint32_t key : {Input::VK_EXECUTE, Input::VK_ADD, Input::VK_OEM_PLUS}) {
    // The ratio is set again for each key, as every step starts from the current ratio and would
    // otherwise build on the last one.
    ASSERT_EQ(display.ZoomRatio(0, 2.0), 0u);
    in.KeyDown(key);
    EXPECT_EQ(display.GetSubDisplayInfo(0).GetZoomRatio(), 3.0) << key;
  }
  for (uint32_t key : {Input::VK_INSERT, Input::VK_SUBTRACT, Input::VK_OEM_MINUS}) {
    ASSERT_EQ(display.ZoomRatio(0, 3.0), 0u);
    in.KeyDown(key);
    EXPECT_EQ(display.GetSubDisplayInfo(0).GetZoomRatio(), 3.0 * 0.6666666666666666) << key;
  }
}

TEST_F(WindowInput, CommandAndHoverSubDisplays) {
  Input& in = Open(2, 2);
  EXPECT_EQ(in.CommandSubDisplay(), 0u);
  EXPECT_EQ(in.HoverSubDisplay(), 0u);
  // 500 / 320 = 1 and 100 / 240 = 0, so the pointer is over sub-display 1.
  in.MouseMove(500, 100, false);
  EXPECT_EQ(in.HoverSubDisplay(), 1u);
  EXPECT_EQ(in.CommandSubDisplay(), 0u) << "a move sets only the hover sub-display";
  in.MouseMove(639, 479, false);  // the strip right of the last column? none here: 640 / 2 leaves none
  EXPECT_EQ(in.HoverSubDisplay(), 3u);
  in.MouseMove(700, 700, false);
  EXPECT_EQ(in.HoverSubDisplay(), 3u) << "off the area: unchanged";
  in.LeftPress(10, 400);
  EXPECT_EQ(in.CommandSubDisplay(), 2u);
  // The wheel sets the command sub-display as a press does: 500,10 is cell 1, which the commands
  // below then act on.
  in.Wheel(500, 10, 120);
  EXPECT_EQ(in.CommandSubDisplay(), 1u);
  // Commands act on the command sub-display.
  in.Command(Input::ID_ZOOM_FULL_RESOLUTION);
  EXPECT_EQ(display.GetSubDisplayInfo(1).zoomMode, QvDisplayInfo::ZOOM_FULL_RESOLUTION);
  in.Command(Input::ID_ZOOM_FIT);
  EXPECT_EQ(display.GetSubDisplayInfo(1).zoomMode, QvDisplayInfo::ZOOM_FIT);
  in.Command(Input::ID_FOCUS);
  EXPECT_TRUE(display.IsFocusedOnSubDisplay());
  EXPECT_EQ(display.GetFocusedSubDisplay(), 1u);
  // Command opens no dialog itself; it returns which one the caller has to show.
  EXPECT_EQ(in.Command(Input::ID_ZOOM_USER), Input::Dialog::ZoomRatio);
  EXPECT_EQ(in.Command(Input::ID_BACKGROUND), Input::Dialog::Background);
  EXPECT_EQ(in.Command(Input::ID_PROPERTIES), Input::Dialog::Properties);
  EXPECT_EQ(in.Command(Input::ID_CLOSE_PROPERTIES), Input::Dialog::CloseProperties);
}

TEST_F(WindowInput, ResizeWindowFitsTheLastImage) {
  Input& in = Open(2, 2);
  // The image size is written straight into the display's info, so no image has to be shown for
  // this test.
  display.GetSubDisplayInfo(3).imageWidth = 1024;
  display.GetSubDisplayInfo(3).imageHeight = 768;
  Input::Menu menu;
  // Opening the menu at 500,400 makes sub-display 3 the command sub-display; the resize below then
  // finds its 1024 x 768 image.
  ASSERT_TRUE(in.ContextMenuAt(500, 400, false, menu));
  in.Command(Input::ID_RESIZE_WINDOW);
  uint16_t width = 0, height = 0;
  ASSERT_EQ(display.GetSize(width, height), 0u);
  EXPECT_EQ(width, 640u) << "unfocused with four sub-displays: nothing";
  ASSERT_EQ(display.FocusOnSubDisplay(3, true), 0u);
  in.Command(Input::ID_RESIZE_WINDOW);
  ASSERT_EQ(display.GetSize(width, height), 0u);
  EXPECT_EQ(width, 1024u);
  EXPECT_EQ(height, 768u);
}

TEST(VirtualKeys, QtKeysMapToTheCodesOfTheKeyTable) {
  struct Case {
    int key;
    bool keypad;
    uint32_t code;
  };
  // Plus and minus give different codes on the keypad and on the main keys, 107 against 187 and
  // 109 against 189, which is why the keypad flag is passed. The equals key shares 187 with plus.
  // A key without an entry gives 0.
  const Case cases[] = {{Qt::Key_Escape, false, 27}, {Qt::Key_PageUp, false, 33}, {Qt::Key_PageDown, false, 34},
                        {Qt::Key_Home, false, 36},   {Qt::Key_Left, false, 37},   {Qt::Key_Up, false, 38},
                        {Qt::Key_Right, false, 39},  {Qt::Key_Down, false, 40},   {Qt::Key_Execute, false, 43},
                        {Qt::Key_Insert, false, 45}, {Qt::Key_Plus, true, 107},   {Qt::Key_Minus, true, 109},
                        {Qt::Key_Plus, false, 187},  {Qt::Key_Equal, false, 187}, {Qt::Key_Minus, false, 189},
                        {Qt::Key_A, false, 0},       {Qt::Key_End, false, 0}};
  for (const Case& c : cases) EXPECT_EQ(Input::VirtualKeyOf(c.key, c.keypad), c.code) << c.key;
}

}  // namespace
