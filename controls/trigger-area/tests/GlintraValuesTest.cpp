// The image-trigger area model's value boxes, sliders and picture
// comparison on a headless surface: the key filter, the area boxes and the
// width rule, the threshold and release boxes, the sliders' change
// handling, and the reference picture with its comparison pictures.

#include <gtest/gtest.h>

#include "HeadlessSurface.h"
#include "UiTest.h"

namespace {

using qv::ui::testing::UiTest;
using Box = GlintraSurface::Box;

const QString kNoOriginal = "No original picture saved.";

class GlintraValuesTest : public UiTest {
 protected:
  GlintraModel& model() { return g.model; }
  HeadlessSurface& surface() { return g.surface; }
  std::vector<std::string>& log() { return g.events.log; }
  std::vector<int32_t> Area() {
    const auto& a = g.model.GetArea();
    return {a.left, a.top, a.width, a.height};
  }
  void SetArea(int32_t left, int32_t top, int32_t width, int32_t height, int32_t release = 1) {
    model().SetPadSize(6800, 5520);
    ASSERT_EQ(model().SetGlintraSettings({left, top, width, height, 10, release}), 0);
    log().clear();
  }
  // A box typed into as the user does: its new text, then the loss of the
  // focus.
  void Leave(Box box, const QString& text) {
    surface().SetBoxText(box, text);
    model().BoxLostFocus(box);
  }
  // The host's hand-over of one picture: RequestBuffer, the bytes, then
  // PixelBufferFilled with the picture's kind.
  int32_t HandOver(int32_t state, uint8_t fill, const std::vector<std::pair<int, uint8_t>>& bytes = {}) {
    uint8_t* address = nullptr;
    int32_t size = 0;
    model().RequestBuffer(address, size);
    EXPECT_NE(address, nullptr);
    for (int32_t i = 0; i < size; ++i) address[i] = fill;
    for (const auto& [index, value] : bytes) address[index] = value;
    return model().PixelBufferFilled(state);
  }
  // The last `n` events.
  std::vector<std::string> Last(size_t n) {
    return std::vector<std::string>(log().end() - std::ptrdiff_t(std::min(n, log().size())), log().end());
  }

  HeadlessGlintra g;
};

TEST_F(GlintraValuesTest, TheKeyFilterPassesDigitsAndBackspaceAndAppliesOnEnter) {
  SetArea(100, 50, 200, 100);
  for (Box box : {GlintraSurface::kTxtLeft, GlintraSurface::kTxtThresholdValue}) {
    for (int16_t key : {int16_t('0'), int16_t('9'), int16_t(8)}) {
      int16_t k = key;
      model().BoxKeyPress(box, k);
      EXPECT_EQ(k, key) << "passes";
    }
    for (int16_t key : {int16_t('a'), int16_t('-'), int16_t('.'), int16_t(' '), int16_t(27)}) {
      int16_t k = key;
      model().BoxKeyPress(box, k);
      EXPECT_EQ(k, 0) << "dropped " << key;
    }
  }
  EXPECT_TRUE(log().empty());
  // Enter applies the box as its focus loss does and is not handed on.
  surface().boxes[GlintraSurface::kTxtLeft] = "5";
  int16_t enter = 13;
  model().BoxKeyPress(GlintraSurface::kTxtLeft, enter);
  EXPECT_EQ(enter, 0);
  EXPECT_EQ(Area()[0], 0) << "5 snapped to the step of 10";
  EXPECT_EQ(surface().boxes[GlintraSurface::kTxtLeft], "0");
  EXPECT_EQ(log(), (std::vector<std::string>{"ROI(0,50,200,100)", "Store"}));
}

TEST_F(GlintraValuesTest, TheWidthBoxAppliesEveryTextItIsGivenAndShowsItUntilTheFocusLeaves) {
  SetArea(100, 50, 200, 100);
  struct Case {
    const char* typed;
    int32_t width;
  };
  // Typed key by key, then other texts: empty gives the minimum, beyond the
  // maximum area snap(32000 \ 100, 10).
  for (const Case& c : {Case{"1", 10}, Case{"15", 10}, Case{"150", 150}, Case{"", 10}, Case{"400", 320},
                        Case{"12x", 10}, Case{"99999999999", 10}}) {
    SCOPED_TRACE(c.typed);
    surface().SetBoxText(GlintraSurface::kTxtWidth, c.typed);
    EXPECT_EQ(Area()[2], c.width);
    EXPECT_EQ(surface().boxes[GlintraSurface::kTxtWidth], c.typed) << "the typed text stays";
  }
  EXPECT_TRUE(log().empty()) << "no event while typing";
  surface().SetBoxText(GlintraSurface::kTxtWidth, "150");
  model().BoxLostFocus(GlintraSurface::kTxtWidth);
  EXPECT_EQ(surface().boxes[GlintraSurface::kTxtWidth], "150");
  EXPECT_EQ(log(), (std::vector<std::string>{"ROI(100,50,150,100)", "Store"}));

  // Against the scan field's right edge: snap(1000 - 900, 10).
  SetArea(900, 0, 50, 10);
  surface().SetBoxText(GlintraSurface::kTxtWidth, "300");
  EXPECT_EQ(Area()[2], 100);
  // While the area is being dragged the box's text does not apply.
  model().PadMouseDown(model().Shape().left + 10, model().Shape().top + 10);
  ASSERT_TRUE(model().Moving());
  surface().SetBoxText(GlintraSurface::kTxtWidth, "20");
  EXPECT_EQ(Area()[2], 100);
}

TEST_F(GlintraValuesTest, TheOtherAreaBoxesApplyOnFocusLossWithTheirEventsEveryTime) {
  struct Case {
    const char* what;
    Box box;
    const char* text;
    std::vector<int32_t> area;
  };
  // From (100, 50) 300 x 100 in the scan field 1000 x 744, maximum height
  // 160, maximum area 32000.
  const Case cases[] = {
      {"empty left: the scan field's left", GlintraSurface::kTxtLeft, "", {0, 50, 300, 100}},
      {"left 5 snapped down", GlintraSurface::kTxtLeft, "5", {0, 50, 300, 100}},
      {"left beyond the right edge", GlintraSurface::kTxtLeft, "990", {700, 50, 300, 100}},
      {"pasted left that is no number", GlintraSurface::kTxtLeft, "12abc", {0, 50, 300, 100}},
      {"empty top", GlintraSurface::kTxtTop, "", {100, 0, 300, 100}},
      {"top beyond the bottom edge", GlintraSurface::kTxtTop, "700", {100, 644, 300, 100}},
      {"empty height: the minimum", GlintraSurface::kTxtHeight, "", {100, 50, 300, 1}},
      {"height beyond the maximum area", GlintraSurface::kTxtHeight, "150", {100, 50, 300, 106}},
      {"height beyond the maximum height", GlintraSurface::kTxtHeight, "500", {100, 50, 300, 106}},
      {"height 0: the minimum", GlintraSurface::kTxtHeight, "0", {100, 50, 300, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetArea(100, 50, 300, 100);
    Leave(c.box, c.text);
    EXPECT_EQ(Area(), c.area);
    const auto& a = c.area;
    const std::string roi = "ROI(" + std::to_string(a[0]) + "," + std::to_string(a[1]) + "," + std::to_string(a[2]) +
                            "," + std::to_string(a[3]) + ")";
    EXPECT_EQ(log(), (std::vector<std::string>{roi, "Store"}));
    EXPECT_EQ(surface().boxes[c.box], QString::number(a[c.box]));
    EXPECT_FALSE(model().ReferenceStored());
  }
  // The maximum height alone: 100 x 500 becomes 100 x 160; the scan
  // field's bottom edge: from top 700 at most 44.
  SetArea(100, 50, 100, 100);
  Leave(GlintraSurface::kTxtHeight, "500");
  EXPECT_EQ(Area()[3], 160);
  SetArea(100, 700, 100, 40);
  Leave(GlintraSurface::kTxtHeight, "100");
  EXPECT_EQ(Area()[3], 44);

  // While the area is dragged nothing applies, the events still come.
  SetArea(100, 50, 300, 100);
  model().PadMouseDown(model().Shape().left + 10, model().Shape().top + 10);
  log().clear();
  Leave(GlintraSurface::kTxtLeft, "500");
  EXPECT_EQ(Area()[0], 100);
  EXPECT_EQ(log(), (std::vector<std::string>{"ROI(100,50,300,100)", "Store"}));
  EXPECT_EQ(surface().boxes[GlintraSurface::kTxtLeft], "100");
}

TEST_F(GlintraValuesTest, TheThresholdAndReleaseBoxesTakeTheirLeadingNumberWithinTheirRange) {
  SetArea(100, 50, 200, 100);
  model().SetReleaseConditionMethode(RELEASE_CONDITION_RELATIVE);
  struct Case {
    const char* text;
    int32_t threshold;
    int32_t release;
  };
  for (const Case& c : {Case{"300", 255, 100}, Case{"", 1, 1}, Case{"12.5", 12, 12}, Case{"13.5abc", 14, 14},
                        Case{"abc", 1, 1}, Case{" 4 2", 42, 42}, Case{"-7", 1, 1}, Case{"77", 77, 77}}) {
    SCOPED_TRACE(c.text);
    log().clear();
    Leave(GlintraSurface::kTxtThresholdValue, c.text);
    EXPECT_EQ(model().GetArea().threshold, c.threshold);
    EXPECT_EQ(surface().sliders[GlintraSurface::kSldThreshold], c.threshold);
    EXPECT_EQ(surface().boxes[GlintraSurface::kTxtThresholdValue], QString::number(c.threshold));
    Leave(GlintraSurface::kTxtReleaseCondition, c.text);
    EXPECT_EQ(model().GetArea().release, c.release);
    EXPECT_EQ(surface().sliders[GlintraSurface::kSldReleasCondition], c.release);
    EXPECT_EQ(surface().boxes[GlintraSurface::kTxtReleaseCondition], QString::number(c.release));
    // Each event once: the slider moved under the guard reports nothing.
    EXPECT_EQ(log(), (std::vector<std::string>{"Threshold(" + std::to_string(c.threshold) + ")",
                                               "Release(" + std::to_string(c.release) + ")"}));
  }
}

TEST_F(GlintraValuesTest, TheSlidersTakeTheirValueOverAndRaiseTheirEvents) {
  // Absolute method, area 200 x 100, step 10: 25 % are 500 segments.
  SetArea(100, 50, 200, 100);
  surface().SetSliderValue(GlintraSurface::kSldReleasCondition, 25);
  EXPECT_EQ(model().GetArea().release, 25);
  EXPECT_EQ(surface().boxes[GlintraSurface::kTxtReleaseCondition], "25");
  surface().SetSliderValue(GlintraSurface::kSldThreshold, 77);
  EXPECT_EQ(model().GetArea().threshold, 77);
  EXPECT_EQ(surface().boxes[GlintraSurface::kTxtThresholdValue], "77");
  EXPECT_EQ(log(), (std::vector<std::string>{"Release(500)", "Threshold(77)"}));
  EXPECT_EQ(model().GetGlintraSettings().int_ReleaseCondition, 500);
}

TEST_F(GlintraValuesTest, ComparisonPicturesSuggestThresholdAndReleaseCondition) {
  // Area 20 x 2 with segments of 10: four segments; reference bytes 100.
  SetArea(0, 0, 20, 2);
  int16_t minimum = 2;
  model().SetMinimumThreshold(minimum);
  model().SetReleaseConditionMethode(RELEASE_CONDITION_RELATIVE);
  ASSERT_EQ(HandOver(ORIGINAL_PICTURE, 100), 0);
  EXPECT_TRUE(model().ReferenceStored());
  EXPECT_EQ(model().SegmentMaxima(), (std::vector<int16_t>{0, 0, 0, 0, 0}));
  std::vector<std::pair<int, uint8_t>> changed = {{13, 130}};
  for (int i = 30; i <= 39; ++i) changed.push_back({i, 105});
  ASSERT_EQ(HandOver(SEQUENCE_COMPARE_PICTURE, 100, changed), 0);
  // A smaller difference later keeps the maximum.
  ASSERT_EQ(HandOver(SEQUENCE_COMPARE_PICTURE, 100, {{13, 90}}), 0);
  EXPECT_EQ(model().SegmentMaxima(), (std::vector<int16_t>{0, 30, 0, 5, 0}));
  EXPECT_EQ(model().SequencePictureCount(), 2);
  log().clear();
  // The end picture's own bytes are not compared. Mean 8.75: threshold 9;
  // only 30 reaches it: 1 of 4 segments, 25 %.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(HandOver(END_COMPARE_PICTURE, 0), 0);
    EXPECT_EQ(surface().sliders[GlintraSurface::kSldThreshold], 9);
    EXPECT_EQ(surface().sliders[GlintraSurface::kSldReleasCondition], 25);
    EXPECT_EQ(model().GetArea().threshold, 9);
    EXPECT_EQ(model().GetArea().release, 25);
    EXPECT_EQ(surface().boxes[GlintraSurface::kTxtThresholdValue], "9");
    EXPECT_DOUBLE_EQ(model().ComputedThreshold(), 8.75);
    EXPECT_EQ(Last(2), (std::vector<std::string>{"Release(25)", "Threshold(9)"}));
    EXPECT_EQ(model().SegmentMaxima(), (std::vector<int16_t>{0, 30, 0, 5, 0})) << "kept";
  }
  EXPECT_TRUE(ui.Boxes().empty());

  // All maxima 0: the minimum threshold, every segment reaches the mean.
  ASSERT_EQ(HandOver(ORIGINAL_PICTURE, 100), 0);
  ASSERT_EQ(HandOver(SEQUENCE_COMPARE_PICTURE, 100), 0);
  ASSERT_EQ(HandOver(END_COMPARE_PICTURE, 0), 0);
  EXPECT_EQ(model().GetArea().threshold, 2);
  EXPECT_EQ(model().GetArea().release, 100);
  // The end right after the reference: 40 (or a larger minimum), 0 % shown
  // as the release slider's 1.
  for (int16_t min : {int16_t(5), int16_t(50)}) {
    SCOPED_TRACE(min);
    int16_t value = min;
    model().SetMinimumThreshold(value);
    ASSERT_EQ(HandOver(ORIGINAL_PICTURE, 100), 0);
    ASSERT_EQ(HandOver(END_COMPARE_PICTURE, 0), 0);
    EXPECT_EQ(model().GetArea().threshold, std::max<int32_t>(40, min));
    EXPECT_EQ(surface().sliders[GlintraSurface::kSldReleasCondition], 1);
    EXPECT_EQ(model().GetArea().release, 1);
    EXPECT_EQ(log().back(), "Threshold(" + std::to_string(std::max<int32_t>(40, min)) + ")");
  }
}

TEST_F(GlintraValuesTest, TheReleaseShareRoundsHalvesToEven) {
  struct Case {
    int32_t width, height;
    int segmentsChanged;
    int32_t percent;
  };
  // 1 of 8 segments is 12.5 %, 27 of 200 are 13.5 %.
  for (const Case& c : {Case{80, 1, 1, 12}, Case{200, 10, 27, 14}}) {
    SCOPED_TRACE(c.percent);
    SetArea(0, 0, c.width, c.height);
    ASSERT_EQ(Area(), (std::vector<int32_t>{0, 0, c.width, c.height}));
    ASSERT_EQ(HandOver(ORIGINAL_PICTURE, 0), 0);
    std::vector<std::pair<int, uint8_t>> changed;
    for (int k = 0; k < c.segmentsChanged; ++k) changed.push_back({k * 10 + 3, 200});
    ASSERT_EQ(HandOver(SEQUENCE_COMPARE_PICTURE, 0, changed), 0);
    ASSERT_EQ(HandOver(END_COMPARE_PICTURE, 0), 0);
    EXPECT_EQ(model().GetArea().release, c.percent);
  }
}

TEST_F(GlintraValuesTest, AComparisonWithoutAReferenceForTheCurrentAreaIsRefused) {
  SetArea(0, 0, 20, 2);
  ASSERT_EQ(HandOver(ORIGINAL_PICTURE, 100), 0);
  ASSERT_EQ(HandOver(SEQUENCE_COMPARE_PICTURE, 100, {{13, 130}}), 0);
  // An area change by the host, and one by the pad's loss of the focus.
  ASSERT_EQ(model().SetGlintraSettings({0, 0, 20, 3, 10, 1}), 0);
  log().clear();
  ExpectBox(kNoOriginal, 1);
  EXPECT_EQ(HandOver(SEQUENCE_COMPARE_PICTURE, 100, {{3, 0}}), -1);
  ExpectBox(kNoOriginal, 1);
  EXPECT_EQ(HandOver(END_COMPARE_PICTURE, 100), -1);
  EXPECT_EQ(model().SegmentMaxima(), (std::vector<int16_t>{0, 30, 0, 0, 0})) << "nothing changed";
  EXPECT_EQ(model().SequencePictureCount(), 1);
  EXPECT_EQ(model().GetArea().threshold, 10);
  log().clear();
  ASSERT_EQ(HandOver(ORIGINAL_PICTURE, 100), 0);
  model().PadLostFocus();
  ExpectBox(kNoOriginal, 1);
  EXPECT_EQ(HandOver(END_COMPARE_PICTURE, 100), -1);
  ASSERT_EQ(ui.Boxes().size(), 3u);
  for (const auto& box : ui.Boxes()) {
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.style, 16u) << "critical stop, one OK button";
  }
  EXPECT_EQ(log(), (std::vector<std::string>{"ROI(0,0,20,3)", "Store"})) << "only the pad's own events";
  // Another state does nothing.
  EXPECT_EQ(model().PixelBufferFilled(7), 0);
}

TEST_F(GlintraValuesTest, AFaultEndsTheComparisonWithItsNumberKeepingWhatItChanged) {
  // The buffer was asked for a larger area than the reference now has.
  SetArea(0, 0, 20, 2);
  uint8_t* address = nullptr;
  int32_t size = 0;
  model().RequestBuffer(address, size);
  for (int32_t i = 0; i < size; ++i) address[i] = 7;
  ASSERT_EQ(model().SetGlintraSettings({0, 0, 10, 1, 10, 1}), 0);
  EXPECT_EQ(model().PixelBufferFilled(ORIGINAL_PICTURE), 9);
  EXPECT_FALSE(model().ReferenceStored());
  EXPECT_EQ(model().ReferencePicture(), (std::vector<uint8_t>(11, 7))) << "the bytes copied before the fault";
}

TEST_F(GlintraValuesTest, ATriggerRequestCountsTheSegmentsReachingTheThreshold) {
  SetArea(0, 0, 20, 2);
  ASSERT_EQ(HandOver(ORIGINAL_PICTURE, 100), 0);
  surface().SetSliderValue(GlintraSurface::kSldThreshold, 10);
  std::vector<std::pair<int, uint8_t>> changed = {{13, 130}};
  for (int i = 30; i <= 39; ++i) changed.push_back({i, 105});
  // One segment of four reaches 10: a release of 25 % is met, 50 % not.
  surface().SetSliderValue(GlintraSurface::kSldReleasCondition, 25);
  EXPECT_EQ(HandOver(TRIGGER_REQUEST_PICTURE, 100, changed), 65536);
  surface().SetSliderValue(GlintraSurface::kSldReleasCondition, 50);
  EXPECT_EQ(HandOver(TRIGGER_REQUEST_PICTURE, 100, changed), 65537);
  surface().SetSliderValue(GlintraSurface::kSldThreshold, 5);
  EXPECT_EQ(HandOver(TRIGGER_REQUEST_PICTURE, 100, changed), 65536) << "5 reaches the threshold too";
  EXPECT_EQ(model().SegmentMaxima(), (std::vector<int16_t>{0, 0, 0, 0, 0})) << "left untouched";
  EXPECT_EQ(model().SequencePictureCount(), 0);

  // An area of 15 x 1 on a width step of 10 (the minimum width 15 puts it
  // off the step): one whole segment; its tail is not compared, and a
  // trigger request fails with an overflow.
  CameraScanField scan;
  scan.lng_Roi_With_Min = 15;
  model().SetCameraScanField(scan);
  ASSERT_EQ(model().SetGlintraSettings({990, 0, 10, 1, 10, 1}), 0);
  ASSERT_EQ(Area(), (std::vector<int32_t>{985, 0, 15, 1}));
  ASSERT_EQ(HandOver(ORIGINAL_PICTURE, 100), 0);
  ASSERT_EQ(HandOver(SEQUENCE_COMPARE_PICTURE, 100, {{12, 0}, {3, 110}}), 0);
  EXPECT_EQ(model().SegmentMaxima(), (std::vector<int16_t>{10, 0}));
  EXPECT_EQ(HandOver(TRIGGER_REQUEST_PICTURE, 100), 6);
}

}  // namespace
