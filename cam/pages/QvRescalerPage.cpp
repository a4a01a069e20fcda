/*
 * Moves a rescaler's values between the shown fields and their record, and asks the device for
 * measured frequencies and for settings that fit a wanted rate. ComputeValues changes only the
 * page's fields; OnOK calls StoreBlock and then has the camera apply the page. FrequencyTexts uses
 * the typed and selected values it is given, so its result can differ from what the fields hold.
 */
#include "QvRescalerPage.h"

#include <cstdio>

#include "IoRegisters.h"
#include "QvCameraInterface.h"
#include "QvDevice.h"
#include "QvGrabber.h"

namespace {

std::string Hz(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

using P = QvRescalerPage;
using R = RescalerRecord;

// Each value of the page with the field of the rescaler's record it is kept in.
constexpr std::tuple kFields{BlockField{&P::m_granularity, &R::granularity},
                             BlockField{&P::m_multiplicator, &R::multiplicator},
                             BlockField{&P::m_divider, &R::divider},
                             BlockField{&P::m_input, &R::input},
                             BlockField{&P::m_backupEnabled, &R::backupEnabled},
                             BlockField{&P::m_backupInput, &R::backupInput},
                             BlockField{&P::m_backupWindow, &R::backupWindow}};

}  // namespace

QvRescalerPage::QvRescalerPage(QvCameraInterface* camera) : BlockPage(TEMPLATE_ID, "Rescaler", camera) {}

// Loading and storing walk the same table, so a value added to kFields is handled in both
// directions.
void QvRescalerPage::FromRecord(const RescalerRecord& record) { TakeFields(*this, record, kFields); }

void QvRescalerPage::ToRecord(RescalerRecord& record) const {
  GiveFields(*this, record, kFields);
  // The flag is kept as 0 or 1.
  record.backupEnabled = m_backupEnabled != 0;
}

std::pair<std::string, std::string> QvRescalerPage::FrequencyTexts(uint32_t typedDivider, int32_t multiplicatorEntry,
                                                                   int32_t granularityEntry) const {
  // Both tables are indexed by list position, and the divisors are not in order of size: entry 0
  // is 256, entry 1 is 16 and entry 2 is 4096. Reordering the lists on screen means reordering
  // these too.
  static const uint32_t kDivisors[3] = {256, 16, 4096};
  static const uint32_t kGranularities[4] = {1, 4, 16, 256};
  QvDevice& device = GetCamera()->GetGrabber().GetDevice();
  double frequency = 0;
  uint32_t period = 0;
  // The period register is read only if the frequency query succeeded; a failure of either makes
  // both texts unavailable.
  if (device.GetRescalerInputFrequency(static_cast<uint16_t>(ShownIndex()), frequency) != 0 ||
      device.ReadRegisters(IoRegisters::REG_RESCALER_PERIOD, &period, 1, 0) != 0) {
    return {"N/A or frequency too low", "N/A"};
  }
  // No entry selected (a record value past the list): no rescaled rate.
  if (multiplicatorEntry < 0 || multiplicatorEntry > 2 || granularityEntry < 0 || granularityEntry > 3) {
    return {Hz(frequency), "N/A"};
  }
  // The period is the register's low 16 bits, and the product needs 64 bits because a large typed
  // divider could overflow 32. With period 1000, divider 512 and entry 0, n is 512000 / 256 =
  // 2000; at granularity entry 0 the rate is 1e9 / (1 * 2000 * 30) = 16666.667 Hz.
  const uint64_t n = uint64_t{period & 0xFFFF} * typedDivider / kDivisors[multiplicatorEntry];
  // The integer division drops fractions, so period 100 with divider 5 and entry 0 gives n = 1 and
  // no rate. This also keeps zero out of the division below.
  if (n < 2) return {Hz(frequency), "N/A"};
  return {Hz(frequency), Hz(1e9 / (double(kGranularities[granularityEntry]) * double(n) * 30.0))};
}

bool QvRescalerPage::ComputeValues(double target) {
  // The device writes into locals, so a failed call leaves the page's fields as they were.
  uint8_t granularity = 0, multiplicator = 0;
  uint16_t divider = 0;
  QvDevice& device = GetCamera()->GetGrabber().GetDevice();
  if (device.GetBestRescalerSettings(static_cast<uint16_t>(ShownIndex()), target, granularity, multiplicator,
                                     divider) != 0) {
    return false;
  }
  m_granularity = granularity;
  m_multiplicator = multiplicator;
  m_divider = divider;
  return true;
}

uint32_t QvRescalerPage::DividerMaximum() const { return GetCamera()->GetGrabber().GetDevice().GetRescalerSize(); }

bool QvRescalerPage::OnOK() {
  StoreBlock();
  return GetCamera()->OnApply(this) == 0;
}
