/*
 * Formats pulse generator values as grouped nanosecond texts.
 */
#include "SignalTexts.h"

#include "FormatThousands.h"

namespace tavrel {

namespace {

QString Grouped(uint32_t value) { return QString::fromStdString(FormatThousands(value)); }

}  // namespace

SignalTexts MakeSignalTexts(uint16_t delay, uint16_t width, uint8_t granularity) {
  // Granularity 1 gives 60 ns, so a delay of 500 reads "30,000 nanoseconds". The largest product,
  // 65535 x 7680, still fits 32 bits.
  const uint32_t unit = (static_cast<uint32_t>(granularity) + 1u) * 30u;
  SignalTexts texts;
  texts.delay = Grouped(delay * unit) + QStringLiteral(" nanoseconds");
  texts.width = Grouped(width * unit) + QStringLiteral(" nanoseconds");
  texts.granularity = QStringLiteral("Number of PCI clock cycles (30 ns) = ") + Grouped(unit) + QStringLiteral(" ns");
  return texts;
}

}  // namespace tavrel
