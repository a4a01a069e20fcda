// The device's byte ports: the command link as a raw port, two UARTs, the
// I2C bus, the USRT and the byte port on REG_PORT_BYTE. Outgoing bytes are
// tunnelled in register writes, I2C transfers or USRT data commands;
// incoming bytes arrive in interrupt packets (queued per port by the port
// handler) or are polled from the UART data registers when the interrupt
// link does not work.

#include <algorithm>
#include <cstring>
#include <vector>

#include "BridgeActivity.h"
#include "CmdLink.h"
#include "CommandHeader.h"
#include "IntLink.h"
#include "QvDevice.h"
#include "QvErrorInfo.h"
#include "SerialPortRecord.h"
#include "SerialPortSettings.h"
#include "Timeout.h"

namespace {

constexpr uint32_t kLinkUp = LINK_STATE_PORT_SET | LINK_STATE_CONNECTED;
constexpr uint32_t kUartSendTimeout = 1020;
constexpr uint32_t kUartByteTimeout = 100;
constexpr uint32_t kUsrtByteTimeout = 1000;
constexpr uint32_t kUsrtChunk = 256;
// A bound on the polls of the I2C busy flag, as the I2C transfers have.
constexpr unsigned kI2CPolls = 101;
// A bound on the empty receives while a USRT chunk waits for its
// acknowledge: as many as a transaction has sends.
constexpr unsigned kUsrtAnswerWaits = 3;

// The bits that make a UART word worth queueing: a byte or a receive error. UART_CAN_TRANSMIT is
// left out, so a poll that only reports a free transmitter adds nothing to the receive queue.
constexpr uint32_t kUartRecordWords =
    qv::com::UART_BYTE_PRESENT | qv::com::UART_FRAMING_ERROR | qv::com::UART_PARITY_ERROR | qv::com::UART_OVERRUN;

[[noreturn]] void Raise(const char* message, uint32_t code, uint32_t line) {
  throw QvErrorInfo(message, code, "QvDevice", line, 0);
}

// The interrupt link as the handlers on its thread see it, while a teardown
// on another thread may clear the device's pointer.
IntLink* Live(IntLink* const& link) { return std::atomic_ref<IntLink*>(const_cast<IntLink*&>(link)).load(); }

uint32_t UartDataRegister(unsigned uart) { return uart == 0 ? qv::com::REG_UART_DATA_0 : qv::com::REG_UART_DATA_1; }

// Sets the command link's option to 1 for the life of a port send and back
// to 0 whichever way the send ends.
class OptionScope {
 public:
  // The link may be null, and then both ends do nothing. With set false the constructor leaves the
  // option alone, while the destructor still writes 0.
  OptionScope(CmdLink* link, bool set) : m_link(link) {
    if (m_link && set) m_link->SetOption(1);
  }
  ~OptionScope() {
    if (!m_link) return;
    // The destructor may run while an exception unwinds the send; a second one leaving it would
    // terminate the process.
    try {
      m_link->SetOption(0);
    } catch (...) {
      // The option's failure is not reported.
    }
  }
  // A copy would put the option back to 0 when it ended, while the original's send was still
  // running.
  OptionScope(const OptionScope&) = delete;
  OptionScope& operator=(const OptionScope&) = delete;

 private:
  // Not owned; it must outlive the scope.
  CmdLink* m_link;
};

}  // namespace

// ---- port records ----

std::shared_ptr<SerialPortRecord[]> QvDevice::PortRecords() const {
  // Hands out a share in the records, not a bare pointer, so an operation that holds the result
  // can finish after FreePorts has run. The result is empty when there are no records, and the
  // callers test for that.
  std::lock_guard<std::mutex> lock(m_portRecordsLock);
  return m_portRecords;
}

void QvDevice::AllocatePorts() {
  std::lock_guard<std::mutex> lock(m_portRecordsLock);
  // A repeated call keeps the existing records together with their queued bytes.
  if (m_portRecords) return;
  // Records 0 and 1 belong to the two UARTs, record 2 to the USRT. The other ports have none.
  m_portRecords = std::shared_ptr<SerialPortRecord[]>(new SerialPortRecord[3]);
  m_ports = m_portRecords.get();
}

void QvDevice::FreePorts() {
  // Declared outside the locked block so that the array, if this is its last owner, is destroyed
  // after the lock is released.
  std::shared_ptr<SerialPortRecord[]> records;
  {
    std::lock_guard<std::mutex> lock(m_portRecordsLock);
    records.swap(m_portRecords);
    m_ports = nullptr;
  }
  // The records go when the last operation that uses them has ended.
}

// Chooses between two ways of working. With a ready interrupt link the UART code waits on events
// and queues filled by HandlePortInterrupt; without one it polls the data registers, and USRT
// reception is refused.
bool QvDevice::InterruptsAvailable() const {
  const IntLink* link = Live(m_interruptLink);
  return link != nullptr && link->ready.load();
}

// ---- ConfigPort ----

uint32_t QvDevice::ConfigPort(Port aPort, const char* aSpec) {
  return RunOperation(kLinkUp, true, LINK_STATE_CLOSED, [&]() -> uint32_t {
    switch (aPort) {
      case PORT_SERIAL_0:
      case PORT_SERIAL_1: {
        if (IsMulticastSlave()) Raise("This mode does not support command operation", QV_RESULT_STATE_ERROR, __LINE__);
        // The text is parsed before the register is read or written.
        const qv::com::UartSettings settings = qv::com::ParseUartSettings(aSpec);
        uint32_t value = 0;
        // Both UARTs share this register, so the current word is read first and only then combined
        // with the settings for UART 0 or 1. Writing a word built from nothing would disturb the
        // other UART.
        m_commandLink->ReadRegisters(qv::com::REG_UART_CONFIG, &value, 1, 0);
        value = qv::com::UartConfigWord(value, aPort == PORT_SERIAL_0 ? 0 : 1, settings);
        m_commandLink->WriteRegister(qv::com::REG_UART_CONFIG, value, 0);
        return 0;
      }
      case PORT_USRT_0: {
        if (IsMulticastSlave()) Raise("This mode does not support command operation", QV_RESULT_STATE_ERROR, __LINE__);
        // The byte time is taken once the text got as far as the stop bits,
        // even when they are refused.
        double byteTime = 0;
        uint32_t value = 0;
        try {
          value = qv::com::UsrtConfigWord(aSpec, byteTime);
        } catch (const QvErrorInfo&) {
          // A byte time other than 0 shows that parsing got far enough to set it; 0 leaves the
          // stored one as it was.
          if (byteTime != 0) Capabilities([&](DeviceCapabilityRecord& r) { r.usrtByteTime = byteTime; });
          throw;
        }
        // SendUsrt works out its wait from this byte time.
        Capabilities([&](DeviceCapabilityRecord& r) { r.usrtByteTime = byteTime; });
        // The word is written twice, first with bit 11 forced on and then as built, so a value of
        // 0x25 goes out as 0x825 and then 0x25. The order matters: the second write is what stays
        // in the register.
        m_commandLink->WriteRegister(qv::com::REG_USRT_CONFIG, value | 0x800u, 0);
        m_commandLink->WriteRegister(qv::com::REG_USRT_CONFIG, value, 0);
        return 0;
      }
      default:
        Raise("Specified port cannot be configure", QV_RESULT_NOT_SUPPORTED, __LINE__);
    }
  });
}

// ---- SendCommand ----

uint32_t QvDevice::SendCommand(Port aPort, const void* aData, unsigned int aSize, uint32_t aInfo) {
  // Dispatches to one sender per port. I2C and the byte port go through public register methods
  // that start an operation of their own, so this relies on RunOperation being usable from inside
  // another RunOperation.
  if (IsMulticastSlave()) return RefuseOnSlave(__LINE__);
  const auto* data = static_cast<const uint8_t*>(aData);
  return RunOperation(kLinkUp, true, LINK_STATE_CLOSED, [&]() -> uint32_t {
    BridgeActivity::Busy busy;
    if (busy.Stopping()) return QV_RESULT_ABORTED;
    // Lives to the end of the lambda, so the option stays set through the whole send, including
    // the wait for a USRT transfer to finish.
    OptionScope option(m_commandLink, aPort != PORT_COMMAND);
    switch (aPort) {
      case PORT_COMMAND:
        m_commandLink->Send(aData, aSize, false);
        return 0;
      case PORT_SERIAL_0:
      case PORT_SERIAL_1: {
        // While the system serial port is enabled, the UARTs belong to the bridge: its own sending
        // thread passes, any other caller is refused. ReceiveAnswer makes the same test with false
        // for the receiving side.
        if (IsSystemSerialPortEnabled() && !IsBridgeThread(true))
          return Fail("Cannot use serial port when system serial port is enabled", QV_RESULT_STATE_ERROR, __LINE__);
        auto records = PortRecords();
        // No records means the ports have been freed or never allocated; the send then ends with 0
        // and writes nothing.
        if (!records) return 0;
        const unsigned uart = aPort == PORT_SERIAL_0 ? 0 : 1;
        return SendUart(records[uart], uart, data, aSize);
      }
      case PORT_I2C_0:
        // Values up to 255 are accepted, but I2CWrite keeps only the low 7 bits: 0xD0 addresses
        // the same device as 0x50.
        if (aInfo > 255) return Fail("aInfo must be between 0 and 255", QV_RESULT_INVALID_ARGUMENT, __LINE__);
        if (aSize > 2) return Fail("An I2C transfer carries 0 to 2 bytes", QV_RESULT_INVALID_ARGUMENT, __LINE__);
        return I2CWrite(static_cast<uint8_t>(aInfo), data, aSize);
      case PORT_USRT_0: {
        auto records = PortRecords();
        if (!records) return 0;
        return SendUsrt(records[2], data, aSize);
      }
      case PORT_REGISTER_0:
        for (unsigned int i = 0; i < aSize; ++i) {
          // One register write per byte: bit 31 set, the low byte of aInfo in bits 8 to 15, the
          // data in bits 0 to 7. With aInfo 0x12 and byte 0x34 the word is 0x80001234.
          const uint32_t word = 0x80000000u | (aInfo & 0xFFu) << 8 | data[i];
          const uint32_t r = WriteRegisters(qv::com::REG_PORT_BYTE, &word, 1, 0);
          // Bytes before the failing one have already gone out, and the caller is not told how
          // many.
          if (r != 0) return r;
        }
        return 0;
      default:
        return 0;
    }
  });
}

uint32_t QvDevice::SendUart(SerialPortRecord& record, unsigned uart, const uint8_t* data, unsigned int size) {
  const uint32_t dataRegister = UartDataRegister(uart);
  for (unsigned int i = 0; i < size; ++i) {
    // A bridge that is being stopped drops the rest.
    if (const BridgeActivity* bridge = BridgeActivity::Current(); bridge && bridge->IsStopping()) return 0;
    // Decided anew for each byte, so a send that loses the interrupt link midway carries on by
    // polling.
    if (InterruptsAvailable()) {
      // Signalled by HandlePortInterrupt for kinds 1 and 4. The timeout applies to each byte, not
      // to the whole send.
      const uint32_t r = record.transmitterReady.WaitUntilSignaled(kUartSendTimeout);
      if (r != 0) return Fail("Error while sending data to serial port", r, __LINE__);
    } else {
      Timeout timeout;
      timeout.SetDuration(kUartSendTimeout);
      timeout.Restart();
      for (;;) {
        uint32_t word = 0;
        m_commandLink->ReadRegisters(dataRegister, &word, 1, 0);
        // The same register delivers received words: keep them for
        // ReceiveAnswer instead of losing them.
        if (word & kUartRecordWords) record.words.Push(word & ~qv::com::UART_CAN_TRANSMIT);
        // Tested after the push, because one word can hold both a received byte and the ready bit;
        // leaving the loop first would lose that byte.
        if (word & qv::com::UART_CAN_TRANSMIT) break;
        // Checked only after a read, so the register is polled at least once however short the
        // time is.
        if (timeout.IsExpired()) return Fail("Error while sending data to serial port", QV_RESULT_TIMEOUT, __LINE__);
      }
    }
    m_commandLink->WriteRegister(dataRegister, data[i], 0);
  }
  return 0;
}

// ---- USRT transfers ----

uint32_t QvDevice::SendUsrt(SerialPortRecord& record, const uint8_t* data, unsigned int size) {
  // Only the first 256 bytes are sent from here; the rest is sent by ContinueUsrtTransfer on the
  // interrupt link's thread. For 600 bytes, 344 are left pending; a room report for 256 brings
  // that to 88, the next one sends those as the last chunk, and a further kind 8 interrupt ends
  // the wait.
  const uint32_t first = std::min<uint32_t>(size, kUsrtChunk);
  {
    std::lock_guard<std::mutex> lock(record.transferLock);
    record.lastRequestId = 0;
    // Set before the first chunk goes out, since the interrupt asking for more can arrive straight
    // after it. The pointer leads into the caller's buffer, which is not copied.
    record.pendingData = size > kUsrtChunk ? data + kUsrtChunk : nullptr;
    record.pendingCount = size > kUsrtChunk ? size - kUsrtChunk : 0;
  }
  auto clearPending = [&record] {
    std::lock_guard<std::mutex> lock(record.transferLock);
    record.pendingData = nullptr;
    record.pendingCount = 0;
  };
  double byteTime = 0;
  Capabilities([&](DeviceCapabilityRecord& r) { byteTime = r.usrtByteTime; });
  // The wait is 200 plus twice the transfer time, which counts as at least 50. With 600 bytes at a
  // byte time of 0.25 the transfer time is 150 and the wait 500; a tiny transfer, or a byte time
  // of 0, still gets 300.
  uint32_t transferTime = static_cast<uint32_t>(size * byteTime);
  if (transferTime < 50) transferTime = 50;
  const uint32_t wait = 200 + 2 * transferTime;
  // Reset before the first chunk: a signal left from an earlier transfer would end this wait
  // early, and a later reset could erase this transfer's own signal.
  record.transferDone.Reset();
  uint32_t result = 0;
  {
    // Released again before the wait, because ContinueUsrtTransfer needs the same lock to send the
    // rest and to signal the end.
    std::lock_guard<std::mutex> lock(record.transferLock);
    result = SendUsrtChunk(record, data, first, true, size <= kUsrtChunk);
  }
  if (result != 0) {
    clearPending();
    return result;
  }
  // Neither the wait nor the status read (a device operation that takes the
  // device's gate) uses the links of a teardown that runs meanwhile.
  BridgeActivity::Pause pause;
  result = record.transferDone.WaitUntilSignaled(wait);
  if (result == QV_RESULT_TIMEOUT) {
    uint32_t status = 0;
    result = ReadRegisters(qv::com::REG_USRT_STATUS, &status, 1, 0);
    // A missed signal is not yet a failure: with bit 16 of the status set, the transfer counts as
    // done and the result is 0. If the status read itself fails, its own code is returned.
    if (result == 0 && (status & 0x10000u) == 0)
      result = Fail("USRT did not send byte in the expected time", QV_RESULT_TIMEOUT, __LINE__);
  }
  // Taking the transfer lock here waits out a chunk being sent at this moment. After it the
  // interrupt thread can no longer reach the caller's buffer, so this must come before the return.
  clearPending();
  return result;
}

// Sends one data command and waits for its acknowledge; the caller holds the
// record's transfer lock.
uint32_t QvDevice::SendUsrtChunk(SerialPortRecord& record, const uint8_t* data, uint32_t length, bool first,
                                 bool last) {
  try {
    CmdLink* link = m_commandLink;
    if (link == nullptr) Raise("Invalid State", QV_RESULT_STATE_ERROR, __LINE__);
    // Held from drawing the request ID to the matching answer, so that no other exchange that
    // takes this mutex can come in between and receive this one's acknowledge.
    std::lock_guard<std::recursive_mutex> exchange(link->TransactionMutex());
    CommandHeader header;
    header.command = CMD_USRT_DATA;
    header.flags = 1;
    header.requestId = link->GetNextRequestID();
    header.length = static_cast<uint16_t>(length);
    // A chunk continues the sequence only when its ID directly follows that of the last
    // acknowledged chunk. Other commands sent in between leave a gap and set the flag. The cast
    // makes the comparison wrap: after 65535 the next expected ID is 0.
    const bool newSequence = first || header.requestId != static_cast<uint16_t>(record.lastRequestId + 1);
    const uint32_t bits = (newSequence ? 4u : 0u) | (first ? 2u : 0u) | (last ? 1u : 0u);
    // The three flags travel in the top bits of the address. A transfer that fits one chunk has
    // all of them, 7 << 29 = 0xE0000000; a last chunk that follows on directly has 0x20000000, a
    // middle one 0.
    header.address = bits << 29;
    std::vector<uint8_t> packet(COMMAND_HEADER_SIZE + length);
    EncodeCommandHeader(header, packet.data());
    if (length) std::memcpy(packet.data() + COMMAND_HEADER_SIZE, data, length);
    link->Send(packet.data(), static_cast<uint32_t>(packet.size()), false);
    unsigned emptyWaits = 0;
    for (;;) {
      uint8_t answer[COMMAND_HEADER_SIZE] = {};
      uint32_t size = sizeof answer;
      link->Receive(answer, size);
      if (size == 0) {
        // Counts all empty receives of this exchange, with no restart when an unrelated answer
        // comes in between. The third one gives up.
        if (++emptyWaits >= kUsrtAnswerWaits) Raise("The device does not respond", QV_RESULT_TIMEOUT, __LINE__);
        continue;
      }
      if (size < COMMAND_HEADER_SIZE) Raise("Invalid response from device", QV_RESULT_DEVICE_ERROR, __LINE__);
      const CommandHeader a = DecodeCommandHeader(answer);
      // An answer with the error flag ends the exchange whatever its request ID; only answers
      // without the flag are skipped when their ID does not match.
      const bool error = (a.flags & 1) != 0;
      if (!error && a.requestId != header.requestId) continue;  // an answer to something else
      if (!error && a.command == CMD_USRT_DATA && a.address == header.address) {
        // Recorded only once acknowledged, so the next chunk is compared with one the device has
        // confirmed.
        record.lastRequestId = header.requestId;
        return 0;
      }
      Raise("Invalid response from device", QV_RESULT_DEVICE_ERROR, __LINE__);
    }
  } catch (const QvErrorInfo& e) {
    // Turned into a result code because both callers need one: SendUsrt returns it, and
    // ContinueUsrtTransfer passes it to the waiting thread through transferDone.
    return SetErrorInfo(e);
  }
}

// On the interrupt link's thread: the device has room for `limit` bytes.
void QvDevice::ContinueUsrtTransfer(SerialPortRecord& record, uint32_t limit, bool room256) {
  std::lock_guard<std::mutex> lock(record.transferLock);
  if (record.pendingCount != 0) {
    const uint32_t chunk = std::min(limit, record.pendingCount);
    // The chunk is the last one when it takes everything still pending. The first flag is false,
    // since SendUsrt has sent the first chunk.
    const uint32_t r = SendUsrtChunk(record, record.pendingData, chunk, false, chunk == record.pendingCount);
    if (r == 0) {
      // Moved on only after the acknowledge; the pointer becomes null together with the count
      // reaching 0.
      record.pendingCount -= chunk;
      record.pendingData = record.pendingCount ? record.pendingData + chunk : nullptr;
    } else {
      if (IntLink* link = Live(m_interruptLink)) link->Acknowledge();
      // Wakes SendUsrt with the error at once, instead of letting it run into its timeout.
      record.transferDone.Signal(r);
    }
  } else if (room256) {
    // Room for 256 bytes with nothing left to send means the transfer is complete. The smaller
    // room report does not end it.
    record.transferDone.Signal(0);
  }
}

// ---- ReceiveAnswer ----

uint32_t QvDevice::ReceiveAnswer(Port aPort, void* aData, unsigned int* aSize, uint32_t aInfo) {
  // On entry *aSize is the number of bytes wanted. A UART or USRT receive that ends early sets it
  // to the number stored.
  auto* data = static_cast<uint8_t*>(aData);
  return RunOperation(kLinkUp, true, LINK_STATE_CONFIGURED, [&]() -> uint32_t {
    BridgeActivity::Busy busy;
    if (busy.Stopping()) {
      *aSize = 0;
      return QV_RESULT_ABORTED;
    }
    try {
      switch (aPort) {
        case PORT_COMMAND: {
          uint32_t size = *aSize;
          m_commandLink->Receive(aData, size);
          *aSize = size;
          return 0;
        }
        case PORT_SERIAL_0:
        case PORT_SERIAL_1: {
          if (IsSystemSerialPortEnabled() && !IsBridgeThread(false))
            return Fail("Cannot use serial port when system serial port is enabled", QV_RESULT_STATE_ERROR, __LINE__);
          auto records = PortRecords();
          if (!records) return 0;
          const unsigned uart = aPort == PORT_SERIAL_0 ? 0 : 1;
          return ReceiveUart(records[uart], uart, data, aSize);
        }
        case PORT_I2C_0:
          if (aInfo > 255) return Fail("aInfo must be between 0 and 255", QV_RESULT_INVALID_ARGUMENT, __LINE__);
          if (*aSize > 2) return Fail("An I2C transfer carries 0 to 2 bytes", QV_RESULT_INVALID_ARGUMENT, __LINE__);
          return I2CRead(static_cast<uint8_t>(aInfo), data, *aSize);
        case PORT_USRT_0: {
          // USRT bytes arrive only in interrupt packets, so without a working interrupt link there
          // is no register to poll instead.
          if (!InterruptsAvailable()) {
            *aSize = 0;
            return QV_RESULT_NOT_SUPPORTED;
          }
          auto records = PortRecords();
          if (!records) return 0;
          return ReceiveUsrt(records[2], data, aSize);
        }
        case PORT_REGISTER_0:
          for (unsigned int i = 0; i < *aSize; ++i) {
            uint32_t word = 0;
            const uint32_t r = ReadRegisters(qv::com::REG_PORT_BYTE, &word, 1, 0);
            if (r != 0) return r;
            // Each byte costs one register read, and only the low 8 bits of the word are used.
            data[i] = static_cast<uint8_t>(word);
          }
          return 0;
        default:
          return 0;
      }
    } catch (...) {
      *aSize = 0;
      // The size is 0 by now, so bytes stored before a frame, overrun or parity error are not
      // counted. A timeout is returned, not thrown, and keeps its partial count.
      throw;
    }
  });
}

uint32_t QvDevice::ReceiveUart(SerialPortRecord& record, unsigned uart, uint8_t* data, unsigned int* size) {
  const uint32_t dataRegister = UartDataRegister(uart);
  const unsigned int wanted = *size;
  for (unsigned int stored = 0; stored < wanted; ++stored) {
    if (const BridgeActivity* bridge = BridgeActivity::Current(); bridge && bridge->IsStopping()) {
      *size = stored;
      return QV_RESULT_ABORTED;
    }
    bool got = false;
    Timeout timeout;
    // Started afresh for each byte, so a long receive may take many times this value as long as
    // bytes keep coming.
    timeout.SetDuration(kUartByteTimeout);
    timeout.Restart();
    while (!got) {
      uint32_t word = 0;
      if (InterruptsAvailable()) {
        // With interrupts the queue is waited on. Without them it is only looked into, so words
        // that SendUart kept while polling are delivered first, in order, before the register is
        // read.
        if (record.words.Pop(word, kUartByteTimeout) != 0) break;
      } else if (record.words.Pop(word, 0) != 0) {
        // Nothing kept from the transmit polls: poll the data register.
        if (timeout.IsExpired()) break;
        m_commandLink->ReadRegisters(dataRegister, &word, 1, 0);
      }
      // Tested before the error bits, so a word with both a byte and an error flag delivers its
      // byte. A word with none of these bits starts another round.
      if (word & qv::com::UART_BYTE_PRESENT) {
        data[stored] = static_cast<uint8_t>(word);
        got = true;
      } else if (word & qv::com::UART_FRAMING_ERROR) {
        // The three line errors share the timeout's result code; only the message tells them
        // apart.
        Raise("Frame error", QV_RESULT_TIMEOUT, __LINE__);
      } else if (word & qv::com::UART_OVERRUN) {
        Raise("Overrun", QV_RESULT_TIMEOUT, __LINE__);
      } else if (word & qv::com::UART_PARITY_ERROR) {
        Raise("Parity error", QV_RESULT_TIMEOUT, __LINE__);
      }
    }
    if (!got) {
      *size = stored;
      return Fail("Timeout while waiting for data on serial port", QV_RESULT_TIMEOUT, __LINE__);
    }
  }
  return 0;
}

uint32_t QvDevice::ReceiveUsrt(SerialPortRecord& record, uint8_t* data, unsigned int* size) {
  const unsigned int wanted = *size;
  for (unsigned int stored = 0; stored < wanted; ++stored) {
    if (const BridgeActivity* bridge = BridgeActivity::Current(); bridge && bridge->IsStopping()) {
      *size = stored;
      return QV_RESULT_ABORTED;
    }
    // Stored straight into the caller's buffer; each byte has its own timeout, and the code from
    // the queue is passed on unchanged.
    const uint32_t r = record.bytes.Pop(data[stored], kUsrtByteTimeout);
    if (r != 0) {
      *size = stored;
      return Fail(TavrelStatusMessage(r), r, __LINE__);
    }
  }
  return 0;
}

// ---- ResetAnswerQueue, GetAnswerQueueSize ----

uint32_t QvDevice::ResetAnswerQueue(Port aPort) {
  return RunOperation(kLinkUp, true, LINK_STATE_CLOSED, [&]() -> uint32_t {
    switch (aPort) {
      case PORT_COMMAND:
        m_commandLink->FlushAnswers();
        return 0;
      case PORT_SERIAL_0:
      case PORT_SERIAL_1:
      case PORT_USRT_0: {
        auto records = PortRecords();
        if (!records) return 0;
        if (aPort == PORT_USRT_0) {
          uint8_t b = 0;
          // Popping with a wait of 0 until it fails empties the queue without blocking. Bytes that
          // arrive meanwhile are dropped too.
          while (records[2].bytes.Pop(b, 0) == 0) {
          }
        } else {
          uint32_t w = 0;
          while (records[aPort == PORT_SERIAL_0 ? 0 : 1].words.Pop(w, 0) == 0) {
          }
        }
        return 0;
      }
      case PORT_I2C_0:
        // This port has no queue to empty, so the reset waits for the busy bit to clear, with a
        // bounded number of reads.
        for (unsigned poll = 0; poll < kI2CPolls; ++poll) {
          uint32_t status = 0;
          m_commandLink->ReadRegisters(qv::com::REG_I2C, &status, 1, 0);
          if ((status & 0x01000000u) == 0) return 0;
        }
        return Fail("I2C Timeout", QV_RESULT_TIMEOUT, __LINE__);
      case PORT_REGISTER_0: {
        // Bit 28 is set and then cleared again by a second write, which is made only if the first
        // one succeeded.
        uint32_t r = WriteRegister(qv::com::REG_PORT_BYTE, 0x10000000u, 0);
        if (r == 0) r = WriteRegister(qv::com::REG_PORT_BYTE, 0, 0);
        return r;
      }
      default:
        return 0;
    }
  });
}

uint32_t QvDevice::GetAnswerQueueSize(Port aPort) {
  if (aPort != PORT_SERIAL_0 && aPort != PORT_SERIAL_1 && aPort != PORT_USRT_0) {
    // The return value is a size, so the error is reported through Fail alone and the caller sees
    // 0.
    Fail("Invalid port value, must be between QvDevice::PORT_SERIAL_0 or QvDevice::PORT_SERIAL_1",
         QV_RESULT_INVALID_ARGUMENT, __LINE__);
    return 0;
  }
  auto records = PortRecords();
  if (!records) return 0;
  if (aPort == PORT_USRT_0) return records[2].bytes.Size();
  // Counts UART words, not bytes: queued error words are included, so fewer bytes than this may be
  // readable.
  return records[aPort == PORT_SERIAL_0 ? 0 : 1].words.Size();
}

// ---- the port handler ----

bool QvDevice::HandlePortInterrupt(uint32_t kind, const void* data, uint32_t count) {
  // Runs on the interrupt link's thread. Its own share keeps the records alive if FreePorts runs
  // meanwhile. Kinds 0 to 9 count as handled even when there are no records; higher ones are left
  // to the caller.
  auto records = PortRecords();
  if (kind > 9) return false;
  if (!records) return true;
  const auto* bytes = static_cast<const uint8_t*>(data);
  switch (kind) {
    case 0:
    case 3: {
      SerialPortRecord& record = records[kind == 0 ? 0 : 1];
      // Here count is a number of 32-bit little-endian words, so the data holds 4 * count bytes;
      // for kinds 5 to 7 it is a number of bytes.
      for (uint32_t i = 0; i < count; ++i) record.words.Push(GetLE32(bytes + 4 * i));
      break;
    }
    case 1:
    case 4:
      // Acknowledged before the signal, so the acknowledge is made before the waiting SendUart is
      // released to write its next byte.
      if (IntLink* link = Live(m_interruptLink)) link->Acknowledge();
      records[kind == 1 ? 0 : 1].transmitterReady.Signal();
      break;
    case 5:
    case 6:
    case 7:
      records[2].bytes.Push(bytes, count);
      break;
    case 8:
      if (IntLink* link = Live(m_interruptLink)) link->Acknowledge();
      // Kind 8 allows a full chunk of 256 and, with nothing pending, completes the transfer.
      ContinueUsrtTransfer(records[2], kUsrtChunk, true);
      break;
    case 9:
      // Kind 9 allows only 128 bytes and never signals completion.
      ContinueUsrtTransfer(records[2], kUsrtChunk / 2, false);
      break;
    default:
      break;
  }
  return true;
}
