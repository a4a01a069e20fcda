// The placement arithmetic, with values worked out by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SubDisplayPlacement.h"

namespace {

PlacementInput Input(DisplayRect sub, uint32_t width, uint32_t height, uint32_t mode, double ratio, bool center,
                     int32_t x = 0, int32_t y = 0) {
  PlacementInput in;
  in.subDisplay = sub;
  in.imageWidth = width;
  in.imageHeight = height;
  in.zoomMode = mode;
  in.zoomRatio = ratio;
  in.center = center;
  in.xOffset = x;
  in.yOffset = y;
  return in;
}

TEST(Placement, FitCentresAndKeepsTheAspect) {
  // 1280 x 1024 in 640 x 480: zoom 1 / max(2, 2.1333) = 0.46875, the image
  // 600 x 480 at x offset (640 - 600) / 2 = 20.
  const PlacementResult out = PlaceImage(Input({0, 0, 640, 480}, 1280, 1024, 0, 1.0, true));
  ASSERT_TRUE(out.drawable);
  EXPECT_EQ(out.zoom, 0.46875);
  EXPECT_TRUE(out.offsetsSet);
  EXPECT_EQ(out.xOffset, 20);
  EXPECT_EQ(out.yOffset, 0);
  EXPECT_EQ(out.destination, (DisplayRect{20, 0, 620, 480}));
  EXPECT_EQ(out.source, (DisplayRect{0, 0, 1280, 1024}));
}

TEST(Placement, AZoomedImageIsCutToItsSubDisplay) {
  // 100 x 100 at zoom 2 in the sub-display (213, 160, 426, 320), centred:
  // offsets (213 - 200) / 2 = 6 and (160 - 200) / 2 = -20; the image spans
  // (219, 140) to (419, 340), cut to (219, 160, 419, 320), which is image
  // pixels (0, 10) to (100, 90).
  const PlacementResult out = PlaceImage(Input({213, 160, 426, 320}, 100, 100, 1, 2.0, true));
  ASSERT_TRUE(out.drawable);
  EXPECT_EQ(out.xOffset, 6);
  EXPECT_EQ(out.yOffset, -20);
  EXPECT_EQ(out.destination, (DisplayRect{219, 160, 419, 320}));
  EXPECT_EQ(out.source, (DisplayRect{0, 10, 100, 90}));
}

TEST(Placement, OffsetsAreKeptWithoutCentring) {
  const PlacementResult out = PlaceImage(Input({0, 0, 640, 480}, 10, 10, 2, 1.0, false, -5, 3));
  ASSERT_TRUE(out.drawable);
  EXPECT_FALSE(out.offsetsSet);
  EXPECT_EQ(out.destination, (DisplayRect{0, 3, 5, 13}));
  EXPECT_EQ(out.source, (DisplayRect{5, 0, 10, 10}));
}

TEST(Placement, NothingToDraw) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    PlacementInput in;
    bool zoomKnown;
  };
  const Case cases[] = {
      {"image out of the sub-display", Input({0, 0, 640, 480}, 10, 10, 2, 1.0, false, 700, 0), true},
      // An image that only touches an edge of the sub-display meets it in a
      // line, which is nothing to draw.
      {"image touching the right edge", Input({0, 0, 640, 480}, 10, 10, 2, 1.0, false, 640, 0), true},
      {"image touching the bottom edge", Input({0, 0, 640, 480}, 10, 10, 2, 1.0, false, 0, 480), true},
      {"image touching the left edge", Input({0, 0, 640, 480}, 10, 10, 2, 1.0, false, -10, 0), true},
      {"image touching the top edge", Input({0, 0, 640, 480}, 10, 10, 2, 1.0, false, 0, -10), true},
      {"no image yet", Input({0, 0, 640, 480}, 0, 0, 0, 1.0, true), false},
      {"image without height", Input({0, 0, 640, 480}, 10, 0, 0, 1.0, true), false},
      {"sub-display without width", Input({0, 0, 0, 480}, 10, 10, 0, 1.0, true), false},
      {"sub-display without height", Input({5, 5, 6, 5}, 10, 10, 1, 1.0, true), false},
      {"infinite zoom", Input({0, 0, 640, 480}, 2, 2, 1, inf, true), true},
      {"zoom 0", Input({0, 0, 640, 480}, 2, 2, 1, 0.0, true), true},
      {"negative zoom", Input({0, 0, 640, 480}, 2, 2, 1, -1.0, true), true},
      {"zoom not a number", Input({0, 0, 640, 480}, 2, 2, 1, std::nan(""), true), true},
  };
  for (const Case& c : cases) {
    const PlacementResult out = PlaceImage(c.in);
    EXPECT_FALSE(out.drawable) << c.name;
    EXPECT_EQ(out.zoomKnown, c.zoomKnown) << c.name;
  }
}

TEST(Placement, OffsetsAtTheEdgeOfTheRangeSaturate) {
  const int32_t max = std::numeric_limits<int32_t>::max();
  // A huge zoom centred: the offset is far below the range and held at its
  // end; the image then lies left of everything.
  const PlacementResult out = PlaceImage(Input({0, 0, 640, 480}, 2, 2, 1, 1e300, true));
  EXPECT_EQ(out.xOffset, std::numeric_limits<int32_t>::min());
  EXPECT_FALSE(out.drawable);
  const PlacementResult far = PlaceImage(Input({100, 0, 740, 480}, 2, 2, 2, 1.0, false, max, 0));
  EXPECT_FALSE(far.drawable);
  EXPECT_EQ(SaturateToInt32(3e10), max);
  EXPECT_EQ(SaturateToInt32(-3e10), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(SaturateToInt32(-2.9), -2);
  EXPECT_EQ(SaturateToInt32(std::nan("")), 0);
}

}  // namespace
