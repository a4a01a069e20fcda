#pragma once

// The model of "Delayer" (template 160): one record per delayer and the shown
// delayer's delay, reference and input. Dialog thread only.

#include <cstdint>

#include "BlockPage.h"
#include "BlockRecords.h"

class QV_EXPORT QvDelayerPage : public BlockPage<DelayerRecord> {
 public:
  static constexpr uint32_t TEMPLATE_ID = 160;
  enum : uint32_t {
    IDC_DELAYER = 1105,
    IDC_DELAY = 1101,
    IDC_DELAY_SPIN = 1102,
    IDC_REFERENCE = 1104,
    IDC_INPUT = 1103,
  };

  explicit QvDelayerPage(QvCameraInterface* camera);

  bool OnOK();

  uint32_t m_delay = 0;
  int32_t m_reference = 0;
  int32_t m_input = 0;

 protected:
  void FromRecord(const DelayerRecord& record) override;
  void ToRecord(DelayerRecord& record) const override;
};
