/*
 * Makes slider keys move the value in the opposite direction to the slider's own handling.
 * SliderKeyDown records a correction in the application state, the slider then makes its own step,
 * and SliderCorrect adds the correction once. Both share one pending value, so a new key replaces
 * a correction not yet applied.
 */
#include "CorrectSlider.h"

#include <QAbstractSlider>
#include <algorithm>

#include "AppState.h"

int32_t QtSliderControl::Value() const { return m_slider.value(); }
void QtSliderControl::SetValue(int32_t value) { m_slider.setValue(value); }
int32_t QtSliderControl::Min() const { return m_slider.minimum(); }
int32_t QtSliderControl::Max() const { return m_slider.maximum(); }
int32_t QtSliderControl::SmallChange() const { return m_slider.singleStep(); }
int32_t QtSliderControl::LargeChange() const { return m_slider.pageStep(); }

namespace CorrectSlider {

int32_t SliderKeyDown(int16_t intKeyCode, SliderControl& objSlider) {
  int32_t v = objSlider.Value(), lo = objSlider.Min(), hi = objSlider.Max();
  int32_t s = objSlider.SmallChange(), l = objSlider.LargeChange();
  int32_t& correction = App().glngSliderCorrection;
  switch (intKeyCode) {
    case KEY_UP:
      // One step cancels the slider's own move and one goes the right way: from 50 with step 1 it
      // falls to 49, and +2 gives 51. At the minimum it cannot fall, so one step is enough.
      correction = v == lo ? s : 2 * s;
      return 0;
    case KEY_DOWN:
      correction = v == hi ? -s : -2 * s;
      return 0;
    case KEY_PAGE_UP:
      // Near the minimum the slider's own page is cut short: from 3 with minimum 0 and page 10 it
      // reaches 0, and 3 + 10 gives 13.
      correction = v - lo < l ? v - lo + l : 2 * l;
      return 0;
    case KEY_PAGE_DOWN:
      correction = hi - v < l ? v - hi - l : -2 * l;
      return 0;
    case KEY_HOME:
      objSlider.SetValue(lo);
      return 1;
    case KEY_END:
      objSlider.SetValue(hi);
      return 1;
    default:
      return 0;
  }
}

void SliderCorrect(SliderControl& objSlider) {
  int32_t& correction = App().glngSliderCorrection;
  if (correction == 0) return;
  int64_t value = static_cast<int64_t>(objSlider.Value()) + correction;
  // Cleared before SetValue, so a change handler that calls back in finds nothing pending and does
  // not apply it twice.
  correction = 0;
  objSlider.SetValue(static_cast<int32_t>(std::clamp<int64_t>(value, objSlider.Min(), objSlider.Max())));
}

}  // namespace CorrectSlider
