// Interrupt packets from the camera network: a device object connected to the
// emulated interface takes datagrams of arbitrary bytes on its interrupt
// link, which hands them to the device's handlers (host PC interrupts, the
// UART words, the USRT bytes, the transmitter-ready signals). The handlers
// must take no more than each datagram holds: after an input the ports'
// queues hold at most the words and bytes its interrupt packets carried,
// and the USRT's answer is read whole.
//
// An input is a list of datagrams, each a length byte pair (little-endian,
// cut to 600) and that many bytes. A closing host PC interrupt with a value
// of its own, resent until its callback comes, marks that every datagram
// before it has been handled.

#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "EmuDevice.h"
#include "IntLink.h"
#include "QvConfig.h"
#include "QvDevice.h"

namespace {

constexpr uint8_t kInterrupt = 10;
constexpr uint32_t kHostPc = 0x00010000, kUart0 = 0x2, kUart1 = 0x20, kUsrt = 0x100 | 0x200 | 0x400;

struct Marks {
  std::mutex m;
  std::condition_variable cv;
  uint32_t last = 0;
  static uint32_t OnInterrupt(void* context, QvDevice::CallbackId, uint32_t value, QvDevice::InterruptStatus) {
    auto* marks = static_cast<Marks*>(context);
    std::lock_guard<std::mutex> lock(marks->m);
    marks->last = value;
    marks->cv.notify_all();
    return 0;
  }
};

struct Peer {
  std::unique_ptr<nvi::EmuDevice> emulator;
  std::unique_ptr<QvDevice> device;
  Marks marks;
  uint32_t round = 0;
};

Peer& Connected() {
  static Peer* peer = [] {
    auto* p = new Peer;
    IntLink::SetWaits(100, 200);
    QvDevice::SetFallbackPause(50);
    // An address of this process's own, so that runs side by side do not
    // meet.
    const unsigned pid = unsigned(::getpid());
    const std::string address = "127.141." + std::to_string(pid / 250 % 250) + "." + std::to_string(1 + pid % 250);
    nvi::EmuOptions options;
    options.address = address;
    options.interruptRepeatMs = 50;
    p->emulator = std::make_unique<nvi::EmuDevice>(options);
    if (!p->emulator->Start(nullptr)) std::abort();
    p->device = std::make_unique<QvDevice>();
    QvConfig config;
    config.AddDevice();
    config.SetAddress(("[" + address + "]").c_str());
    config.SetAnswerTimeOut(60);
    config.SetMACAddress("00-50-C2-10-00-01");
    if (p->device->Connect(config, QvDevice::FLAG_COMMAND_ONLY) != 0) std::abort();
    p->device->RegisterCallback2(QvDevice::CALLBACK_HOST_PC_INTERRUPT, &Marks::OnInterrupt, &p->marks);
    return p;
  }();
  return *peer;
}

std::vector<uint8_t> Packet(uint16_t id, uint32_t cause, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> p = {kInterrupt, 0, uint8_t(id), uint8_t(id >> 8), 4, 0};
  for (int i = 0; i < 4; ++i) p.push_back(uint8_t(cause >> (8 * i)));
  p.insert(p.end(), {0, 0, 0, 0});
  p.insert(p.end(), data.begin(), data.end());
  return p;
}

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Peer& peer = Connected();
  QvDevice& device = *peer.device;
  // What the interrupt packets of the input carry at most.
  uint64_t uart0 = 0, uart1 = 0, usrt = 0;
  std::set<uint16_t> ids;
  std::set<uint32_t> values;
  size_t at = 0;
  for (int count = 0; at + 2 <= size && count < 16; ++count) {
    const size_t length = std::min<size_t>(size_t(data[at]) | size_t(data[at + 1]) << 8, 600);
    at += 2;
    const std::vector<uint8_t> bytes(data + at, data + std::min(size, at + length));
    at += bytes.size();
    peer.emulator->SendRawInterrupt(bytes);
    // The link reads at most this much of a datagram.
    const size_t read = std::min<size_t>(bytes.size(), IntLink::MAX_PACKET_SIZE);
    if (read >= IntLink::PACKET_HEADER_SIZE) {
      ids.insert(uint16_t(bytes[2] | bytes[3] << 8));
      if (bytes[0] == kInterrupt && (bytes[1] & 1) == 0) {
        const uint32_t cause = Le32(bytes.data() + 6);
        const uint64_t payload = read - IntLink::PACKET_HEADER_SIZE;
        if (cause & kUart0) uart0 += payload / 4;
        if (cause & kUart1) uart1 += payload / 4;
        if (cause & kUsrt) usrt += payload;
        if ((cause & kHostPc) && payload >= 8) values.insert(Le32(bytes.data() + IntLink::PACKET_HEADER_SIZE));
      }
    }
  }
  // The closing interrupt: an id none of the input's packets had.
  uint16_t id = uint16_t(peer.round * 7919u);
  while (ids.count(id) != 0) ++id;
  uint32_t mark = 0x80000000u | ++peer.round;
  while (values.count(mark) != 0) mark = 0x80000000u | ++peer.round;
  std::vector<uint8_t> value(8, 0);
  for (int i = 0; i < 4; ++i) value[size_t(i)] = uint8_t(mark >> (8 * i));
  const std::vector<uint8_t> closing = Packet(id, kHostPc, value);
  {
    std::unique_lock<std::mutex> lock(peer.marks.m);
    while (peer.marks.last != mark) {
      peer.emulator->SendRawInterrupt(closing);
      peer.marks.cv.wait_for(lock, std::chrono::milliseconds(200), [&] { return peer.marks.last == mark; });
    }
  }
  if (device.GetAnswerQueueSize(QvDevice::PORT_SERIAL_0) > uart0) std::abort();
  if (device.GetAnswerQueueSize(QvDevice::PORT_SERIAL_1) > uart1) std::abort();
  if (device.GetAnswerQueueSize(QvDevice::PORT_USRT_0) > usrt) std::abort();
  device.ResetAnswerQueue(QvDevice::PORT_SERIAL_0);
  device.ResetAnswerQueue(QvDevice::PORT_SERIAL_1);
  // The USRT's answer as a caller reads it: every byte that waits.
  unsigned int waiting = device.GetAnswerQueueSize(QvDevice::PORT_USRT_0);
  std::vector<uint8_t> answer(waiting + 1);
  unsigned int read = waiting;
  if (waiting != 0 && (device.ReceiveAnswer(QvDevice::PORT_USRT_0, answer.data(), &read, 0) != 0 || read != waiting))
    std::abort();
  device.ResetAnswerQueue(QvDevice::PORT_USRT_0);
  // The emulator keeps what it received (the acknowledges): not for a run.
  peer.emulator->ClearReceived();
  return 0;
}
