#pragma once

// The model of a number editor of "Camera Properties" (template 130) for
// values of type T (int32_t, uint32_t or double): the value with its range,
// taken from a row (the whole-number range read signed or unsigned by T)
// and given back into the row's field of its type, and the arrows' step
// within the range. Plain value, dialog thread only.

#include <cstdint>
#include <type_traits>

#include "PropertyRow.h"
#include "QvCameraPropertiesPage.h"

template <typename T>
class NumberPage {
  static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t> || std::is_same_v<T, double>);
  using Page = QvCameraPropertiesPage;

 public:
  // The row's value and range.
  void Load(const PropertyRow& row) {
    if constexpr (std::is_same_v<T, double>) {
      m_minimum = row.doubleMinimum;
      m_maximum = row.doubleMaximum;
      m_value = Page::DoubleValue(row);
    } else {
      m_minimum = static_cast<T>(row.minimum);
      m_maximum = static_cast<T>(row.maximum);
      if constexpr (std::is_signed_v<T>) {
        m_value = Page::SignedValue(row);
      } else {
        m_value = Page::UnsignedValue(row);
      }
    }
  }

  // The value into the row's field of its type.
  void Store(PropertyRow& row) const {
    if constexpr (std::is_same_v<T, double>) {
      Page::StoreDouble(row, m_value);
    } else if constexpr (std::is_signed_v<T>) {
      Page::StoreSigned(row, m_value);
    } else {
      Page::StoreUnsigned(row, m_value);
    }
  }

  // One arrow: a step up or down, never past the range's end.
  void Step(bool up) {
    if constexpr (std::is_same_v<T, double>) {
      m_value = Page::StepDouble(m_value, m_minimum, m_maximum, up);
    } else if constexpr (std::is_signed_v<T>) {
      m_value = Page::StepSigned(m_value, m_minimum, m_maximum, up);
    } else {
      m_value = Page::StepUnsigned(m_value, m_minimum, m_maximum, up);
    }
  }

  T m_value = 0, m_maximum = 0, m_minimum = 0;
};
