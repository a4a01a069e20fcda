#pragma once

#include <cstdint>

#include "VirtualKeys.h"

class QAbstractSlider;

// A slider as the key correction sees it (the common slider's integer
// properties).
class SliderControl {
 public:
  virtual ~SliderControl() = default;
  virtual int32_t Value() const = 0;
  virtual void SetValue(int32_t value) = 0;
  virtual int32_t Min() const = 0;
  virtual int32_t Max() const = 0;
  virtual int32_t SmallChange() const = 0;
  virtual int32_t LargeChange() const = 0;
};

// SliderControl over a Qt slider or scroll bar.
class QtSliderControl : public SliderControl {
 public:
  explicit QtSliderControl(QAbstractSlider& slider) : m_slider(slider) {}
  int32_t Value() const override;
  void SetValue(int32_t value) override;
  int32_t Min() const override;
  int32_t Max() const override;
  int32_t SmallChange() const override;
  int32_t LargeChange() const override;

 private:
  QAbstractSlider& m_slider;
};

// The keyboard step correction of sliders: the slider's own key handling
// moves the other way round, so the key-down handler records a correction
// that the change handler applies.
namespace CorrectSlider {

constexpr int16_t KEY_PAGE_UP = qv::ui::vk::PRIOR;
constexpr int16_t KEY_PAGE_DOWN = qv::ui::vk::NEXT;
constexpr int16_t KEY_END = qv::ui::vk::END;
constexpr int16_t KEY_HOME = qv::ui::vk::HOME;
constexpr int16_t KEY_UP = qv::ui::vk::UP;
constexpr int16_t KEY_DOWN = qv::ui::vk::DOWN;

// 1 for Home and End (the value is already set), else 0.
int32_t SliderKeyDown(int16_t intKeyCode, SliderControl& objSlider);
// Applies the pending correction, keeping the value within Min .. Max.
void SliderCorrect(SliderControl& objSlider);

}  // namespace CorrectSlider
