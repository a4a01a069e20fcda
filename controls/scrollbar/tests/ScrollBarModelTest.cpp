// The scroll bar's logic without a window: value and thumb place both ways
// with mirroring, property writes, keys, track clicks, thumb drags with the
// dead zone, the resize layout, the persisted properties, the design-mode
// notices, the faults the mouse handlers skip, and wide ranges.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "ScrollBarModel.h"

namespace {

struct RecordingEvents : ScrollBarModel::Events {
  void ValueChanged(int32_t newValue) override {
    values.push_back(newValue);
    if (onValueChanged) onValueChanged(newValue);
  }
  void PropertyChanged() override { ++notices; }
  void ImagesChanged() override {}
  void HandleToolTipText() override { ++toolTips; }
  void ProcessEvents() override { ++processed; }

  std::vector<int32_t> values;
  std::function<void(int32_t)> onValueChanged;
  int notices = 0;
  int toolTips = 0;
  int processed = 0;
};

// A vertical bar 0..10 on a track 3000 twips long (an inner width of 255).
class ScrollBarModelTest : public ::testing::Test {
 protected:
  void SetUp() override { model.Resize(255, 3000); }
  double Top() const { return model.Image(0).top; }
  double Left() const { return model.Image(3).left; }
  void Write(int32_t value) { model.setPropertyValue(value); }

  RecordingEvents events;
  ScrollBarModel model{events};
};

TEST_F(ScrollBarModelTest, ANewInstanceHasThePartsDefaults) {
  EXPECT_EQ(model.Max(), 10);
  EXPECT_EQ(model.Min(), 0);
  EXPECT_EQ(model.getPropertyValue(), 0);
  EXPECT_EQ(model.SmallChange(), 1);
  EXPECT_EQ(model.LargeChange(), 5);
  EXPECT_EQ(model.Increasing(), ScrollBarModel::Normal);
  EXPECT_EQ(model.Orientation(), ScrollBarModel::ccOrientationVertical);
  EXPECT_EQ(model.ToolTipText(), QString());
  EXPECT_TRUE(model.Enabled());
  EXPECT_FALSE(model.ThumbBusy());
  EXPECT_FALSE(model.TrackBusy());
  EXPECT_EQ(model.Image(0).height, 300);
  EXPECT_EQ(model.Image(3).width, 300);
}

TEST_F(ScrollBarModelTest, ValuesAndThumbPlacesConvertBothWaysWithMirroring) {
  // Vertical and Normal: Max at the top, Min at the bottom.
  struct Case {
    int32_t value;
    double top;
  };
  for (const Case& c : {Case{0, 2790}, Case{10, -120}, Case{5, 1335}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(model.ConvertValue2BarPos(c.value), c.value);
    EXPECT_EQ(Top(), c.top);
    EXPECT_EQ(model.ConvertBarPos2Value(), c.value);
  }
  // Horizontal Normal and vertical inverse are not mirrored.
  model.SetOrientation(ScrollBarModel::ccOrientationHorizontal);
  model.Resize(3000, 255);
  model.ConvertValue2BarPos(0);
  EXPECT_EQ(Left(), -120);
  model.ConvertValue2BarPos(10);
  EXPECT_EQ(Left(), 2790);
  model.SetIncreasing(ScrollBarModel::inverse);
  model.ConvertValue2BarPos(0);
  EXPECT_EQ(Left(), 2790) << "horizontal inverse is mirrored";
  model.SetOrientation(ScrollBarModel::ccOrientationVertical);
  model.Resize(255, 3000);
  model.ConvertValue2BarPos(0);
  EXPECT_EQ(Top(), -120);
  EXPECT_EQ(model.ConvertBarPos2Value(), 0);
}

TEST_F(ScrollBarModelTest, AWrittenValueIsClampedMovesTheThumbAndRaisesNothing) {
  model.SetMin(3);
  Write(3 - 5);
  EXPECT_EQ(model.getPropertyValue(), 3);
  EXPECT_EQ(Top(), 2790) << "the Min end is the bottom";
  Write(99);
  EXPECT_EQ(model.getPropertyValue(), 10);
  EXPECT_EQ(Top(), -120);
  EXPECT_TRUE(events.values.empty());
  // A value outside the range is returned clamped; the argument is left.
  int32_t barValue = -7;
  EXPECT_EQ(model.ConvertValue2BarPos(barValue), 3);
  EXPECT_EQ(barValue, -7);
}

TEST_F(ScrollBarModelTest, KeysStepTheValueAndEveryKeyRaisesTheEvent) {
  Write(5);
  std::vector<int32_t> seenDuring;
  events.onValueChanged = [&](int32_t) { seenDuring.push_back(model.getPropertyValue()); };
  model.KeyDown(ScrollBarModel::kKeyUp);
  EXPECT_EQ(model.getPropertyValue(), 6);
  EXPECT_LT(Top(), 1335) << "Up moves the thumb up";
  model.KeyDown('A');
  model.KeyDown(ScrollBarModel::kKeyPageDown);
  model.KeyDown(ScrollBarModel::kKeyLeft);
  model.KeyDown(ScrollBarModel::kKeyPageUp);
  model.KeyDown(ScrollBarModel::kKeyRight);
  model.KeyDown(ScrollBarModel::kKeyDown);
  EXPECT_EQ(events.values, (std::vector<int32_t>{6, 6, 1, 0, 5, 6, 5}));
  // A key writes the stepped value first, then raises the event.
  EXPECT_EQ(seenDuring, events.values);
  // At the end the step stops at Max.
  model.SetLargeChange(50);
  model.KeyDown(ScrollBarModel::kKeyPageUp);
  EXPECT_EQ(events.values.back(), 10);
}

TEST_F(ScrollBarModelTest, ATrackClickSnapsToTheStepAndRaisesTheValueThere) {
  std::vector<int32_t> seenDuring;
  events.onValueChanged = [&](int32_t) { seenDuring.push_back(model.getPropertyValue()); };
  // step round(2910 / 10) = 291, p = round(990 / 291) x 291 = 873, centre 903.
  model.TrackMouse(990);
  EXPECT_EQ(Top(), 753);
  EXPECT_EQ(model.Image(1).top, 753);
  EXPECT_EQ(model.Image(2).top, 753);
  ASSERT_EQ(events.values, (std::vector<int32_t>{7}));
  EXPECT_EQ(model.getPropertyValue(), 7);
  // Near the ends the centre stops at 30 and at L - 60.
  model.TrackMouse(10);
  EXPECT_EQ(Top(), 30 - 150);
  model.TrackMouse(2990);
  EXPECT_EQ(Top(), 2940 - 150);
  EXPECT_EQ(events.values, (std::vector<int32_t>{7, 10, 0}));
  EXPECT_EQ(seenDuring, (std::vector<int32_t>{0, 7, 10})) << "a handler sees the value before";
  EXPECT_FALSE(model.TrackBusy());
}

TEST_F(ScrollBarModelTest, AThumbDragSnapsClampsAndKeepsItsDeadZone) {
  Write(5);  // Top 1335, centre 150 into the piece
  // Within 5 twips of the centre nothing moves and nothing is raised.
  for (double m : {145.0, 150.0, 155.0}) model.ThumbMouse(m);
  EXPECT_TRUE(events.values.empty());
  EXPECT_EQ(Top(), 1335);
  EXPECT_EQ(events.processed, 3) << "pending messages are processed in every case";
  // Half a thumb down: p = 1635 -> 1746 (step 291) -> 1596 -> 1626.
  model.ThumbMouse(300);
  EXPECT_EQ(Top(), 1626);
  EXPECT_EQ(model.Image(2).top, 1626);
  ASSERT_EQ(events.values, (std::vector<int32_t>{4}));
  // Just outside the dead zone the event comes even when the snap keeps
  // the place.
  Write(5);
  model.ThumbMouse(156);
  EXPECT_EQ(Top(), 1335);
  EXPECT_EQ(events.values, (std::vector<int32_t>{4, 5}));
  // Far beyond either end the thumb stops at its end places.
  model.ThumbMouse(-5000);
  EXPECT_EQ(Top(), -120);
  model.ThumbMouse(9000);
  EXPECT_EQ(Top(), 2790);
  EXPECT_EQ(events.values, (std::vector<int32_t>{4, 5, 10, 0}));
  EXPECT_FALSE(model.ThumbBusy());
}

TEST_F(ScrollBarModelTest, DisabledKeysAndClicksDoNothingButTheThumbStillDrags) {
  Write(5);
  model.SetEnabled(false);
  model.KeyDown(ScrollBarModel::kKeyUp);
  model.KeyDown('A');
  model.TrackMouse(990);
  EXPECT_TRUE(events.values.empty());
  EXPECT_EQ(Top(), 1335);
  model.ThumbMouse(300);
  EXPECT_EQ(events.values, (std::vector<int32_t>{4}));
}

TEST_F(ScrollBarModelTest, TheBusyFlagsKeepTheMouseHandlersFromReentering) {
  int nested = 0;
  events.onValueChanged = [&](int32_t) {
    if (nested++ > 0) return;
    EXPECT_TRUE(model.TrackBusy());
    model.TrackMouse(2000);
  };
  model.TrackMouse(990);
  EXPECT_EQ(events.values.size(), 1u);
  nested = 0;
  events.onValueChanged = [&](int32_t) {
    if (nested++ > 0) return;
    EXPECT_TRUE(model.ThumbBusy());
    model.ThumbMouse(0);
  };
  model.ThumbMouse(300);
  EXPECT_EQ(events.values.size(), 2u);
  EXPECT_EQ(events.processed, 1) << "the nested call returned before processing";
}

TEST_F(ScrollBarModelTest, PropertyWritesStoreWithoutChecksAndLeaveTheThumb) {
  Write(5);
  model.SetMin(20);
  model.SetMax(-4);
  model.SetIncreasing(ScrollBarModel::inverse);
  model.SetOrientation(ScrollBarModel::ccOrientationVertical);
  model.SetSmallChange(-3);
  EXPECT_EQ(model.Min(), 20);
  EXPECT_EQ(model.Max(), -4);
  EXPECT_EQ(model.SmallChange(), -3);
  EXPECT_EQ(Top(), 1335);
  EXPECT_EQ(model.getPropertyValue(), 5) << "a value outside the range waits for the next write";
  // The orientation layout shows one thumb.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(model.ImageVisible(i), i < 3) << i;
  model.SetOrientation(ScrollBarModel::ccOrientationHorizontal);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(model.ImageVisible(i), i >= 3) << i;
  EXPECT_EQ(Top(), 1335);
  model.SetToolTipText("Position");
  EXPECT_EQ(events.toolTips, 1);
}

TEST_F(ScrollBarModelTest, TheResizeLaysThePiecesAcrossTheTrack) {
  model.Resize(1000, 3065);
  struct Piece {
    int index;
    double left, width;
  };
  for (const Piece& p : {Piece{0, 0, 156}, Piece{1, 156, 624}, Piece{2, 780, 556}}) {
    SCOPED_TRACE(p.index);
    EXPECT_EQ(model.Image(p.index).left, p.left);
    EXPECT_EQ(model.Image(p.index).width, p.width);
    EXPECT_EQ(model.Image(p.index).height, 300) << "the size along the axis stays";
  }
  // w = round(3000 / 6) = 500
  EXPECT_EQ(model.Image(3).top, 0);
  EXPECT_EQ(model.Image(3).height, 500);
  EXPECT_EQ(model.Image(4).top, 500);
  EXPECT_EQ(model.Image(4).height, 2000);
  EXPECT_EQ(model.Image(5).top, 2500);
  EXPECT_EQ(model.Image(5).height, 900);
  EXPECT_EQ(model.Image(3).width, 300);
  EXPECT_EQ(model.Track().width, 1000);
  EXPECT_EQ(model.Track().height, 3065);
  // Halves round to the even neighbour: (80 - 65) / 6 = 2.5 -> 2.
  model.Resize(80, 3000);
  EXPECT_EQ(model.Image(0).width, 2);
}

TEST_F(ScrollBarModelTest, OnlyValuesOtherThanTheDefaultsArePersisted) {
  QVariantMap bag;
  model.WriteProperties(bag);
  EXPECT_TRUE(bag.isEmpty());
  model.SetMax(20);
  model.WriteProperties(bag);
  EXPECT_EQ(bag.keys(), QStringList{"Max"});
  EXPECT_EQ(bag["Max"].toInt(), 20);
  model.SetMin(-1);
  model.SetSmallChange(2);
  model.SetLargeChange(6);
  model.SetIncreasing(ScrollBarModel::inverse);
  model.SetOrientation(ScrollBarModel::ccOrientationHorizontal);
  model.SetToolTipText("Tip");
  model.SetEnabled(false);
  model.WriteProperties(bag);
  EXPECT_EQ(bag.size(), 8);
  EXPECT_EQ(bag["Orientation"].toInt(), 0);
  EXPECT_EQ(bag["Enabled"].toBool(), false);

  // Reading takes each missing one as its default and lays out anew.
  RecordingEvents otherEvents;
  ScrollBarModel other{otherEvents};
  other.SetOrientation(ScrollBarModel::ccOrientationHorizontal);
  other.SetMax(77);
  other.ReadProperties(QVariantMap{});
  EXPECT_EQ(other.Max(), 10);
  EXPECT_EQ(other.Orientation(), ScrollBarModel::ccOrientationVertical);
  EXPECT_TRUE(other.ImageVisible(0));
  EXPECT_FALSE(other.ImageVisible(3));
  EXPECT_EQ(otherEvents.toolTips, 1);
  other.ReadProperties(bag);
  EXPECT_EQ(other.Min(), -1);
  EXPECT_EQ(other.LargeChange(), 6);
  EXPECT_EQ(other.ToolTipText(), "Tip");
  EXPECT_FALSE(other.Enabled());
  EXPECT_TRUE(other.ImageVisible(3));
  EXPECT_EQ(otherEvents.toolTips, 2);
}

TEST_F(ScrollBarModelTest, InDesignModeEveryWriteNotifiesTheHostInUserModeNone) {
  auto writeAll = [this] {
    model.SetMax(11);
    model.SetMin(1);
    model.SetSmallChange(2);
    model.SetLargeChange(3);
    model.SetIncreasing(1);
    model.SetOrientation(0);
    model.SetToolTipText("x");
    model.SetEnabled(false);
    Write(4);
  };
  writeAll();
  EXPECT_EQ(events.notices, 0);
  model.SetUserMode(false);
  writeAll();
  EXPECT_EQ(events.notices, 9);
}

TEST_F(ScrollBarModelTest, NoRangeOrNoUsableTrackPutsTheThumbAtTheMinEnd) {
  model.SetMin(4);
  model.SetMax(4);
  Write(9);
  EXPECT_EQ(model.getPropertyValue(), 4);
  EXPECT_EQ(Top(), 2790) << "mirrored: the bottom";
  EXPECT_EQ(model.ConvertBarPos2Value(), 4);
  model.TrackMouse(990);
  model.ThumbMouse(0);
  EXPECT_EQ(events.values, (std::vector<int32_t>{4, 4}));
  model.SetIncreasing(ScrollBarModel::inverse);
  Write(4);
  EXPECT_EQ(Top(), -120);
  // A track of 90 twips has no usable length.
  model.SetMax(10);
  model.Resize(255, 90);
  Write(7);
  EXPECT_EQ(Top(), -120);
  EXPECT_EQ(model.ConvertBarPos2Value(), 4);
}

TEST_F(ScrollBarModelTest, WideRangesGiveInRangeValuesFromKeysAndClicks) {
  // 0 .. 100000000 on 3000 twips: (Max - Min) x p needs more than 32 bits.
  model.SetMax(100000000);
  model.TrackMouse(1500);
  // No snapping (step 0): centre 1530, p 1500, v round(1e8 x 1500 / 2910),
  // mirrored.
  EXPECT_EQ(Top(), 1380);
  ASSERT_EQ(events.values.size(), 1u);
  EXPECT_EQ(events.values[0], 100000000 - 51546392);
  Write(50000000);
  model.KeyDown(ScrollBarModel::kKeyUp);
  EXPECT_EQ(events.values.back(), 50000000) << "one step is less than a twip: the thumb keeps its place";
  model.ThumbMouse(0);
  EXPECT_EQ(events.values.size(), 3u);
  EXPECT_GE(events.values.back(), 0);
  EXPECT_LE(events.values.back(), 100000000);
  // The full 32-bit range, and a step beyond it.
  model.SetMin(INT_MIN);
  model.SetMax(INT_MAX);
  model.SetLargeChange(INT_MAX);
  Write(INT_MAX);
  model.KeyDown(ScrollBarModel::kKeyPageUp);
  EXPECT_EQ(model.getPropertyValue(), INT_MAX);
  Write(INT_MIN);
  model.KeyDown(ScrollBarModel::kKeyPageDown);
  EXPECT_EQ(model.getPropertyValue(), INT_MIN);
  // v = round((2^32 - 1) x 1500 / 2910 - 2^31) = 66417020, mirrored.
  model.TrackMouse(1500);
  EXPECT_EQ(events.values.back(), -66417021);
}

TEST_F(ScrollBarModelTest, PositionsBeyondSixteenBitsAreSkippedByTheMouseHandlers) {
  // On a track 45000 twips long a click at 40000 does not fit 16 bits: p
  // stays 0, so the centre goes to the start (the Max end).
  model.Resize(255, 45000);
  model.TrackMouse(40000);
  EXPECT_EQ(Top(), -120);
  EXPECT_EQ(events.values, (std::vector<int32_t>{10}));
  // The thumb at 35000: the drag's t + m does not fit either.
  model.SetImage(0, {0, 35000, 43, 300});
  model.ThumbMouse(0);
  EXPECT_EQ(Top(), -120);
  EXPECT_EQ(events.values.size(), 2u);
  // -32768 itself fits 16 bits. A thumb of 65596 twips at 0 on a 3000-twip
  // track, no snapping (step round(2910 / 100000) = 0), pressed 30 into it:
  // p = 30, p - s / 2 = 30 - 32798 = -32768 is kept, which is not below
  // 30 - s / 2 = -32768 but below 3000 - 32798 - 60 = -29858, so the thumb
  // goes to p + 30 = -32738 (a refused -32768 would leave p at 30 and the
  // thumb at -29858).
  model.Resize(255, 3000);
  model.SetMax(100000);
  model.SetImage(0, {0, 0, 43, 65596});
  model.ThumbMouse(30);
  EXPECT_EQ(Top(), -32738);
  EXPECT_EQ(events.values.size(), 3u);
}

}  // namespace
