/*
 * Checks small helpers: a stopwatch, clamps, slider keys, the cut range, file sizes and registry
 * reads. Fakes take the place of the clock, the slider, the registry and the neighbouring modules,
 * whose calls are recorded as text in fakes.log.calls. The slider correction works in two steps:
 * SliderKeyDown stores an amount in App().glngSliderCorrection, and SliderCorrect adds it after
 * the slider's own move and resets it to 0. The two must run in that order.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <cmath>

#include "AppState.h"
#include "CommonSlider.h"
#include "display/DisplayHelpers.h"
#include "forms/WidgetForm.h"
#include "misc/CorrectSlider.h"
#include "misc/SmallRoutines.h"
#include "testing/FakeNeighbours.h"
#include "testing/ServicesFixture.h"
#include "vb/VbDate.h"

namespace {

class SmallRoutinesTest : public ServicesFixture {
 protected:
  // The timer and registry hooks outlast the test body and refer to its local variables. They are
  // reset before the base class tears down, so that neither it nor the next test reaches a
  // variable that is gone.
  void TearDown() override {
    vb::SetTimerSource({});
    modRegistry::SetRegistryStore(nullptr);
    ServicesFixture::TearDown();
  }
  FakeNeighbours fakes;
};

TEST_F(SmallRoutinesTest, StopwatchAcrossMidnight) {
  double now = 86399.5;
  // The clock reads now by reference, so assigning to now moves the time.
  vb::SetTimerSource([&] { return now; });
  chkTime watch;
  watch.getBegin();
  now = 0.25;
  // The clock starts again at 0 at midnight, so a day of 86400 seconds is added when the end lies
  // before the beginning: 0.25 - 86399.5 + 86400 = 0.75.
  EXPECT_DOUBLE_EQ(watch.getEnd(), 0.75);
  EXPECT_EQ(watch.strResult, ".75");
  watch.getBegin();
  now = 1.5;
  EXPECT_DOUBLE_EQ(watch.getEnd(), 1.25);
  EXPECT_EQ(watch.strResult, "1.25");
}

TEST_F(SmallRoutinesTest, Clamps) {
  double lo = 0, hi = 1;
  // NaN compares false with both bounds, yet the result must be a usable number: the lower bound.
  EXPECT_EQ(CalculateFrameRates::ClampDouble(lo, std::nan(""), hi), 0);
  // Bounds in the wrong order are swapped in the caller's variables. The range becomes 1 to 5, and
  // 7 is cut to 5.
  lo = 5, hi = 1;
  EXPECT_EQ(CalculateFrameRates::ClampDouble(lo, 7, hi), 5);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 5);
  EXPECT_EQ(CalculateFrameRates::CalcFrameTiming(1000, 640, 8), 480);
  // The arguments are passed on unchanged, and no other recorded call is made.
  EXPECT_EQ(fakes.log.calls, std::vector<std::string>{"FitLines(1000,640,8)"});
}

// A slider of the common kind, as a plain record.
struct FakeSlider : SliderControl {
  // SetValue stores what it is given without checking the range, so a value that stays within min
  // and max shows that the code under test did the limiting.
  int32_t value = 0, min = 0, max = 100, small = 1, large = 10;
  int32_t Value() const override { return value; }
  void SetValue(int32_t v) override { value = v; }
  int32_t Min() const override { return min; }
  int32_t Max() const override { return max; }
  int32_t SmallChange() const override { return small; }
  int32_t LargeChange() const override { return large; }
};

TEST_F(SmallRoutinesTest, SliderKeyCorrections) {
  using namespace CorrectSlider;
  // The slider's own key move goes the wrong way, so the correction takes it back and adds one
  // step the right way. Page Up at 50 moves to 40 and needs 10 + 10 = 20. At 4 the own move stops
  // at 0, so only 4 + 10 = 14 is needed. Up at 0 does not move at all, which leaves 1.
  struct Case {
    int16_t key;
    int32_t value;
    int32_t correction;
  } cases[] = {{KEY_PAGE_UP, 4, 14}, {KEY_PAGE_UP, 50, 20}, {KEY_PAGE_DOWN, 95, -15}, {KEY_PAGE_DOWN, 50, -20},
               {KEY_UP, 0, 1},       {KEY_UP, 50, 2},       {KEY_DOWN, 100, -1},      {KEY_DOWN, 50, -2}};
  for (const Case& c : cases) {
    FakeSlider slider;
    slider.value = c.value;
    EXPECT_EQ(SliderKeyDown(c.key, slider), 0);
    EXPECT_EQ(App().glngSliderCorrection, c.correction) << c.key << " at " << c.value;
  }
  FakeSlider slider;
  slider.value = 4;
  SliderKeyDown(KEY_PAGE_UP, slider);
  slider.value = 0;  // the slider's own move
  SliderCorrect(slider);
  EXPECT_EQ(slider.value, 14);
  EXPECT_EQ(App().glngSliderCorrection, 0);
  slider.value = 100;
  // 100 + 2 is 102, which SliderCorrect cuts back to the maximum.
  SliderKeyDown(KEY_UP, slider);  // +2 past the maximum
  SliderCorrect(slider);
  EXPECT_EQ(slider.value, 100);
  slider.value = 50;
  // Home and End are carried out at once: the slider is set to its end and 1 is returned. Other
  // keys return 0 and leave the value to the slider.
  EXPECT_EQ(SliderKeyDown(KEY_HOME, slider), 1);
  EXPECT_EQ(slider.value, 0);
  EXPECT_EQ(SliderKeyDown(KEY_END, slider), 1);
  EXPECT_EQ(slider.value, 100);
  EXPECT_EQ(SliderKeyDown(13, slider), 0);

  QSlider qt;
  qt.setRange(0, 100);
  qt.setPageStep(10);
  qt.setValue(4);
  QtSliderControl control(qt);
  SliderKeyDown(KEY_PAGE_UP, control);
  // Stands for the widget's own Page Up move, which from 4 can only reach 0; adding 14 then gives
  // one full step up from 4.
  qt.setValue(0);
  SliderCorrect(control);
  EXPECT_EQ(qt.value(), 14);
}

// The correction on the common slider, wired as the forms wire it: the key
// goes the other way round, by exactly one step, also next to either end,
// and the form sees one Change with the corrected value.
TEST_F(SmallRoutinesTest, CorrectedKeysOnTheCommonSlider) {
  using namespace CorrectSlider;
  QWidget form;
  auto* slider = new qv::ui::CommonSlider(Qt::Horizontal, &form);
  slider->SetMax(100);
  slider->SetLargeChange(10);
  QtSliderControl control(*slider);
  int homeOrEnd = 0;
  std::vector<int> changes;
  // The correction depends on the value before the slider moves, so it is worked out on KeyDown
  // and applied on Scroll, before Change reports the result.
  QObject::connect(slider, &qv::ui::CommonSlider::KeyDown, [&](int key, int) {
    homeOrEnd += SliderKeyDown(static_cast<int16_t>(key), control);
  });
  QObject::connect(slider, &qv::ui::CommonSlider::Scroll, [&] { SliderCorrect(control); });
  QObject::connect(slider, &qv::ui::CommonSlider::Change, [&] { changes.push_back(slider->Value()); });
  form.show();
  // The steps are 1 and 10. Up from 50 goes to 49 and then by +2 to 51. Page Up from 95 goes to
  // 85, then to 105, and is cut to 100. Where the corrected value equals the start, as with Up at
  // 100, no Change may be seen.
  struct Case {
    Qt::Key key;
    int from;
    int to;
  } cases[] = {{Qt::Key_Up, 50, 51},       {Qt::Key_Up, 0, 1},          {Qt::Key_Up, 99, 100},
               {Qt::Key_Up, 100, 100},     {Qt::Key_PageUp, 50, 60},    {Qt::Key_PageUp, 4, 14},
               {Qt::Key_PageUp, 0, 10},    {Qt::Key_PageUp, 95, 100},   {Qt::Key_Down, 50, 49},
               {Qt::Key_Down, 100, 99},    {Qt::Key_Down, 0, 0},        {Qt::Key_PageDown, 50, 40},
               {Qt::Key_PageDown, 95, 85}, {Qt::Key_PageDown, 100, 90}, {Qt::Key_PageDown, 6, 0}};
  for (const Case& c : cases) {
    slider->SetValue(c.from);
    // Changes from setting the start value do not count; only those caused by the key do.
    changes.clear();
    QTest::keyClick(slider, c.key);
    EXPECT_EQ(slider->Value(), c.to) << QTest::toString(c.key) << " from " << c.from;
    EXPECT_EQ(changes, c.to == c.from ? std::vector<int>{} : std::vector<int>{c.to}) << c.from;
    // A correction left over would be added to the next scroll, even one made with the mouse.
    EXPECT_EQ(App().glngSliderCorrection, 0);
  }
  slider->SetValue(50);
  QTest::keyClick(slider, Qt::Key_Home);
  EXPECT_EQ(slider->Value(), 0);
  QTest::keyClick(slider, Qt::Key_End);
  EXPECT_EQ(slider->Value(), 100);
  // Only the Home and End presses returned 1; the keys of the table added nothing.
  EXPECT_EQ(homeOrEnd, 2);
}

TEST_F(SmallRoutinesTest, CutRangeOnTheSlider) {
  fakes.main.sliderMin = 0;
  fakes.main.sliderMax = 200;
  // The marks come in the wrong order, and 300 lies past the slider's maximum of 200. The
  // selection still comes out as start 120 and length 80, so it ends at 200.
  KGRAB::CutRangeFrom(300);
  KGRAB::CutRangeTo(120);
  modPlay::ShowCutRangeOnSlider();
  EXPECT_EQ(fakes.log.calls, (std::vector<std::string>{"hsbFrame.Sel(120,80)", "hsbFrame.Sel(120,80)"}));
}

// A form with the named boxes the cut-range marks write into.
class BoxesForm : public WidgetForm {
 public:
  // An index of -1 stands for a box that has no index; CreateWidget turns it into std::nullopt.
  BoxesForm(const char* name, std::vector<std::pair<QString, int>> boxes)
      : WidgetForm(name), m_boxes(std::move(boxes)) {}
  QString Text(const QString& box, std::optional<int> index = std::nullopt) {
    return qv::ui::FindControl(Widget(), box, index).Get("text").toString();
  }

 protected:
  std::unique_ptr<QWidget> CreateWidget() override {
    auto w = std::make_unique<QWidget>();
    for (auto& [name, index] : m_boxes) {
      // The parent widget owns the edit box and deletes it, so the bare pointer needs no cleanup.
      auto* edit = new QLineEdit(w.get());
      qv::ui::NameControl(edit, name, index < 0 ? std::nullopt : std::optional<int>(index));
    }
    return w;
  }

 private:
  std::vector<std::pair<QString, int>> m_boxes;
};

TEST_F(SmallRoutinesTest, CutRangeMarks) {
  BoxesForm file("frmFile", {{"txtFrom", -1}, {"txtTo", -1}});
  BoxesForm avi("frmAVI", {{"txtStart", -1}, {"txtStop", -1}});
  BoxesForm play("frmPlay", {{"txtFrameNr", 0}, {"txtFrameNr", 1}});
  file.Load(), avi.Load(), play.Load();
  // With both switches off, the mark only reaches the box on frmFile: the other forms, the stored
  // range and the recorded calls stay untouched.
  EXPECT_EQ(modPlay::SetCutRangeMark(1, 250, false, false), 250);
  EXPECT_EQ(file.Text("txtTo"), "250");
  EXPECT_EQ(file.Text("txtFrom"), "");
  EXPECT_EQ(avi.Text("txtStop"), "");
  EXPECT_EQ(play.Text("txtFrameNr", 1), "");
  EXPECT_EQ(KGRAB::CutRangeTo(0), 0);
  EXPECT_TRUE(fakes.log.calls.empty());

  fakes.trigger.firstFrame = 5;
  fakes.trigger.lastFrame = 400;
  fakes.main.sliderMax = 400;
  // Frame 2 lies before the first frame, 5, so the mark is raised to 5, and that value is
  // returned, shown in all three forms and stored.
  EXPECT_EQ(modPlay::SetCutRangeMark(0, 2, true, true), 5);
  EXPECT_EQ(file.Text("txtFrom"), "5");
  EXPECT_EQ(avi.Text("txtStart"), "5");
  EXPECT_EQ(play.Text("txtFrameNr", 0), "5");
  // An argument of 0 asks for the stored mark without changing it.
  EXPECT_EQ(KGRAB::CutRangeFrom(0), 5);
  EXPECT_EQ(fakes.log.calls.back(), "SaveAutoSaveParams");
  // A form that is not loaded must not keep the mark from reaching the others.
  avi.Unload();
  modPlay::SetCutRangeMark(1, 300, false, true);
  EXPECT_EQ(play.Text("txtFrameNr", 1), "300");
}

TEST_F(SmallRoutinesTest, FileSize) {
  EXPECT_EQ(modGetFileSize::GetFileSize((root / "missing").string()), 0);
  WriteFile(root / "f", std::string(1234, 'x'));
  EXPECT_EQ(modGetFileSize::GetFileSize((root / "f").string()), 1234);
}

// Values as the registry would hold them.
class FakeRegistry : public RegistryStore {
 public:
  // The root key is ignored, so the tests below may pass 0 for it. Entries are looked up under
  // key, backslash and name.
  std::optional<RegistryValue> Read(uint32_t, const std::string& key, const std::string& name) const override {
    auto found = values.find(key + "\\" + name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  }
  std::map<std::string, RegistryValue> values;
};

TEST_F(SmallRoutinesTest, RegistryValues) {
  std::string result = "before";
  EXPECT_FALSE(modRegistry::ReadRegistryValue(0x80000002, "Software\\X", "Path", result));  // the system's: none
  // A failed read empties the result; the old text does not survive.
  EXPECT_EQ(result, "");
  FakeRegistry reg;
  reg.values["K\\sz"] = {RegistryValue::REG_SZ, {'a', 'b', 0}};
  // The bytes are in little-endian order: 00 01 00 00 is hexadecimal 100, shown with eight digits
  // after &h.
  reg.values["K\\dword"] = {RegistryValue::REG_DWORD, {0x00, 0x01, 0x00, 0x00}};
  reg.values["K\\expand"] = {RegistryValue::REG_EXPAND_SZ, {'%', 'x', '%', 0}};
  reg.values["K\\empty"] = {RegistryValue::REG_SZ, {}};
  reg.values["K\\long"] = {RegistryValue::REG_SZ, std::vector<uint8_t>(1025, 'x')};
  modRegistry::SetRegistryStore(&reg);
  EXPECT_TRUE(modRegistry::ReadRegistryValue(0, "K", "sz", result));
  EXPECT_EQ(result, "ab");
  EXPECT_TRUE(modRegistry::ReadRegistryValue(0, "K", "dword", result));
  EXPECT_EQ(result, "&h00000100");
  // A type that is not converted still counts as found, but the result keeps its old text; the
  // preset value makes this visible.
  result = "kept";
  EXPECT_TRUE(modRegistry::ReadRegistryValue(0, "K", "expand", result));
  EXPECT_EQ(result, "kept");
  // An empty value is a success with empty text, unlike a missing one, which returns false.
  EXPECT_TRUE(modRegistry::ReadRegistryValue(0, "K", "empty", result));
  EXPECT_EQ(result, "");
  EXPECT_FALSE(modRegistry::ReadRegistryValue(0, "K", "long", result));
  EXPECT_FALSE(modRegistry::ReadRegistryValue(0, "K", "missing", result));
}

}  // namespace
