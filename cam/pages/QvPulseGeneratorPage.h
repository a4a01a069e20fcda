#pragma once

// The model of "Pulse Generator" (template 156): one record per generator,
// the shown generator's values (its granularity shown as the device's value
// plus one) and the five information texts computed from what is typed,
// with a base clock of 30 ns. Dialog thread only.

#include <cstdint>
#include <string>

#include "BlockPage.h"
#include "BlockRecords.h"

class QV_EXPORT QvPulseGeneratorPage : public BlockPage<PulseGeneratorRecord> {
 public:
  static constexpr uint32_t TEMPLATE_ID = 156;
  static constexpr uint32_t BASE_CLOCK_NS = 30;
  enum : uint32_t {
    IDC_GENERATOR = 1059,
    IDC_DELAY = 1025,
    IDC_DELAY_SPIN = 1046,
    IDC_DELAY_TEXT = 1052,
    IDC_WIDTH = 1029,
    IDC_WIDTH_SPIN = 1047,
    IDC_WIDTH_TEXT = 1053,
    IDC_GRANULARITY = 1040,
    IDC_GRANULARITY_SPIN = 1048,
    IDC_GRANULARITY_TEXT = 1056,
    IDC_PERIODIC = 1027,
    IDC_TRIGGER_MODE = 1098,
    IDC_PERIOD_TEXT = 1074,
    IDC_FREQUENCY_TEXT = 1075,
  };

  struct InfoTexts {
    std::string delay, width, granularity, period, frequency;
  };

  explicit QvPulseGeneratorPage(QvCameraInterface* camera);

  // The texts for the numbers typed into the delay, width and granularity
  // edits; a period of 0 has no frequency ("Frequency = N/A").
  static InfoTexts ComputeTexts(uint32_t delay, uint32_t width, uint32_t granularity);

  // OK and Apply once the controls are read.
  bool OnOK();

  uint32_t m_delay = 0;
  uint32_t m_width = 0;
  uint32_t m_granularity = 1;  // shown: the device's value + 1
  int32_t m_periodic = 0;
  int32_t m_triggerMode = 0;

 protected:
  void FromRecord(const PulseGeneratorRecord& record) override;
  void ToRecord(PulseGeneratorRecord& record) const override;
};
