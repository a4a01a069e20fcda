#pragma once

// The emulated network video interface: one object per emulated device, on
// its own loopback address, with its command port (20200) and interrupt port
// (20201). It keeps the register file and the configuration words and models
// the device-reset flag, the module reset and the identity answer.
//
// Extending it (image data, I/O blocks, serial ports, I2C):
// - React to what the host writes with OnRegisterWrite / OnConfigWrite (called
//   after the value is stored and before the answer leaves), and give computed
//   register values with OnRegisterRead (FIFOs, status words). Hooks run on the
//   command port's thread without any lock of the device held, so they may call
//   every public operation of the device.
// - Take commands the core does not know (USRT data, for example) with
//   OnCommand; a hook that returns true has handled the packet.
// - Open more ports on the same address with AddPort (data channel n is
//   kDataPortBase + n); the port's handler runs on that port's own thread and
//   answers through the EmuPort it is given.
// - Raise interrupts with RaiseInterrupt; each new one gets the next sequence
//   number and is repeated with it until the host acknowledges it.
// - OnDeviceReset runs after a device reset (register 0x04 bit 30) has
//   restored the power-up register file.
// Keep additions in files of their own (EmuData*.cpp, EmuIo*.cpp, ...).

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EmuPort.h"
#include "EmuWire.h"

namespace nvi {

// What the identity answer (module command, address 0) reports.
struct EmuIdentity {
  uint8_t deviceId = 1;
  uint8_t moduleId = 4;
  uint8_t subModuleId = 0;
  uint8_t vendorId = 23;
  uint8_t versionMajor = 3;
  uint8_t versionMinor = 0;
  uint8_t mac[6] = {0x00, 0x50, 0xC2, 0x10, 0x00, 0x01};
  uint8_t multicast[2] = {0, 0};  // x, y of the group 224.64.x.y
  uint8_t channelCount = 1;
  bool shortAnswer = false;  // 16 payload bytes instead of 20
  // The IP address the answer reports, dotted ("0.0.0.0": none); empty: the
  // loopback address the device listens on.
  std::string address;
};

struct EmuOptions {
  std::string address = "127.0.0.2";
  EmuIdentity identity;
  uint32_t connectInfo = 0;          // register 0xF0
  uint32_t packetSize = 1440;        // register 0x08 at power-up
  uint32_t interruptRepeatMs = 100;  // repetition of an unacknowledged interrupt
  bool interruptPort = true;
};

// Register and configuration-word addresses the core itself gives meaning to.
enum : uint32_t {
  kRegDeviceId = 0x00,
  kRegControl = 0x04,
  kRegPacketSize = 0x08,
  kRegInterruptMask = 0x38,
  kRegInterruptAck = 0x3C,
  kRegCameraLinkControl = 0x60,
  kRegConnectInfo = 0xF0,
};
enum : uint16_t {
  kCfgReset = 0,
  kCfgMulticastPort = 6,
};
constexpr uint32_t kModuleIdentity = 0x0000;
constexpr uint32_t kModuleReset = 0x2004;

class EmuDevice {
 public:
  using RegisterWriteHook = std::function<void(uint32_t address, uint32_t value)>;
  using RegisterReadHook = std::function<bool(uint32_t address, uint32_t& value)>;
  using ConfigWriteHook = std::function<void(uint16_t index, uint16_t value)>;
  using CommandHook = std::function<bool(EmuPort& port, const Datagram& datagram, const WireHeader& header)>;
  using ResetHook = std::function<void()>;

  explicit EmuDevice(EmuOptions options);
  ~EmuDevice();
  EmuDevice(const EmuDevice&) = delete;
  EmuDevice& operator=(const EmuDevice&) = delete;

  // Binds the command port (and the interrupt port) and starts answering.
  bool Start(std::string* error = nullptr);
  void Stop();

  const EmuOptions& Options() const { return options_; }
  in_addr Address() const { return address_; }
  std::string AddressText() const { return options_.address; }

  // Register file and configuration words, without hooks or side effects.
  uint32_t PeekRegister(uint32_t address) const;
  void PokeRegister(uint32_t address, uint32_t value);
  // Sets a register's power-up value (restored by every device reset) and
  // its current value.
  void SetPowerUpRegister(uint32_t address, uint32_t value);
  uint16_t PeekConfig(uint16_t index) const;
  void PokeConfig(uint16_t index, uint16_t value);
  // Every register write the host made, in order (address, value).
  std::vector<std::pair<uint32_t, uint32_t>> RegisterWrites() const;
  std::vector<std::pair<uint16_t, uint16_t>> ConfigWrites() const;

  void OnRegisterWrite(RegisterWriteHook hook);
  void OnRegisterRead(RegisterReadHook hook);
  void OnConfigWrite(ConfigWriteHook hook);
  void OnCommand(CommandHook hook);
  void OnDeviceReset(ResetHook hook);

  // Opens another port of the device on its address; null on failure.
  EmuPort* AddPort(uint16_t port, EmuPort::Handler handler, std::string* error = nullptr);

  // The camera clock detection of the Camera Link input: bits 30-31 of
  // register 0x60 read these two bits (0: no clock), whatever the host wrote.
  void SetCameraClock(uint32_t bits) { cameraClock_ = bits & 0x3; }

  // The device-reset flag (flag 0x40 in every answer while set).
  bool ResetFlag() const { return resetFlag_; }
  void SetResetFlag(bool set) { resetFlag_ = set; }

  // Fault knobs of the command port; each counts down per answer.
  void DropAnswers(int count);                      // the next answers are not sent
  void ErrorAnswers(int count);                     // ... carry the error flag
  void ResizeAnswers(int count, size_t size);       // ... are cut or zero-padded to size bytes
  void StaleAnswers(int count, uint8_t flags = 0);  // ... are preceded by one with the previous id
  void SetSilent(bool silent);                      // no answer at all while set
  // While set, only the identity query is answered: the device can be found
  // but not connected.
  void SetIdentityOnly(bool identityOnly);
  // Reads and writes that touch this register are answered with the error
  // flag, for `count` such transfers (-1: until cleared with 0); a refused
  // write is logged but changes no register.
  void ErrorRegister(uint32_t address, int count = -1);

  // Every datagram received, on every port, in order.
  std::vector<Datagram> Received() const;
  std::vector<Datagram> Received(uint16_t port) const;
  void ClearReceived();
  // Waits until at least count datagrams have arrived on port.
  bool WaitForReceived(uint16_t port, size_t count, uint32_t timeoutMs) const;

  // Interrupts. A new interrupt waits until the host has enabled one of its
  // causes (unless evenIfMasked) and until the one before it is acknowledged.
  void RaiseInterrupt(uint32_t cause, std::vector<uint8_t> data = {}, bool evenIfMasked = false);
  // Convenience for data given as 32-bit words.
  void RaiseInterruptWords(uint32_t cause, const std::vector<uint32_t>& words, bool evenIfMasked = false);
  // Where interrupts go until the host sends something to the interrupt port
  // (a multicast slave never does).
  void SetInterruptPeer(const sockaddr_in& peer);
  // Sends these bytes once from the interrupt port to the host.
  bool SendRawInterrupt(const std::vector<uint8_t>& bytes);
  uint32_t InterruptMask() const;
  std::vector<uint32_t> MaskHistory() const;
  size_t PendingInterrupts() const;
  bool WaitForInterruptsDone(uint32_t timeoutMs) const;
  void DropMaskAnswers(int count);
  uint16_t LastInterruptSequence() const;

  // A device reset as writing bit 30 of register 0x04 makes it.
  void ResetDevice();

 private:
  struct Interrupt {
    uint32_t cause = 0;
    std::vector<uint8_t> data;
    bool evenIfMasked = false;
    bool sent = false;
    uint16_t sequence = 0;
    std::chrono::steady_clock::time_point lastSent;
  };

  void Record(const Datagram& d);
  void HandleCommand(EmuPort& port, const Datagram& d);
  void HandleInterruptPort(EmuPort& port, const Datagram& d);
  void SendAnswer(EmuPort& port, const Datagram& d, WireHeader header, const std::vector<uint8_t>& payload);
  std::vector<uint8_t> IdentityPayload() const;
  uint32_t ReadRegisterForHost(uint32_t address);
  void WriteRegisterFromHost(uint32_t address, uint32_t value);
  void WriteConfigFromHost(uint16_t index, uint16_t value);
  // Whether a transfer of `count` registers from `address` is refused by the
  // chosen error register (and counts it).
  bool RefusesRegisters(uint32_t address, uint32_t count);
  void InterruptLoop();
  void AcknowledgeCauses(uint32_t causes, bool bySequence, uint16_t sequence);

  EmuOptions options_;
  in_addr address_{};
  std::atomic<bool> resetFlag_{true};
  std::atomic<uint32_t> cameraClock_{0};

  mutable std::mutex mutex_;  // register file, configuration words, faults, log
  std::map<uint32_t, uint32_t> registers_;
  std::map<uint32_t, uint32_t> powerUpRegisters_;
  std::map<uint16_t, uint16_t> configs_;
  std::vector<std::pair<uint32_t, uint32_t>> registerWrites_;
  std::vector<std::pair<uint16_t, uint16_t>> configWrites_;
  int dropAnswers_ = 0;
  int errorAnswers_ = 0;
  int resizeAnswers_ = 0;
  size_t resizeSize_ = 0;
  int staleAnswers_ = 0;
  uint8_t staleFlags_ = 0;
  bool silent_ = false;
  bool identityOnly_ = false;
  uint32_t errorRegister_ = 0;
  int errorRegisterCount_ = 0;
  std::vector<Datagram> received_;
  mutable std::condition_variable receivedCv_;

  mutable std::mutex hookMutex_;
  std::vector<RegisterWriteHook> writeHooks_;
  std::vector<RegisterReadHook> readHooks_;
  std::vector<ConfigWriteHook> configHooks_;
  std::vector<CommandHook> commandHooks_;
  std::vector<ResetHook> resetHooks_;

  mutable std::mutex interruptMutex_;
  mutable std::condition_variable interruptCv_;
  std::deque<Interrupt> interrupts_;
  uint32_t mask_ = 0;
  std::vector<uint32_t> maskHistory_;
  uint16_t sequence_ = 0;
  int dropMaskAnswers_ = 0;
  bool interruptStop_ = false;
  std::thread interruptThread_;

  std::mutex portsMutex_;
  std::unique_ptr<EmuPort> commandPort_;
  std::unique_ptr<EmuPort> interruptPort_;
  std::vector<std::unique_ptr<EmuPort>> extraPorts_;
};

}  // namespace nvi
