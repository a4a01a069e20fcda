// The control's view in a window (offscreen): zoom and pan through the
// properties and their events, the painted picture and background strips,
// the repaint rule, the events of a paint, the design-mode face, and the
// screenshots of the picture with its info text and of the design warning.

#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "Pictor.h"
#include "UiTest.h"

namespace {

using qv::ui::testing::UiTest;

// A grey ramp: column x has level x * 255 / (width - 1).
std::vector<uint8_t> Ramp(int width, int height) {
  std::vector<uint8_t> frame(size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    // The width must be at least 2 or the division is by zero. All rows are equal, so the
    // bottom-first order of frame memory makes no difference to the picture.
    for (int x = 0; x < width; ++x) frame[size_t(y) * width + x] = uint8_t(x * 255 / (width - 1));
  }
  return frame;
}

// Control colours have red in the low byte while QRgb has it in the high one. 0x336699 becomes red
// 0x99, green 0x66 and blue 0x33.
QRgb Rgb(uint32_t colour) { return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

QImage Render(Pictor& control) {
  QImage image(control.size(), QImage::Format_RGB32);
  // Magenta is a colour no test expects, so a pixel the control fails to paint stands out in a
  // comparison. Rendering runs a full paint without a visible window and so fires the paint
  // signals as well.
  image.fill(Qt::magenta);
  control.render(&image);
  return image;
}

class ViewControlTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    control.resize(800, 600);
  }
  qintptr Show(const std::vector<uint8_t>& frame, int width, int height) {
    // An EXPECT is used because the fatal ASSERT macros need a function returning void. The frame
    // belongs to the caller and has to stay alive while the control shows it.
    EXPECT_TRUE(control.SetColorPicture(reinterpret_cast<qintptr>(frame.data()), width, height, 8));
    return control.GetDisplayPointer();
  }

  Pictor control;
};

TEST_F(ViewControlTest, PanningByViewCXMovesTheImageAndFiresImageMoved) {
  const auto frame = Ramp(100, 100);
  Show(frame, 100, 100);
  control.SetViewZoom(2.0);
  QSignalSpy moved(&control, &Pictor::ImageMoved);
  const int left = control.View().ImageRect().left;
  control.SetViewCX(10);
  // The offset counts image pixels, so 10 at zoom 2 shifts the window rectangle by 20. The signal
  // reports the offset itself, 10 and 0.
  EXPECT_EQ(control.View().ImageRect().left, left + 20);
  ASSERT_EQ(moved.count(), 1);
  EXPECT_EQ(moved[0][0].toInt(), 10);
  EXPECT_EQ(moved[0][1].toInt(), 0);
  EXPECT_FALSE(control.GetViewCenter());
  control.SetViewCY(-3);
  EXPECT_EQ(control.GetViewCY(), -3);
  control.SetViewCenter(true);
  EXPECT_EQ(control.GetViewCX(), 0);
  EXPECT_EQ(control.GetViewCY(), 0);
  EXPECT_TRUE(control.GetViewCenter());
  EXPECT_EQ(moved.count(), 3);
  control.SetViewCenter(false);
  EXPECT_EQ(moved.count(), 3) << "FALSE does nothing";
  EXPECT_TRUE(control.Modified());
}

TEST_F(ViewControlTest, ZoomingKeepsTheCentrePixelOrTheNearestEdge) {
  const auto frame = Ramp(640, 480);
  Show(frame, 640, 480);
  QSignalSpy moved(&control, &Pictor::ImageMoved);
  int x = 0, y = 0;
  // (400, 300) is the middle of the window. The image pixel found there must still be there after
  // the zoom, and since the offset hasn't changed, no ImageMoved is fired.
  control.ViewToImage(&x, &y, 400, 300);
  control.SetViewZoom(3.0);
  int x3 = 0, y3 = 0;
  control.ViewToImage(&x3, &y3, 400, 300);
  EXPECT_EQ(x3, x);
  EXPECT_EQ(y3, y);
  EXPECT_EQ(moved.count(), 0);
  EXPECT_EQ(control.GetViewZoom(), 3.0);

  control.SetViewZoom(0.25);  // 160 x 120 around the centre
  // At zoom 0.25, 1000 image pixels are 250 window pixels, more than half of the 160 the image is
  // wide, so its right edge ends up left of the window's middle.
  control.SetViewCX(-1000);   // pushed wholly left of the centre
  const int right = control.View().FullRect().right;
  ASSERT_LT(right, 400);
  moved.clear();
  control.SetViewZoom(0.5);
  // With no image pixel at the centre to hold on to, the edge nearest to it stays put while the
  // image grows. That needs another offset, hence the one signal carrying the new values.
  EXPECT_EQ(control.View().FullRect().right, right);
  ASSERT_EQ(moved.count(), 1);
  EXPECT_EQ(moved[0][0].toInt(), control.GetViewCX());
  EXPECT_EQ(moved[0][1].toInt(), control.GetViewCY());
}

TEST_F(ViewControlTest, WithoutSourceOnlyTheBackgroundIsPainted) {
  control.SetBackColor(0x00336699);
  const QImage image = Render(control);
  for (int y = 0; y < image.height(); y += 7) {
    for (int x = 0; x < image.width(); x += 7) ASSERT_EQ(image.pixel(x, y), Rgb(0x336699)) << x << ", " << y;
  }
}

TEST_F(ViewControlTest, AtZoomOneTheStripsOutsideTheImageAreBackColour) {
  const auto frame = Ramp(640, 480);
  Show(frame, 640, 480);
  control.SetBackColor(0x00102030);
  const QImage image = Render(control);
  const PictorRect rect = control.View().ImageRect();
  // (800 - 640) / 2 = 80 and (600 - 480) / 2 = 60 place the image. Right and bottom are exclusive:
  // column 719 is the last of the ramp and 720 already belongs to the background.
  ASSERT_EQ(rect, (PictorRect{80, 60, 720, 540}));
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (rect.Contains(x, y)) {
        // The same integer division as in Ramp, so both truncate alike and can be compared
        // exactly.
        const int level = (x - 80) * 255 / 639;
        ASSERT_EQ(pixel, qRgb(level, level, level)) << x << ", " << y;
      } else {
        ASSERT_EQ(pixel, Rgb(0x102030)) << x << ", " << y;
      }
    }
  }
}

TEST_F(ViewControlTest, DrawingComesBeforePaintOncePerPaint) {
  std::vector<QString> order;
  QObject::connect(&control, &Pictor::Drawing, [&](qintptr dc) {
    order.push_back("Drawing");
    EXPECT_NE(dc, 0);
  });
  QObject::connect(&control, &Pictor::Paint, [&] { order.push_back("Paint"); });
  Render(control);
  EXPECT_EQ(order, (std::vector<QString>{"Drawing", "Paint"}));
}

TEST_F(ViewControlTest, WithPaintFalseAChangeShowsOnlyAtRefresh) {
  const auto frame = Ramp(64, 64);
  control.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
  QSignalSpy paints(&control, &Pictor::Paint);
  control.SetPaint(false);
  // Showing the window can leave paints pending. They are processed and dropped here so that the
  // count starts from a quiet control.
  QCoreApplication::processEvents();
  paints.clear();
  Show(frame, 64, 64);
  control.SetDisplayBrightness(0.5);
  control.SetBackColor(0x00FF0000);
  QCoreApplication::processEvents();
  EXPECT_EQ(paints.count(), 0);
  control.Refresh();
  // Counted without processing events in between, so Refresh has to paint before it returns. The
  // same holds for SetPaint and SetViewFitWin below.
  EXPECT_EQ(paints.count(), 1);
  control.SetPaint(true);
  EXPECT_EQ(paints.count(), 2) << "setting Paint repaints by the rule";
  control.SetViewFitWin(true);
  EXPECT_EQ(paints.count(), 3);
}

TEST_F(ViewControlTest, FittingUsesTheWindowAndTheTextRows) {
  const auto frame = Ramp(1280, 1024);
  control.resize(640, 400);
  Show(frame, 1280, 1024);
  control.SetViewFitWin(true);
  // The smaller ratio wins: 640 / 1280 = 0.5 would fit the width, 400 / 1024 = 0.39 fits the
  // height too. With the info text visible its rows count as height, so the zoom shrinks further.
  EXPECT_DOUBLE_EQ(control.View().Zoom(), 400.0 / 1024);
  control.SetInfotextVisible(true);
  const int full = control.GetImageFullHeight();
  EXPECT_DOUBLE_EQ(control.View().Zoom(), 400.0 / full);
  control.SetViewZoom(2.0);
  EXPECT_DOUBLE_EQ(control.View().Zoom(), 800.0 / full) << "relative to the fitted size";
  control.SetViewFitWin(false);
  // Without fitting the zoom in use stops at 2000, yet the property returns the 5000 that was set,
  // so the two must not be taken for one another.
  control.SetViewZoom(5000);
  EXPECT_DOUBLE_EQ(control.View().Zoom(), 2000);
  EXPECT_EQ(control.GetViewZoom(), 5000);
}

TEST_F(ViewControlTest, CursorIndicesAbove12AreRefused) {
  EXPECT_FALSE(control.SetCursorShape(13));
  EXPECT_TRUE(control.SetCursorShape(9));
  EXPECT_EQ(control.cursor().shape(), Qt::SizeHorCursor);
  control.WaitCursorOn();
  EXPECT_EQ(control.cursor().shape(), Qt::WaitCursor);
  // A shape chosen while the wait cursor is on is stored but not shown. It appears once the wait
  // ends, as the cross cursor below.
  control.SetCursorShape(3);
  EXPECT_EQ(control.cursor().shape(), Qt::WaitCursor);
  control.WaitCursorOff();
  EXPECT_EQ(control.cursor().shape(), Qt::CrossCursor);
  control.WaitCursorOn();
  // Disabling the wait cursor while it is on ends it at once, without a call of WaitCursorOff.
  control.SetWaitCursorEnabled(false);
  EXPECT_EQ(control.cursor().shape(), Qt::CrossCursor);
}

TEST_F(ViewControlTest, ScreenshotsOfTheRampWithItsInfoText) {
  const auto frame = Ramp(640, 480);
  control.SetInfoText("Frame 17   12.03.2024 10:15:22.125", "Exposure 1000 us, 500 fps, 640 x 480");
  control.SetInfotextVisible(true);
  Show(frame, 640, 480);
  control.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
  EXPECT_FALSE(qv::ui::testing::Screenshot(&control, "pictor_ramp_zoom1").isEmpty());
  const QImage zoom1 = Render(control);
  const PictorRect image = control.View().ImageRect();
  // Column 320 has level 320 * 255 / 639 = 127 after truncation.
  EXPECT_EQ(zoom1.pixel(image.left + 320, image.top + 10), qRgb(127, 127, 127));
  EXPECT_EQ(zoom1.pixel(image.left + 2, control.View().FullRect().bottom - 2), qRgb(255, 255, 255))
      << "the text rows below the image, white";
  control.SetViewFitWin(true);
  EXPECT_FALSE(qv::ui::testing::Screenshot(&control, "pictor_ramp_fitted").isEmpty());
}

// A 64 x 48 mosaic (G R / B G from the picture's top) of four bars of 16
// columns: red, green, blue and light grey.
std::vector<uint8_t> Bars() {
  const QRgb colours[] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200), qRgb(200, 200, 200)};
  std::vector<uint8_t> frame(64 * 48);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      const QRgb c = colours[x / 16];
      // Even rows alternate green and red, odd rows blue and green. In the red bar this gives 30,
      // 200 on row 0 and 30, 30 on row 1, so just the red sites are bright.
      const int sample = y % 2 == 0 ? (x % 2 == 0 ? qGreen(c) : qRed(c)) : (x % 2 == 0 ? qBlue(c) : qGreen(c));
      frame[size_t(47 - y) * 64 + x] = uint8_t(sample);  // host memory: bottom row first
    }
  }
  return frame;
}

// The stretched copy at a whole zoom (each pixel repeated) and at a zoom
// below 1 that is no whole fraction (through a column table): the bars in
// their colours where the window shows their middle.
TEST_F(ViewControlTest, ScreenshotsOfABayerPictureZoomedInAndOut) {
  const auto frame = Bars();
  // Large enough that 64 x 5 = 320 columns still leave a strip on the left, which the last check
  // of the loop reads.
  control.resize(400, 300);
  ASSERT_TRUE(control.SetBayerPicture(reinterpret_cast<qintptr>(frame.data()), 64, 48, 8));
  control.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
  const QRgb colours[] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200), qRgb(200, 200, 200)};
  for (double zoom : {5.0, 0.7}) {
    SCOPED_TRACE(zoom);
    control.SetViewZoom(zoom);
    EXPECT_FALSE(qv::ui::testing::Screenshot(&control, zoom > 1 ? "pictor_bayer_zoom5" : "pictor_bayer_zoom0_7").isEmpty());
    const QImage shot = control.grab().toImage();
    const PictorRect image = control.View().ImageRect();
    for (int bar = 0; bar < 4; ++bar) {
      int x = 0, y = 0;
      // Column 8 of a 16 column bar, for example 40 for bar 2, has neighbours of its own bar on
      // both sides. The interpolated colour is then the exact bar colour, with nothing mixed in
      // from the next one.
      control.ImageToView(&x, &y, 16 * bar + 8, 24);
      EXPECT_EQ(shot.pixel(x, y), colours[bar]) << "bar " << bar;
    }
    EXPECT_EQ(shot.pixel(image.left - 1, image.top), Rgb(control.GetBackColor())) << "the strip left of it";
  }
}

TEST_F(ViewControlTest, DesignModeShowsTheWarningForANegativeLeft) {
  QWidget form;
  form.resize(420, 140);
  Pictor* placed = new Pictor(&form);
  // The negative left is what brings up the warning in design mode. The geometry is relative to
  // the form, which as the parent also owns and deletes the control.
  placed->setGeometry(-10, 10, 420, 120);
  placed->SetUserMode(false);
  QSignalSpy paints(placed, &Pictor::Paint);
  QImage image(placed->size(), QImage::Format_RGB32);
  placed->render(&image);
  EXPECT_EQ(image.pixel(200, 110), qRgb(255, 128, 128));
  EXPECT_EQ(paints.count(), 0) << "no events in design mode";
  bool text = false;
  for (int x = 5; x < 300 && !text; ++x) text = image.pixel(x, 12) == qRgb(0, 0, 64) || image.pixel(x, 13) == qRgb(0, 0, 64);
  // With the left edge back inside the form the warning gives way to the normal face, whose
  // background 0x00400000 is blue 0x40.
  placed->setGeometry(10, 10, 420, 120);
  placed->setWindowTitle("Pictor1");
  placed->SetBackColor(0x00400000);
  QImage normal(placed->size(), QImage::Format_RGB32);
  placed->render(&normal);
  EXPECT_EQ(normal.pixel(400, 110), qRgb(0, 0, 0x40));
  // Moved out again because the screenshot is meant to show the warning.
  placed->setGeometry(-10, 10, 420, 120);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_FALSE(qv::ui::testing::Screenshot(&form, "pictor_design_warning").isEmpty());
}

}  // namespace

namespace {

TEST_F(ViewControlTest, InHistogramModeALostSourceOrObjectDrawsTheEmptyPlot) {
  const auto frame = Ramp(64, 64);
  // Held by a pointer so that the test can destroy the source while the histogram control still
  // refers to it.
  auto source = std::make_unique<Pictor>();
  ASSERT_TRUE(source->SetColorPicture(reinterpret_cast<qintptr>(frame.data()), 64, 64, 8));
  control.resize(200, 100);
  control.SetHistogram(true);
  control.SetHistogramSource(source->GetlpCtrl());
  control.SetHistogramMode(Pictor::HISTOGRAM_LINE);
  control.SetHistogramLine(12345);  // no such line in the source
  QSignalSpy paints(&control, &Pictor::Paint);
  QImage image = Render(control);
  // The cross runs through the corners of the 200 x 100 plot, so (0, 0) lies on it. At column 100
  // a diagonal is near row 50, which leaves (100, 10) on the white ground.
  EXPECT_EQ(image.pixel(0, 0), qRgb(0xC0, 0, 0)) << "the cross in dark red";
  EXPECT_EQ(image.pixel(100, 10), qRgb(255, 255, 255));
  EXPECT_EQ(paints.count(), 1) << "the events of a paint come in histogram mode too";
  // The source goes: the plot never reads it.
  source.reset();
  // The control isn't told by the test that its source is gone. It has to notice this itself
  // during the paint and fall back to the same empty plot as for the missing line.
  image = Render(control);
  EXPECT_EQ(image.pixel(0, 0), qRgb(0xC0, 0, 0));
}

}  // namespace
