/*
 * Computes the pause between packets that spreads a data rate over a link, and formats it for
 * display. A result outside 0 to 65535 is clamped, and the text says so.
 */
#include "InterPacketDelay.h"

#include <cmath>

#include "FormatThousands.h"

namespace tavrel {

// The figures allow ten bit times per byte: at 10 Mbit/s a bit lasts 100 ns, so a byte takes 1000
// ns.
std::optional<double> NanosecondsPerByte(int link) {
  switch (link) {
    case LINK_10_MBITS:
      return 1000.0;
    case LINK_100_MBITS:
      return 100.0;
    case LINK_1000_MBITS:
      return 10.0;
    default:
      return std::nullopt;
  }
}

std::optional<DelayFigures> ComputeInterPacketDelay(uint32_t rate, uint32_t capacity, int link, uint32_t packetSize) {
  if (rate == 0) return std::nullopt;
  const std::optional<double> perByte = NanosecondsPerByte(link);
  if (!perByte) return std::nullopt;
  DelayFigures f;
  f.framesPerSecond = static_cast<double>(rate) / static_cast<double>(capacity);
  f.packetTransmitTime = *perByte * static_cast<double>(packetSize);
  f.packetsPerSecond = static_cast<double>(rate) / static_cast<double>(packetSize);
  f.timePerPacket = 1000000000.0 / f.packetsPerSecond;
  // At 20,000,000 bytes/s in 1000-byte packets on the fastest link, each packet has 50,000 ns and
  // needs 10,000; the spare 40,000 / 30 rounds up to 1334.
  const double d = std::ceil((f.timePerPacket - f.packetTransmitTime) * 0.03333333333333333);
  if (d < 0) {
    f.delay = 0;
    f.delayText = QStringLiteral("0, Data rate > link speed!");
  } else if (d > 65535) {
    f.delay = 65535;
    f.delayText = QStringLiteral("65535, but computed higher!");
  } else {
    f.delay = static_cast<uint16_t>(d);
    f.delayText = QString::number(f.delay);
  }
  return f;
}

QString PacketDelayLabel(uint32_t delay) {
  return QStringLiteral("Packet Delay (") + QString::fromStdString(FormatThousands(delay * 30u)) +
         QStringLiteral(" ns)");
}

}  // namespace tavrel
