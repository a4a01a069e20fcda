// Regions and lines through the control's members, and the mouse: synthetic
// presses, moves and releases sent to a Pictor, its signals recorded.

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "Pictor.h"
#include "UiTest.h"

namespace {

using qv::ui::testing::UiTest;

// Each test begins with a 400 x 300 control that shows a 200 x 100 grey frame of level 50 and has
// no regions or lines. The helpers build Qt mouse events and hand them straight to the control, so
// a test can check signals and state as soon as a helper returns.
class MouseControlTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    control.resize(400, 300);
    frame.assign(size_t(200) * 100, 50);
    // The image is centred, (400 - 200) / 2 = 100 from the left and (300 - 100) / 2 = 100 from the
    // top. At zoom 1 a window point is therefore the image point plus (100, 100), which the tests
    // below use when they write window points directly.
    ASSERT_TRUE(control.SetColorPicture(reinterpret_cast<qintptr>(frame.data()), 200, 100, 8));
    // At zoom 1 the image lies at (100, 100) - (300, 200).
    ASSERT_EQ(control.View().ImageRect(), (PictorRect{100, 100, 300, 200}));
  }

  // The argument buttons is the state after the event, as Qt reports it: it holds the pressed
  // button on a press and no longer holds it on a release. sendEvent delivers at once and does not
  // take ownership, so the event can live on the stack.
  void Send(QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(point), QPointF(control.mapToGlobal(point)), button, buttons, modifiers);
    QCoreApplication::sendEvent(&control, &event);
  }
  void Press(QPoint p, Qt::MouseButton button = Qt::LeftButton) { Send(QEvent::MouseButtonPress, p, button, button); }
  void Release(QPoint p, Qt::MouseButton button = Qt::LeftButton) { Send(QEvent::MouseButtonRelease, p, button, Qt::NoButton); }
  // A move has no button that caused it, so a drag has to name the held buttons itself. Without
  // them the move is an ordinary hover.
  void Move(QPoint p, Qt::MouseButtons buttons = Qt::NoButton) { Send(QEvent::MouseMove, p, Qt::NoButton, buttons); }

  // Records the names of the signals in the order they came.
  std::vector<QString> order;
  // Call it once in a test, since a second call would connect every lambda again and double the
  // entries. Signals from setting up a gesture are recorded too, so tests clear order just before
  // the step they check.
  void Record() {
    QObject::connect(&control, &Pictor::RoiMouseMove, [this] { order.push_back("RoiMouseMove"); });
    QObject::connect(&control, &Pictor::MouseMoveUnder, [this] { order.push_back("MouseMoveUnder"); });
    QObject::connect(&control, &Pictor::RoiChanged, [this] { order.push_back("RoiChanged"); });
    QObject::connect(&control, &Pictor::LinePtMouseMove, [this] { order.push_back("LinePtMouseMove"); });
    QObject::connect(&control, &Pictor::LinePtChanged, [this] { order.push_back("LinePtChanged"); });
    QObject::connect(&control, &Pictor::MouseMove, [this] { order.push_back("MouseMove"); });
  }

  // The control is given the address of this memory, so the vector must not be resized while it is
  // the source. It is declared before control and is therefore destroyed after it. Tests that
  // write into it call RefreshImageBuffer afterwards.
  std::vector<uint8_t> frame;
  Pictor control;
};

TEST_F(MouseControlTest, RegionsAreNormalisedClampedAndReportedWhenSet) {
  // Negative sizes extend to the left and up from the given corner: 100 - 20 gives left 80 and 50
  // - 10 gives top 40, with sizes 20 and 10. Right and bottom are left + width and top + height,
  // so they come back as the original corner.
  const int roi = control.AddRoi(100, 50, -20, -10);
  ASSERT_NE(roi, 0);
  int l = 0, t = 0, w = 0, h = 0;
  control.GetRoi(roi, &l, &t, &w, &h);
  EXPECT_EQ(l, 80);
  EXPECT_EQ(t, 40);
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, 10);
  EXPECT_EQ(control.GetRoiRight(roi), 100);
  EXPECT_EQ(control.GetRoiBottom(roi), 50);
  QSignalSpy changed(&control, &Pictor::RoiChanged);
  // Left 5000 is clamped to 199, the last column of a picture 200 wide, and the signal carries the
  // clamped value rather than the requested one.
  control.SetRoi(roi, 5000, 0, 10, 10);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][1].toInt(), 199);
  EXPECT_EQ(control.GetRoiLeft(roi), 199);
  control.RoiMove(roi, 1, 2, 3, 4);
  EXPECT_EQ(changed.count(), 1) << "RoiMove fires nothing";
  control.SetRoiCaption(roi, "50 % grey");
  EXPECT_EQ(control.GetRoiCaption(roi), "50 % grey");
  EXPECT_EQ(control.GetRoiColor(roi), 0x00FF00u);
  EXPECT_TRUE(control.GetRoiVisible(roi));
  EXPECT_TRUE(control.GetRoiCaptionVisible(roi));
  EXPECT_FALSE(control.GetRoiActiveBorder(roi));
  EXPECT_EQ(control.LastErrorCode(), 0u);

  // An unknown id sets the error and writes zeros. The four variables still hold 80, 40, 20 and 10
  // from the first call, so a sum of 0 shows that they were overwritten.
  control.GetRoi(roi + 100, &l, &t, &w, &h);
  EXPECT_EQ(l + t + w + h, 0);
  EXPECT_EQ(control.LastErrorCode(), 0x800A0005u);
  EXPECT_EQ(control.LastErrorDescription(), "Roi nicht vorhanden!");
  control.DeleteRoi(roi);
  // Cleared so that the message checked below can come from GetRoiWidth and is not left over from
  // the failed GetRoi.
  control.ClearLastError();
  EXPECT_EQ(control.GetRoiWidth(roi), 0);
  EXPECT_EQ(control.LastErrorDescription(), "Roi nicht vorhanden!");
}

TEST_F(MouseControlTest, ARegionWithoutAPictureStaysUnclampedUntilOne) {
  Pictor empty;
  // With no picture there is nothing to clamp against, so even a negative left and a width of 5000
  // are kept. Setting the picture then clamps the stored region: left -10 becomes 0 and the right
  // edge, -10 + 5000 = 4990, becomes 200.
  const int roi = empty.AddRoi(-10, -10, 5000, 20);
  EXPECT_EQ(empty.GetRoiLeft(roi), -10);
  EXPECT_EQ(empty.GetRoiWidth(roi), 5000);
  ASSERT_TRUE(empty.SetColorPicture(reinterpret_cast<qintptr>(frame.data()), 200, 100, 8));
  EXPECT_EQ(empty.GetRoiLeft(roi), 0);
  EXPECT_EQ(empty.GetRoiRight(roi), 200);
}

TEST_F(MouseControlTest, LinesAreClampedAndTheirSettersChecked) {
  // The ends of a line are pixels, so x2 is clamped to 199, while the right edge of a region may
  // be 200, one past the last column.
  const int line = control.AddLinePt(-5, 10, 2000, 10);
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  control.GetLinePt(line, &x1, &y1, &x2, &y2);
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(x2, 199);
  EXPECT_EQ(y1, 10);
  // A refused value leaves the old one in place, here 0, and is reported through the error text
  // rather than a return value.
  control.SetLinePtTranslation(line, 3);
  EXPECT_EQ(control.LastErrorDescription(), QString::fromUtf8("Üngültiger Wert für Translation!"));
  EXPECT_EQ(control.GetLinePtTranslation(line), 0);
  QSignalSpy changed(&control, &Pictor::LinePtChanged);
  // A refused direction fires nothing. An accepted one fires LinePtChanged although the ends stay
  // as they were, so a listener can't take the signal as proof that the line moved.
  control.SetLinePtDirection(line, 5);
  EXPECT_EQ(control.LastErrorDescription(), QString::fromUtf8("Ungültige Richtung!"));
  EXPECT_EQ(changed.count(), 0);
  control.SetLinePtDirection(line, 2);
  EXPECT_EQ(control.GetLinePtDirection(line), 2);
  ASSERT_EQ(changed.count(), 1) << "with the unchanged ends";
  EXPECT_EQ(changed[0][3].toInt(), 199);
  // Both start at 7 so that a sum of 0 shows the outputs are cleared when the id is unknown.
  int x = 7, y = 7;
  control.ClearLastError();
  EXPECT_FALSE(control.GetLinePtPoint(line + 9, &x, &y));
  EXPECT_EQ(control.LastErrorDescription(), "LinePt nicht vorhanden!");
  EXPECT_EQ(x + y, 0);
}

TEST_F(MouseControlTest, SamplesAlongALineAreStoredCopiedAndSearched) {
  // A rise of 20 grey levels at column 107 of row 20.
  for (int x = 107; x < 200; ++x) frame[size_t(99 - 20) * 200 + x] = 70;
  control.RefreshImageBuffer();
  // Columns 100 to 119 are 20 pixels. The first stored sample is column 100 at level 50, the
  // second is 20 / 2 = 10 further on at column 110, which lies beyond the step at 107 and so reads
  // 70.
  const int line = control.AddLinePt(100, 20, 119, 20);
  ASSERT_TRUE(control.FillLinePtDataStructure(line, true, false));
  const auto* data = reinterpret_cast<const LinePtData*>(control.GetLinePtData(line));
  ASSERT_EQ(data->lPixelCount, 2) << "the initial pixel span keeps 2";
  EXPECT_EQ(data->pbBits[0], 50);
  EXPECT_EQ(data->pbBits[1], 70) << "sample n / 2";
  std::vector<uint8_t> buffer(2);
  // Both start at 9 so that the zeros after the refused copy are known to have been written by it.
  int count = 9, bits = 9;
  // A capacity of 1 is too small for two samples, and the call fails as a whole instead of copying
  // the first one. A capacity of exactly 2 is enough.
  EXPECT_FALSE(control.CopyLinePtData(line, reinterpret_cast<qintptr>(buffer.data()), 1, &count, &bits));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(bits, 0);
  EXPECT_TRUE(control.CopyLinePtData(line, reinterpret_cast<qintptr>(buffer.data()), 2, &count, &bits));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(bits, 8);
  EXPECT_EQ(buffer[1], 70);

  // Two samples at columns 100 and 110 could not place an edge at 107, so the span is changed
  // before the search. The threshold of 15 lies below the step of 20 grey levels, and translation
  // 1 accepts the rise from 50 to 70.
  control.SetLinePtPixelSpan(line, 0);
  control.SetLinePtGradient(line, 15);
  control.SetLinePtTranslation(line, 1);
  // Null outputs are accepted when just the answer is wanted. It is false here because the samples
  // were stored but no edge has been computed yet.
  EXPECT_FALSE(control.GetLinePtPoint(line, nullptr, nullptr));
  ASSERT_TRUE(control.LinePtCompute(line));
  int x = 0, y = 0;
  EXPECT_TRUE(control.GetLinePtPoint(line, &x, &y));
  EXPECT_EQ(x, 107);
  EXPECT_EQ(y, 20);
  // These are the ends the line already has, and setting them still drops the computed edge.
  control.SetLinePt(line, 100, 20, 119, 20);
  EXPECT_FALSE(control.GetLinePtPoint(line, &x, &y)) << "new ends invalidate the edge";
  // The same samples with translation 2 give no edge, since the line holds a rise and no other
  // step.
  control.SetLinePtTranslation(line, 2);
  EXPECT_FALSE(control.LinePtCompute(line));
  control.SetLinePt(line, 100, 20, 200, 20);
  EXPECT_EQ(control.GetLinePtX2(line), 199);
}

TEST_F(MouseControlTest, ALeftDragOnThePicturePansWithoutMouseMove) {
  Record();
  QSignalSpy moved(&control, &Pictor::ImageMoved);
  // Puts the mouse over the picture before the gesture. Whatever this hover fires is dropped by
  // the clear, while the ImageMoved spy keeps counting, so its final 1 also shows that hovering
  // doesn't pan.
  Move(QPoint(151, 151));
  order.clear();
  Press(QPoint(150, 150));
  Move(QPoint(160, 155), Qt::LeftButton);
  Release(QPoint(160, 155));
  // The drag covers (10, 5) window pixels and at zoom 1 the image follows exactly, from (100, 100)
  // to (110, 105).
  EXPECT_EQ(control.View().ImageRect().left, 110);
  EXPECT_EQ(control.View().ImageRect().top, 105);
  EXPECT_EQ(moved.count(), 1);
  EXPECT_EQ(order, std::vector<QString>{});
  EXPECT_FALSE(control.Tracker().Dragging());
}

TEST_F(MouseControlTest, FastZoomedMovePansFasterThanTheMouse) {
  // Three pixels of mouse travel move the image 60 pixels at zoom 40, which is 20 for each one,
  // but 3 pixels at zoom 0.5, where it follows one to one.
  for (auto [zoom, expected] : {std::pair{40.0, 60}, std::pair{0.5, 3}}) {
    SCOPED_TRACE(zoom);
    control.SetViewZoom(zoom);
    // The first round leaves the image panned, so each round is centred again before its starting
    // position is read.
    control.SetViewCenter(true);
    const int left = control.View().ImageRect().left;
    const QPoint start = zoom > 1 ? QPoint(200, 150) : QPoint(200, 150);
    Press(start);
    Move(start + QPoint(3, 0), Qt::LeftButton);
    Release(start + QPoint(3, 0));
    EXPECT_EQ(control.View().ImageRect().left, left + expected);
  }
}

TEST_F(MouseControlTest, MovesWithinOneImagePixelFireOneMouseMove) {
  control.SetViewZoom(8.0);
  QSignalSpy moves(&control, &Pictor::MouseMove);
  int x = 0, y = 0;
  control.ImageToView(&x, &y, 13, 9);  // the centre of pixel (13, 9)
  // At zoom 8 an image pixel covers 8 x 8 window pixels, so 4 back from its centre is its top left
  // corner. Offsets 0 to 7 across and 0 to 2 down stay inside that square and give one signal;
  // offset 8 enters column 14 and gives the second.
  const QPoint corner(x - 4, y - 4);
  for (int i = 0; i < 8; ++i) Move(corner + QPoint(i, i % 3));
  ASSERT_EQ(moves.count(), 1);
  EXPECT_EQ(moves[0][2].toInt(), 13);
  EXPECT_EQ(moves[0][3].toInt(), 9);
  EXPECT_EQ(MouseTracker::LastReportedX(), 13);
  Move(corner + QPoint(8, 0));
  EXPECT_EQ(moves.count(), 2);
}

TEST_F(MouseControlTest, ARightPressOnARegionSendsItBelowAndDraggingThenPans) {
  const int below = control.AddRoi(10, 10, 100, 60);
  const int top = control.AddRoi(20, 20, 50, 30);
  QSignalSpy down(&control, &Pictor::RoiMouseDown);
  // Window (140, 135) is image (40, 35). It lies in both regions, and the one added later is hit.
  Move(QPoint(140, 135));  // inside both, the top one hovered
  EXPECT_EQ(control.Tracker().HoveredRoi(), top);
  Press(QPoint(140, 135), Qt::RightButton);
  ASSERT_EQ(down.count(), 1);
  EXPECT_EQ(down[0][0].toInt(), top);
  EXPECT_EQ(down[0][1].toInt(), 2);
  EXPECT_EQ(control.Regions().front()->Id(), top) << "drawn first now";
  // The right press selects the region for the signal and the reordering but doesn't grab it. That
  // is why the following move pans the image and leaves the region's image coordinates alone.
  EXPECT_EQ(control.Tracker().GrabbedRoi(), 0);
  QSignalSpy moved(&control, &Pictor::ImageMoved);
  Move(QPoint(150, 135), Qt::RightButton);
  EXPECT_EQ(moved.count(), 1);
  EXPECT_EQ(control.GetRoiLeft(top), 20) << "the region stays";
  Release(QPoint(150, 135), Qt::RightButton);
  EXPECT_NE(below, 0);
}

TEST_F(MouseControlTest, ARightPressOutsideThePictureRecentres) {
  // Moves the picture off centre, so that there is something to undo. The spy comes after this
  // line because setting ViewCX fires ImageMoved itself.
  control.SetViewCX(20);
  QSignalSpy moved(&control, &Pictor::ImageMoved);
  Press(QPoint(5, 5), Qt::RightButton);
  EXPECT_TRUE(control.GetViewCenter());
  EXPECT_EQ(moved.count(), 1);
  Release(QPoint(5, 5), Qt::RightButton);
}

TEST_F(MouseControlTest, WithHandleMouseFalseWindowCoordinatesArePassedOn) {
  control.SetHandleMouse(false);
  // Histogram mode silences the handled mouse, as the next test shows. Signals arriving here show
  // that HandleMouse false takes precedence over it.
  control.SetHistogram(true);
  QSignalSpy moves(&control, &Pictor::MouseMove);
  QSignalSpy downs(&control, &Pictor::MouseDown);
  QSignalSpy ups(&control, &Pictor::MouseUp);
  Move(QPoint(3, 4));
  Move(QPoint(3, 4));
  // The arguments are button, modifier state, x and y. The middle button arrives as 4 and the
  // right one as 2, and Shift with Alt combines to 5. Coordinates are those of the window, with no
  // image offset subtracted.
  Send(QEvent::MouseButtonPress, QPoint(7, 8), Qt::MiddleButton, Qt::MiddleButton, Qt::ShiftModifier | Qt::AltModifier);
  Release(QPoint(9, 10), Qt::RightButton);
  ASSERT_EQ(moves.count(), 2) << "no suppression of repeated positions";
  EXPECT_EQ(moves[0][2].toInt(), 3);
  EXPECT_EQ(moves[0][3].toInt(), 4);
  ASSERT_EQ(downs.count(), 1);
  EXPECT_EQ(downs[0][0].toInt(), 4);
  EXPECT_EQ(downs[0][1].toInt(), 5);
  EXPECT_EQ(downs[0][2].toInt(), 7);
  ASSERT_EQ(ups.count(), 1);
  EXPECT_EQ(ups[0][0].toInt(), 2);
}

TEST_F(MouseControlTest, InHistogramModeTheHandledMouseFiresNothing) {
  control.SetHistogram(true);
  QSignalSpy downs(&control, &Pictor::MouseDown);
  QSignalSpy moves(&control, &Pictor::MouseMove);
  Press(QPoint(150, 150));
  Move(QPoint(170, 170), Qt::LeftButton);
  Release(QPoint(170, 170));
  EXPECT_EQ(downs.count() + moves.count(), 0);
  // The left edge still has its starting value of 100, so the drag didn't pan either.
  EXPECT_EQ(control.View().ImageRect().left, 100);
}

TEST_F(MouseControlTest, DraggingARegionFiresItsEventsInOrder) {
  const int roi = control.AddRoi(20, 20, 40, 30);  // window (120, 120) - (159, 149)
  Record();
  QSignalSpy changed(&control, &Pictor::RoiChanged);
  // Window (140, 135) is image (40, 35), well inside the region, so the press grabs it as a whole
  // with hit code 0. The move by (5, 2) then takes left and top from 20, 20 to 25, 22 and keeps
  // the width of 40.
  Press(QPoint(140, 135));
  EXPECT_EQ(control.Tracker().GrabbedRoi(), roi);
  EXPECT_EQ(control.Tracker().HitCode(), 0);
  order.clear();
  Move(QPoint(145, 137), Qt::LeftButton);
  EXPECT_EQ(order, (std::vector<QString>{"RoiMouseMove", "MouseMoveUnder", "RoiChanged"}));
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][1].toInt(), 25);
  EXPECT_EQ(changed[0][2].toInt(), 22);
  // The host may delete a region from its own code while the mouse holds it. The tracker must then
  // let go at the next move, and no release is needed for the drag to end.
  EXPECT_EQ(changed[0][3].toInt(), 40);
  // Deleted by the host mid-drag: the next move ends the drag.
  control.DeleteRoi(roi);
  Move(QPoint(150, 140), Qt::LeftButton);
  EXPECT_FALSE(control.Tracker().Dragging());
  EXPECT_EQ(control.Tracker().GrabbedRoi(), 0);
}

TEST_F(MouseControlTest, DraggingTheHandleLinesEndMovesItOnlySideways) {
  const int line = control.AddLinePt(20, 20, 80, 20);
  control.SetHandleLinePt(line);
  int x = 0, y = 0;
  control.ImageToView(&x, &y, 80, 20);
  // Pressing on the second end gives hit code 5. The move by (5, 7) changes x2 from 80 to 85 and
  // its vertical part is dropped, so the line stays level.
  Press(QPoint(x, y));
  EXPECT_EQ(control.Tracker().HitCode(), 5);
  Move(QPoint(x + 5, y + 7), Qt::LeftButton);
  Release(QPoint(x + 5, y + 7));
  EXPECT_EQ(control.GetLinePtX2(line), 85);
  EXPECT_EQ(control.GetLinePtY2(line), 20);
  // As a whole it moves freely.
  control.ImageToView(&x, &y, 50, 20);
  // Column 50 lies between the ends, now 20 and 85, so the press takes the whole line with hit
  // code 1. Here the vertical part counts and 20 + 4 gives row 24.
  Press(QPoint(x, y));
  EXPECT_EQ(control.Tracker().HitCode(), 1);
  Move(QPoint(x + 1, y + 4), Qt::LeftButton);
  Release(QPoint(x + 1, y + 4));
  EXPECT_EQ(control.GetLinePtY1(line), 24);
}

TEST_F(MouseControlTest, AnInvisibleRegionIsNeverHit) {
  const int roi = control.AddRoi(20, 20, 40, 30);
  control.SetRoiVisible(roi, false);
  QSignalSpy roiDown(&control, &Pictor::RoiMouseDown);
  QSignalSpy down(&control, &Pictor::MouseDown);
  // Window (120, 120) is image (20, 20), the region's own corner. With the region hidden the press
  // falls through to the picture, and MouseDown reports the image coordinate 20, not the window's
  // 120.
  Press(QPoint(120, 120));
  Release(QPoint(120, 120));
  EXPECT_EQ(roiDown.count(), 0);
  ASSERT_EQ(down.count(), 1);
  EXPECT_EQ(down[0][2].toInt(), 20);
}

}  // namespace

namespace {

TEST_F(MouseControlTest, RegionsAndLinesAreDrawnOverThePicture) {
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) frame[size_t(y) * 200 + x] = uint8_t(40 + x / 2);
  }
  control.RefreshImageBuffer();
  control.resize(440, 240);
  control.SetViewZoom(2.0);
  const int roi = control.AddRoi(10, 10, 80, 40);
  control.SetRoiCaption(roi, "Histogram Source");
  control.SetRoiColor(roi, 0x0000FF);
  const int active = control.AddRoi(120, 60, 60, 30);
  control.SetRoiActiveBorder(active, true);
  const int line = control.AddLinePt(20, 70, 180, 70);
  control.SetLinePtLines(line, 3);
  control.SetLinePtLineSpace(line, 4);
  control.SetLinePtActiveLine(line, true);
  control.SetLinePtColor(line, 0x00FFFF);
  control.SetLinePtPixelSpan(line, 0);
  control.SetLinePtGradient(line, 20);
  // Gives the line an edge to find. Level 40 + 99 / 2 = 89 at column 99 jumps to 250 at column
  // 100, far above the threshold of 20, whereas the ramp itself rises by at most 1 from one column
  // to the next.
  for (int x = 100; x < 200; ++x) frame[size_t(99 - 70) * 200 + x] = 250;
  control.RefreshImageBuffer();
  ASSERT_TRUE(control.LinePtCompute(line));
  QImage image(control.size(), QImage::Format_RGB32);
  control.render(&image);
  int x = 0, y = 0;
  control.ImageToView(&x, &y, 50, 70);
  // Control colours hold red in the lowest byte, so 0x00FFFF is red plus green, yellow, and
  // 0x0000FF below is pure red.
  EXPECT_EQ(image.pixel(x, y), qRgb(255, 255, 0)) << "the line in its colour";
  control.ImageToView(&x, &y, 10, 30);
  const PictorRect rect = control.View().ImageRect();
  // At zoom 2 the region's left edge, column 10, starts 20 window pixels into the image.
  // ImageToView gives a point within the enlarged pixel, so just its y is used; row 30 lies
  // between the region's top 10 and bottom 50.
  EXPECT_EQ(image.pixel(rect.left + 20, y), qRgb(255, 0, 0)) << "the region's left edge";
  control.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
  EXPECT_FALSE(qv::ui::testing::Screenshot(&control, "pictor_regions_lines").isEmpty());
}

}  // namespace
