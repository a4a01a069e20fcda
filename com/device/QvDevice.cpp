// The device object: construction, the connection state machine, Connect and
// Disconnect, the identity query, channels, time-outs, packet size and the
// data generator switch.

#include "QvDevice.h"

#include <arpa/inet.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <thread>

#include "CmdLinkDrv.h"
#include "CmdLinkUDP.h"
#include "CommandHeader.h"
#include "GPIOInterruptThread.h"
#include "IntLink.h"
#include "LinkUDP.h"
#include "QvDeviceList.h"
#include "QvErrorInfo.h"
#include "QvGateHold.h"
#include "QvThread.h"
#include "TextScan.h"
#include "Utilities.h"

namespace {

constexpr const char* kSource = "QvDevice";
constexpr size_t kTextSize = 2048;

// Capability records live beside the device objects, keyed by object address. The constructor adds
// a device's record and the destructor erases it; the one mutex guards the whole map.
struct CapabilityTable {
  std::mutex mutex;
  std::map<const QvDevice*, DeviceCapabilityRecord> records;
};

// Built on first use, so a device constructed during static initialisation already finds the
// table.
CapabilityTable& Capabilities() {
  static CapabilityTable table;
  return table;
}

// Milliseconds, shared by all devices of the process: the wait in SetLinkState after a connected
// device has fallen back to LINK_STATE_CONFIGURED.
std::atomic<uint32_t> g_fallbackPause{4000};

// GetChannel returns a reference, so an index out of range needs an object that outlives the call.
const QvChannel& InvalidChannel() {
  static const QvChannel channel(0xFFFF, "Invalid channel");
  return channel;
}

// For the steps of the connection walk, whose errors EnsureLinkState catches and turns into a
// result code. Functions that return codes themselves use Fail instead.
[[noreturn]] void Throw(const char* message, uint32_t code, uint32_t line) {
  throw QvErrorInfo(message, code, kSource, line, 0);
}

}  // namespace

// ---- construction ----

QvDevice::QvDevice() {
  m_dataLinkListReady = CreateDataLinkList();
  {
    std::lock_guard<std::mutex> lock(::Capabilities().mutex);
    ::Capabilities().records[this] = DeviceCapabilityRecord{};
  }
  QvDeviceList::AddDevice(this);
  try {
    // The lambda captures this object, so the thread has to be deleted in the destructor while the
    // object can still raise callbacks.
    m_interruptThread = new GPIOInterruptThread([this](uint32_t value, uint32_t status) {
      InterruptStatus word;
      word.value = status;
      RaiseCallback(CALLBACK_HOST_PC_INTERRUPT, value, word);
    });
  } catch (const std::bad_alloc&) {
    // Without memory for the thread the device is still constructed; deleting the null pointer
    // later does nothing.
    m_interruptThread = nullptr;
  }
}

QvDevice::~QvDevice() {
  // Leaves the list before anything is torn down, so that the list no longer names a device that
  // is coming apart.
  QvDeviceList::RemoveDevice(this);
  SetLinkState(LINK_STATE_DESTROYED, true);
  {
    // In LINK_STATE_FAILED the state does not change: links still open are
    // closed here, since their threads call back into this object.
    QvGateHold hold(m_gate);
    if (m_commandLink != nullptr || m_interruptLink != nullptr) TearDown();
  }
  // Serial ports: the bridge threads (still running when the state could not
  // change) end before the object they call goes.
  if (IsBridgeRunning()) DisableBridgeAfterTeardown();
  // The interrupt link, which queues host PC interrupts onto the callback
  // thread, has stopped: only now can the thread go.
  delete m_interruptThread;
  m_interruptThread = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_callbacks[0] = CallbackEntry{};
    m_callbacks[1] = CallbackEntry{};
  }
  m_commandOnly = false;
  DestroyDataLinkList();
  // The erase comes last because both Capabilities functions look the record up with operator[]: a
  // call after it would create a new record under the address of a dead object.
  std::lock_guard<std::mutex> lock(::Capabilities().mutex);
  ::Capabilities().records.erase(this);
}

void QvDevice::SetFallbackPause(uint32_t ms) { g_fallbackPause = ms; }
uint32_t QvDevice::GetFallbackPause() { return g_fallbackPause; }

// Runs f on the record itself while the table is locked. The mutex is not recursive, so f must not
// call Capabilities or GetCapabilities.
void QvDevice::Capabilities(const std::function<void(DeviceCapabilityRecord&)>& f) const {
  std::lock_guard<std::mutex> lock(::Capabilities().mutex);
  f(::Capabilities().records[this]);
}

DeviceCapabilityRecord QvDevice::GetCapabilities() const {
  std::lock_guard<std::mutex> lock(::Capabilities().mutex);
  return ::Capabilities().records[this];
}

uint32_t QvDevice::Fail(const char* message, uint32_t code, uint32_t line) {
  return SetErrorInfo(message, code, kSource, line, 0);
}

uint32_t QvDevice::RefuseOnSlave(uint32_t line) {
  return Fail("This mode does not support command operation", QV_RESULT_STATE_ERROR, line);
}

// The master flag counts only while multicast is enabled. A slave neither resets the device nor
// registers interrupt handlers nor writes the multicast port; it leaves those to the master.
bool QvDevice::IsMulticastSlave() const { return m_multicastEnabled && !m_multicastMaster; }

const QvConfig& QvDevice::GetConfig() const { return m_config; }

// Read without the gate: another thread may be walking through the states, so the value can be out
// of date once it is returned.
DeviceLinkState QvDevice::GetLinkState() const { return static_cast<DeviceLinkState>(m_linkState.load()); }

unsigned short QvDevice::GetChannelCount() const {
  QvGateHold hold(m_gate);
  return static_cast<unsigned short>(m_channels.size());
}

// The reference points into m_channels, which OpenLinks clears and refills. A caller that keeps a
// channel across a new connection should copy it.
const QvChannel& QvDevice::GetChannel(unsigned short index) const {
  QvGateHold hold(m_gate);
  return index < m_channels.size() ? m_channels[index] : InvalidChannel();
}

// ---- the state machine ----

uint32_t QvDevice::EnterFailed(bool unexpected) {
  // SetLinkState refuses to leave LINK_STATE_FAILED; Connect gets out of it by storing
  // LINK_STATE_CONFIGURED directly. With unexpected false no error is recorded, because the
  // callers then throw their own. OpenLinks calls this with the gate already held, so the gate
  // must admit the same thread twice.
  SetLinkState(LINK_STATE_FAILED, true);
  if (!unexpected) return QV_RESULT_NOT_ENOUGH_MEMORY;
  return Fail("FATAL ERROR: Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, __LINE__);
}

// Brings the device into one of the states in the bit mask accepted. With mayOpen it walks step by
// step: from LINK_STATE_CONFIGURED, OpenLinks leads to OPEN, PrepareDevice to PREPARED,
// WriteMulticastPort to PORT_SET and CompleteConnection to CONNECTED. A walk may start at any of
// these states, for instance at OPEN after a fallback that kept the links.
uint32_t QvDevice::EnsureLinkState(uint32_t accepted, bool mayOpen) {
  if (!HasDataLinkList()) return Fail("QvDevice constructor failed", QV_RESULT_NOT_ENOUGH_MEMORY, __LINE__);
  m_gate.Enter();
  try {
    // Also lets the device-reset callback use the device: it runs in LINK_STATE_PORT_SET, so an
    // operation that accepts this state passes here instead of starting the walk again.
    if (m_linkState & accepted) {
      m_gate.Leave();
      return QV_RESULT_OK;
    }
    if (!mayOpen) {
      m_gate.Leave();
      return Fail("Invalid State", QV_RESULT_STATE_ERROR, __LINE__);
    }
    // A walk that has begun goes on to the end: every establishment of the
    // links ends with CompleteConnection and its device-reset callback.
    while (!(m_linkState & accepted) || m_linkState != LINK_STATE_CONNECTED) {
      // Each step has to store the next state or throw; one that did neither would be repeated
      // without end.
      switch (m_linkState.load()) {
        // The walk cannot leave this state by itself: a configuration has to come from Connect
        // first.
        case LINK_STATE_CLOSED:
          m_gate.Leave();
          return Fail("Not connected", QV_RESULT_NOT_CONNECTED, __LINE__);
        case LINK_STATE_CONFIGURED:
          OpenLinks();
          break;
        case LINK_STATE_OPEN:
          PrepareDevice();
          break;
        case LINK_STATE_PREPARED:
          WriteMulticastPort();
          break;
        case LINK_STATE_PORT_SET:
          CompleteConnection();
          break;
        // FAILED and DESTROYED end here, and so does CONNECTED when the caller's mask leaves it
        // out, since no step leads on from it.
        default:
          m_gate.Leave();
          return Fail("Invalid State", QV_RESULT_STATE_ERROR, __LINE__);
      }
    }
    m_gate.Leave();
    return QV_RESULT_OK;
  } catch (const QvErrorInfo& e) {
    // OpenLinks stores LINK_STATE_OPEN only at its end, so an error in it leaves CONFIGURED and a
    // later call can try again with the same settings. An error in a later step closes the device,
    // which then needs a new Connect.
    if (m_linkState != LINK_STATE_CONFIGURED && m_linkState != LINK_STATE_FAILED)
      SetLinkState(LINK_STATE_CLOSED, false);
    const uint32_t code = SetErrorInfo(e);
    m_gate.Leave();
    return code;
  } catch (...) {
    m_gate.Leave();
    return EnterFailed(true);
  }
}

// Changes the state and does the teardown that goes with it; with takeGate false the caller
// already holds the gate. CLOSED tears down from the open states, CONFIGURED only from PORT_SET or
// CONNECTED, DESTROYED in every case. Other targets leave the links up: a fallback from CONNECTED
// to OPEN only makes the next walk prepare the device again.
void QvDevice::SetLinkState(DeviceLinkState state, bool takeGate) {
  if (takeGate) m_gate.Enter();
  const uint32_t old = m_linkState;
  if (old == LINK_STATE_FAILED) {
    if (takeGate) m_gate.Leave();
    return;
  }
  // Asked before TearDown, which stops the bridge threads; the answer is needed at the end, once
  // this function has left the gate.
  const bool bridge = IsBridgeRunning();
  constexpr uint32_t kOpenStates = LINK_STATE_OPEN | LINK_STATE_PREPARED | LINK_STATE_PORT_SET | LINK_STATE_CONNECTED;
  try {
    if (state == LINK_STATE_CLOSED) {
      if (old & kOpenStates) {
        m_statusChanged = true;
        TearDown();
      }
    } else if (state == LINK_STATE_CONFIGURED) {
      if (old & (LINK_STATE_PORT_SET | LINK_STATE_CONNECTED)) {
        TearDown();
        // Slept with the gate held, so no other thread can begin a reconnection before the pause
        // is over.
        QvThread::Sleep(g_fallbackPause);
      }
    } else if (state == LINK_STATE_DESTROYED) {
      TearDown();
    }
  } catch (...) {
  }
  // Stored even when the teardown threw, so a close that met an error still ends as closed.
  m_linkState = state;
  if (takeGate) m_gate.Leave();
  if (bridge) DisableBridgeAfterTeardown();
}

// Frame for operations on the device: body runs only once an accepted state is reached. A
// QvErrorInfo thrown by body moves the device to fallback and becomes the result; any other
// exception leads to LINK_STATE_FAILED. An error code that body merely returns leaves the state as
// it is.
uint32_t QvDevice::RunOperation(uint32_t accepted, bool mayOpen, DeviceLinkState fallback,
                                const std::function<uint32_t()>& body) {
  const uint32_t r = EnsureLinkState(accepted, mayOpen);
  if (r != QV_RESULT_OK) return r;
  try {
    return body();
  } catch (const QvErrorInfo& e) {
    SetLinkState(fallback, true);
    return SetErrorInfo(e);
  } catch (...) {
    return EnterFailed(true);
  }
}

// Runs with the gate held. Links may be missing or half set up, for instance after OpenLinks threw
// midway, so each pointer is checked before use.
void QvDevice::TearDown() {
  // An exchange that another thread runs on the command link (a bridge
  // thread, the interrupt link's thread) fails at once, so that the threads
  // below are out of it soon and the link can go.
  if (m_commandLink) m_commandLink->Abort();
  if (IsBridgeRunning()) StopBridgeThreads();
  // Cleared atomically: the link's own thread still reads it in its handlers.
  if (IntLink* link = std::atomic_ref<IntLink*>(m_interruptLink).exchange(nullptr)) {
    if (QvThread::GetCurrentThreadID() == link->GetThreadID()) {
      // Torn down from a handler on the link's own thread: the link ends once
      // the handler has returned, and is deleted after that.
      link->Stop();
      // The helper thread captures the link pointer alone, so it may outlive this device object.
      std::thread([link] {
        link->WaitUntilSignaled();
        delete link;
      }).detach();
    } else {
      link->Stop();
      delete link;
    }
  }
  if (m_commandLink) {
    // An error while disconnecting must not keep the ports, the data links and the link object
    // from being released.
    try {
      m_commandLink->Disconnect();
    } catch (...) {
    }
  }
  FreePorts();
  RemoveDataLinks();
  // Deleted last, because the other parts may still use it until they have ended: IntLinkDrv, for
  // one, is built on this link.
  delete m_commandLink;
  m_commandLink = nullptr;
}

void QvDevice::OpenLinks() {
  // Links left from a fallback that did not tear down are closed first.
  if (m_commandLink != nullptr || m_interruptLink != nullptr) TearDown();
  const uint32_t flags = GetCapabilities().connectFlags;
  // The address must have the form "[a.b.c.d]", scanned from behind the opening bracket. The MAC
  // address needs six fields parted by dashes or, if that scan fails, by colons.
  if ((flags & FLAG_SET_IP_ON_CONNECT) && !m_address.empty()) {
    uint32_t ip[4];
    if (m_address[0] != '[' || qvcom::ScanFields(m_address.c_str() + 1, '.', 4, false, 0, ip) != 4 ||
        m_address.find(']') == std::string::npos)
      Throw("Invalid IP address format for QvDevice::FLAG_SET_IP_ON_CONNECT", QV_RESULT_INVALID_ARGUMENT, __LINE__);
    const std::string mac = GetCapabilities().macAddress;
    uint32_t fields[6];
    if (qvcom::ScanFields(mac.c_str(), '-', 6, true, 2, fields) != 6 &&
        qvcom::ScanFields(mac.c_str(), ':', 6, true, 2, fields) != 6)
      Throw("Invalid MAC address format for QvDevice::FLAG_SET_IP_ON_CONNECT", QV_RESULT_INVALID_ARGUMENT, __LINE__);
    const uint32_t r = AssignAddress(mac, m_address);
    if (r != QV_RESULT_OK) throw QvErrorInfo("Could not apply IP address to device", r, kSource, __LINE__, 0);
    // A short wait between changing the device's address and the first contact at it.
    QvThread::Sleep(100);
  }
  try {
    AllocatePorts();
  } catch (const std::bad_alloc&) {
    // FAILED is stored before the throw. Otherwise EnsureLinkState would find the state still at
    // CONFIGURED and leave it there, and the next call would try to open the links again.
    EnterFailed(false);
    Throw("FATAL ERROR: Not enough memory", QV_RESULT_NOT_ENOUGH_MEMORY, __LINE__);
  }
  const bool slave = IsMulticastSlave();
  try {
    // The command link is made first because IntLinkDrv takes it as an argument. The UDP and
    // filter modes share the same pair of link classes.
    if (m_accessMode == QvConfig::MODE_DRV) {
      m_commandLink = new CmdLinkDrv();
      m_interruptLink = new IntLinkDrv(m_commandLink, slave);
    } else if (m_accessMode == QvConfig::MODE_UDP || m_accessMode == QvConfig::MODE_FILTER) {
      m_commandLink = new CmdLinkUDP();
      m_interruptLink = new IntLinkUDP(slave);
    }
  } catch (const std::bad_alloc&) {
  }
  // Reached with a null pointer when either allocation failed, and also for an access mode that
  // matches neither branch. A command link already made stays until the next TearDown.
  if (m_commandLink == nullptr || m_interruptLink == nullptr) {
    EnterFailed(false);
    Throw("FATAL ERROR: Not enough memory", QV_RESULT_NOT_ENOUGH_MEMORY, __LINE__);
  }
  if (m_multicastEnabled) {
    if (!(flags & FLAG_MULTICAST_NO_DATA)) {
      m_commandLink->SetMulticast(m_multicastAddress.c_str(), true);
      m_interruptLink->SetMulticast(m_multicastAddress.c_str(), slave);
    } else {
      m_commandLink->SetMulticast(m_multicastAddress.c_str(), false);
    }
  }
  m_commandLink->Connect(m_adapterId, m_address.c_str());
  m_commandLink->SetAnswerTimeout(m_answerTimeout);
  m_commandLink->SetPacketSize(m_packetSize);
  uint32_t id = 0;
  // The id is not used here: the read is the first exchange over the new link, made before the
  // interrupt link starts.
  m_commandLink->ReadRegisters(REG_DEVICE_ID, &id, 1, REQ_FLAG_EXPECT_RESET);
  m_interruptLink->Start(m_adapterId, m_address.c_str());
  if (!m_commandOnly) {
    ConfigureDataLinks();
    unsigned short count = static_cast<unsigned short>(m_channels.size());
    // The device is asked only when the list is empty. With FLAG_DATA_ONLY, Connect has already
    // put one channel there, so that mode opens its data link without an identity query.
    if (count == 0) {
      unsigned char channels = 0;
      // GetDeviceInfo talks to the command link directly. An operation that went through
      // EnsureLinkState would find CONFIGURED here and start OpenLinks a second time.
      const uint32_t r = GetDeviceInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &channels);
      if (r != QV_RESULT_OK)
        throw QvErrorInfo("FATAL ERROR: Could not obtain channel information from device", r, kSource, __LINE__, 0);
      count = channels;
    }
    m_channels.clear();
    for (unsigned short i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Channel %u", static_cast<unsigned>(i));
      m_channels.emplace_back(i, name);
    }
    // A loop of its own, so that the channel list is complete and no longer grows when the first
    // data link is opened.
    for (unsigned short i = 0; i < count; ++i) OpenDataLink(i);
  }
  // Stored last: until here an exception leaves the state at CONFIGURED.
  m_linkState = LINK_STATE_OPEN;
}

void QvDevice::PrepareDevice() {
  if (!IsMulticastSlave()) {
    m_commandLink->ResetDevice();
    try {
      m_commandLink->WriteRegister(REG_INTERRUPT_ACK, 0x10003, 0);
    } catch (const QvErrorInfo&) {
      // Its result is not used.
    }
    // All interrupt kinds share one static handler, which gets this object as its context. Nothing
    // is registered when the interrupt link did not start.
    if (m_interruptLink->IsStarted())
      for (uint32_t kind = 0; kind < IntLink::KIND_COUNT; ++kind)
        m_interruptLink->Register(kind, &QvDevice::HandleInterrupt, this);
  }
  m_linkState = LINK_STATE_PREPARED;
}

void QvDevice::WriteMulticastPort() {
  if (!m_commandOnly && !IsMulticastSlave()) {
    // Port 0 is written when multicast is off, so that it replaces a port left by an earlier
    // multicast connection.
    uint16_t port = 0;
    if (m_multicastEnabled) {
      in_addr group{};
      TextToIPv4(m_multicastAddress.c_str(), group);
      port = MulticastBasePort(reinterpret_cast<const uint8_t*>(&group.s_addr));
    }
    m_commandLink->WriteConfig(CFG_MULTICAST_PORT, port, 0);
  }
  m_linkState = LINK_STATE_PORT_SET;
}

void QvDevice::CompleteConnection() {
  InterruptStatus none;
  none.value = 0;
  // The state is still PORT_SET while the callback runs, so the callback can already use the
  // device. A nonzero answer skips the status check and the clearing of the data links' reset
  // flags below, but the connection still becomes CONNECTED.
  const uint32_t declined = RaiseCallback(CALLBACK_DEVICE_RESET, 0, none);
  // An operation of the callback that failed has dropped the links: the
  // connection is not complete, and the caller learns that operation's error.
  if (!(m_linkState & (LINK_STATE_PORT_SET | LINK_STATE_CONNECTED))) {
    // Passes on the error that the failed operation recorded; the general device reset error
    // stands in only when none can be fetched.
    QvErrorInfo lost;
    if (GetErrorInfo(&lost) == QV_RESULT_OK)
      lost = QvErrorInfo("Device reset", QV_RESULT_DEVICE_RESET, kSource, __LINE__, 0);
    throw lost;
  }
  if (declined == 0) {
    m_commandLink->CheckStatus();
    if (!m_commandOnly) ClearDataLinkResetFlags();
  }
  m_statusChanged = true;
  m_linkState = LINK_STATE_CONNECTED;
}

// ---- Connect and Disconnect ----

uint32_t QvDevice::ReadConfiguration() {
  // One buffer serves all the text settings, so each is copied out before the next getter
  // overwrites it. The first getter that fails ends the reading; members read before it keep their
  // new values, but Connect then does not go on to CONFIGURED.
  char text[kTextSize];
  if (m_config.GetAddress(text, sizeof text) != QV_RESULT_OK) return SetErrorInfo(m_config);
  m_address = text;
  if (m_config.GetMACAddress(text, sizeof text) != QV_RESULT_OK) return SetErrorInfo(m_config);
  const std::string mac = text;
  // Kept in the capability record, where OpenLinks finds it for FLAG_SET_IP_ON_CONNECT.
  Capabilities([&](DeviceCapabilityRecord& r) { r.macAddress = mac; });
  if (m_config.GetAdapterID(&m_adapterId) != QV_RESULT_OK) return SetErrorInfo(m_config);
  QvConfig::AccessMode mode;
  if (m_config.GetAccessMode(&mode) != QV_RESULT_OK) return SetErrorInfo(m_config);
  m_accessMode = mode;
  if (m_config.GetPacketSize(&m_packetSize) != QV_RESULT_OK) return SetErrorInfo(m_config);
  if (m_config.GetAnswerTimeOut(&m_answerTimeout) != QV_RESULT_OK) return SetErrorInfo(m_config);
  if (m_config.GetFirstPacketTimeOut(&m_firstPacketTimeout) != QV_RESULT_OK) return SetErrorInfo(m_config);
  if (m_config.GetPacketTimeOut(&m_packetTimeout) != QV_RESULT_OK) return SetErrorInfo(m_config);
  if (m_config.GetRequestTimeOut(&m_requestTimeout) != QV_RESULT_OK) return SetErrorInfo(m_config);
  if (m_config.GetMulticast(&m_multicastEnabled, &m_multicastMaster) != QV_RESULT_OK) return SetErrorInfo(m_config);
  if (m_config.GetMulticastAddress(text, sizeof text) != QV_RESULT_OK) return SetErrorInfo(m_config);
  m_multicastAddress = text;
  return QV_RESULT_OK;
}

uint32_t QvDevice::SubnetCheck() {
  if (m_accessMode == QvConfig::MODE_DRV) return QV_RESULT_OK;
  in_addr device{};
  try {
    TextToIPv4(m_address.c_str(), device);
  } catch (const QvErrorInfo& e) {
    return SetErrorInfo(e);
  }
  uint32_t address = 0, mask = 0;
  if (!LinkUDP::GetAdapterAddress(m_adapterId, address) || !LinkUDP::GetAdapterMask(m_adapterId, mask)) {
    // With no adapter address or mask to compare, both become 0: both sides of the test are then 0
    // and the check passes.
    address = 0;
    mask = 0;
  }
  // With a 24-bit mask, the first three bytes must agree and the fourth may differ.
  if ((address & mask) != (device.s_addr & mask)) {
    return Fail(
        "The IP addresses of the adapter and the device are not on the same subnet!\n\nPlease verify your network "
        "configuration!\n\nThe general rule is: ( Source IP & Subnet mask ) = ( Destination IP & Subnet mask )",
        QV_RESULT_NETWORK_ERROR, __LINE__);
  }
  return QV_RESULT_OK;
}

// Splits the connect information word into counts and feature bits. For example, 0x80842312 gives
// 2 pulse generators, 1 rescaler of size kind 0, 3 delayers, 2 counters, timestamp triggers and
// GPIO function select, but no debouncing. Connect calls this only when bit 31 is set.
void QvDevice::DecodeConnectInfo(uint32_t value) {
  m_pulseGeneratorCount = static_cast<unsigned short>(value & 0x7);
  Capabilities([&](DeviceCapabilityRecord& r) {
    r.rescalerCount = static_cast<uint16_t>((value >> 4) & 0x7);
    r.rescalerSizeKind = static_cast<uint16_t>((value >> 25) & 0x3);
    r.delayerCount = static_cast<uint16_t>((value >> 8) & 0x7);
    r.counterCount = static_cast<uint16_t>((value >> 12) & 0x7);
    r.hasTimestampCounter = true;
    r.hasTimestampTriggers = (value >> 18) & 1;
    // Replaces the value that Connect has set from the module id.
    r.hasGpioFunctionSelect = (value >> 23) & 1;
    r.hasDebouncing = (value >> 16) & 1;
  });
}

uint32_t QvDevice::Connect(const QvConfig& config, uint32_t flags) {
  try {
    if (!config.IsDeviceSelected()) return Fail("No selected device", QV_RESULT_INVALID_ARGUMENT, __LINE__);
    uint32_t r;
    {
      // Closing, reading the settings and storing CONFIGURED happen under one hold of the gate, so
      // no other thread can open links with a mixture of old and new settings.
      QvGateHold hold(m_gate);
      QvConfig::CopyConfig(config, &m_config);
      SetLinkState(LINK_STATE_CLOSED, false);
      // A getter that fails fails the connection: the device must not go on
      // with settings of an earlier configuration.
      r = ReadConfiguration();
      if (r == QV_RESULT_OK) {
        m_commandOnly = (flags & FLAG_COMMAND_ONLY) != 0;
        // Stored directly, since SetLinkState would not leave LINK_STATE_FAILED. Links that a
        // failed connection left behind are closed by OpenLinks.
        m_linkState = LINK_STATE_CONFIGURED;
        Capabilities([&](DeviceCapabilityRecord& c) { c.connectFlags = flags; });
      }
    }
    if (r != QV_RESULT_OK) return r;
    r = SubnetCheck();
    if (r != QV_RESULT_OK) return r;
    if (flags & FLAG_DATA_ONLY) {
      QvGateHold hold(m_gate);
      m_channels.assign(1, QvChannel(0, "Channel 0"));
    }
    r = EnsureLinkState(LINK_STATE_CONNECTED, true);
    if (r != QV_RESULT_OK) return r;
    // Data-only connections end here, before the identity check and the register read.
    if (flags & FLAG_DATA_ONLY) return QV_RESULT_OK;
    unsigned char moduleId = 0, vendorId = 0, major = 0, minor = 0;
    r = GetDeviceInfo(nullptr, &moduleId, nullptr, &vendorId, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr, nullptr, &major, &minor, nullptr);
    if (r != QV_RESULT_OK) return r;
    // Either match is enough: module 1 of vendor 23 passes and so does module 4 of any vendor,
    // while module 1 of vendor 7 is refused.
    if (moduleId != 4 && vendorId != 23) {
      Disconnect();
      return Fail("Device is not compatible with software version", QV_RESULT_NOT_SUPPORTED, __LINE__);
    }
    // Defaults for a device whose connect information word has bit 31 clear; otherwise
    // DecodeConnectInfo overwrites the count.
    m_pulseGeneratorCount = 2;
    if (moduleId == 1 || moduleId == 2 || moduleId == 5)
      Capabilities([](DeviceCapabilityRecord& c) { c.hasGpioFunctionSelect = true; });
    uint32_t info = 0;
    r = ReadRegisters(REG_CONNECT_INFO, &info, 1, 0);
    // A failed read has torn the links down already: report it.
    if (r != QV_RESULT_OK) return r;
    if (info & 0x80000000u) DecodeConnectInfo(info);
    return QV_RESULT_OK;
  } catch (...) {
    return EnterFailed(true);
  }
}

uint32_t QvDevice::Disconnect() {
  try {
    // Does nothing to a device that is already closed. In LINK_STATE_FAILED the state stays as it
    // is, and the result is still QV_RESULT_OK.
    SetLinkState(LINK_STATE_CLOSED, true);
    return QV_RESULT_OK;
  } catch (...) {
    return EnterFailed(true);
  }
}

// More than a query: from CONFIGURED, OPEN or PREPARED it carries the connection through to the
// end, including the device-reset callback. Inside that callback, in PORT_SET, it is true at once.
bool QvDevice::IsConnected() { return EnsureLinkState(LINK_STATE_PORT_SET | LINK_STATE_CONNECTED, true) == 0; }

// ---- identity ----

uint32_t QvDevice::QueryIdentity(uint8_t* payload, uint32_t& payloadLength) {
  CmdLink* link = m_commandLink;
  if (link == nullptr) return Fail("No link to the device for the identity query", QV_RESULT_NETWORK_ERROR, __LINE__);
  try {
    // Held from the request id to the decoded answer, so no other thread's exchange can come
    // between sending and receiving.
    std::lock_guard<std::recursive_mutex> lock(link->TransactionMutex());
    uint8_t request[COMMAND_HEADER_SIZE];
    const CommandHeader h{CMD_MODULE, 1, link->GetNextRequestID(), 0, MODULE_IDENTITY};
    EncodeCommandHeader(h, request);
    link->Send(request, sizeof request, false);
    uint8_t answer[30] = {};
    uint32_t size = sizeof answer;
    link->Receive(answer, size);
    // Decoded before the size is checked; the buffer starts zeroed, so a short answer yields zeros
    // and is refused below. A valid one repeats the request id and carries 16 or 20 bytes, all of
    // them received. The payload buffer must therefore hold 20 bytes.
    const CommandHeader a = DecodeCommandHeader(answer);
    if (size < COMMAND_HEADER_SIZE || a.command != CMD_MODULE || a.requestId != h.requestId ||
        (a.length != 16 && a.length != 20) || (a.address & 0xFFFF) != 0 || size < COMMAND_HEADER_SIZE + a.length)
      return Fail("The device gave no valid answer to the identity query", QV_RESULT_NETWORK_ERROR, __LINE__);
    link->SetAnswerDue(false);
    payloadLength = a.length;
    std::memcpy(payload, answer + COMMAND_HEADER_SIZE, a.length);
    return QV_RESULT_OK;
  } catch (const QvErrorInfo& e) {
    // The message and system error of the link are kept, but the code becomes
    // QV_RESULT_UNEXPECTED_EXCEPTION. Unlike in RunOperation, the link state does not change.
    return SetErrorInfo(e.Message, QV_RESULT_UNEXPECTED_EXCEPTION, kSource, __LINE__, e.SystemError);
  } catch (...) {
    return Fail("FATAL ERROR: Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, __LINE__);
  }
}

uint32_t QvDevice::GetDeviceInfo(unsigned char* deviceId, unsigned char* moduleId, unsigned char* subModuleId,
                                 unsigned char* vendorId, unsigned char* mac0, unsigned char* mac1, unsigned char* mac2,
                                 unsigned char* mac3, unsigned char* mac4, unsigned char* mac5, unsigned char* ip0,
                                 unsigned char* ip1, unsigned char* ip2, unsigned char* ip3,
                                 unsigned char* versionMajor, unsigned char* versionMinor,
                                 unsigned char* channelCount) {
  uint8_t p[20] = {};
  uint32_t length = 0;
  const uint32_t r = QueryIdentity(p, length);
  if (r != QV_RESULT_OK) return r;
  unsigned char* outputs[14] = {deviceId, moduleId, subModuleId, vendorId, mac0, mac1, mac2,
                                mac3,     mac4,     mac5,        ip0,      ip1,  ip2,  ip3};
  // Payload positions of the outputs above. Bytes 4 and 5 are left out because they hold the minor
  // and major version.
  const int bytes[14] = {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  for (int i = 0; i < 14; ++i)
    if (outputs[i]) *outputs[i] = p[bytes[i]];
  if (versionMajor) *versionMajor = p[5];
  if (versionMinor) *versionMinor = p[4];
  // A 16-byte answer has no channel count: one channel.
  if (channelCount) *channelCount = (p[5] >= 3 && length >= 19) ? static_cast<unsigned char>(p[18] + 1) : 1;
  return QV_RESULT_OK;
}

// All three pointers must be valid, unlike those of GetDeviceInfo. A register value of 0x00030201
// gives device 1, module 2 and submodule 3.
uint32_t QvDevice::GetId(unsigned char* deviceId, unsigned char* moduleId, unsigned char* subModuleId) {
  uint32_t value = 0;
  const uint32_t r = ReadRegisters(REG_DEVICE_ID, &value, 1, 0);
  if (r != QV_RESULT_OK) return r;
  *deviceId = static_cast<unsigned char>(value);
  *moduleId = static_cast<unsigned char>(value >> 8);
  *subModuleId = static_cast<unsigned char>(value >> 16);
  return QV_RESULT_OK;
}

// ---- time-outs, packet size, data generator ----

uint32_t QvDevice::SetAnswerTimeOut(uint32_t ms) {
  // Kept for the next OpenLinks, which hands it to the new command link; a link that exists now
  // gets it at once.
  m_answerTimeout = ms;
  if (m_commandLink) return m_commandLink->SetAnswerTimeout(ms);
  return QV_RESULT_OK;
}

uint32_t QvDevice::GetAnswerTimeOut() const { return m_answerTimeout; }

// The three data link time-outs differ in the index passed on: 0 for the first packet, 1 for the
// following packets and 2 for requests.
uint32_t QvDevice::SetFirstPacketTimeOut(uint32_t ms) {
  if (!HasDataLinkList()) return Fail("QvDevice contructor failed", QV_RESULT_NOT_ENOUGH_MEMORY, __LINE__);
  m_firstPacketTimeout = ms;
  return SetDataLinkTimeout(0, ms);
}

uint32_t QvDevice::GetFirstPacketTimeOut() const { return m_firstPacketTimeout; }

uint32_t QvDevice::SetPacketTimeOut(uint32_t ms) {
  if (!HasDataLinkList()) return Fail("QvDevice contructor failed", QV_RESULT_NOT_ENOUGH_MEMORY, __LINE__);
  m_packetTimeout = ms;
  return SetDataLinkTimeout(1, ms);
}

uint32_t QvDevice::GetPacketTimeOut() const { return m_packetTimeout; }

uint32_t QvDevice::SetRequestTimeOut(uint32_t ms) {
  if (!HasDataLinkList()) return Fail("QvDevice contructor failed", QV_RESULT_NOT_ENOUGH_MEMORY, __LINE__);
  m_requestTimeout = ms;
  return SetDataLinkTimeout(2, ms);
}

uint32_t QvDevice::GetRequestTimeOut() const { return m_requestTimeout; }

uint32_t QvDevice::SetPacketSize(uint32_t size) {
  if (IsMulticastSlave()) return RefuseOnSlave(__LINE__);
  m_packetSize = size;
  if (m_commandLink) return m_commandLink->SetPacketSize(size);
  return QV_RESULT_OK;
}

uint32_t QvDevice::GetPacketSize() const { return m_packetSize; }

// Asks the command link, whereas the overload above returns the stored setting. It does not open a
// connection; an exception falls back to OPEN, which keeps the links.
uint32_t QvDevice::GetPacketSize(uint32_t* size) {
  return RunOperation(LINK_STATE_PREPARED | LINK_STATE_PORT_SET | LINK_STATE_CONNECTED, false, LINK_STATE_OPEN,
                      [&]() -> uint32_t {
                        const uint32_t value = m_commandLink->GetPacketSize();
                        if (size) *size = value;
                        return QV_RESULT_OK;
                      });
}

uint32_t QvDevice::GetDataGenEnable(bool* enabled) {
  uint32_t value = 0;
  const uint32_t r = ReadRegisters(REG_CONTROL, &value, 1, 0);
  if (r != QV_RESULT_OK) return r;
  if (enabled) *enabled = (value & 0x2) != 0;
  return QV_RESULT_OK;
}

uint32_t QvDevice::SetDataGenEnable(bool enable) {
  if (IsMulticastSlave()) return RefuseOnSlave(__LINE__);
  uint32_t value = 0;
  const uint32_t r = ReadRegisters(REG_CONTROL, &value, 1, 0);
  if (r != QV_RESULT_OK) return r;
  // Only bit 1 changes: 0x5 becomes 0x7 when enabling, and 0x7 becomes 0x5 when disabling.
  value = enable ? (value | 0x2u) : (value & ~0x2u);
  return WriteRegisters(REG_CONTROL, &value, 1, 0);
}

unsigned short QvDevice::GetNextRequestID() { return m_commandLink ? m_commandLink->GetNextRequestID() : 1; }
