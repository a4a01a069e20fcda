#pragma once

// The flow throttle's arithmetic: the inter-packet delay (in 30 ns units)
// that spaces the packets of a total data rate on a link of a given speed,
// with the figures the delay dialog shows on the way, and the page's label
// text for a delay. Widget-free; any thread.

#include <QString>
#include <cstdint>
#include <optional>

namespace tavrel {

// The link speeds of the delay dialog's list, by index.
enum LinkSpeed : int { LINK_10_MBITS = 0, LINK_100_MBITS = 1, LINK_1000_MBITS = 2 };

struct DelayFigures {
  double framesPerSecond = 0;
  double packetTransmitTime = 0;  // ns
  double packetsPerSecond = 0;
  double timePerPacket = 0;  // ns
  uint16_t delay = 0;
  QString delayText;  // what the delay field shows
};

// Nanoseconds one byte takes on the link of list index `link`; none for an
// index outside the list.
std::optional<double> NanosecondsPerByte(int link);

// The figures for `rate` bytes per second of images of `capacity` bytes in
// packets of `packetSize` bytes; none when the rate is 0 or the link is not
// listed (the dialog then keeps what it shows).
std::optional<DelayFigures> ComputeInterPacketDelay(uint32_t rate, uint32_t capacity, int link, uint32_t packetSize);

// "Packet Delay (1,966,050 ns)" for a delay count.
QString PacketDelayLabel(uint32_t delay);

}  // namespace tavrel
