// The data receiver on arbitrary datagrams: the input is a setting byte, then
// datagrams each preceded by a 16-bit length; between datagrams the clock
// advances and the time-outs are checked. Completed requests are armed again.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "DataReceiver.h"
#include "RequestManager.h"
#include "RetryEngine.h"

namespace {

// Carried over from one input to the next and only ever added to, so the receiver's clock does not
// jump back between runs.
uint64_t g_now = 0;
uint64_t Clock() { return g_now; }

class Owner : public RequestManager, public RetryEngine {
 public:
  void RequestDone(QvResultEvent*, uint32_t, uint32_t) override { ++done; }
  // Ownership goes out with the pointer and ends in SendPacket, whose delete[] matches this new[].
  uint8_t* AllocatePacket(uint32_t size, uint32_t) override { return new uint8_t[size]; }
  void SendPacket(uint8_t* packet, uint32_t) override { delete[] packet; }
  int done = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  Owner owner;
  DataReceiver receiver(0, &owner);
  receiver.SetRetryEngine(&owner);
  receiver.SetClock(&Clock);
  // Byte 1 serves twice: 0xC5 gives a time-out of 5 here and, from its top two bits, a retry list
  // of 2 + 3 * 100 = 302 entries below.
  receiver.SetPacketTimeout(data[1] & 0x3F);
  DataReceiverSetting setting = DataReceiverSetting::Default(data[0] & 1);
  setting.flags = data[0] & 0x3F;
  setting.retryListSize = 2 + (data[1] >> 6) * 100;
  if (data[0] & 0x40) {
    setting.copyStepCount = 3;
    setting.copySteps[0] = {6, 4};
    setting.copySteps[1] = {4, 4};
    setting.copySteps[2] = {6, 4};
  }
  static const uint32_t kSizes[4] = {1, 97, 4096, 70000};
  std::vector<std::vector<uint8_t>> buffers;
  for (uint32_t s : kSizes) buffers.emplace_back(s);
  std::vector<DriverSharedMemory> records(4);
  int armed = 0;
  // Tops up to four active requests, taking record and buffer pairs in rotation: the sixth request
  // (armed is 5) gets pair 1, the 97-byte buffer.
  auto arm = [&] {
    while (receiver.GetActiveCount() < 4) {
      int i = armed++ % 4;
      receiver.AddRequest(&records[i], buffers[i].data(), kSizes[i], nullptr, &setting);
    }
  };
  arm();
  size_t at = 2;
  std::vector<uint8_t> datagram;
  while (at + 2 <= size) {
    size_t length = data[at] | data[at + 1] << 8;
    at += 2;
    // A length beyond the input's end is cut to what is left, so the last datagram may be short or
    // empty.
    if (length > size - at) length = size - at;
    datagram.assign(data + at, data + at + length);  // exactly the datagram's bytes
    at += length;
    receiver.HandlePacket(datagram.data(), static_cast<uint32_t>(datagram.size()));
    g_now += 10000 * (length & 7);
    receiver.CheckTimeouts();
    receiver.SendPendingRequests();
    arm();
  }
  // The receiver is declared before the buffers and records and so outlives them; requests still
  // active must end while that memory exists.
  receiver.AbortAll();
  return 0;
}
