// The grid of sub-displays, the position lookup, focus, zoom, pan and
// centring, on the memory device.

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "DisplayFixture.h"
#include "QvResultCode.h"

namespace {

using Layout = DisplayTest;
using Op = MemorySurfaceDevice::Operation;

struct Rect16 {
  int16_t x, y;
  uint16_t width, height;
};

// The start values cannot pass for a real cell, so a call that fills nothing in shows up in the
// checks that follow. The code is checked with EXPECT because ASSERT cannot be used in a function
// that returns a value.
Rect16 SubDisplay(QvDisplayEx& display, uint16_t sub, uint32_t expect = 0) {
  Rect16 r{-1, -1, 0, 0};
  EXPECT_EQ(display.GetSubDisplay(sub, r.x, r.y, r.width, r.height), expect) << "sub-display " << sub;
  return r;
}

// The columns are the smallest number whose square reaches n, and the rows are as many as n then
// needs: 5 gives 3 columns and 2 rows. No sub-displays at all still give a grid of 1 x 1.
TEST(GridHelpers, ColumnsAndRowsForUpToSixteenSubDisplays) {
  // n: columns, rows (the table of the grid helpers, worked by hand).
  const uint16_t expected[17][2] = {{1, 1}, {1, 1}, {2, 1}, {2, 2}, {2, 2}, {3, 2}, {3, 2}, {3, 3}, {3, 3},
                                    {3, 3}, {4, 3}, {4, 3}, {4, 3}, {4, 4}, {4, 4}, {4, 4}, {4, 4}};
  for (uint16_t n = 0; n <= 16; ++n) {
    EXPECT_EQ(QvDisplayEx::GetColumnCount(n), expected[n][0]) << n;
    EXPECT_EQ(QvDisplayEx::GetRowCount(n), expected[n][1]) << n;
  }
}

// 640 / 3 is 213, which leaves a strip one pixel wide at the right; 480 / 3 is 160 exactly.
// Sub-display 5 is column 2 of row 1 and so starts at (426, 160).
TEST_F(Layout, ThreeByThreeInSixForty) {
  OpenWindowed(3, 3);
  EXPECT_EQ(display.GetSubDisplayCount(), 9u);
  for (uint16_t sub = 0; sub < 9; ++sub) {
    const Rect16 r = SubDisplay(display, sub);
    EXPECT_EQ(r.width, 213u);
    EXPECT_EQ(r.height, 160u);
    EXPECT_EQ(r.x, (sub % 3) * 213);
    EXPECT_EQ(r.y, (sub / 3) * 160);
  }
  const Rect16 centre = SubDisplay(display, 4);
  EXPECT_EQ(centre.x, 213);
  EXPECT_EQ(centre.y, 160);
  // The indices run from 0 to 8, so 9 is the first one refused.
  SubDisplay(display, 9, QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(display), "Invalid sub-display index for QvDisplayEx::GetSubDisplay()");
}

TEST_F(Layout, LookupTakesTheRightAndBottomEdgesAndCountsTheStripsAsAColumnMore) {
  OpenWindowed(3, 3);
  struct Case {
    uint16_t x, y;
    uint32_t code;
    uint16_t sub;
  };
  // Columns of 213 and rows of 160; x 639 lies in the right strip (column 3),
  // x = 640 and y = 480 are the inclusive bounds.
  const Case cases[] = {
      {0, 0, 0, 0},         {212, 159, 0, 0},   {213, 0, 0, 1},      {426, 160, 0, 5},
      {10, 470, 0, 6},      {639, 0, 0, 3},     {639, 400, 0, 9},    {640, 480, 0, 12},
      {641, 0, QV_RESULT_INVALID_ARGUMENT, 77}, {0, 481, QV_RESULT_INVALID_ARGUMENT, 77},
  };
  // The expected index is row * 3 + column with both from whole divisions: (639, 400) is column 3
  // of row 2, hence 9, and (640, 480) is column 3 of row 3, hence 12.
  for (const Case& c : cases) {
    // 77 is no result of any valid case, so finding it again proves that a refused position leaves
    // the out parameter alone.
    uint16_t sub = 77;
    EXPECT_EQ(display.GetSubDisplayIndex(c.x, c.y, sub), c.code) << c.x << "," << c.y;
    EXPECT_EQ(sub, c.sub) << c.x << "," << c.y;
    if (c.code != 0) {
      EXPECT_EQ(Message(display), "Invalid position");
    }
  }
}

// 5 / 8 gives cells 0 pixels wide. The point (1, 1) lies inside the area, yet it must be refused,
// as there is no column width to divide by.
TEST_F(Layout, AnAreaNarrowerThanItsColumnsHasNoCells) {
  OpenWindowed(8, 1, 5, 2);
  uint16_t sub = 77;
  EXPECT_EQ(display.GetSubDisplayIndex(1, 1, sub), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(display), "Invalid position");
  EXPECT_EQ(sub, 77u);
}

TEST_F(Layout, FocusGivesTheWholeAreaToOneSubDisplay) {
  OpenWindowed(3, 3);
  ASSERT_EQ(display.FocusOnSubDisplay(2, true), 0u);
  EXPECT_TRUE(display.IsFocusedOnSubDisplay());
  EXPECT_EQ(display.GetFocusedSubDisplay(), 2u);
  const Rect16 whole = SubDisplay(display, 2);
  EXPECT_EQ(whole.x, 0);
  EXPECT_EQ(whole.y, 0);
  EXPECT_EQ(whole.width, 640u);
  EXPECT_EQ(whole.height, 480u);
  // While one sub-display has the focus, the others have no rectangle: a valid index gets a state
  // error, not an argument error.
  SubDisplay(display, 0, QV_RESULT_STATE_ERROR);
  EXPECT_EQ(Message(display), "Display is focused on another sub-display");
  // The steps end exactly on 640 and 480, so the inclusive right and bottom edges are looked up
  // too.
  for (uint16_t y = 0; y <= 480; y += 60) {
    for (uint16_t x = 0; x <= 640; x += 80) {
      uint16_t sub = 77;
      ASSERT_EQ(display.GetSubDisplayIndex(x, y, sub), 0u);
      EXPECT_EQ(sub, 2u) << x << "," << y;
    }
  }
  EXPECT_EQ(display.FocusOnSubDisplay(2, true), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(Message(display), "Sub-display is already in that state!");
  ASSERT_EQ(display.FocusOnSubDisplay(2, false), 0u);
  EXPECT_EQ(SubDisplay(display, 0).width, 213u);
  // Unfocused with the focused index still 2: the same state again.
  EXPECT_EQ(display.FocusOnSubDisplay(2, false), QV_RESULT_STATE_ERROR);
}

TEST_F(Layout, ZoomRatioBounds) {
  OpenWindowed();
  struct Case {
    double ratio;
    uint32_t code;
  };
  // Both limits are valid themselves. NaN needs its own case because every ordered comparison with
  // it is false, so a check for "too small or too large" alone would let it through.
  const Case cases[] = {{0.001, 0},
                        {1000.0, 0},
                        {0.0009, QV_RESULT_INVALID_ARGUMENT},
                        {1000.5, QV_RESULT_INVALID_ARGUMENT},
                        {std::nan(""), QV_RESULT_INVALID_ARGUMENT},
                        {-1.0, QV_RESULT_INVALID_ARGUMENT}};
  for (const Case& c : cases) {
    EXPECT_EQ(display.ZoomRatio(0, c.ratio), c.code) << c.ratio;
    if (c.code != 0) {
      EXPECT_EQ(Message(display), "Invalid zoom ratio, must be between 0.001 and 1000.0");
    } else {
      double ratio = 0;
      ASSERT_EQ(display.GetZoomRatio(0, ratio), 0u);
      // Compared exactly, since the ratio is expected back as it was given, without any arithmetic
      // on it.
      EXPECT_EQ(ratio, c.ratio);
      EXPECT_EQ(display.GetSubDisplayInfo(0).zoomMode, QvDisplayInfo::ZOOM_RATIO);
    }
  }
}

TEST_F(Layout, FitThenZoomIn) {
  OpenWindowed();
  ASSERT_EQ(display.MakeBackBuffer(0, 1280, 1024), 0u);
  ASSERT_EQ(display.UpdateSubDisplay(0), 0u) << Message(display);
  double ratio = 0;
  ASSERT_EQ(display.GetZoomRatio(0, ratio), 0u);
  // Fitting takes the smaller of 640 / 1280 = 0.5 and 480 / 1024 = 0.46875, so that the whole
  // image is visible.
  EXPECT_EQ(ratio, 0.46875);
  ASSERT_EQ(display.ZoomIn(0), 0u);
  ASSERT_EQ(display.GetZoomRatio(0, ratio), 0u);
  // One step is a factor of 1.5, and 0.46875 * 1.5 is exact in binary. The way back divides by 3
  // in effect and may round, hence EXPECT_DOUBLE_EQ further down.
  EXPECT_EQ(ratio, 0.703125);
  ASSERT_EQ(display.ZoomOut(0), 0u);
  ASSERT_EQ(display.GetZoomRatio(0, ratio), 0u);
  EXPECT_DOUBLE_EQ(ratio, 0.46875);
}

TEST_F(Layout, ANewSubDisplayIsCentreLockedUntilUnlocked) {
  OpenWindowed();
  bool locked = false;
  ASSERT_EQ(display.IsCenterLocked(0, locked), 0u);
  EXPECT_TRUE(locked);
  // Moving a locked sub-display is not an error: the call succeeds and the offset stays 0.
  EXPECT_EQ(display.Move(0, 10, 0), 0u);
  EXPECT_EQ(display.GetSubDisplayInfo(0).xOffset, 0);
  ASSERT_EQ(display.CenterLock(0, false), 0u);
  EXPECT_EQ(display.Move(0, 10, -3), 0u);
  EXPECT_EQ(display.GetSubDisplayInfo(0).xOffset, 10);
  EXPECT_EQ(display.GetSubDisplayInfo(0).yOffset, -3);
  // Moves add up: 10 and another 10 make 20.
  EXPECT_EQ(display.Move(0, 10, 0), 0u);
  EXPECT_EQ(display.GetSubDisplayInfo(0).xOffset, 20);
}

TEST_F(Layout, PanOffsetsSaturateInsteadOfWrapping) {
  OpenWindowed();
  ASSERT_EQ(display.CenterLock(0, false), 0u);
  const int max = std::numeric_limits<int>::max();
  const int min = std::numeric_limits<int>::min();
  ASSERT_EQ(display.Move(0, max, min), 0u);
  // The first move already reaches both limits, so the second would overflow int if the sums were
  // not clamped.
  ASSERT_EQ(display.Move(0, max, min), 0u);
  EXPECT_EQ(display.GetSubDisplayInfo(0).xOffset, max);
  EXPECT_EQ(display.GetSubDisplayInfo(0).yOffset, min);
}

TEST_F(Layout, FullResolutionCentresATinyImage) {
  OpenWindowed();
  ASSERT_EQ(display.MakeBackBuffer(0, 2, 2), 0u);
  ASSERT_EQ(display.ZoomFullRes(0), 0u) << Message(display);
  const std::vector<Op> log = Device().Log();
  // The log has not been cleared since the display was opened, so this also shows that opening and
  // making the back buffer draw nothing.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].kind, Op::FILL);
  EXPECT_EQ(log[0].to, (DisplayRect{0, 0, 640, 480}));
  EXPECT_EQ(log[0].colour, 0x7F7F7Fu);
  EXPECT_EQ(log[1].kind, Op::COPY);
  EXPECT_EQ(log[1].from, (DisplayRect{0, 0, 2, 2}));
  // Centred: (640 - 2) / 2 = 319 and (480 - 2) / 2 = 239. The fill has to come before the copy, or
  // it would cover the image.
  EXPECT_EQ(log[1].to, (DisplayRect{319, 239, 321, 241}));
  const QvDisplayInfo& record = display.GetSubDisplayInfo(0);
  EXPECT_EQ(record.sourceRect, (DisplayRect{0, 0, 2, 2}));
  EXPECT_EQ(record.destinationRect, (DisplayRect{319, 239, 321, 241}));
  EXPECT_FALSE(record.needsClear);
}

TEST_F(Layout, UnlimitedZoomsAndEmptyAreasDrawNothing) {
  // A small window: every zoom step fills it.
  OpenWindowed(1, 1, 64, 48);
  ASSERT_EQ(display.MakeBackBuffer(0, 2, 2), 0u);
  // 1.5 to the power of 2000 is about 10 to the power of 352, beyond the range of a double, so the
  // ratio ends at infinity. Each call still returns 0; that nothing could be drawn is only stored
  // as the display's error.
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(display.ZoomIn(0), 0u);
  EXPECT_TRUE(std::isinf(display.GetSubDisplayInfo(0).GetZoomRatio()));
  EXPECT_EQ(Code(display), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(display), "There is nothing to display, window is minimized or effective area is out of range");
  // Infinity divided by any step stays infinity, so zooming out needs a finite start. Error and
  // log are cleared as well, so that what is checked below comes from zooming out.
  ASSERT_EQ(display.ZoomRatio(0, 1.0), 0u);
  display.ClearErrorInfo();
  Device().ClearLog();
  for (int i = 0; i < 4000; ++i) ASSERT_EQ(display.ZoomOut(0), 0u);
  // A bound instead of 0, because the smallest double divided by 1.5 rounds back to itself and the
  // ratio may stop there.
  EXPECT_LT(display.GetSubDisplayInfo(0).GetZoomRatio(), 1e-300) << "as good as 0";
  EXPECT_EQ(Code(display), QV_RESULT_NOT_FOUND);
  // The last redraws, at zoom 0, only filled.
  const std::vector<Op> log = Device().Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().kind, Op::FILL);
}

TEST_F(Layout, ASubDisplayWithoutWidthDrawsNothing) {
  // Eight columns in five pixels: every cell is 0 wide.
  OpenWindowed(8, 1, 5, 2);
  ASSERT_EQ(display.MakeBackBuffer(0, 2, 2), 0u);
  // The call succeeds although there is nothing to draw; only the stored error tells.
  EXPECT_EQ(display.ZoomFit(0), 0u);
  EXPECT_EQ(Code(display), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(display.GetSubDisplayInfo(0).GetZoomRatio(), 1.0) << "no ratio from a division by 0";
}

TEST_F(Layout, PanningAnImageOutOfItsSubDisplayAndBack) {
  OpenWindowed();
  ASSERT_EQ(display.MakeBackBuffer(0, 100, 100), 0u);
  ASSERT_EQ(display.ZoomFullRes(0), 0u);
  ASSERT_EQ(display.CenterLock(0, false), 0u);
  // The image stands at x 270 to 370, so 1000 more pixels put it wholly beyond the right edge at
  // 640. The move itself is accepted.
  ASSERT_EQ(display.Move(0, 1000, 0), 0u);
  EXPECT_EQ(Code(display), QV_RESULT_NOT_FOUND);
  // Without this the error of the first move would still be stored, and the check for 0 below
  // could not tell whether the second one drew.
  display.ClearErrorInfo();
  ASSERT_EQ(display.Move(0, -1000, 0), 0u);
  EXPECT_EQ(Code(display), 0u);
  EXPECT_EQ(Device().Log().back().to, (DisplayRect{270, 190, 370, 290}));
}

TEST_F(Layout, ChecksNameTheirOperation) {
  OpenWindowed(2, 1);
  double ratio = 0;
  bool locked = false;
  // In a grid of 2 x 1 the index 2 is the first invalid one. The text is the name the message
  // carries, which is not always that of the method called: the centring calls report as
  // MoveSubDisplay.
  const std::pair<std::function<uint32_t()>, const char*> cases[] = {
      {[&] { return display.ZoomFit(2); }, "ZoomFit"},
      {[&] { return display.ZoomFullRes(2); }, "ZoomFullRes"},
      {[&] { return display.ZoomIn(2); }, "ZoomIn"},
      {[&] { return display.ZoomOut(2); }, "ZoomOut"},
      {[&] { return display.ZoomRatio(2, 1.0); }, "ZoomRatio"},
      {[&] { return display.GetZoomRatio(2, ratio); }, "GetZoomRatio"},
      {[&] { return display.Move(2, 1, 1); }, "MoveSubDisplay"},
      {[&] { return display.Center(2); }, "MoveSubDisplay"},
      {[&] { return display.CenterLock(2, false); }, "MoveSubDisplay"},
      {[&] { return display.IsCenterLocked(2, locked); }, "MoveSubDisplay"},
      {[&] { return display.FocusOnSubDisplay(2, true); }, "FocusOnSubDisplay"},
      {[&] { return display.SetSubDisplayFlag(2, 1); }, "SetSubDisplayFlag"},
      {[&] { return display.UpdateSubDisplay(2); }, "InternalDisplay"},
  };
  for (const auto& [call, operation] : cases) {
    EXPECT_EQ(call(), QV_RESULT_INVALID_ARGUMENT) << operation;
    EXPECT_EQ(Message(display), std::string("Invalid sub-display index for QvDisplayEx::") + operation + "()");
  }
  // The flag itself is the return value, so a wrong index gives 0, and only the stored message
  // tells it from a flag that is 0.
  EXPECT_EQ(display.GetSubDisplayFlag(2), 0u);
  EXPECT_EQ(Message(display), "Invalid sub-display index for QvDisplayEx::GetSubDisplayFlag()");
  ASSERT_EQ(display.SetSubDisplayFlag(1, 0x11), 0u);
  EXPECT_EQ(display.GetSubDisplayFlag(1), 0x11u);
  // The default record after a failure.
  QvDisplayInfo& fallback = display.GetSubDisplayInfo(5);
  EXPECT_EQ(Message(display), "Invalid sub-display index for QvDisplayEx::GetSubDisplayInfo()");
  EXPECT_NE(&fallback, &display.GetSubDisplayInfo(0));
  EXPECT_EQ(display.CreateBackBuffer(2), QV_RESULT_INVALID_ARGUMENT);
  // CreateBackBuffer refuses the index under the name of CloseBackBuffer.
  EXPECT_EQ(Message(display), "Invalid sub-display index for QvDisplayEx::CloseBackBuffer()");
  EXPECT_EQ(display.CloseBackBuffer(2), QV_RESULT_INVALID_ARGUMENT);
}

TEST_F(Layout, ABackgroundChangeRepaintsEverySubDisplay) {
  OpenWindowed(2, 1);
  ASSERT_EQ(display.MakeBackBuffer(1, 4, 4), 0u);
  Device().ClearLog();
  ASSERT_EQ(display.SetBackgroundColor(10, 20, 30), 0u);
  const std::vector<Op> log = Device().Log();
  // Sub-display 0 has no back buffer: a fill; 1 is redrawn from its buffer.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].to, (DisplayRect{0, 0, 320, 480}));
  EXPECT_EQ(log[0].colour, 0x0A141Eu);
  EXPECT_EQ(log[1].to, (DisplayRect{320, 0, 640, 480}));
  EXPECT_EQ(log[2].kind, Op::COPY);
  // 10, 20 and 30 are 0x0A, 0x14 and 0x1E. The pixel reads back as plain 0x00RRGGBB only with 4
  // bytes per pixel; with 3 the device would store red in the lowest byte.
  EXPECT_EQ(Device().PrimaryPixel(5, 5), 0x0A141Eu);
  unsigned char r = 0, g = 0, b = 0;
  ASSERT_EQ(display.GetBackgroundColor(r, g, b), 0u);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(g, 20);
  EXPECT_EQ(b, 30);
}

}  // namespace
