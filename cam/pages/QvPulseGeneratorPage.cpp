/*
 * Moves a generator's values between its record and the shown fields, and turns typed numbers into
 * times and a frequency. ComputeTexts works from its arguments alone, so it can describe values
 * that are not stored yet. OnOK calls StoreBlock before it hands the page to the camera.
 */
#include "QvPulseGeneratorPage.h"

#include <cstdio>

#include "FormatThousands.h"
#include "QvCameraInterface.h"

QvPulseGeneratorPage::QvPulseGeneratorPage(QvCameraInterface* camera)
    : BlockPage(TEMPLATE_ID, "Pulse Generator", camera) {}

void QvPulseGeneratorPage::FromRecord(const PulseGeneratorRecord& record) {
  m_delay = record.delay;
  m_width = record.width;
  m_granularity = record.granularity + 1u;
  m_periodic = record.periodic;
  m_triggerMode = record.triggerMode;
}

void QvPulseGeneratorPage::ToRecord(PulseGeneratorRecord& record) const {
  // The casts keep only the low bits, so delay and width must lie within 0 to 65535 and
  // granularity within 1 to 256; a granularity of 0 would be stored as 255.
  record.delay = static_cast<uint16_t>(m_delay);
  record.width = static_cast<uint16_t>(m_width);
  record.granularity = static_cast<uint8_t>(m_granularity - 1u);
  record.periodic = m_periodic != 0;
  record.triggerMode = static_cast<uint8_t>(m_triggerMode);
}

QvPulseGeneratorPage::InfoTexts QvPulseGeneratorPage::ComputeTexts(uint32_t delay, uint32_t width,
                                                                   uint32_t granularity) {
  InfoTexts texts;
  // For delay 9, width 10 and granularity 2 the unit is 60 ns, delay and width are 600 ns each,
  // the period is 20 * 60 = 1200 ns and the frequency 833333.333 Hz.
  const uint32_t unit = granularity * BASE_CLOCK_NS;
  const uint32_t period = (delay + width + 1) * unit;
  texts.delay = FormatThousands((delay + 1) * unit) + " nanoseconds";
  texts.width = FormatThousands(width * unit) + " nanoseconds";
  texts.granularity = "X Base clock (30 ns) = " + FormatThousands(unit) + " ns";
  texts.period = "Period = " + FormatThousands(period) + " ns";
  // A granularity of 0 makes the unit and so the period 0, which must not reach the division
  // below.
  if (period == 0) {
    texts.frequency = "Frequency = N/A";
  } else {
    char frequency[64];
    std::snprintf(frequency, sizeof frequency, "Frequency = %.3f Hz", 1e9 / period);
    texts.frequency = frequency;
  }
  return texts;
}

bool QvPulseGeneratorPage::OnOK() {
  StoreBlock();
  return GetCamera()->OnApply(this) == 0;
}
