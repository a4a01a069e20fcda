#pragma once

// The model of "Timestamp" (template 163): the timestamp counter's settings
// as list indexes, the value to set and whether the commands go out as
// broadcasts, and its running value. A set or clear mode of "On Apply" acts
// once: after an apply that sent it, it reads "Disabled". Dialog thread only.

#include <cstdint>

#include "QvPropertyPage.h"

class QV_EXPORT QvTimestampPage : public QvPropertyPage {
 public:
  static constexpr uint32_t TEMPLATE_ID = 163;
  enum : uint32_t {
    IDC_SOURCE = 1129,
    IDC_GRANULARITY = 1130,
    IDC_CURRENT = 1137,
    IDC_BROADCAST = 1154,
    IDC_SET_MODE = 1131,
    IDC_SET_INPUT = 1132,
    IDC_SET_VALUE = 1133,
    IDC_CLEAR_MODE = 1135,
    IDC_CLEAR_INPUT = 1136,
  };
  static constexpr int32_t MODE_DISABLED = 0;
  static constexpr int32_t MODE_ON_APPLY = 1;
  static constexpr int32_t MODE_RISING_EDGE = 2;

  explicit QvTimestampPage(QvCameraInterface* camera);

  // The running value; false when it cannot be read.
  bool CurrentValue(uint32_t& value) const;

  bool OnOK();

  int32_t m_clearInput = 0;
  int32_t m_clearMode = 0;
  int32_t m_counterSelect = 0;
  int32_t m_granularity = 0;
  int32_t m_setInput = 0;
  int32_t m_setMode = 0;
  uint32_t m_setValue = 0;
  int32_t m_broadcast = 0;
};
