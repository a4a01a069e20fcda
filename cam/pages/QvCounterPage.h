#pragma once

// The model of "Counter" (template 161): one record per counter, the shown
// counter's events, clear input and compare value, and its running value.
// Dialog thread only.

#include <cstdint>

#include "BlockPage.h"
#include "BlockRecords.h"

class QV_EXPORT QvCounterPage : public BlockPage<CounterRecord> {
 public:
  static constexpr uint32_t TEMPLATE_ID = 161;
  enum : uint32_t {
    IDC_COUNTER = 1106,
    IDC_UP_EVENT = 1107,
    IDC_DOWN_EVENT = 1108,
    IDC_CLEAR_EVENT = 1110,
    IDC_CLEAR_INPUT = 1109,
    IDC_COMPARE = 1111,
    IDC_COMPARE_SPIN = 1112,
    IDC_CURRENT = 1113,
  };

  explicit QvCounterPage(QvCameraInterface* camera);

  // The shown counter's running value; false when it cannot be read.
  bool CurrentValue(uint32_t& value) const;

  bool OnOK();

  int32_t m_upEvent = 0;
  int32_t m_downEvent = 0;
  int32_t m_clearEvent = 0;
  int32_t m_clearInput = 0;
  uint32_t m_compareValue = 0;

 protected:
  void FromRecord(const CounterRecord& record) override;
  void ToRecord(CounterRecord& record) const override;
};
