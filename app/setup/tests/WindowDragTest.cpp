// The edge changes of a handle drag and the centred resize, worked out by
// hand in preview pixels.

#include <gtest/gtest.h>

#include "WindowDrag.h"

namespace {

using WindowDrag::CentreWindowFromDrag;
using WindowDrag::DragStart;
using WindowDrag::HandleEdgeChanges;

// A rectangle at (50, 40), 200 x 100 (100.4 before rounding), two sensor
// pixels a preview pixel: minimum 32' x 10', sensor and camera 640' x 512'.
DragStart Start(int32_t width = 200) {
  DragStart s;
  s.left = 50, s.top = 40, s.width = width, s.height = 100, s.heightExact = 100.4;
  s.scaleX = s.scaleY = 2;
  s.minWidth = 64, s.sensorWidth = 1280, s.cameraWidth = 1280;
  s.minHeight = 20, s.sensorHeight = 1024, s.cameraHeight = 1024;
  return s;
}

TEST(WindowDrag, TheEdgeChangesOfEachRowOfBothTables) {
  struct {
    const char* row;
    bool centred;
    int32_t dLeft, dRight, dTop, dBottom, width;
    int32_t left, widthChange, top;
    double heightChange;
  } cases[] = {
      {"left past the drawing", false, -60, 0, 0, 0, 200, -45, 45, 0, 0},
      {"left past the drawing, centred", true, -60, 0, 0, 0, 200, -45, 90, 0, 0},
      {"left to the minimum", false, 190, 0, 0, 0, 200, 168, -168, 0, 0},
      {"left to the minimum, centred", true, 90, 0, 0, 0, 200, 84, -168, 0, 0},
      {"left to the minimum, centred, half to even", true, 95, 0, 0, 0, 201, 84, -168, 0, 0},
      {"left", false, 10, 0, 0, 0, 200, 10, -10, 0, 0},
      {"left, centred", true, 10, 0, 0, 0, 200, 10, -20, 0, 0},
      {"right past the sensor", false, 0, 500, 0, 0, 200, 0, 395, 0, 0},
      {"right past the camera, centred", true, 0, 300, 0, 0, 200, 220, 440, 0, 0},
      {"right to the minimum", false, 0, -190, 0, 0, 200, 0, -168, 0, 0},
      {"right to the minimum, centred", true, 0, -90, 0, 0, 200, -84, -168, 0, 0},
      {"right", false, 0, 10, 0, 0, 200, 0, 10, 0, 0},
      {"right, centred", true, 0, 10, 0, 0, 200, 10, 20, 0, 0},
      {"top past the drawing", false, 0, 0, -50, 0, 200, 0, 0, -35, 35},
      {"top to the minimum, centred", true, 0, 0, 48, 0, 200, 0, 0, 45, -90},
      {"bottom past the camera, centred", true, 0, 0, 0, 300, 200, 0, 0, 412, 823.2},
      {"bottom past the sensor", false, 0, 0, 0, 400, 200, 0, 0, 0, 376.6},
      {"bottom to the minimum", false, 0, 0, 0, -95, 200, 0, 0, 0, -90},
      {"bottom", false, 0, 0, 0, 7, 200, 0, 0, 0, 7},
      {"bottom, centred", true, 0, 0, 0, 7, 200, 0, 0, 7, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const auto e = HandleEdgeChanges(Start(c.width), c.centred, c.dLeft, c.dRight, c.dTop, c.dBottom);
    EXPECT_EQ(e.left, c.left);
    EXPECT_EQ(e.width, c.widthChange);
    EXPECT_EQ(e.top, c.top);
    EXPECT_NEAR(e.height, c.heightChange, 1e-9);
  }
}

TEST(WindowDrag, TheCentredResizeMovesBothEdgesAndStopsAtTheDrawingAndTheMinimum) {
  // The right handle 10 out with Left 40: the left edge goes out by 10.
  DragStart s = Start();
  s.left = 40;
  int32_t dLeft = 0, dRight = 10, dTop = 0, dBottom = 0;
  auto c = CentreWindowFromDrag(s, dLeft, dRight, dTop, dBottom);
  EXPECT_EQ(dLeft, -10);
  EXPECT_EQ(dRight, 0);
  EXPECT_EQ(c.left, -10);
  EXPECT_EQ(c.width, 20);
  EXPECT_EQ(c.top, 0);
  EXPECT_EQ(c.height, 0);

  // The left handle far inwards: (200 - 32) / 2 = 84, the width ends at the
  // minimum; 201 wide: 84.5 to the even 84, one pixel above it.
  for (const auto& [width, shift] : {std::pair{200, 84}, std::pair{201, 84}}) {
    s = Start(width);
    dLeft = 90, dRight = 0, dTop = 0, dBottom = 0;
    c = CentreWindowFromDrag(s, dLeft, dRight, dTop, dBottom);
    EXPECT_EQ(c.left, shift) << width;
    EXPECT_EQ(c.width, -2 * shift) << width;
  }

  // The bottom handle out becomes the top edge out; the top above the
  // drawing stops at 5 (top 40: a shift of -35, the height 70 more).
  s = Start();
  dLeft = 0, dRight = 0, dTop = 0, dBottom = 50;
  c = CentreWindowFromDrag(s, dLeft, dRight, dTop, dBottom);
  EXPECT_EQ(dTop, -50);
  EXPECT_EQ(dBottom, 0);
  EXPECT_EQ(c.top, -35);
  EXPECT_EQ(c.height, 70);
  // 6 is inside the drawing: the shift as asked.
  dLeft = 0, dRight = 0, dTop = -34, dBottom = 0;
  c = CentreWindowFromDrag(s, dLeft, dRight, dTop, dBottom);
  EXPECT_EQ(c.top, -34);
  EXPECT_EQ(c.height, 68);
}

}  // namespace
