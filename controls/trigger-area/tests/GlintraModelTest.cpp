// The image-trigger area model on a headless surface: a new instance and
// its showing, the limits with their messages, the release-condition
// conversions, the texts, the pad geometry, the normalisations, moving and
// resizing with the mouse, and the faults that end a member.

#include <gtest/gtest.h>

#include <climits>

#include "HeadlessSurface.h"
#include "UiTest.h"

namespace {

using qv::ui::testing::UiTest;
using Rect = GlintraSurface::Rect;

// These texts are matched literally against the message boxes, so a changed wording in the model
// has to be changed here too.
const QString kHeightZero = "Height must be bigger than zero!";
const QString kHeightTooBig = "Glintra height can't be bigger than the height of the sensor!";
const QString kAreaTooBig = "Glintra Area can't be bigger than the area of the sensor!";
const QString kAreaTooSmall = "Glintra Area can't have less than 10 Pixel otherwise this ActiveXControl is unnecessary";

void ExpectRect(const Rect& r, double left, double top, double width, double height) {
  EXPECT_DOUBLE_EQ(r.left, left);
  EXPECT_DOUBLE_EQ(r.top, top);
  EXPECT_DOUBLE_EQ(r.width, width);
  EXPECT_DOUBLE_EQ(r.height, height);
}

// Drives the model directly, with a headless surface in place of the widgets: the surface records
// captions, boxes, sliders, shape and frames, the event sink records what the host would hear, and
// the UiTest base records message boxes. Every test starts from a new instance with its default
// limits.
class GlintraModelTest : public UiTest {
 protected:
  GlintraModel& model() { return g.model; }
  HeadlessSurface& surface() { return g.surface; }
  std::vector<std::string>& log() { return g.events.log; }
  // The area (Left, Top, Width, Height) as the model holds it.
  std::vector<int32_t> Area() {
    const auto& a = g.model.GetArea();
    return {a.left, a.top, a.width, a.height};
  }
  // A pad of 6800 x 5520 twips (5 twips per pixel both ways) with the area
  // set by SetGlintraSettings; the events so far forgotten.
  void PadAndArea(int32_t left, int32_t top, int32_t width, int32_t height) {
    // The pad has a margin of 200 twips on each side, so the scales are (6800 - 400) / 1280 = 5
    // and (5520 - 400) / 1024 = 5. Pointer positions in the tests rely on these whole numbers.
    model().SetPadSize(6800, 5520);
    ASSERT_EQ(model().SetGlintraSettings({left, top, width, height, 10, 500}), 0);
    log().clear();
  }

  HeadlessGlintra g;
};

TEST_F(GlintraModelTest, ANewInstanceShownCutsItsAreaToTheLimits) {
  const CameraScanField scan = model().GetCameraScanField();
  EXPECT_EQ(scan, CameraScanField{});
  EXPECT_EQ(scan.lng_Sensor_Width, 1280);
  EXPECT_EQ(scan.int_Width, 1000);
  EXPECT_EQ(scan.int_Height, 744);
  // Before it is shown, the area is still the whole scan field, far above the maximum area of
  // 32000.
  EXPECT_EQ(Area(), (std::vector<int32_t>{0, 0, 1000, 744}));
  // The pad takes the sensor's proportions from its height.
  EXPECT_DOUBLE_EQ(model().Pad().width, 6900);
  // The width follows as 5520 x 1280 / 1024 = 6900.
  EXPECT_DOUBLE_EQ(model().Pad().height, 5520);
  EXPECT_EQ(g.events.persisted, (QStringList{"GTHeight", "GTArea", "Threshold"}));
  EXPECT_EQ(surface().captions[LBL_THRESHOLD_VALUE], "Threshold value");
  EXPECT_EQ(surface().captions[FRA_GLINTRA_REGION_OF_INTEREST], "Region of interest");

  model().Show();
  // The height is cut first, from 744 to 160, and the width then to what the maximum area leaves:
  // 32000 / 160 = 200.
  EXPECT_EQ(Area(), (std::vector<int32_t>{0, 0, 200, 160}));
  EXPECT_EQ(surface().boxes[GlintraSurface::kTxtWidth], "200");
  EXPECT_EQ(surface().boxes[GlintraSurface::kTxtHeight], "160");
  // sx = 6500 / 1280, sy = 5120 / 1024.
  ExpectRect(surface().shape, 200, 200, 200 * 6500.0 / 1280, 800);
  ASSERT_FALSE(surface().frames.empty());
  // The frame outlines the scan field, not the area: right 200 + 1000 x 6500 / 1280 = 5278 after
  // rounding, bottom 200 + 744 x 5 = 3920.
  EXPECT_EQ(surface().frames.back(), QRect(QPoint(200, 200), QPoint(5278, 3920)));
  EXPECT_TRUE(ui.Boxes().empty());
  EXPECT_TRUE(log().empty()) << "showing raises no event";
}

TEST_F(GlintraModelTest, TheLimitsArePersistedWithTheirDefaults) {
  QVariantMap written;
  model().WriteProperties(written);
  EXPECT_EQ(written, (QVariantMap{{"GTHeight", 160}, {"GTArea", 32000}, {"Threshold", 5}}));
  // An empty property bag gives other limits than a new instance has: the sensor's full height and
  // its full area, 1280 x 1024 = 1310720.
  model().ReadProperties(QVariantMap{});
  EXPECT_EQ(model().MaximumHeight(), 1024);
  EXPECT_EQ(model().GTMaximumArea(), 1310720);
  EXPECT_EQ(model().MinimumThresholdValue(), 5);
  model().ReadProperties(QVariantMap{{"GTHeight", 0}, {"GTArea", 7}, {"Threshold", 999}});
  EXPECT_EQ(model().MaximumHeight(), 0) << "read without validation";
  EXPECT_EQ(model().GTMaximumArea(), 7);
  EXPECT_EQ(model().MinimumThresholdValue(), 999);
}

TEST_F(GlintraModelTest, TheLimitLetsRefuseWhatCrossesABoundWithTheirMessages) {
  ExpectBox(kAreaTooBig, 1);
  // Both area bounds are reported when merely reached, yet the value is kept: 1310720 is the
  // sensor's whole area, and 10 below brings its box as well. 11 is the first value taken
  // silently.
  model().SetGTMaximumArea(1310720);
  EXPECT_EQ(model().GTMaximumArea(), 1310720);
  ExpectBox(kAreaTooSmall, 1);
  model().SetGTMaximumArea(10);
  EXPECT_EQ(model().GTMaximumArea(), 10);
  model().SetGTMaximumArea(11);
  EXPECT_EQ(model().GTMaximumArea(), 11);

  model().SetGTMaximumArea(32000);
  // Lowering the limit pulls the current height of 744 down at once.
  model().SetGTMaximumHeight(160);
  EXPECT_EQ(Area()[3], 160);
  ExpectBox(kHeightZero, 1);
  // A refused height is replaced by the nearest permitted one, so 0 becomes 1 and 2000 further
  // down becomes the sensor height of 1024.
  model().SetGTMaximumHeight(0);
  EXPECT_EQ(model().GTMaximumHeight(), 1);
  EXPECT_EQ(Area()[3], 1);
  ExpectBox(kHeightTooBig, 1);
  model().SetGTMaximumHeight(2000);
  EXPECT_EQ(model().GTMaximumHeight(), 1024);
  EXPECT_EQ(Area()[3], 1) << "the area's height follows downwards only";
  // The sensor's own height is taken as it is; one row more is too big.
  model().SetGTMaximumHeight(1024);
  EXPECT_EQ(model().GTMaximumHeight(), 1024);
  ExpectBox(kHeightTooBig, 1);
  model().SetGTMaximumHeight(1025);
  EXPECT_EQ(model().GTMaximumHeight(), 1024);

  // Nine lets, five boxes: the areas 11 and 32000 and the heights 160 and 1024 pass without one.
  ASSERT_EQ(ui.Boxes().size(), 5u);
  EXPECT_EQ(ui.Boxes()[0].title, "Error - 9996");
  EXPECT_EQ(ui.Boxes()[1].title, "Error - 9997");
  EXPECT_EQ(ui.Boxes()[2].title, "Error - 9999");
  EXPECT_EQ(ui.Boxes()[3].title, "Error - 9998");
  EXPECT_EQ(ui.Boxes()[4].title, "Error - 9998");
  for (const auto& box : ui.Boxes()) EXPECT_EQ(box.style, 0u) << "one OK button";

  // The let takes its argument by reference and writes the value it kept, 1 to 255, back into it.
  // No message box belongs to this limit.
  for (auto [given, kept] : {std::pair<int16_t, int16_t>{300, 255}, {0, 1}, {-4, 1}, {77, 77}}) {
    int16_t value = given;
    model().SetMinimumThreshold(value);
    EXPECT_EQ(value, kept) << given;
    EXPECT_EQ(model().MinimumThreshold(), kept);
  }
  // One notification comes from the creation of the instance and one from each of the four area
  // lets above, including those that raised a box.
  EXPECT_EQ(g.events.persisted.count("GTArea"), 1 + 4);
}

TEST_F(GlintraModelTest, TheReleaseConditionTravelsAsSegmentsOrAsPercent) {
  // Area 200 x 100 with segments of 10: 2000 segments.
  struct Case {
    int32_t given;
    int32_t percent;
  };
  // The share of 2000 segments is held within 1 to 100 percent: 1 segment is 0.05 % and is raised
  // to 1, 5000 would be 250 % and is cut to 100, 500 is 25 %.
  for (const Case& c : {Case{1, 1}, Case{5000, 100}, Case{500, 25}, Case{0, 1}, Case{2000, 100}}) {
    SCOPED_TRACE(c.given);
    ASSERT_EQ(model().SetGlintraSettings({0, 0, 200, 100, 10, c.given}), 0);
    EXPECT_EQ(model().GetArea().release, c.percent);
    EXPECT_EQ(surface().boxes[GlintraSurface::kTxtReleaseCondition], QString::number(c.percent));
  }
  // The model holds only the percentage, so reading converts back: 25 % of 2000 segments is 500.
  ASSERT_EQ(model().SetGlintraSettings({0, 0, 200, 100, 10, 500}), 0);
  EXPECT_EQ(model().GetGlintraSettings().int_ReleaseCondition, 500);
  // From here the release is taken as a percentage and returned unconverted. The threshold of 300
  // is cut to 255 whichever method is set.
  model().SetReleaseConditionMethode(RELEASE_CONDITION_RELATIVE);
  ASSERT_EQ(model().SetGlintraSettings({0, 0, 200, 100, 300, 50}), 0);
  const GlintraSettings back = model().GetGlintraSettings();
  EXPECT_EQ(back.int_ReleaseCondition, 50);
  EXPECT_EQ(back.int_ThresholdValue, 255);
  EXPECT_EQ(surface().sliders[GlintraSurface::kSldThreshold], 255);
}

TEST_F(GlintraModelTest, TextsAreTakenFromTheOffsetOrAllBuiltInOnesRestored) {
  QStringList texts;
  for (int i = 0; i < 10; ++i) texts << QString("text %1").arg(i);
  EXPECT_EQ(model().SetIGlintraControlText(texts.mid(0, 8), 0), 0);
  EXPECT_EQ(surface().captions[LBL_GT_LEFT], "text 0");
  EXPECT_EQ(surface().captions[FRA_GLINTRA_REGION_OF_INTEREST], "text 7");
  // The offset skips leading entries, so eight texts are needed from there on: entries 2 to 9 of
  // the ten.
  EXPECT_EQ(model().SetIGlintraControlText(texts, 2), 0);
  EXPECT_EQ(surface().captions[LBL_GT_LEFT], "text 2");
  EXPECT_EQ(surface().captions[FRA_GLINTRA_REGION_OF_INTEREST], "text 9");
  // Five texts run out before the eighth caption. The failure puts all eight built-in texts back,
  // also over the captions set by the good call before.
  const int32_t failed = model().SetIGlintraControlText(texts.mid(0, 5), 0);
  EXPECT_NE(failed, 0);
  const char* const english[8] = {"Left", "Top", "Width", "Height", "Threshold value", "Release condition",
                                  "Glintra options", "Region of interest"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(surface().captions[size_t(i)], english[i]) << i;
  EXPECT_NE(model().SetIGlintraControlText(texts, -1), 0);
  EXPECT_EQ(model().MessageText(0), kHeightZero) << "the message texts are never replaced";
}

TEST_F(GlintraModelTest, ThePadShowsTheSensorToScaleWithTheShapeAndHandles) {
  PadAndArea(100, 50, 200, 100);
  EXPECT_DOUBLE_EQ(model().ScaleX(), 5.0);
  EXPECT_DOUBLE_EQ(model().ScaleY(), 5.0);
  // Twips are margin plus pixels times scale: left 200 + 100 x 5 = 700, top 200 + 50 x 5 = 450.
  ExpectRect(surface().shape, 700, 450, 1000, 500);
  struct Handle {
    int index;
    double left, top;
  };
  // The handles are numbered down the left side (0 to 2), then top and bottom middle (3, 4), then
  // down the right side (5 to 7). Each is 75 twips wide and stands 100 off the shape: 700 - 100 -
  // 75 = 525 on the left, 1700 + 100 = 1800 on the right; a middle one is centred, 1200 - 37.5 =
  // 1162.5.
  for (const Handle& h : {Handle{0, 525, 275}, Handle{1, 525, 662.5}, Handle{2, 525, 1050}, Handle{3, 1162.5, 275},
                          Handle{4, 1162.5, 1050}, Handle{5, 1800, 275}, Handle{6, 1800, 662.5},
                          Handle{7, 1800, 1050}}) {
    SCOPED_TRACE(h.index);
    EXPECT_DOUBLE_EQ(model().Handle(h.index).left, h.left);
    EXPECT_DOUBLE_EQ(model().Handle(h.index).top, h.top);
  }
  EXPECT_EQ(model().HandleAt(530, 280), 0);
  // The shape's own corner belongs to no handle because of the gap between them.
  EXPECT_EQ(model().HandleAt(700, 450), -1);
  EXPECT_EQ(surface().frames.back(), QRect(QPoint(200, 200), QPoint(5200, 3920)));
}

TEST_F(GlintraModelTest, ARequestedAreaIsNormalisedAgainstTheScanFieldAndLimits) {
  // Negative positions lose their sign and are then snapped: -35 becomes 35 and, on the step of
  // 10, 30. The top moves in steps of 1, so -7 becomes 7.
  ASSERT_EQ(model().SetGlintraSettings({-35, -7, 200, 100, 10, 500}), 0);
  EXPECT_EQ(Area(), (std::vector<int32_t>{30, 7, 200, 100}));
  ASSERT_EQ(model().SetGlintraSettings({0, 0, 0, 100, 10, 500}), 0);
  EXPECT_EQ(Area()[2], 10) << "width 0 gives the step";
  CameraScanField wide;
  wide.lng_Roi_With_Min = 20;
  model().SetCameraScanField(wide);
  ASSERT_EQ(model().SetGlintraSettings({0, 0, 0, 100, 10, 500}), 0);
  EXPECT_EQ(Area()[2], 20) << "then at least the minimum";
  // Beyond the maximum area the requested proportion is kept:
  // H = floor(sqrt(100 / 400 x 32000)) = 89, W = snap(32000 \ 89, 10) = 350.
  ASSERT_EQ(model().SetGlintraSettings({0, 0, 400, 100, 10, 500}), 0);
  EXPECT_EQ(Area(), (std::vector<int32_t>{0, 0, 350, 89}));

  // A scan field beyond the sensor is cut to it; the area is pulled in
  // without an event.
  ASSERT_EQ(model().SetGlintraSettings({0, 0, 200, 100, 10, 500}), 0);
  log().clear();
  CameraScanField shifted;
  // Left 400 plus width 1000 would pass the sensor's 1280 columns, which leaves 880. The area at
  // left 0 then lies outside the field and is moved to 400 with its size unchanged.
  shifted.int_Left = 400;
  model().SetCameraScanField(shifted);
  EXPECT_EQ(model().GetCameraScanField().int_Width, 880);
  EXPECT_EQ(Area(), (std::vector<int32_t>{400, 0, 200, 100}));
  EXPECT_TRUE(log().empty());
}

TEST_F(GlintraModelTest, TheAreaMovesWithThePointerOnTheSteps) {
  PadAndArea(100, 50, 200, 100);  // shape (700, 450) 1000 x 500
  // The press lands in the middle of the shape and fixes the point from which later offsets count.
  // Because each step starts from the area at the press, what snapping drops does not add up over
  // a drag.
  model().PadMouseDown(1200, 700);
  ASSERT_TRUE(model().Moving());
  EXPECT_FALSE(surface().handlesShown);
  model().PadMouseMove(1257, 700);  // dx = floor(57 / 5) = 11 -> 111 -> 110
  EXPECT_EQ(Area()[0], 110);
  EXPECT_EQ(surface().boxes[GlintraSurface::kTxtLeft], "110");
  model().PadMouseMove(1185, 700);  // dx = -3 -> 97 -> 90
  EXPECT_EQ(Area()[0], 90);
  EXPECT_EQ(surface().pointer, GlintraSurface::kMovePointer);
  // 1000 pixels to the right are asked for, but the left edge stops at 1000 - 200 = 800, so the
  // area keeps its width.
  model().PadMouseMove(1200 + 5000, 700);  // stops at the scan field's right edge
  EXPECT_EQ(Area()[0] + Area()[2], 1000);
  model().PadMouseUp();
  EXPECT_FALSE(model().Moving());
  EXPECT_TRUE(surface().handlesShown);
  // Each move that is carried out reports the area; the release reports it once more and then asks
  // for a new reference picture.
  EXPECT_EQ(log(), (std::vector<std::string>{"ROI(110,50,200,100)", "ROI(90,50,200,100)", "ROI(800,50,200,100)",
                                             "ROI(800,50,200,100)", "Store"}));

  // 101 twips off the shape nothing starts; the release still reports.
  log().clear();
  const double shapeLeft = surface().shape.left;
  model().PadMouseDown(shapeLeft - 101, 700);
  EXPECT_FALSE(model().Moving());
  model().PadMouseMove(shapeLeft - 500, 700);
  EXPECT_EQ(surface().pointer, GlintraSurface::kDefaultPointer);
  EXPECT_EQ(Area()[0], 800);
  model().PadMouseUp();
  EXPECT_EQ(log(), (std::vector<std::string>{"ROI(800,50,200,100)", "Store"}));
  // Losing the focus reports the same pair of events as a release, with no drag before it.
  model().PadLostFocus();
  EXPECT_EQ(log().size(), 4u);
}

TEST_F(GlintraModelTest, AMoveArrivingDuringAMoveStepIsIgnored) {
  PadAndArea(100, 50, 200, 100);
  model().PadMouseDown(1200, 700);
  int nested = 0;
  // The surface runs this hook while the model is inside a move step, which stands in for a mouse
  // event delivered in the middle of it. If the inner move were taken, the area would go to 100 +
  // 1800 / 5 = 460.
  surface().pending = [&] {
    ++nested;
    model().PadMouseMove(3000, 700);
  };
  model().PadMouseMove(1257, 700);
  surface().pending = nullptr;
  // Without this check the test would also pass if the hook had never run.
  EXPECT_GT(nested, 0);
  EXPECT_EQ(Area()[0], 110);
  EXPECT_EQ(log(), (std::vector<std::string>{"ROI(110,50,200,100)"}));
  // The step gives its guard back at the end; left set, it would block all further moves, as the
  // lines below show.
  EXPECT_FALSE(model().DO_MOUSEMOVE());
  // While the host holds DO_MOUSEMOVE the pad ignores moves.
  model().SetDO_MOUSEMOVE(true);
  model().PadMouseMove(1300, 700);
  EXPECT_EQ(Area()[0], 110);
}

TEST_F(GlintraModelTest, AHandleResizesWithinTheScanFieldAndTheLimits) {
  struct Case {
    const char* what;
    std::vector<int32_t> from;
    int handle;
    double x, y;  // twips from the handle's corner (5 per pixel)
    std::vector<int32_t> to;
  };
  const Case cases[] = {
      {"right edge stops at the maximum area", {100, 50, 200, 100}, 6, 2500, 0, {100, 50, 320, 100}},
      {"the corner keeps the proportion", {100, 50, 200, 100}, 7, 1000, 200, {100, 50, 300, 105}},
      {"the left edge stops at the scan field", {100, 50, 200, 100}, 1, -1000, 0, {0, 50, 300, 100}},
      {"one pixel right widens a whole step", {100, 50, 200, 100}, 6, 5, 0, {100, 50, 210, 100}},
      {"on the handle's edge nothing changes", {100, 50, 200, 100}, 6, 0, 0, {100, 50, 200, 100}},
      {"less than a height step changes nothing", {100, 50, 200, 100}, 4, 0, 2, {100, 50, 200, 100}},
      {"the top edge stops at the maximum height", {100, 100, 200, 100}, 3, 0, -500, {100, 40, 200, 160}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PadAndArea(c.from[0], c.from[1], c.from[2], c.from[3]);
    model().HandleMouseDown(c.handle);
    EXPECT_TRUE(model().Resizing());
    EXPECT_FALSE(surface().handlesShown);
    model().HandleMouseMove(c.handle, c.x, c.y);
    EXPECT_EQ(Area(), c.to);
    EXPECT_TRUE(log().empty()) << "no event until the release";
    model().HandleMouseUp(c.handle);
    EXPECT_FALSE(model().Resizing());
    EXPECT_TRUE(surface().handlesShown);
    // The release raises both events even in the cases that leave the area as it was.
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[1], "Store");
  }
}

TEST_F(GlintraModelTest, AFaultEndsTheMemberKeepingWhatItStoredBefore) {
  // A zero sensor height: the record is kept, the pad is not rebuilt.
  CameraScanField flat;
  flat.lng_Sensor_Height = 0;
  // The record is stored before the pad is rebuilt from it, so the division by zero (11) leaves
  // the new record beside the old pad size.
  model().SetCameraScanField(flat);
  EXPECT_EQ(model().LastError(), 11);
  EXPECT_EQ(model().GetCameraScanField().lng_Sensor_Height, 0);
  EXPECT_DOUBLE_EQ(model().Pad().width, 6900);
  // A zero width step: the settings fail with its number and every built-in
  // text comes back.
  CameraScanField stepless;
  stepless.int_Roi_Width_Increment = 0;
  model().SetCameraScanField(stepless);
  EXPECT_EQ(model().LastError(), 11);
  QStringList texts;
  for (int i = 0; i < 8; ++i) texts << QString("t%1").arg(i);
  // Own texts are set first, so that the return of "Left" below can be told from a caption that
  // was never changed.
  ASSERT_EQ(model().SetIGlintraControlText(texts, 0), 0);
  EXPECT_EQ(model().SetGlintraSettings({0, 0, 200, 100, 10, 500}), 11);
  EXPECT_EQ(surface().captions[LBL_GT_LEFT], "Left");
  // Reading the settings fails too, since converting the percentage back to segments needs the
  // width step.
  model().GetGlintraSettings();
  EXPECT_EQ(model().LastError(), 11);
  EXPECT_EQ(model().SetIGlintraControlText(texts, 0), 0);
  EXPECT_EQ(model().LastError(), 0) << "0 after a good call";

  // Width x Height beyond 32 bits: the area keeps the sizes stored before
  // the check, and the buffer for it cannot be made.
  CameraScanField huge{0, 0, 60000, 60000, 60000, 60000, 1, 1, 1, 1};
  model().SetCameraScanField(huge);
  ASSERT_EQ(model().LastError(), 0);
  // ReadProperties sets the limits without validation. The lets would not do here: they compute
  // the sensor's area, and 60000 x 60000 exceeds 2147483647, as the last check of this test shows.
  model().ReadProperties({{"GTHeight", 60000}, {"GTArea", INT_MAX}, {"Threshold", 5}});
  // 50000 x 50000 = 2500000000 does not fit 32 bits, which ends the member with overflow (6) after
  // the sizes were stored.
  EXPECT_EQ(model().SetGlintraSettings({0, 0, 50000, 50000, 10, 500}), 6);
  EXPECT_EQ(Area(), (std::vector<int32_t>{0, 0, 50000, 50000}));
  uint8_t* address = nullptr;
  int32_t size = -1;
  model().RequestBuffer(address, size);
  EXPECT_EQ(model().LastError(), 6);
  // The caller's variables are written only on success, so the size keeps its initial -1.
  EXPECT_EQ(size, -1);
  model().SetGTMaximumArea(1000);
  EXPECT_EQ(model().LastError(), 6) << "the sensor area does not fit 32 bits";
}

TEST_F(GlintraModelTest, TheRequestBufferIsClearedAndSizedForTheArea) {
  ASSERT_EQ(model().SetGlintraSettings({0, 0, 200, 100, 10, 500}), 0);
  uint8_t* address = nullptr;
  int32_t size = 0;
  model().RequestBuffer(address, size);
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(size, 20000);
  // A mark in the first byte shows that the next request clears the buffer instead of handing out
  // old picture data.
  address[0] = 9;
  ASSERT_EQ(model().SetGlintraSettings({0, 0, 100, 30, 10, 500}), 0);
  // Address and size are both taken anew, as the size follows the area: 100 x 30 = 3000, with 2999
  // as the last valid index.
  model().RequestBuffer(address, size);
  EXPECT_EQ(size, 3000);
  EXPECT_EQ(address[0], 0);
  EXPECT_EQ(address[2999], 0);
}

}  // namespace
