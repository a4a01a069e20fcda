// The view's geometry without a window: the effective zoom and its limits,
// the layout of image and text rows, the coordinate conversions, the pan, the
// zoom change that keeps the centre or the nearest edge, the visible region;
// and the cursor's shapes and hourglass.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PictorCursor.h"
#include "PictorView.h"

namespace {

// Builds a view of a cw x ch window and a picture w wide with rows image rows and info text rows.
// Zoom and fit go in before the geometry, and the callers read the rectangles straight from the
// result.
PictorView Laid(int cw, int ch, int w, int rows, int info, double zoom = 1.0, bool fit = false) {
  PictorView view;
  view.StoreViewZoom(zoom);
  view.SetFitWin(fit);
  view.SetGeometry({cw, ch, w, rows, info});
  return view;
}

TEST(ViewTest, LayoutCentresImageAndTextRowsTogether) {
  struct Case {
    const char* name;
    int cw, ch, w, rows, info;
    double zoom;
    bool fit;
    double z;
    PictorRect full, image;
  };
  // The fit takes the smaller of 640 / 1280 = 0.5 and 400 / (1024 + 20) = 0.383, so the height
  // decides. The picture is then 490.4 pixels wide and starts at (640 - 490.4) / 2 = 74.8, cut to
  // 74.
  const double fz = 400.0 / 1044.0;
  const int32_t fl = int32_t((640 - 1280 * fz) * 0.5);
  // With 42 text rows the block is 480 + 42 = 522 high and starts at (600 - 522) / 2 = 39; the
  // image ends at 519 and the text at 561. In the fitted case at half, the asked zoom multiplies
  // the fit: 0.5 x 0.5 = 0.25.
  const std::vector<Case> cases = {
      {"fitted, text rows count in the height", 640, 400, 1280, 1024, 20, 1.0, true, fz,
       {fl, 0, int32_t(fl + 1280 * fz), int32_t(1044 * fz)}, {fl, 0, int32_t(fl + 1280 * fz), int32_t(1024 * fz)}},
      {"zoom 1 in a larger window", 800, 600, 640, 480, 0, 1.0, false, 1.0, {80, 60, 720, 540}, {80, 60, 720, 540}},
      {"zoom 1 with text rows", 800, 600, 640, 480, 42, 1.0, false, 1.0, {80, 39, 720, 561}, {80, 39, 720, 519}},
      {"zoom 2, larger than the window", 100, 100, 100, 100, 0, 2.0, false, 2.0, {-50, -50, 150, 150},
       {-50, -50, 150, 150}},
      {"fitted at half", 640, 512, 1280, 1024, 0, 0.5, true, 0.25, {160, 128, 480, 384}, {160, 128, 480, 384}},
      {"asked 5000, drawn at 2000", 100, 100, 1, 1, 0, 5000, false, 2000, {-950, -950, 1050, 1050},
       {-950, -950, 1050, 1050}},
      {"no picture", 100, 100, 0, 0, 0, 1.0, false, 1.0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PictorView view = Laid(c.cw, c.ch, c.w, c.rows, c.info, c.zoom, c.fit);
    EXPECT_DOUBLE_EQ(view.Zoom(), c.z);
    EXPECT_EQ(view.FullRect(), c.full);
    EXPECT_EQ(view.ImageRect(), c.image);
    // The asked zoom reads back unchanged, even where the fit or the limit of 2000 gives another
    // drawn zoom.
    EXPECT_EQ(view.ViewZoom(), c.zoom);
  }
  EXPECT_EQ(Laid(100, 100, 10, 10, 0, 0.0).Zoom(), 0.0005);
  EXPECT_EQ(Laid(100, 100, 10, 10, 0, 0.0).ViewZoom(), 0.0);
  // NaN fails every ordered comparison and could slip through a plain range check, so it is pinned
  // to the lower limit like 0.
  EXPECT_EQ(Laid(100, 100, 10, 10, 0, NAN).Zoom(), 0.0005);
}

TEST(ViewTest, CoordinatesTakePixelCentresAndClamp) {
  const PictorView view = Laid(100, 100, 10, 10, 0, 4.0);  // image at (30, 30) - (70, 70)
  int32_t xv = 0, yv = 0, xi = 0, yi = 0;
  // The centre of pixel 0 lies half a pixel in: 30 + 0.5 x 4 = 32.
  view.ImageToView(0, 0, xv, yv);
  EXPECT_EQ(xv, 32);
  EXPECT_EQ(yv, 32);
  view.ImageToView(50, -50, xv, yv);
  EXPECT_EQ(xv, 70) << "clamped to the image rectangle";
  EXPECT_EQ(yv, 30);
  view.ViewToImage(500, 500, xi, yi);
  EXPECT_EQ(xi, 9);
  EXPECT_EQ(yi, 9);
  view.ViewToImage(0, 33, xi, yi);
  EXPECT_EQ(xi, 0);
  EXPECT_EQ(yi, 0);
  // (37 - 30) / 4 = 1.75 and (38 - 30) / 4 = 2, so a position belongs to the pixel it falls in,
  // without rounding up.
  view.ViewToImage(37, 38, xi, yi);
  EXPECT_EQ(xi, 1);
  EXPECT_EQ(yi, 2);
  // (10 - 30) / 4 = -5 and (110 - 30) / 4 = 20, both outside the 10 pixels of the picture.
  EXPECT_EQ(view.ColumnQuotient(10), -5) << "the drag quotient is not clamped";
  EXPECT_EQ(view.RowQuotient(110), 20);
}

TEST(ViewTest, PanIsKeptInWindowPixelsAndReadInImagePixels) {
  PictorView view = Laid(100, 100, 20, 20, 0, 2.0);
  const PictorRect before = view.ImageRect();
  // 10 image pixels at zoom 2 become a pan of 20 window pixels, laid out without a separate call;
  // after PanBy and ZeroPan the test calls Layout itself before it reads the rectangle.
  view.SetViewCX(10);
  EXPECT_EQ(view.ImageRect().left, before.left + 20);
  EXPECT_EQ(view.ViewCX(), 10);
  EXPECT_EQ(view.ViewCY(), 0);
  EXPECT_FALSE(view.Centred());
  // The pan keeps its fraction: 20 - 7.5 = 12.5 shifts the image by 12 and reads as 12.5 / 2 =
  // 6.25, so 6; vertically 3 / 2 = 1.5 reads as 1.
  view.PanBy(-7.5, 3.0);
  view.Layout();
  EXPECT_EQ(view.ImageRect().left, before.left + 12) << "shifted by the truncated pan";
  EXPECT_EQ(view.ViewCX(), 6);
  EXPECT_EQ(view.ViewCY(), 1);
  view.ZeroPan();
  view.Layout();
  EXPECT_TRUE(view.Centred());
  EXPECT_EQ(view.ImageRect(), before);
  // A pan that is no multiple of the zoom is read truncated toward zero:
  // 7.5 / 2 = 3.75 gives 3, -7.5 / 2 = -3.75 gives -3 (neither 4 nor -4).
  for (auto [pan, read] : {std::pair<double, int32_t>{7.5, 3}, {-7.5, -3}, {1.5, 0}, {-1.5, 0}}) {
    // PanBy adds to the pan already there, so each case starts again from zero.
    view.ZeroPan();
    view.PanBy(pan, pan);
    view.Layout();
    EXPECT_EQ(view.ViewCX(), read) << pan;
    EXPECT_EQ(view.ViewCY(), read) << pan;
  }
}

TEST(ViewTest, ZoomingKeepsThePixelUnderTheCentre) {
  PictorView view = Laid(200, 200, 100, 100, 0, 1.0);
  view.SetViewCX(20);  // the centre (100, 100) shows image pixel (30, 50)
  EXPECT_EQ(view.Column(100), 30);
  // False means the centre lay on the picture and its pixel was kept. At zoom 4 a left edge at 100
  // - 30 x 4 = -20 meets this, so the pan has to grow with the zoom, from 20 to 80.
  EXPECT_FALSE(view.ChangeViewZoom(4.0));
  EXPECT_EQ(view.Column(100), 30);
  EXPECT_EQ(view.Row(100), 50);
  EXPECT_FALSE(view.ChangeViewZoom(0.5));
  EXPECT_EQ(view.Column(100), 30);
}

TEST(ViewTest, ZoomingAPictureBesideTheCentreKeepsItsNearestEdge) {
  PictorView view = Laid(400, 400, 100, 100, 0, 1.0);  // at (150, 150) - (250, 250)
  // Moves the picture to -10 ... 90, so its right edge is the one nearest to the centre at 200.
  view.PanBy(-160, 0);                                  // wholly left of the centre
  view.Layout();
  const int32_t right = view.FullRect().right;
  // The edge rule is only exercised while the whole picture lies left of the centre, so a wrong
  // starting position ends the test here.
  ASSERT_LT(right, 200);
  // True reports that an edge was kept: the right one stays at 90 while the width grows to 150,
  // which puts the left one at -60.
  EXPECT_TRUE(view.ChangeViewZoom(1.5));
  EXPECT_EQ(view.FullRect().right, right);
  EXPECT_EQ(view.FullRect().Width(), 150);
  view.PanBy(400, 0);  // wholly right of it
  view.Layout();
  const int32_t left = view.FullRect().left;
  ASSERT_GT(left, 200);
  EXPECT_TRUE(view.ChangeViewZoom(0.75));
  EXPECT_EQ(view.FullRect().left, left);
}

TEST(ViewTest, TheVisibleRegionAndItsDestinationIncludeTheTextRows) {
  const PictorView view = Laid(100, 80, 40, 20, 10, 2.0);  // full (10, 10) - (90, 70)
  const PictorRect region = view.VisibleRegion();
  EXPECT_EQ(region, (PictorRect{0, 0, 40, 20}));
  // The region counts image rows only, yet its destination ends at 70, not at 10 + 20 x 2 = 50,
  // because the 10 text rows below add another 20 pixels.
  EXPECT_EQ(view.Destination(region), (PictorRect{10, 10, 90, 70}));
  // At zoom 8 the image lies at (-110, -40) - (210, 120): columns 13 ... 26
  // and rows 5 ... 15 show, one more on the right and below.
  const PictorView zoomed = Laid(100, 80, 40, 20, 0, 8.0);
  EXPECT_EQ(zoomed.VisibleRegion(), (PictorRect{13, 5, 27, 16}));
  // Whole pixels are drawn, so the destination overlaps the window: -110 + 13 x 8 = -6 to -110 +
  // 27 x 8 = 106 across, and -40 + 16 x 8 = 88 at the bottom.
  EXPECT_EQ(zoomed.Destination(zoomed.VisibleRegion()), (PictorRect{-6, 0, 106, 88}));
}

TEST(ViewTest, CursorShapesAndTheHourglass) {
  std::vector<int> shown;
  // The callback records each shape the cursor loads, which shows both the order and the loads
  // that are left out.
  PictorCursor cursor([&](int32_t shape) { shown.push_back(shape); });
  EXPECT_FALSE(cursor.SetShape(13));
  EXPECT_FALSE(cursor.SetShape(-1));
  EXPECT_TRUE(cursor.SetShape(0));
  EXPECT_TRUE(shown.empty()) << "the current shape is not loaded again";
  EXPECT_TRUE(cursor.SetShape(3));
  cursor.WaitOn();
  EXPECT_TRUE(cursor.SetShape(9));
  EXPECT_EQ(cursor.Shape(), PictorCursor::kHourglass) << "held back while the hourglass shows";
  cursor.WaitOn();
  // The hourglass does not count its calls: one WaitOff ends it after two WaitOn, and the second
  // WaitOn loaded nothing.
  cursor.WaitOff();
  EXPECT_EQ(cursor.Shape(), 9) << "the shape asked for meanwhile";
  EXPECT_EQ(shown, (std::vector<int>{3, 1, 9}));
  cursor.WaitOn();
  cursor.SetWaitEnabled(false);
  EXPECT_EQ(cursor.Shape(), 9) << "disabling ends a shown hourglass";
  cursor.WaitOn();
  EXPECT_EQ(cursor.Shape(), 9) << "disabled: no hourglass";
}

}  // namespace
