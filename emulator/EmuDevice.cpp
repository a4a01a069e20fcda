/*
 * Emulates a network video device that answers a host on a command port and sends it interrupts
 * from a second port. A command datagram is logged, decoded, offered to the registered hooks and
 * then handled against the register file and configuration words; SendAnswer applies the
 * configured faults before the reply leaves. Interrupts wait in a queue whose front entry a
 * separate thread sends and repeats until the host acknowledges it. The mutexes for device state,
 * hooks and interrupts are taken one after another, not nested, and hooks run from copied lists,
 * so a hook can call back into the device.
 */
#include "EmuDevice.h"

#include <arpa/inet.h>

#include <algorithm>

namespace nvi {

namespace {
// Both limits are in payload bytes: a read covers at most 8 registers or 16 configuration words
// (32 / 4 and 32 / 2), a write at most 64 registers or 128 words.
constexpr size_t kMaxReadPayload = 32;
constexpr size_t kMaxWritePayload = 256;
}  // namespace

EmuDevice::EmuDevice(EmuOptions options) : options_(std::move(options)) {
  ::inet_pton(AF_INET, options_.address.c_str(), &address_);
  powerUpRegisters_[kRegPacketSize] = options_.packetSize;
  powerUpRegisters_[kRegConnectInfo] = options_.connectInfo;
  // The options go into the power-up map first and are copied from there, so a new device starts
  // with the same registers that ResetDevice restores later.
  registers_ = powerUpRegisters_;
}

EmuDevice::~EmuDevice() { Stop(); }

// Brings up the command port first, then the optional interrupt port and its thread. If either
// port fails, the ports created so far are released, the reason goes to error when it is not null,
// and the device is left without a running port.
bool EmuDevice::Start(std::string* error) {
  std::string reason;
  commandPort_ = std::make_unique<EmuPort>(address_, kCommandPort,
                                           [this](EmuPort& port, const Datagram& d) { HandleCommand(port, d); });
  if (!commandPort_->Start(reason)) {
    if (error) *error = reason;
    commandPort_.reset();
    return false;
  }
  if (options_.interruptPort) {
    interruptPort_ = std::make_unique<EmuPort>(
        address_, kInterruptPort, [this](EmuPort& port, const Datagram& d) { HandleInterruptPort(port, d); });
    if (!interruptPort_->Start(reason)) {
      if (error) *error = reason;
      interruptPort_.reset();
      commandPort_.reset();
      return false;
    }
    {
      std::lock_guard<std::mutex> lock(interruptMutex_);
      // Stop leaves this flag set, so it has to be cleared before the thread starts or
      // InterruptLoop would return at once on a restart.
      interruptStop_ = false;
    }
    // Started last because InterruptLoop dereferences interruptPort_ without a null check.
    interruptThread_ = std::thread([this] { InterruptLoop(); });
  }
  return true;
}

// Shuts down in dependency order: the interrupt thread is joined before the port it sends through
// is destroyed. Calling it again, or without a successful Start, does nothing more, since the
// thread is then not joinable and the port pointers are null.
void EmuDevice::Stop() {
  {
    std::lock_guard<std::mutex> lock(interruptMutex_);
    interruptStop_ = true;
  }
  interruptCv_.notify_all();
  if (interruptThread_.joinable()) interruptThread_.join();
  std::vector<std::unique_ptr<EmuPort>> extra;
  {
    std::lock_guard<std::mutex> lock(portsMutex_);
    // Swapping the list out lets the ports be destroyed with portsMutex_ released, so a handler
    // that is just calling AddPort is not blocked by the teardown.
    extra.swap(extraPorts_);
  }
  extra.clear();
  interruptPort_.reset();
  commandPort_.reset();
}

// ---- register file ----

uint32_t EmuDevice::PeekRegister(uint32_t address) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (address == kRegDeviceId) {
    const EmuIdentity& id = options_.identity;
    // The device id register is computed from the identity and not taken from registers_. With the
    // defaults deviceId 1, moduleId 4 and subModuleId 0 it reads 1 | 4 << 8 = 0x0401.
    return id.deviceId | (id.moduleId << 8) | (id.subModuleId << 16);
  }
  auto it = registers_.find(address);
  // A register that was never set reads as 0, and looking it up with find keeps the read from
  // creating an entry.
  return it == registers_.end() ? 0 : it->second;
}

void EmuDevice::PokeRegister(uint32_t address, uint32_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  registers_[address] = value;
}

void EmuDevice::SetPowerUpRegister(uint32_t address, uint32_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  powerUpRegisters_[address] = value;
  registers_[address] = value;
}

uint16_t EmuDevice::PeekConfig(uint16_t index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = configs_.find(index);
  return it == configs_.end() ? 0 : it->second;
}

void EmuDevice::PokeConfig(uint16_t index, uint16_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  configs_[index] = value;
}

std::vector<std::pair<uint32_t, uint32_t>> EmuDevice::RegisterWrites() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return registerWrites_;
}

std::vector<std::pair<uint16_t, uint16_t>> EmuDevice::ConfigWrites() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return configWrites_;
}

// Hooks are appended and run in the order of registration. The callers copy the list under
// hookMutex_ before running it, so a hook added while a packet is being handled may first be seen
// by the next access.
void EmuDevice::OnRegisterWrite(RegisterWriteHook hook) {
  std::lock_guard<std::mutex> lock(hookMutex_);
  writeHooks_.push_back(std::move(hook));
}

void EmuDevice::OnRegisterRead(RegisterReadHook hook) {
  std::lock_guard<std::mutex> lock(hookMutex_);
  readHooks_.push_back(std::move(hook));
}

void EmuDevice::OnConfigWrite(ConfigWriteHook hook) {
  std::lock_guard<std::mutex> lock(hookMutex_);
  configHooks_.push_back(std::move(hook));
}

void EmuDevice::OnCommand(CommandHook hook) {
  std::lock_guard<std::mutex> lock(hookMutex_);
  commandHooks_.push_back(std::move(hook));
}

void EmuDevice::OnDeviceReset(ResetHook hook) {
  std::lock_guard<std::mutex> lock(hookMutex_);
  resetHooks_.push_back(std::move(hook));
}

// Wraps the handler so that the datagram is in the log before the handler sees it; an empty
// handler gives a port that just logs. The port is already receiving when it joins the list, so
// the handler may run before AddPort returns.
EmuPort* EmuDevice::AddPort(uint16_t port, EmuPort::Handler handler, std::string* error) {
  auto p = std::make_unique<EmuPort>(address_, port, [this, h = std::move(handler)](EmuPort& self, const Datagram& d) {
    Record(d);
    if (h) h(self, d);
  });
  std::string reason;
  if (!p->Start(reason)) {
    if (error) *error = reason;
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(portsMutex_);
  extraPorts_.push_back(std::move(p));
  // The list holds owning pointers, so the returned address stays valid when the vector grows,
  // until Stop destroys the port.
  return extraPorts_.back().get();
}

// ---- faults ----

void EmuDevice::DropAnswers(int count) {
  // Like the other counted faults, this replaces the remaining count and does not add to it, so
  // passing 0 switches the fault off.
  std::lock_guard<std::mutex> lock(mutex_);
  dropAnswers_ = count;
}

void EmuDevice::ErrorAnswers(int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  errorAnswers_ = count;
}

void EmuDevice::ResizeAnswers(int count, size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  resizeAnswers_ = count;
  resizeSize_ = size;
}

void EmuDevice::StaleAnswers(int count, uint8_t flags) {
  std::lock_guard<std::mutex> lock(mutex_);
  staleAnswers_ = count;
  staleFlags_ = flags;
}

void EmuDevice::SetSilent(bool silent) {
  std::lock_guard<std::mutex> lock(mutex_);
  silent_ = silent;
}

void EmuDevice::SetIdentityOnly(bool identityOnly) {
  std::lock_guard<std::mutex> lock(mutex_);
  identityOnly_ = identityOnly;
}

void EmuDevice::ErrorRegister(uint32_t address, int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  errorRegister_ = address;
  errorRegisterCount_ = count;
}

// Tests whether the chosen register lies in the half-open byte range of the transfer: address 0x10
// with count 2 covers 0x10 up to 0x17, so 0x14 is refused and 0x18 is not. A zero count covers
// nothing. A positive counter goes down per refused transfer, a negative one stays and refuses
// until it is changed.
bool EmuDevice::RefusesRegisters(uint32_t address, uint32_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (errorRegisterCount_ == 0 || errorRegister_ < address || errorRegister_ >= address + 4 * count) return false;
  if (errorRegisterCount_ > 0) --errorRegisterCount_;
  return true;
}

// ---- log ----

void EmuDevice::Record(const Datagram& d) {
  {
    // The entry is stored under the mutex that WaitForReceived checks its condition with, so a
    // waiter cannot miss it between its check and its sleep.
    std::lock_guard<std::mutex> lock(mutex_);
    received_.push_back(d);
  }
  receivedCv_.notify_all();
}

std::vector<Datagram> EmuDevice::Received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

std::vector<Datagram> EmuDevice::Received(uint16_t port) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Datagram> out;
  for (const Datagram& d : received_)
    if (d.port == port) out.push_back(d);
  return out;
}

// Empties the register and configuration write logs together with the datagrams, so later counts
// in WaitForReceived start from zero. Register and configuration values stay as they are.
void EmuDevice::ClearReceived() {
  std::lock_guard<std::mutex> lock(mutex_);
  received_.clear();
  registerWrites_.clear();
  configWrites_.clear();
}

// Counts over the whole log, so datagrams that arrived before the call count too. Returns false if
// the timeout passes with fewer than count.
bool EmuDevice::WaitForReceived(uint16_t port, size_t count, uint32_t timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return receivedCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return static_cast<size_t>(std::count_if(received_.begin(), received_.end(),
                                             [&](const Datagram& d) { return d.port == port; })) >= count;
  });
}

// ---- command port ----

std::vector<uint8_t> EmuDevice::IdentityPayload() const {
  // Builds 6 identity bytes, 6 MAC bytes and 4 address bytes, 16 in all; the long form adds 4 more
  // for 20. The order is fixed by position, with the minor version ahead of the major.
  const EmuIdentity& id = options_.identity;
  std::vector<uint8_t> p;
  p.push_back(id.deviceId);
  p.push_back(id.moduleId);
  p.push_back(id.subModuleId);
  p.push_back(id.vendorId);
  p.push_back(id.versionMinor);
  p.push_back(id.versionMajor);
  p.insert(p.end(), id.mac, id.mac + 6);
  in_addr reported = address_;
  if (!id.address.empty()) ::inet_pton(AF_INET, id.address.c_str(), &reported);
  // The address is already in network order in memory, so its bytes are copied as they lie,
  // without shifting.
  const uint8_t* ip = reinterpret_cast<const uint8_t*>(&reported.s_addr);  // network order
  p.insert(p.end(), ip, ip + 4);
  if (!id.shortAnswer) {
    p.push_back(id.multicast[0]);
    p.push_back(id.multicast[1]);
    // The channel count is sent less one, so a single channel is reported as 0.
    p.push_back(static_cast<uint8_t>(id.channelCount - 1));
    p.push_back(0);
  }
  return p;
}

// Asks the read hooks in order, and the first that returns true supplies the value; the stored
// register is used when none does. The hooks run per register, so a read of 8 registers calls them
// for 8 addresses.
uint32_t EmuDevice::ReadRegisterForHost(uint32_t address) {
  std::vector<RegisterReadHook> hooks;
  {
    std::lock_guard<std::mutex> lock(hookMutex_);
    hooks = readHooks_;
  }
  for (auto& hook : hooks) {
    uint32_t value = 0;
    if (hook(address, value)) return value;
  }
  if (address == kRegCameraLinkControl) {
    // The top two bits come from cameraClock_ and the other 30 from the stored value: a clock
    // setting of 2 with 0x00000005 stored reads 0x80000005.
    return (PeekRegister(address) & ~0xC0000000u) | cameraClock_ << 30;
  }
  return PeekRegister(address);
}

// Logs and stores the value, then acknowledges interrupts, then runs the hooks. A hook that raises
// an interrupt in reply to an acknowledge therefore finds the old one already removed from the
// queue.
void EmuDevice::WriteRegisterFromHost(uint32_t address, uint32_t value) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    registerWrites_.emplace_back(address, value);
    // The device id is derived from the identity and the acknowledge register acts as a trigger,
    // so writes to these two are logged but not stored.
    if (address != kRegDeviceId && address != kRegInterruptAck) registers_[address] = value;
  }
  if (address == kRegInterruptAck) AcknowledgeCauses(value, false, 0);
  std::vector<RegisterWriteHook> hooks;
  {
    std::lock_guard<std::mutex> lock(hookMutex_);
    hooks = writeHooks_;
  }
  for (auto& hook : hooks) hook(address, value);
}

void EmuDevice::WriteConfigFromHost(uint16_t index, uint16_t value) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    configWrites_.emplace_back(index, value);
    configs_[index] = value;
  }
  // Writing 1 to this word is how the host clears the reset flag; other values are stored without
  // touching it.
  if (index == kCfgReset && value == 1) resetFlag_ = false;
  std::vector<ConfigWriteHook> hooks;
  {
    std::lock_guard<std::mutex> lock(hookMutex_);
    hooks = configHooks_;
  }
  for (auto& hook : hooks) hook(index, value);
}

// Returns registers to their power-up values, configuration words to 0, and drops the mask and the
// queued interrupts. The sequence counter, the logs, the hooks and the fault settings survive.
// Reset hooks come last, so they see the restored state and may change it.
void EmuDevice::ResetDevice() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    registers_ = powerUpRegisters_;
    configs_.clear();
  }
  {
    std::lock_guard<std::mutex> lock(interruptMutex_);
    mask_ = 0;
    interrupts_.clear();
  }
  // Wakes WaitForInterruptsDone, whose condition the emptied queue now meets.
  interruptCv_.notify_all();
  resetFlag_ = true;
  std::vector<ResetHook> hooks;
  {
    std::lock_guard<std::mutex> lock(hookMutex_);
    hooks = resetHooks_;
  }
  for (auto& hook : hooks) hook();
}

// Applies the faults in a fixed order: silence, drop, error flag, stale copy, resize. Silence
// returns before any counter is touched, and a dropped answer uses up a drop but leaves the other
// counters for the answers that follow.
void EmuDevice::SendAnswer(EmuPort& port, const Datagram& d, WireHeader header, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> stale;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (silent_) return;
    if (dropAnswers_ > 0) {
      --dropAnswers_;
      return;
    }
    if (errorAnswers_ > 0) {
      --errorAnswers_;
      header.flags |= kFlagError;
    }
    if (staleAnswers_ > 0) {
      --staleAnswers_;
      WireHeader old = header;
      // The id is one less than that of the request and wraps in 16 bits, so id 1 gives 0 and id 0
      // gives 65535. The payload is that of the real answer, while the flags are replaced by
      // staleFlags_.
      old.id = static_cast<uint16_t>(header.id - 1);
      old.flags = staleFlags_;
      stale = EncodePacket(old, payload.data(), payload.size());
    }
  }
  std::vector<uint8_t> bytes = EncodePacket(header, payload.data(), payload.size());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (resizeAnswers_ > 0) {
      --resizeAnswers_;
      // Resizes the encoded packet and not the payload, so a small size cuts into the header and
      // the length field still tells the original length. The stale copy keeps its full size.
      bytes.resize(resizeSize_, 0);
    }
  }
  if (!stale.empty()) port.SendTo(d.from, stale);
  port.SendTo(d.from, bytes);
}

// Runs on receipt of a command datagram. It is logged before decoding, so malformed packets show
// up in Received even though they get no answer.
void EmuDevice::HandleCommand(EmuPort& port, const Datagram& d) {
  Record(d);
  WireHeader request;
  if (!DecodeHeader(d.bytes.data(), d.bytes.size(), request)) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (identityOnly_ && !(request.command == kCmdModule && request.address == kModuleIdentity)) return;
  }
  {
    std::vector<CommandHook> hooks;
    {
      std::lock_guard<std::mutex> lock(hookMutex_);
      hooks = commandHooks_;
    }
    for (auto& hook : hooks)
      if (hook(port, d, request)) return;
  }
  const uint8_t* payload = d.bytes.data() + kHeaderSize;
  const size_t payloadSize = d.bytes.size() - kHeaderSize;
  // Starting from a copy of the request echoes its command, id and address. A successful read also
  // keeps the requested length, which equals the bytes collected in out; the other cases set the
  // length themselves.
  WireHeader answer = request;
  answer.flags = resetFlag_ ? kFlagReset : 0;
  std::vector<uint8_t> out;
  switch (request.command) {
    case kCmdReadRegisters: {
      // RefusesRegisters stands last because it counts down: a transfer with a bad length is
      // rejected without using up one of the counted refusals.
      if (request.length % 4 != 0 || request.length > kMaxReadPayload ||
          RefusesRegisters(request.address, request.length / 4u)) {
        answer.flags |= kFlagError;
        answer.length = 0;
        break;
      }
      for (uint32_t i = 0; i < request.length / 4u; ++i) AppendU32(out, ReadRegisterForHost(request.address + 4 * i));
      break;
    }
    case kCmdWriteRegisters: {
      if (request.length % 4 != 0 || request.length > kMaxWritePayload || payloadSize < request.length) {
        answer.flags |= kFlagError;
        answer.length = 0;
        break;
      }
      if (RefusesRegisters(request.address, request.length / 4u)) {
        {
          // A refused write still enters the write log, but it is neither stored nor passed to the
          // write hooks.
          std::lock_guard<std::mutex> lock(mutex_);
          for (uint32_t i = 0; i < request.length / 4u; ++i)
            registerWrites_.emplace_back(request.address + 4 * i, GetU32(payload + 4 * i));
        }
        answer.flags |= kFlagError;
        answer.length = 0;
        break;
      }
      bool reset = false;
      for (uint32_t i = 0; i < request.length / 4u; ++i) {
        uint32_t address = request.address + 4 * i;
        uint32_t value = GetU32(payload + 4 * i);
        WriteRegisterFromHost(address, value);
        // The reset is put off until the whole transfer has been written and its hooks have run;
        // otherwise the registers after this one would overwrite restored power-up values.
        if (address == kRegControl && (value & 0x40000000u)) reset = true;
      }
      if (reset) {
        ResetDevice();
        return;  // the device resets and does not answer
      }
      answer.length = 0;
      break;
    }
    case kCmdReadConfigs: {
      if (request.length % 2 != 0 || request.length > kMaxReadPayload || request.address > 0xFFFF) {
        answer.flags |= kFlagError;
        answer.length = 0;
        break;
      }
      for (uint32_t i = 0; i < request.length / 2u; ++i)
        AppendU16(out, PeekConfig(static_cast<uint16_t>(request.address + i)));
      break;
    }
    case kCmdWriteConfigs: {
      if (request.length % 2 != 0 || request.length > kMaxWritePayload || payloadSize < request.length ||
          request.address > 0xFFFF) {
        answer.flags |= kFlagError;
        answer.length = 0;
        break;
      }
      for (uint32_t i = 0; i < request.length / 2u; ++i)
        WriteConfigFromHost(static_cast<uint16_t>(request.address + i), GetU16(payload + 2 * i));
      // Taken again because the loop may just have cleared the reset flag: the answer to the write
      // that clears it already goes out without it.
      answer.flags = resetFlag_ ? kFlagReset : 0;
      answer.length = 0;
      break;
    }
    case kCmdModule: {
      if (request.address == kModuleIdentity) {
        out = IdentityPayload();
        answer.length = static_cast<uint16_t>(out.size());
      } else if (request.address == kModuleReset) {
        // Answered without the reset flag even while resetFlag_ is set; registers, configuration
        // words and interrupts are left alone.
        answer.flags = 0;
        answer.length = 0;
      } else {
        answer.flags |= kFlagError;
        answer.length = 0;
      }
      break;
    }
    default:
      answer.flags |= kFlagError;
      answer.length = 0;
      break;
  }
  SendAnswer(port, d, answer, out);
}

// ---- interrupt port ----

void EmuDevice::HandleInterruptPort(EmuPort& port, const Datagram& d) {
  // Serves two kinds of packet: a new interrupt mask, which is answered, and an acknowledge of a
  // sent interrupt, which is not. Others are logged and ignored.
  Record(d);
  WireHeader h;
  if (!DecodeHeader(d.bytes.data(), d.bytes.size(), h) || d.bytes.size() < 14) return;
  uint32_t value = GetU32(d.bytes.data() + kHeaderSize);
  if (h.command == kCmdInterrupt && h.address == kRegInterruptMask) {
    bool drop = false;
    {
      std::lock_guard<std::mutex> lock(interruptMutex_);
      // The history keeps masks whose answer is dropped as well, and such a mask still takes
      // effect below.
      maskHistory_.push_back(value);
      if (dropMaskAnswers_ > 0) {
        --dropMaskAnswers_;
        drop = true;
      }
    }
    if (!drop) {
      WireHeader answer{kCmdIntAnswer, 0, h.id, 4, kRegInterruptMask};
      uint8_t p[4];
      PutU32(p, value);
      port.SendTo(d.from, EncodePacket(answer, p, 4));
    }
    // The new mask takes effect after the answer has left, so that the answer
    // always comes before the first interrupt it enables.
    {
      std::lock_guard<std::mutex> lock(interruptMutex_);
      mask_ = value;
    }
    interruptCv_.notify_all();
  } else if (h.command == kCmdIntAnswer && h.address == kRegInterruptAck) {
    // This path identifies the interrupt by the packet id, so the cause value passed along is not
    // looked at.
    AcknowledgeCauses(value, true, h.id);
  }
}

// Removes the front interrupt if the acknowledge matches it. By sequence the number must be equal;
// by causes every cause bit of the interrupt must be covered, so for cause 0x5 a value of 0x4 is
// ignored and 0x7 is accepted. An interrupt not sent yet cannot be acknowledged, which keeps a
// late or repeated acknowledge from removing the next one.
void EmuDevice::AcknowledgeCauses(uint32_t causes, bool bySequence, uint16_t sequence) {
  {
    std::lock_guard<std::mutex> lock(interruptMutex_);
    if (interrupts_.empty() || !interrupts_.front().sent) return;
    const Interrupt& front = interrupts_.front();
    if (bySequence ? front.sequence != sequence : (front.cause & ~causes) != 0) return;
    interrupts_.pop_front();
  }
  interruptCv_.notify_all();
}

// Appends to the queue and wakes the sender thread. Just the front entry is ever sent, so a masked
// interrupt at the front also holds back enabled ones behind it.
void EmuDevice::RaiseInterrupt(uint32_t cause, std::vector<uint8_t> data, bool evenIfMasked) {
  {
    std::lock_guard<std::mutex> lock(interruptMutex_);
    Interrupt i;
    i.cause = cause;
    i.data = std::move(data);
    i.evenIfMasked = evenIfMasked;
    interrupts_.push_back(std::move(i));
  }
  interruptCv_.notify_all();
}

void EmuDevice::RaiseInterruptWords(uint32_t cause, const std::vector<uint32_t>& words, bool evenIfMasked) {
  std::vector<uint8_t> data;
  for (uint32_t w : words) AppendU32(data, w);
  RaiseInterrupt(cause, std::move(data), evenIfMasked);
}

// Takes effect only while the interrupt port exists, so call it after Start. The wake-up lets the
// thread send an interrupt that was waiting for a destination.
void EmuDevice::SetInterruptPeer(const sockaddr_in& peer) {
  if (interruptPort_) interruptPort_->SetPeer(peer);
  interruptCv_.notify_all();
}

// Bypasses the queue, the mask and the sequence counter, and returns false when there is no
// interrupt port.
bool EmuDevice::SendRawInterrupt(const std::vector<uint8_t>& bytes) {
  return interruptPort_ && interruptPort_->SendToLastPeer(bytes);
}

uint32_t EmuDevice::InterruptMask() const {
  std::lock_guard<std::mutex> lock(interruptMutex_);
  return mask_;
}

std::vector<uint32_t> EmuDevice::MaskHistory() const {
  std::lock_guard<std::mutex> lock(interruptMutex_);
  return maskHistory_;
}

// Includes an interrupt that has been sent but not yet acknowledged.
size_t EmuDevice::PendingInterrupts() const {
  std::lock_guard<std::mutex> lock(interruptMutex_);
  return interrupts_.size();
}

// The queue empties through acknowledges or a device reset, both of which signal interruptCv_.
// Returns false if entries remain at the timeout.
bool EmuDevice::WaitForInterruptsDone(uint32_t timeoutMs) const {
  std::unique_lock<std::mutex> lock(interruptMutex_);
  return interruptCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return interrupts_.empty(); });
}

void EmuDevice::DropMaskAnswers(int count) {
  std::lock_guard<std::mutex> lock(interruptMutex_);
  dropMaskAnswers_ = count;
}

uint16_t EmuDevice::LastInterruptSequence() const {
  std::lock_guard<std::mutex> lock(interruptMutex_);
  return sequence_;
}

// Holds interruptMutex_ except while sending or waiting. Each pass looks at the front entry alone
// and sends it when it is enabled, a peer is known, and it is new or its repeat interval has
// passed.
void EmuDevice::InterruptLoop() {
  std::unique_lock<std::mutex> lock(interruptMutex_);
  while (!interruptStop_) {
    auto wait = std::chrono::milliseconds(options_.interruptRepeatMs);
    if (!interrupts_.empty()) {
      Interrupt& front = interrupts_.front();
      sockaddr_in peer{};
      const bool enabled = front.evenIfMasked || (front.cause & mask_) != 0;
      const auto now = std::chrono::steady_clock::now();
      if (enabled && interruptPort_->LastPeer(peer) &&
          (!front.sent || now - front.lastSent >= std::chrono::milliseconds(options_.interruptRepeatMs))) {
        if (!front.sent) {
          // The number is assigned at the first sending and kept for repeats, so the host can tell
          // a repeat from a new interrupt. The first one gets 1.
          front.sequence = ++sequence_;
          front.sent = true;
        }
        front.lastSent = now;
        WireHeader h{kCmdInterrupt, 0, front.sequence, static_cast<uint16_t>(4 + front.data.size()), front.cause};
        // Four zero bytes precede the data, which is why the header length is 4 more than the data
        // size.
        std::vector<uint8_t> payload(4, 0);
        payload.insert(payload.end(), front.data.begin(), front.data.end());
        std::vector<uint8_t> bytes = EncodePacket(h, payload.data(), payload.size());
        // The lock is released so the port handlers can take an acknowledge during the send. The
        // front entry may be gone afterwards, so the loop starts over and does not use the
        // reference again.
        lock.unlock();
        interruptPort_->SendTo(peer, bytes);
        lock.lock();
        continue;
      }
      if (front.sent) {
        auto due = front.lastSent + std::chrono::milliseconds(options_.interruptRepeatMs) - now;
        // Waits for the rest of the interval: with 100 ms and a send 30 ms ago, 70 ms. The minimum
        // of 1 ms keeps the loop from spinning when the interval is over but the interrupt has
        // since been masked, or when rounding down gives 0.
        wait = std::max(std::chrono::milliseconds(1), std::chrono::duration_cast<std::chrono::milliseconds>(due));
      }
    }
    interruptCv_.wait_for(lock, wait);
  }
}

}  // namespace nvi
