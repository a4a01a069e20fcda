// The profile, histogram and colour window: its logic against a scripted
// main picture (the pixel values under the mouse, the white balance in
// either locale, grey sources, the measuring boxes, the logged errors), and
// the window and the measuring dialog offscreen by control name with the
// picture control itself as the main picture.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <functional>
#include <set>

#include "ComponentFactory.h"
#include "UiTest.h"
#include "ini/IniFile.h"
#include "plot/PlotWindow.h"
#include "plot/frmMeasure.h"
#include "plot/frmPlot.h"
#include "plot/modMeasure.h"
#include "readout/GrabberAccess.h"
#include "readout/PictorPicture.h"
#include "testing/ReadoutFixture.h"
#include "vb/VbError.h"

using qv::platform::LateBound::Call;
using qv::ui::testing::Find;
using qv::ui::testing::FindAs;
using qv::ui::testing::Press;
using qv::ui::testing::Screenshot;

namespace {

// Runs the plot window and the measuring dialog at two levels. The logic tests create a
// PlotWindow, call its event procedures directly and read its fields back, while a ScriptedPicture
// supplies pixel values and errors chosen by position. The last two tests build the real forms and
// work them through named controls, one of them with the picture control standing in as the main
// picture. Both kinds share global state (the installed neighbours, the measuring state, the
// default locale and the shown-frame address), so the fixture sets it before each test and puts it
// back afterwards. A window reads that state on loading, so each test prepares its source before
// Form_Load or Show.
struct Point {
  int32_t x, y;
  // Orders by x and then by y, so that two points count as the same std::set entry only when both
  // coordinates match.
  bool operator<(const Point& o) const { return x != o.x ? x < o.x : y < o.y; }
};

// The main picture as a script: grey levels and colours by position, the
// positions whose reads raise an error.
class ScriptedPicture : public FakePictureView {
 public:
  using FakePictureView::FakePictureView;
  int32_t GetSourceGreyLevel(int32_t x, int32_t y) const override {
    // The check comes before the script function, and GetColor has the same one, so one entry in
    // `failing` makes both the grey and the colour read of that position fail.
    if (failing.count({x, y}) != 0) throw vb::VbError(5, "Ungültiger Wert");
    return grey(x, y);
  }
  uint32_t GetColor(int32_t x, int32_t y) const override {
    if (failing.count({x, y}) != 0) throw vb::VbError(5, "Ungültiger Wert");
    return colour(x, y);
  }
  // Does nothing unless told to fail, which lets a test break one call in the middle of Form_Load
  // while the rest of the picture keeps working.
  void SetLinePtActiveLine(int32_t id, bool) override {
    if (failActiveLine) throw vb::VbError(5, "Ungültiges Handle");
    (void)id;
  }
  std::function<int32_t(int32_t, int32_t)> grey = [](int32_t, int32_t) { return 0; };
  std::function<uint32_t(int32_t, int32_t)> colour = [](int32_t, int32_t) { return 0u; };
  std::set<Point> failing;
  bool failActiveLine = false;
};

class PlotTest : public ReadoutFixture {
 protected:
  // The base SetUp must run first, because the scripted picture writes to the log of the
  // neighbours it creates. The measuring state is global and is reset here as well as in TearDown,
  // so values from an earlier test can't leak in.
  void SetUp() override {
    ReadoutFixture::SetUp();
    modMeasure::ResetMeasureState();
    App().gstrDataPath = dataFolder.string();
    scriptedPicture = std::make_unique<ScriptedPicture>(neighbours->log);
    Use(scriptedPicture.get());
  }
  // The order matters. The fixture's own picture is installed again before `host` is destroyed,
  // since the neighbours hold a plain pointer to it, and `host` goes before `pictor`, which it
  // wraps. The shown-frame address is cleared because tests set it to memory that doesn't outlive
  // them.
  void TearDown() override {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    CamControl::SetShownFramePtr(0);
    Use(&neighbours->picture);
    host.reset();
    pictor.reset();
    modMeasure::ResetMeasureState();
    ReadoutFixture::TearDown();
  }
  // Installs the full set of neighbours again with only the picture exchanged. Ownership stays
  // with the caller, so the picture must live until another one is installed.
  void Use(IPictureView* picture) {
    auto& n = *neighbours;
    InstallNeighbours({&n.camera, &n.main, &n.trigger, &n.files, &module, &n.setup, picture, &n.service, &n.profile});
  }
  void ColourSource(bool colour) {
    Cam().CamVers.gaFrameSourceParams[0].colorMode = colour ? 1 : 0;
    neighbours->camera.colorMode = colour ? 1 : 0;
  }
  // The picture control itself as the main picture, showing `frame`.
  void UseRealPictor() {
    QString message;
    // Created without a parent, so the unique_ptr is the control's only owner and `host` merely
    // borrows it.
    pictor.reset(qv::platform::ComponentFactory::CreateControl("PICTORLib.Pictor", nullptr, &message));
    ASSERT_NE(pictor, nullptr) << message.toStdString();
    pictor->resize(640, 512);
    host = std::make_unique<PictorPicture>(pictor.get());
    Use(host.get());
  }
  // Calls a control's member by name and returns the result followed by the arguments, as the call
  // left them. Output arguments are therefore shifted by one: after {line, 0, 0, 0, 0} the result
  // is at 0, the line at 1 and the four coordinates at 2 to 5. A failed call is reported only
  // through `done`.
  QVariantList Member(QObject* control, const char* name, QVariantList arguments, bool* done = nullptr) {
    QVariant result;
    const bool ok = Call(control, name, arguments, &result);
    if (done != nullptr) *done = ok;
    arguments.prepend(result);
    return arguments;
  }
  // A property that can't be read fails the test but doesn't end it; the caller goes on with
  // whatever the variant converts to.
  static int Property(QObject* control, const char* name) {
    QVariant value;
    EXPECT_TRUE(qv::platform::LateBound::Get(control, name, value)) << name;
    return value.toInt();
  }

  std::unique_ptr<ScriptedPicture> scriptedPicture;
  ScriptedPicture& scripted() { return *scriptedPicture; }
  std::unique_ptr<QWidget> pictor;
  std::unique_ptr<PictorPicture> host;
  // A member and not a local, because the control is given its address and must find the bytes
  // there until TearDown has destroyed it.
  std::vector<uint8_t> frame;
};

TEST_F(PlotTest, WhiteBalanceLimitsTheFactorsAndDividesByTheSmallestInEitherLocale) {
  struct Case {
    std::array<double, 3> balanced, result;
    std::array<int32_t, 3> sliders;
  };
  // The rows follow from dividing by the smallest factor and holding the result at 5: 1.8 / 0.5 =
  // 3.6, whereas 1.0 / 0.05 = 20 and 80 / 2 = 40 both end at 5. A slider stands at 200 times its
  // factor, so 3.6 gives 720.
  const Case cases[] = {{{0.05, 1.0, 2.0}, {1.0, 5.0, 5.0}, {200, 1000, 1000}},
                        {{0.5, 1.0, 1.8}, {1.0, 2.0, 3.6}, {200, 400, 720}},
                        {{1.7, 1.7, 1.7}, {1.0, 1.0, 1.0}, {200, 200, 200}},
                        {{80.0, 2.0, 4.0}, {5.0, 1.0, 2.0}, {1000, 200, 400}}};
  ColourSource(true);
  uint8_t pixel = 0;
  // One byte is enough to give the window a shown-frame address other than null.
  CamControl::SetShownFramePtr(reinterpret_cast<intptr_t>(&pixel));
  // German writes a decimal comma, so a factor that passed through locale-dependent text would
  // come out differently in the second round.
  for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German)}) {
    QLocale::setDefault(locale);
    for (const Case& c : cases) {
      PlotWindow window;
      window.Form_Load(nullptr);
      // Set after Form_Load, so that nothing the load does to the factors can replace the input of
      // the case.
      scripted().SetBayerFactors(c.balanced[0], c.balanced[1], c.balanced[2]);
      window.cmdBayerWhite_Click();
      std::array<double, 3> shown{};
      scripted().GetBayerFactors(shown[0], shown[1], shown[2]);
      for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(shown[i], c.result[i], 1e-9) << locale.name().toStdString() << " factor " << i;
        EXPECT_EQ(window.sldColor[i].value, c.sliders[i]);
      }
      EXPECT_FALSE(window.bolColorBusy);
      window.Form_Unload();
    }
  }
}

TEST_F(PlotTest, ColourControlsAndThePixelRowsFollowTheSourcesColourMode) {
  struct Case {
    bool colour;
    int32_t frameHeight;
    int32_t sliderMax, sliderMin, scale;
  };
  // In colour the slider limits are factors times the scale: 1000 / 200 = 5 is the largest and 20
  // / 200 = 0.1 the smallest.
  const Case cases[] = {{false, 1140, 10, 0, 1000}, {true, 2190, 1000, 20, 200}};
  for (const Case& c : cases) {
    ColourSource(c.colour);
    PlotWindow window;
    window.Form_Load(nullptr);
    EXPECT_EQ(window.colourControlsVisible, c.colour);
    EXPECT_EQ(window.frmPixelValueHeight, c.frameHeight);
    EXPECT_EQ(window.formHeight, PlotWindow::PIXEL_FRAME_TOP + c.frameHeight + 600);
    EXPECT_EQ(window.sldColor[1].max, c.sliderMax);
    EXPECT_EQ(window.sldColor[1].min, c.sliderMin);
    EXPECT_EQ(window.dblColorScale, c.scale);
    window.Form_Unload();
  }
}

TEST_F(PlotTest, AMovedMouseRestartsMinimumAndMaximumWhichNewFramesWiden) {
  int32_t level = 100;
  scripted().grey = [&](int32_t, int32_t) { return level; };
  // Red is the lowest byte, so only red follows the level: 100 gives 0x10 = 16 and 90 gives 6. The
  // negative difference wraps as unsigned and the addition wraps it back, leaving green and blue
  // untouched while the level is 84 or more.
  scripted().colour = [&](int32_t, int32_t) { return 0x00302010u + static_cast<uint32_t>(level - 100); };
  PlotWindow window;
  // Must come before Form_Load, as it checks that the call leaves the labels empty until then.
  window.DispPixelValueAtMousePos(5, 5, false);
  EXPECT_EQ(window.lblGray[0], "") << "nothing while the window is not loaded";
  window.Form_Load(nullptr);

  struct Step {
    int32_t x, level;
    std::array<int, 3> grey;  // current, minimum, maximum
  };
  // A position of -1 means a new frame under an unmoved mouse. At position 5 the levels 100, 120
  // and 90 widen the range to 90..120; moving to 6 drops it and starts again at 110.
  const Step steps[] = {
      {5, 100, {100, 100, 100}}, {-1, 120, {120, 100, 120}}, {-1, 90, {90, 90, 120}}, {6, 110, {110, 110, 110}}};
  for (const Step& s : steps) {
    level = s.level;
    window.DispPixelValueAtMousePos(s.x, s.x, false);
    for (size_t row = 0; row < 3; ++row) {
      EXPECT_EQ(window.lblGray[row], " " + std::to_string(s.grey[row])) << "level " << s.level << " row " << row;
      EXPECT_EQ(window.lblRedChannel[row], " " + std::to_string(s.grey[row] - 100 + 16));
    }
  }
  EXPECT_EQ(window.lblPosX, "6");
  EXPECT_EQ(window.lblGreenChannel[0], " 32");
  EXPECT_EQ(window.lblBlueChannel[0], " 48");
  window.Form_Unload();
}

TEST_F(PlotTest, TheMeanOfFiveCountsOutsideReadsAsZeroAndLeavesOutFailedReads) {
  // A 4 x 4 picture of grey 100 (colour red 100, green 50, blue 9); the
  // control reads 0 outside it.
  auto inside = [](int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < 4 && y < 4; };
  // At (0, 0) the five positions are the centre and its four direct neighbours, of which (-1, 0)
  // and (0, -1) lie outside. Three reads give 100 and two give 0, hence 300 / 5 = 60.
  scripted().grey = [&](int32_t x, int32_t y) { return inside(x, y) ? 100 : 0; };
  scripted().colour = [&](int32_t x, int32_t y) { return inside(x, y) ? 0x00093264u : 0u; };
  struct Case {
    std::set<Point> failing;
    int grey, red, green, blue;
  };
  // A failed read leaves the divisor too, with one exception: when the centre fails, grey still
  // divides by 5 while the colours divide by 4, so 200 becomes 40 in grey and 50 in red. The blue
  // mean of 4.5 is shown as 4.
  const Case cases[] = {
      {{}, 60, 60, 30, 5},                    // 300 / 5, 150 / 5, 27 / 5 = 5.4
      {{{-1, 0}, {0, -1}}, 100, 100, 50, 9},  // 300 / 3 ...
      {{{0, 0}}, 40, 50, 25, 4},              // the centre: grey 200 / 5; colour 200 / 4 ... 18 / 4 = 4.5
  };
  for (const Case& c : cases) {
    scripted().failing = c.failing;
    // A new window for each case, so no minimum or maximum is carried over.
    PlotWindow window;
    window.Form_Load(nullptr);
    window.DispPixelValueAtMousePos(0, 0, true);
    EXPECT_EQ(window.lblGray[0], " " + std::to_string(c.grey));
    EXPECT_EQ(window.lblRedChannel[0], " " + std::to_string(c.red));
    EXPECT_EQ(window.lblGreenChannel[0], " " + std::to_string(c.green));
    EXPECT_EQ(window.lblBlueChannel[0], " " + std::to_string(c.blue));
    window.Form_Unload();
  }
}

TEST_F(PlotTest, MeasuringBoxesCalibrateAndKeepTheUnit) {
  PlotWindow window;
  window.Form_Load(nullptr);
  auto& m = modMeasure::Measure();
  EXPECT_EQ(window.txtUnit, "pixel");
  int32_t pixels = 50;
  modMeasure::SetMeasurePixelDistance(pixels);
  QLocale::setDefault(QLocale(QLocale::German));
  m.txtMeasure = "12.5";
  EXPECT_EQ(window.txtMeasure_KeyPress(13), 13) << "Enter is passed on";
  // The factor is the length typed divided by the pixel distance, 12.5 / 50 = 0.25. The text had a
  // point although the locale is German; it is accepted and written back with a comma.
  EXPECT_DOUBLE_EQ(m.gudtMeConv.A, 0.25);
  EXPECT_EQ(m.txtMeasure, "12,5");
  m.txtMeasure = "25";
  window.txtMeasure_LostFocus();
  EXPECT_DOUBLE_EQ(m.gudtMeConv.A, 0.5);
  // The return value is the key that goes on to the box, and 0 swallows it. Letters are refused
  // here, while the German decimal comma passes.
  EXPECT_EQ(window.txtMeasure_KeyPress('x'), 0);
  EXPECT_EQ(window.txtMeasure_KeyPress(','), ',');

  window.txtUnit.clear();
  EXPECT_EQ(window.txtUnit_KeyPress('m'), 'm') << "other keys change nothing";
  // The default "?" differs from both possible units, so a missing entry couldn't pass for a
  // stored one.
  EXPECT_EQ(IniFile::ReadIniString("MeConversion_Params", "Unit", "?", modMeasure::GetMeConvIniPath()), "pixel");
  window.txtUnit_KeyPress(13);
  window.Form_Unload();
  // Overwrites the unit in memory, so that the empty text in the second window can only come from
  // loading and not from what the first window left behind.
  m.gudtMeConv.Unit = "before";
  PlotWindow again;
  again.Form_Load(nullptr);
  EXPECT_EQ(again.txtUnit, "") << "an empty unit reads back empty";
  again.Form_Unload();
}

TEST_F(PlotTest, AFailingPictureMemberIsLoggedWithTheProceduresPrefixAndTheLoadGoesOn) {
  scripted().failActiveLine = true;
  PlotWindow window;
  window.Form_Load(nullptr);
  // The two blanks before the 5 belong to the logged text and must match exactly.
  EXPECT_TRUE(Logged("frmPlot.Form_Load: runtime-error  5, Ungültiges Handle"));
  EXPECT_EQ(window.PictorHisto().HistogramScaleDistance(), 64) << "the statements after it ran";
  window.Form_Unload();
}

// The window over the picture control itself: the line, the plot modes, the
// region and the grid, in grey and in colour, with a screenshot of each.
TEST_F(PlotTest, TheWindowDrawsItsLineAndRegionOnTheMainPictureAndPlotsThem) {
  UseRealPictor();
  App().gLogFlags = 0x100;
  const std::pair<int, const char*> texts[] = {
      {0, "Close"},  {215, "Reset"},   {216, "White balance"}, {217, "Assign"}, {324, "Pixelvalue at mouse position"},
      {325, "grey"}, {326, "current"}, {327, "min"},           {328, "max"},    {363, "Length"}};
  for (const auto& [number, text] : texts) App().gaLangText[0][number] = text;
  auto& record = Cam().CamVers.gaFrameSourceParams[0];
  record.redFactor = 1.0, record.greenFactor = 1.2, record.blueFactor = 1.6;
  // Sized once, before its address is taken, since a later resize could move the bytes away from
  // the control. Each row climbs from 0 to 255 over the width (1280 / 5 = 256 steps) and each band
  // of 64 rows starts 16 levels higher, so the profile is a ramp and the histogram covers the
  // whole scale.
  frame.resize(1280 * 1024);
  for (size_t y = 0; y < 1024; ++y)
    for (size_t x = 0; x < 1280; ++x) frame[y * 1280 + x] = static_cast<uint8_t>((x / 5 + (y / 64) * 16) & 0xFF);
  // Both rounds use the same picture control, so the first form has to remove its line and region
  // before the second one opens.
  for (const bool colour : {false, true}) {
    ColourSource(colour);
    const auto address = reinterpret_cast<intptr_t>(frame.data());
    ASSERT_TRUE(colour ? host->SetBayerPicture(address, 1280, 1024, 8) : host->SetColorPicture(address, 1280, 1024, 8));
    CamControl::SetShownFramePtr(address);
    const std::string kind = colour ? "colour" : "grey";

    frmPlot form;
    form.Show(nullptr);
    QWidget* w = form.Widget();
    QObject* histo = Find(w, "PictorHisto");
    ASSERT_NE(histo, nullptr);
    const int32_t line = form.MeasureLine();
    ASSERT_NE(line, 0);
    // The line starts out across the middle half of the picture: x from 1280 / 4 = 320 to 960, at
    // y = 1024 / 2 = 512.
    const QVariantList ends = Member(pictor.get(), "GetLinePt", {line, 0, 0, 0, 0});
    EXPECT_EQ((std::vector<int>{ends[2].toInt(), ends[3].toInt(), ends[4].toInt(), ends[5].toInt()}),
              (std::vector<int>{320, 512, 960, 512}));
    // 65280 is 0x00FF00, pure green with red in the lowest byte.
    EXPECT_EQ(Member(pictor.get(), "GetLinePtColor", {line})[0].toUInt(), 65280u);
    EXPECT_EQ(Member(pictor.get(), "GetLinePtGradient", {line})[0].toInt(), 15);
    EXPECT_TRUE(Member(pictor.get(), "GetLinePtActiveLine", {line})[0].toBool());
    EXPECT_EQ(Property(histo, "Histogram"), 1);
    EXPECT_EQ(Property(histo, "HistogramMode"), 7);
    EXPECT_EQ(Property(histo, "HistogramScaleDistance"), 64);
    EXPECT_EQ(Property(histo, "HistogramLine"), line);
    QVariant source, own;
    qv::platform::LateBound::Get(histo, "HistogramSource", source);
    qv::platform::LateBound::Get(pictor.get(), "lpCtrl", own);
    // The histogram control draws from the main picture control, which it knows by that control's
    // own pointer. The comparison uses 64 bits so that an address isn't cut off.
    EXPECT_EQ(source.toLongLong(), own.toLongLong());
    EXPECT_EQ(FindAs<QWidget>(w, "picSliders")->isVisible(), colour);
    EXPECT_EQ(FindAs<QWidget>(w, "cmdBayerWhite")->isVisible(), colour);
    EXPECT_EQ(FindAs<QLineEdit>(w, "txtMeasure")->text().toStdString(), modMeasure::Measure().txtMeasure);
    form.DispPixelValueAtMousePos(640, 512, false);
    EXPECT_EQ(FindAs<QLabel>(w, "lblPosX")->text(), "640");
    EXPECT_FALSE(Screenshot(w, QString::fromStdString("frmPlot-profile-" + kind)).isEmpty());

    // Switches from the profile along the line to the histogram of a region: the mode goes from 7
    // to 0, a region appears on the main picture and the line is hidden but kept.
    ASSERT_TRUE(Press(w, "chkHistogram"));
    EXPECT_EQ(Property(histo, "HistogramMode"), 0);
    const int32_t roi = Property(histo, "HistogramRoi");
    ASSERT_NE(roi, 0);
    // The region begins a quarter of the way in, 1280 / 4 = 320 and 1024 / 4 = 256; the other two
    // values are half the picture's size.
    const QVariantList place = Member(pictor.get(), "GetRoi", {roi, 0, 0, 0, 0});
    EXPECT_EQ((std::vector<int>{place[2].toInt(), place[3].toInt(), place[4].toInt(), place[5].toInt()}),
              (std::vector<int>{320, 256, 640, 512}));
    EXPECT_EQ(Member(pictor.get(), "GetRoiCaption", {roi})[0].toString(), "Histogram Source");
    EXPECT_FALSE(Member(pictor.get(), "GetLinePtVisible", {line})[0].toBool());
    // Form positions are in twips, 15 to the pixel, and the integer division drops the rest: 4460
    // / 15 = 297 and 4120 / 15 = 274.
    EXPECT_EQ(FindAs<QLabel>(w, "lblMax")->pos(), QPoint(4460 / 15, 4120 / 15));
    EXPECT_FALSE(Screenshot(w, QString::fromStdString("frmPlot-histogram-" + kind)).isEmpty());

    std::vector<int> grid;
    // Clicking the minimum label steps the grid from 64 to 32, to none and back to 64, so three
    // clicks end where they began.
    for (int i = 0; i < 3; ++i) {
      QTest::mouseClick(FindAs<QLabel>(w, "lblMin"), Qt::LeftButton);
      grid.push_back(Property(histo, "HistogramScaleDistance"));
    }
    EXPECT_EQ(grid, (std::vector<int>{32, 0, 64}));

    form.Unload();
    bool found = true;
    // Uses the handles saved before Unload, as the form itself then reports 0. A call with a
    // handle that no longer exists fails, and that is how the removal shows.
    Member(pictor.get(), "GetLinePtX1", {line}, &found);
    EXPECT_FALSE(found) << "the line is gone";
    Member(pictor.get(), "GetRoiLeft", {roi}, &found);
    EXPECT_FALSE(found) << "the region is gone";
    EXPECT_EQ(form.MeasureLine(), 0);
  }
}

TEST_F(PlotTest, TheMeasuringDialogShowsTheDistanceAndEmptiesTheResultLabelOnClose) {
  App().gaLangText[0][0] = "Close";
  frmMeasure form;
  form.Show(nullptr);
  QWidget* w = form.Widget();
  EXPECT_EQ(FindAs<QLineEdit>(w, "txtCalibrate")->text(), "1.0");
  // Set after Show, so that loading can't replace it. An odd count of 201 pixels at 0.5 gives
  // 100.5, which shows that the fraction is kept.
  modMeasure::Measure().gudtMeConv.A = 0.5;
  form.ShowMeasuringResults(201);
  EXPECT_EQ(modMeasure::Measure().txtMeasure, "100.5");
  ASSERT_TRUE(Press(w, "cmdCalcDist"));
  EXPECT_EQ(modMeasure::Measure().txtMeasure, "100.5") << "no behaviour";
  EXPECT_FALSE(Screenshot(w, "frmMeasure").isEmpty());
  // Filled beforehand, so that finding it empty later proves that closing cleared it.
  neighbours->main.measureResult = "1000 fps";
  ASSERT_TRUE(Press(w, "cmdClose"));
  // The form may finish unloading only after the click has returned. The wait can also run out, so
  // the state is checked once more below.
  qv::ui::testing::WaitUntil([&] { return !form.IsLoaded(); });
  EXPECT_FALSE(form.IsLoaded());
  EXPECT_EQ(neighbours->main.measureResult, "");
  EXPECT_TRUE(Logged("unload frmMeasure"));
}

}  // namespace
