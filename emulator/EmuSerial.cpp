/*
 * Emulates two UARTs, a USRT and a byte port through the device's register and command hooks.
 * Bytes the host writes to a UART go to the attached peer, whose answers are queued with a due
 * time; a delivery thread later hands them over as interrupts or leaves them for polling. USRT
 * data arrives as command packets, each recorded and then, unless told otherwise, answered. The
 * hooks, the thread and the public calls share one State, whose mutex is released before calls
 * into the device, the port or a peer.
 */
#include "EmuSerial.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace nvi {

namespace {

using Clock = std::chrono::steady_clock;

// The host takes interrupt packets of at most 522 bytes: 14 header bytes
// and 508 data bytes, so 127 receive words.
constexpr size_t kMaxInterruptData = 508;

uint32_t DataRegister(unsigned uart) { return uart == 0 ? kRegUartData0 : kRegUartData1; }
uint32_t DataCause(unsigned uart) { return uart == 0 ? kCauseUart0Data : kCauseUart1Data; }
uint32_t ReadyCause(unsigned uart) { return uart == 0 ? kCauseUart0Ready : kCauseUart1Ready; }

}  // namespace

struct EmuSerial::State {
  struct Uart {
    std::shared_ptr<EmuSerialPeer> peer;
    std::vector<uint8_t> transmitted;
    std::deque<uint32_t> polling;  // receive words left for polling
    int busyReads = 0;             // configured
    int busyLeft = 0;              // reads still busy after the last write
    size_t dataReads = 0;
    // Due time of the last delivery scheduled on this UART; later ones are never due before it.
    Clock::time_point lastDue{};
  };
  struct Delivery {
    Clock::time_point due;
    // Breaks ties between equal due times, so words leave in the order they were scheduled.
    uint64_t order = 0;
    unsigned uart = 0;
    std::vector<uint32_t> words;
  };

  // One UART's line as its peer sees it.
  class Line : public EmuSerialLine {
   public:
    Line(State& state, unsigned uart) : state_(state), uart_(uart) {}
    void Answer(std::vector<uint32_t> words, uint32_t delayMs) override {
      state_.Schedule(uart_, std::move(words), delayMs);
    }

   private:
    State& state_;
    unsigned uart_;
  };

  explicit State(EmuDevice& d) : device(d) {}

  EmuDevice& device;
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  // Set once by the destructor. From then on OnRead and OnCommand decline, Schedule drops its
  // words and DeliveryLoop ends.
  bool detached = false;
  Uart uarts[2];
  std::vector<Delivery> deliveries;
  uint64_t nextOrder = 0;
  std::thread deliveryThread;

  std::vector<UsrtChunk> usrtChunks;
  std::vector<uint8_t> usrtTransmitted;
  // The interrupt raised after an answered chunk; 0 raises none.
  uint32_t usrtRoomCause = kCauseUsrtRoom256;
  int usrtDropAnswers = 0;
  int usrtBadAnswers = 0;
  bool usrtEcho = false;
  bool usrtIdle = true;

  unsigned usrtRestarts = 0;

  std::deque<uint8_t> portBytesIn;
  std::vector<std::pair<uint8_t, uint8_t>> portBytesOut;
  int portResets = 0;

  bool Enabled(uint32_t cause) const { return (device.InterruptMask() & cause) != 0; }

  // Queues words without letting them overtake earlier ones of the same UART. Example: an answer
  // with 50 ms delay followed at once by one with 10 ms makes both due at the 50 ms mark, first
  // one first. The mutex must not be held by the caller.
  void Schedule(unsigned uart, std::vector<uint32_t> words, uint32_t delayMs) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (detached) return;
      Uart& u = uarts[uart];
      Clock::time_point due = std::max(Clock::now() + std::chrono::milliseconds(delayMs), u.lastDue);
      u.lastDue = due;
      deliveries.push_back(Delivery{due, nextOrder++, uart, std::move(words)});
    }
    changed.notify_all();
  }

  // Hands due receive words to the host: as interrupts while it takes them,
  // else into the polling FIFO.
  void DeliveryLoop() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!detached) {
      if (deliveries.empty()) {
        changed.wait(lock);
        continue;
      }
      auto next = std::min_element(deliveries.begin(), deliveries.end(), [](const Delivery& a, const Delivery& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
      });
      if (next->due > Clock::now()) {
        const Clock::time_point due = next->due;  // the vector may grow while waiting
        // A new delivery or the destructor also ends this wait, so the loop starts over and picks
        // the earliest delivery again.
        changed.wait_until(lock, due);
        continue;
      }
      // Taken out before unlocking, because Schedule may then grow the vector and invalidate the
      // iterator.
      Delivery d = std::move(*next);
      deliveries.erase(next);
      lock.unlock();
      const uint32_t cause = DataCause(d.uart);
      // The interrupt mask counts at delivery time, not at scheduling time, so a host that enables
      // the interrupt during the delay gets the words that way.
      if (Enabled(cause)) {
        // 508 bytes hold 127 words. Example: 300 words go out as packets of 127, 127 and 46.
        const size_t perPacket = kMaxInterruptData / 4;
        for (size_t at = 0; at < d.words.size(); at += perPacket) {
          std::vector<uint32_t> part(d.words.begin() + at, d.words.begin() + std::min(d.words.size(), at + perPacket));
          device.RaiseInterruptWords(cause, part);
        }
        lock.lock();
      } else {
        lock.lock();
        for (uint32_t w : d.words) uarts[d.uart].polling.push_back(w);
      }
      changed.notify_all();
    }
  }

  // Returns true when the value is supplied here. Reading a UART data register has side effects:
  // it uses up one busy read and takes one word from the polling FIFO.
  bool OnRead(uint32_t address, uint32_t& value) {
    std::lock_guard<std::mutex> lock(mutex);
    if (detached) return false;
    for (unsigned i = 0; i < 2; ++i) {
      if (address != DataRegister(i)) continue;
      Uart& u = uarts[i];
      ++u.dataReads;
      value = 0;
      // With 2 busy reads configured, the first two reads after a byte lack the transmit flag and
      // the third has it.
      if (u.busyLeft > 0)
        --u.busyLeft;
      else
        value |= kUartCanTransmit;
      if (!u.polling.empty()) {
        // The received word shares the value with the transmit flag, so one read can report both.
        value |= u.polling.front();
        u.polling.pop_front();
      }
      changed.notify_all();
      return true;
    }
    if (address == kRegUsrtStatus) {
      value = usrtIdle ? 0x10000u : 0;
      return true;
    }
    if (address == kRegPortByte) {
      value = 0;
      if (!portBytesIn.empty()) {
        value = portBytesIn.front();
        portBytesIn.pop_front();
      }
      return true;
    }
    return false;
  }

  // For a UART byte the order is record, peer, ready interrupt: the peer's answer is already
  // scheduled when the host learns that it may send again.
  void OnWrite(uint32_t address, uint32_t value) {
    for (unsigned i = 0; i < 2; ++i) {
      if (address != DataRegister(i)) continue;
      std::shared_ptr<EmuSerialPeer> peer;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (detached) return;
        Uart& u = uarts[i];
        u.transmitted.push_back(static_cast<uint8_t>(value));
        u.busyLeft = u.busyReads;
        // The copy keeps the peer alive if AttachPeer replaces it, and lets OnByte run unlocked.
        // Answer locks the same mutex, so calling the peer under the lock would deadlock.
        peer = u.peer;
      }
      changed.notify_all();
      if (peer) {
        // The line lives only for this call; a peer must not keep a reference to it.
        Line line(*this, i);
        peer->OnByte(static_cast<uint8_t>(value), line);
      }
      if (Enabled(ReadyCause(i))) device.RaiseInterrupt(ReadyCause(i));
      return;
    }
    if (address == kRegUsrtConfig) {
      std::lock_guard<std::mutex> lock(mutex);
      // Only the restart bit needs counting here; GetUsrtConfig reads the other fields from the
      // register file.
      if (value & 0x800u) ++usrtRestarts;
      return;
    }
    if (address == kRegPortByte) {
      std::lock_guard<std::mutex> lock(mutex);
      // The reset bit wins over the write bit. It discards bytes still waiting to be read but
      // keeps the record of bytes written.
      if (value & 0x10000000u) {
        ++portResets;
        portBytesIn.clear();
      } else if (value & 0x80000000u) {
        // Example: 0x80000341 is recorded as the pair 0x03, 0x41.
        portBytesOut.emplace_back(static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value));
      }
    }
  }

  // Takes USRT data packets and returns false for other commands. The datagram must hold at least
  // a whole header, since the size subtraction is unsigned.
  bool OnCommand(EmuPort& port, const Datagram& d, const WireHeader& h) {
    if (h.command != kCmdUsrtData) return false;
    const size_t available = d.bytes.size() - kHeaderSize;
    // A header that claims more data than arrived is cut to what is there.
    const size_t length = std::min<size_t>(h.length, available);
    UsrtChunk chunk;
    chunk.id = h.id;
    // The top three address bits travel with the chunk; the lowest of them, address bit 29, marks
    // the last chunk and makes the USRT idle.
    chunk.transferBits = static_cast<uint8_t>(h.address >> 29);
    chunk.bytes.assign(d.bytes.begin() + kHeaderSize, d.bytes.begin() + kHeaderSize + length);
    const bool last = (chunk.transferBits & 1) != 0;
    bool drop = false, bad = false, echo = false;
    uint32_t roomCause = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (detached) return false;
      // Recorded before the fault counters are looked at, so a chunk sent again after a dropped
      // answer appears twice.
      usrtTransmitted.insert(usrtTransmitted.end(), chunk.bytes.begin(), chunk.bytes.end());
      usrtChunks.push_back(chunk);
      usrtIdle = last;
      // One chunk uses up one fault at most, drops first. With one drop and one bad answer set,
      // the first chunk gets no answer and the second a bad one.
      if (usrtDropAnswers > 0) {
        --usrtDropAnswers;
        drop = true;
      } else if (usrtBadAnswers > 0) {
        --usrtBadAnswers;
        bad = true;
      }
      echo = usrtEcho;
      roomCause = usrtRoomCause;
    }
    changed.notify_all();
    // A dropped answer also skips the echo and the room interrupt, yet the command counts as
    // handled.
    if (drop) return true;
    // A good answer repeats the id and address; a bad one has address bit 29 flipped.
    WireHeader answer{kCmdUsrtData, static_cast<uint8_t>(device.ResetFlag() ? kFlagReset : 0), h.id, 0,
                      bad ? h.address ^ 0x20000000u : h.address};
    port.SendTo(d.from, EncodePacket(answer));
    if (echo) ReceiveUsrt(chunk.bytes, kCauseUsrtData);
    // Room after every chunk; after the last one it tells the host that
    // nothing is left.
    if (roomCause != 0 && Enabled(roomCause)) device.RaiseInterrupt(roomCause);
    return true;
  }

  // Bytes are lost when the cause is not enabled, as there is no polling FIFO for the USRT.
  // Example: 1000 bytes go out as interrupts of 508 and 492. Call it without the mutex.
  void ReceiveUsrt(const std::vector<uint8_t>& bytes, uint32_t cause) {
    if (!Enabled(cause)) return;
    for (size_t at = 0; at < bytes.size(); at += kMaxInterruptData)
      device.RaiseInterrupt(
          cause,
          std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + kMaxInterruptData)));
  }
};

// The hooks and the thread hold the State, not this object, so hooks called after destruction
// still find valid memory. The State refers to the device, which must therefore outlive this
// object.
EmuSerial::EmuSerial(EmuDevice& device) : state_(std::make_shared<State>(device)) {
  std::shared_ptr<State> s = state_;
  device.OnRegisterRead([s](uint32_t address, uint32_t& value) { return s->OnRead(address, value); });
  device.OnRegisterWrite([s](uint32_t address, uint32_t value) { s->OnWrite(address, value); });
  device.OnCommand([s](EmuPort& port, const Datagram& d, const WireHeader& h) { return s->OnCommand(port, d, h); });
  device.PokeRegister(kRegUsrtStatus, 0x10000u);
  s->deliveryThread = std::thread([s] { s->DeliveryLoop(); });
}

EmuSerial::~EmuSerial() {
  {
    // Setting the flag under the mutex keeps DeliveryLoop from missing it between its test and its
    // wait. The lock is released before the join, because the loop needs it to finish.
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->detached = true;
  }
  state_->changed.notify_all();
  if (state_->deliveryThread.joinable()) state_->deliveryThread.join();
}

void EmuSerial::AttachPeer(unsigned uart, std::shared_ptr<EmuSerialPeer> peer) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  // The mask folds any number onto the two UARTs: 2 means UART 0.
  state_->uarts[uart & 1].peer = std::move(peer);
}

void EmuSerial::InjectWords(unsigned uart, std::vector<uint32_t> words, uint32_t delayMs) {
  state_->Schedule(uart & 1, std::move(words), delayMs);
}

std::vector<uint8_t> EmuSerial::Transmitted(unsigned uart) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->uarts[uart & 1].transmitted;
}

// Counts all bytes since construction, as the record is never cleared. False means the timeout
// passed first.
bool EmuSerial::WaitTransmitted(unsigned uart, size_t count, uint32_t timeoutMs) const {
  std::unique_lock<std::mutex> lock(state_->mutex);
  return state_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return state_->uarts[uart & 1].transmitted.size() >= count; });
}

// Takes effect with the next byte the host writes.
void EmuSerial::SetTransmitterBusyReads(unsigned uart, int reads) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->uarts[uart & 1].busyReads = reads;
}

size_t EmuSerial::PollingWords(unsigned uart) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->uarts[uart & 1].polling.size();
}

size_t EmuSerial::DataReads(unsigned uart) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->uarts[uart & 1].dataReads;
}

uint32_t EmuSerial::UartParity(unsigned uart) const {
  const uint32_t config = state_->device.PeekRegister(kRegUartConfig);
  return (config >> (uart ? 16 : 0)) & 3u;
}

// UART 0 has its rate code in bits 5-7, UART 1 in bits 21-23. Example: 0x00C00020 gives 14400 for
// UART 0 and 115200 for UART 1. Code 7 gives 0.
uint32_t EmuSerial::UartBaud(unsigned uart) const {
  static const uint32_t kBauds[8] = {9600, 14400, 19200, 28800, 38400, 57600, 115200, 0};
  const uint32_t config = state_->device.PeekRegister(kRegUartConfig);
  return kBauds[(config >> (uart ? 21 : 5)) & 7u];
}

EmuSerial::UsrtConfig EmuSerial::GetUsrtConfig() const {
  const uint32_t v = state_->device.PeekRegister(kRegUsrtConfig);
  UsrtConfig c;
  c.enabled = (v & 1u) != 0;
  c.stopBits = (v & 4u) ? 2 : 1;
  c.parity = (v >> 3) & 3u;
  // The 3-bit code gives powers of two from 2 to 256; code 3 gives 16.
  c.clockDivider = 2u << ((v >> 5) & 7u);
  c.doubleTime = (v & 0x400u) != 0;
  c.receiveMark = (v >> 16) & 0xFFu;
  c.transmitMark = v >> 24;
  std::lock_guard<std::mutex> lock(state_->mutex);
  c.restarts = state_->usrtRestarts;
  return c;
}

std::vector<EmuSerial::UsrtChunk> EmuSerial::UsrtChunks() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->usrtChunks;
}

std::vector<uint8_t> EmuSerial::UsrtTransmitted() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->usrtTransmitted;
}

void EmuSerial::SetUsrtRoomCause(uint32_t cause) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->usrtRoomCause = cause;
}

// Replaces the remaining count rather than adding to it.
void EmuSerial::DropUsrtAnswers(int count) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->usrtDropAnswers = count;
}

void EmuSerial::BadUsrtAnswers(int count) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->usrtBadAnswers = count;
}

void EmuSerial::UsrtReceive(std::vector<uint8_t> bytes, uint32_t cause) { state_->ReceiveUsrt(bytes, cause); }

void EmuSerial::SetUsrtEcho(bool echo) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->usrtEcho = echo;
}

// Holds until the next USRT chunk, which sets the state from its last-chunk bit.
void EmuSerial::SetUsrtIdle(bool idle) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->usrtIdle = idle;
}

// Appends to what is waiting; the host takes one byte per register read, and reads 0 once none are
// left.
void EmuSerial::QueuePortBytes(const std::vector<uint8_t>& bytes) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->portBytesIn.insert(state_->portBytesIn.end(), bytes.begin(), bytes.end());
}

std::vector<std::pair<uint8_t, uint8_t>> EmuSerial::PortBytesWritten() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->portBytesOut;
}

int EmuSerial::PortResets() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->portResets;
}

}  // namespace nvi
