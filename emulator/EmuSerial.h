#pragma once

// The serial ports of the emulated interface, on top of an EmuDevice:
// - UART 0 and 1: configuration register 0x48 (kept by the register file),
//   data registers 0x4C / 0x50. A write transmits bits 0-7 to the UART's peer
//   and, when the host has enabled the cause, raises the transmitter-ready
//   interrupt (0x1 / 0x10). A read returns bit 23 while the transmitter can
//   take a byte, and the oldest receive word waiting for polling, if any.
//   Receive words from the peer go out as interrupts (0x2 / 0x20) while the
//   host has enabled the cause, else they wait in the UART's FIFO for polling.
// - The USRT: configuration register 0x98 (register file), data commands
//   (command 13) answered with their header, one room-for-256 interrupt
//   (0x800) after every chunk, the last one included; status register 0xA8
//   with bit 16 set while nothing is left to send.
// - The byte port 0x68: writes with bit 31 carry a sub-address (bits 8-15)
//   and a byte; bit 28 resets the port; reads return the next byte queued
//   for the host in bits 0-7.
// The model keeps its state in an object the device's hooks share, so it may
// be destroyed before the device.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "EmuDevice.h"
#include "EmuSerialPeer.h"

namespace nvi {

enum : uint32_t {
  kRegUartConfig = 0x48,
  kRegUartData0 = 0x4C,
  kRegUartData1 = 0x50,
  kRegPortByte = 0x68,
  kRegUsrtConfig = 0x98,
  kRegUsrtStatus = 0xA8,
};

enum : uint32_t {
  kCauseUart0Data = 0x2,
  kCauseUart0Ready = 0x1,
  kCauseUart1Data = 0x20,
  kCauseUart1Ready = 0x10,
  kCauseUsrtData = 0x100,
  kCauseUsrtRoom256 = 0x800,
  kCauseUsrtRoom128 = 0x1000,
};

class EmuSerial {
 public:
  struct UsrtChunk {
    uint16_t id = 0;
    uint8_t transferBits = 0;  // address bits 29-31: 4 new sequence, 2 first, 1 last
    std::vector<uint8_t> bytes;
  };

  explicit EmuSerial(EmuDevice& device);
  ~EmuSerial();
  EmuSerial(const EmuSerial&) = delete;
  EmuSerial& operator=(const EmuSerial&) = delete;

  // ---- UARTs (0 or 1) ----
  void AttachPeer(unsigned uart, std::shared_ptr<EmuSerialPeer> peer);
  // Receive words as though the peer had sent them.
  void InjectWords(unsigned uart, std::vector<uint32_t> words, uint32_t delayMs = 0);
  // Every byte the host transmitted on the UART.
  std::vector<uint8_t> Transmitted(unsigned uart) const;
  bool WaitTransmitted(unsigned uart, size_t count, uint32_t timeoutMs) const;
  // After every byte written, this many reads of the data register report
  // the transmitter busy (bit 23 clear).
  void SetTransmitterBusyReads(unsigned uart, int reads);
  // Receive words waiting for polling.
  size_t PollingWords(unsigned uart) const;
  // Reads of the data register the host made.
  size_t DataReads(unsigned uart) const;
  // Parity code (0 none, 1 even, 3 odd) and baud rate (0 for an unknown
  // speed code) the host configured in register 0x48.
  uint32_t UartParity(unsigned uart) const;
  uint32_t UartBaud(unsigned uart) const;

  // ---- USRT ----
  // The configuration the host last wrote to register 0x98, decoded.
  struct UsrtConfig {
    bool enabled = false;       // bit 0
    unsigned stopBits = 1;      // bit 2: 1 or 2
    unsigned parity = 0;        // bits 3-4: 0 none, 2 even, 3 odd
    unsigned clockDivider = 2;  // bits 5-7: 2 << code
    bool doubleTime = false;    // bit 10
    unsigned receiveMark = 0;   // bits 16-23
    unsigned transmitMark = 0;  // bits 24-31
    unsigned restarts = 0;      // writes with bit 11 set
  };
  UsrtConfig GetUsrtConfig() const;
  std::vector<UsrtChunk> UsrtChunks() const;
  std::vector<uint8_t> UsrtTransmitted() const;
  // The interrupt cause that reports room after a chunk (0x800 or 0x1000);
  // 0: no room interrupts at all.
  void SetUsrtRoomCause(uint32_t cause);
  // The next `count` data commands get no answer.
  void DropUsrtAnswers(int count);
  // The next `count` data commands are answered with another address.
  void BadUsrtAnswers(int count);
  // Bytes the USRT receives, sent as one interrupt of `cause` (0x100, 0x200
  // or 0x400) when the host has enabled it; dropped otherwise.
  void UsrtReceive(std::vector<uint8_t> bytes, uint32_t cause = kCauseUsrtData);
  // Transmitted USRT bytes are received back.
  void SetUsrtEcho(bool echo);
  // Bit 16 of the status register; set while idle, cleared during a transfer.
  void SetUsrtIdle(bool idle);

  // ---- byte port ----
  void QueuePortBytes(const std::vector<uint8_t>& bytes);
  // (sub-address, byte) of every byte written.
  std::vector<std::pair<uint8_t, uint8_t>> PortBytesWritten() const;
  int PortResets() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace nvi
