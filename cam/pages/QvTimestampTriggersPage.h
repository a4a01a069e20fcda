#pragma once

// The model of "Timestamp Triggers" (template 164): a new trigger's mask
// boxes, counter selection and value, queued on the device at once by
// "&Add"; "&Clear" empties the queue; the state of the device's trigger FIFO
// and counters shown while the page is up. The page has no apply. Dialog
// thread only.

#include <cstdint>
#include <string>

#include "QvPropertyPage.h"

class QV_EXPORT QvTimestampTriggersPage : public QvPropertyPage {
 public:
  static constexpr uint32_t TEMPLATE_ID = 164;
  enum : uint32_t {
    IDC_MASK_0 = 1075,  // to 1078, mask bits 0 to 3
    IDC_COUNTER = 1139,
    IDC_VALUE = 1140,
    IDC_VALUE_SPIN = 1147,
    IDC_ADD = 1145,
    IDC_CLEAR = 1141,
    IDC_FIFO_EMPTY = 1142,
    IDC_FIFO_FULL = 1143,
    IDC_CURRENT_TIMESTAMP = 1144,
    IDC_CURRENT_COUNTER = 1146,
  };

  // What the page shows of the device; each value only when its read worked.
  struct Status {
    bool fifoFull = false;
    bool fifoEmpty = false;
    bool timestampRead = false;
    uint32_t timestamp = 0;
    bool counterRead = false;
    uint32_t counter = 0;
  };

  explicit QvTimestampTriggersPage(QvCameraInterface* camera);

  uint16_t Mask() const;
  // "&Add" and "&Clear": empty on success, else the text of the "Error"
  // box: the status name of the device's code and its message.
  std::string Add();
  std::string Clear();
  Status ReadStatus() const;

  // The value spin: one lower for a positive change, one higher for a
  // negative one, wrapping at the ends of 32 bits.
  static uint32_t SpinValue(uint32_t value, int32_t change);

  int32_t m_mask[4] = {1, 0, 0, 0};
  uint32_t m_value = 0;
  int32_t m_counterSelect = 0;

 private:
  std::string DeviceError() const;
};
