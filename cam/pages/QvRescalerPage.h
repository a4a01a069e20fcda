#pragma once

// The model of "Rescaler" (template 158): one record per rescaler, the shown
// rescaler's values, the measured and rescaled frequencies shown while the
// page is up, and the computation of settings for a wanted rate. Dialog
// thread only.

#include <cstdint>
#include <string>
#include <utility>

#include "BlockPage.h"
#include "BlockRecords.h"

class QV_EXPORT QvRescalerPage : public BlockPage<RescalerRecord> {
 public:
  static constexpr uint32_t TEMPLATE_ID = 158;
  enum : uint32_t {
    IDC_RESCALER = 1089,
    IDC_GRANULARITY = 1090,
    IDC_MULTIPLICATOR = 1091,
    IDC_DIVIDER = 1092,
    IDC_DIVIDER_SPIN = 1093,
    IDC_INPUT = 1095,
    IDC_COMPUTE = 1121,
    IDC_INPUT_FREQUENCY = 1120,
    IDC_RESCALED_FREQUENCY = 1122,
    IDC_BACKUP_ENABLED = 1075,
    IDC_BACKUP_WINDOW = 1099,
    IDC_BACKUP_WINDOW_SPIN = 1100,
    IDC_BACKUP_INPUT = 1096,
  };

  explicit QvRescalerPage(QvCameraInterface* camera);

  // The two information texts for the shown rescaler, with the divider
  // typed and the multiplicator and granularity entries selected on screen.
  std::pair<std::string, std::string> FrequencyTexts(uint32_t typedDivider, int32_t multiplicatorEntry,
                                                     int32_t granularityEntry) const;
  // "Compute values...": the device's best settings for `target` counts per
  // second replace the granularity, multiplicator and divider; false (nothing
  // changed) when the device cannot give them.
  bool ComputeValues(double target);
  // The largest divider the device takes.
  uint32_t DividerMaximum() const;

  bool OnOK();

  int32_t m_granularity = 0;
  int32_t m_multiplicator = 0;
  uint32_t m_divider = 0;
  int32_t m_input = 0;
  int32_t m_backupEnabled = 0;
  int32_t m_backupInput = 0;
  uint32_t m_backupWindow = 0;

 protected:
  void FromRecord(const RescalerRecord& record) override;
  void ToRecord(RescalerRecord& record) const override;
};
