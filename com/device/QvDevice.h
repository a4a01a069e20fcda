#pragma once

// The application's handle on one network video interface device. It owns
// everything that talks to the device: the command link, the interrupt link,
// the data links of its channels, the serial-port records, the serial-port
// bridge threads and the interrupt callback thread. A connection state machine
// (DeviceLinkState) records how far the links are open; a failed transaction
// drops the state back, and the next operation that may open links opens them
// again and raises CALLBACK_DEVICE_RESET, so device resets and lost links heal
// without the caller's help.
//
// The class is built in several files, one per group of operations:
//   QvDevice.cpp          construction, state machine, Connect, identity, time-outs
//   QvDeviceRegisters.cpp registers, configuration words, resets, I2C, driver pass-through
//   QvDeviceCallbacks.cpp interrupts and callbacks, GPIOInterruptThread
//   QvDeviceData.cpp      data-channel operations            (block "Data channel")
//   QvDeviceIO.cpp        GPIO, LUT, pulse generators, timing (block "I/O blocks")
//   serial ports and the COM-port bridge                     (block "Serial ports")
// Each group adds its declarations in its own marked block below. Operations
// of a group use the core's internals: EnsureLinkState, SetLinkState,
// RunOperation (the whole entry/fallback/error pattern in one call),
// CommandLink(), IsMulticastSlave(), Capabilities().

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "QvAdapterID.h"
#include "QvChannel.h"
#include "QvConfig.h"
#include "QvErrorInterface.h"
#include "QvExport.h"
#include "QvGate.h"
#include "QvResultCode.h"

class CmdLink;
class IntLink;
class DataLinkList;
class GPIOInterruptThread;
class TransmissionThread;
class ReceptionThread;
class QvResultEvent;
struct SerialPortRecord;
struct DriverSharedMemory;
struct DataReceiverSetting;  // (data channel)
class DataLink;              // (data channel)

// How far the links of a device are open (one bit each).
enum DeviceLinkState : uint32_t {
  LINK_STATE_CLOSED = 1,
  LINK_STATE_CONFIGURED = 2,
  LINK_STATE_OPEN = 4,
  LINK_STATE_PREPARED = 8,
  LINK_STATE_PORT_SET = 16,
  LINK_STATE_CONNECTED = 32,
  LINK_STATE_FAILED = 64,
  LINK_STATE_DESTROYED = 128,
};

// What a device can do beyond its registers, learnt on Connect; kept in a
// process-wide table keyed by the device (use QvDevice::Capabilities()).
struct DeviceCapabilityRecord {
  uint16_t rescalerCount = 0;
  uint16_t rescalerSizeKind = 0;
  uint16_t delayerCount = 0;
  uint16_t counterCount = 0;
  bool hasDebouncing = false;
  bool hasTimestampCounter = false;
  bool hasTimestampTriggers = false;
  bool hasGpioFunctionSelect = false;
  uint32_t connectFlags = 0;
  double usrtByteTime = 0.03000000003;
  std::string macAddress;
  void* statusCallback = nullptr;  // a QvDevice::StatusCallback
  void* statusCallbackContext = nullptr;
};

class QV_EXPORT QvDevice : public QvErrorInterface {
 public:
  // Connect flags.
  static constexpr uint32_t FLAG_COMMAND_ONLY = 1;
  static constexpr uint32_t FLAG_SET_IP_ON_CONNECT = 2;
  static constexpr uint32_t FLAG_BAD_IMAGE_PASSTHROUGH = 4;
  static constexpr uint32_t FLAG_DATA_ONLY = 8;
  static constexpr uint32_t FLAG_NO_RESEND_PACKETS = 16;
  static constexpr uint32_t FLAG_MULTICAST_NO_DATA = 32;

  enum CallbackId : uint32_t { CALLBACK_DEVICE_RESET = 0, CALLBACK_HOST_PC_INTERRUPT = 1 };
  // The status word of a host PC interrupt as the device sent it.
  union InterruptStatus {
    uint32_t value;
    struct {
      uint16_t low;
      uint8_t mask;  // bits 16-23
      uint8_t high;
    } parts;
  };
  typedef uint32_t (*Callback)(void* context, CallbackId id);
  typedef uint32_t (*StatusCallback)(void* context, CallbackId id, uint32_t value, InterruptStatus status);

  QvDevice();
  ~QvDevice() override;
  QvDevice(const QvDevice&) = delete;
  QvDevice& operator=(const QvDevice&) = delete;

  virtual unsigned short GetChannelCount() const;
  virtual const QvChannel& GetChannel(unsigned short index) const;

  // ---- Connection ----
  uint32_t Connect(const QvConfig& config, uint32_t flags);
  uint32_t Disconnect();
  bool IsConnected();
  bool IsMulticastSlave() const;
  const QvConfig& GetConfig() const;
  uint32_t GetId(unsigned char* deviceId, unsigned char* moduleId, unsigned char* subModuleId);
  uint32_t GetDeviceInfo(unsigned char* deviceId, unsigned char* moduleId, unsigned char* subModuleId,
                         unsigned char* vendorId, unsigned char* mac0, unsigned char* mac1, unsigned char* mac2,
                         unsigned char* mac3, unsigned char* mac4, unsigned char* mac5, unsigned char* ip0,
                         unsigned char* ip1, unsigned char* ip2, unsigned char* ip3, unsigned char* versionMajor,
                         unsigned char* versionMinor, unsigned char* channelCount);
  uint32_t SetAnswerTimeOut(uint32_t ms);
  uint32_t GetAnswerTimeOut() const;
  uint32_t SetFirstPacketTimeOut(uint32_t ms);
  uint32_t GetFirstPacketTimeOut() const;
  uint32_t SetPacketTimeOut(uint32_t ms);
  uint32_t GetPacketTimeOut() const;
  uint32_t SetRequestTimeOut(uint32_t ms);
  uint32_t GetRequestTimeOut() const;
  uint32_t SetPacketSize(uint32_t size);
  uint32_t GetPacketSize() const;
  uint32_t GetPacketSize(uint32_t* size);
  uint32_t GetDataGenEnable(bool* enabled);
  uint32_t SetDataGenEnable(bool enable);
  unsigned short GetNextRequestID();

  // ---- Registers, configuration words, resets, driver pass-through ----
  uint32_t ReadRegisters(uint32_t address, uint32_t* values, unsigned short count, uint32_t flags);
  uint32_t WriteRegister(uint32_t address, uint32_t value, uint32_t flags);
  uint32_t WriteRegisters(uint32_t address, const uint32_t* values, unsigned short count, uint32_t flags);
  uint32_t ReadConfigs(unsigned short address, unsigned short* values, unsigned short count, uint32_t flags);
  uint32_t WriteConfig(unsigned short address, unsigned short value, uint32_t flags);
  uint32_t WriteConfigs(unsigned short address, const unsigned short* values, unsigned short count, uint32_t flags);
  uint32_t SetInterPacketDelay(unsigned short delay);
  uint32_t GetInterPacketDelay(unsigned short& delay);
  uint32_t Reset();
  uint32_t ResetLink();
  uint32_t ResetModule();
  uint32_t DeviceIoControl(uint32_t code, const void* input, uint32_t inputSize, void* output, uint32_t outputSize);
  // The event form: the request may complete later; the event then carries its
  // result, and an output byte count other than outputSize gives 18 then.
  uint32_t DeviceIoControl(uint32_t code, const void* input, uint32_t inputSize, void* output, uint32_t outputSize,
                           QvResultEvent* event, uint32_t* returned);

  // ---- Interrupts and callbacks ----
  void RegisterCallback(CallbackId id, Callback function, void* context);
  // Withdraws the registration of `id` when it still carries `context`; one
  // made since by another object stays. Taken under the device's gate, under
  // which the device-reset callback runs, so a callback in flight ends first.
  // True when the registration was withdrawn.
  bool UnregisterCallback(CallbackId id, void* context);
  void RegisterCallback2(CallbackId id, StatusCallback function, void* context);
  bool GetChangedStatus();

  // ==== Data channel (QvDeviceData.cpp) ====
  // Image data on the device's channels. ReceiveData queues the reception of
  // one image and returns; the channel's data link fills the buffer and the
  // record and signals the event with the image's result. A control word, when
  // given, is sent to the device on the same link once the reception is queued
  // (never by a multicast slave). Receive flags: FLAG_BAD_IMAGE_PASSTHROUGH and
  // FLAG_NO_RESEND_PACKETS; the other connect flags are ignored.
  uint32_t FlushData(const QvChannel& channel);
  // Which way the channel's images come in, as its data link's log line says
  // it; empty without a data link.
  std::string GetReceptionPath(const QvChannel& channel) const;
  // Datagrams of the channel the host dropped before its data link took them
  // (DataLink::GetDroppedPackets); 0 without a data link.
  uint64_t GetDroppedPackets(const QvChannel& channel) const;
  uint32_t ReceiveData(const QvChannel& channel, void* buffer, unsigned int size, QvResultEvent* event,
                       DriverSharedMemory* shared, uint32_t* controlWord, uint32_t flags,
                       const DataReceiverSetting* setting);
  uint32_t ReceiveData(const QvChannel& channel, void* buffer, unsigned int size, QvResultEvent* event,
                       DriverSharedMemory* shared, uint32_t* controlWord, uint32_t flags);
  uint32_t ReceiveDataToHighMemory(const QvChannel& channel, uint32_t size, uint32_t index, uint32_t indexBound,
                                   QvResultEvent* event, uint32_t* result, uint32_t* controlWord);
  uint32_t SendData(const QvChannel& channel, const void* data, unsigned int size);
  uint32_t AbortReceiveData(const QvChannel& channel);

 private:
  // Sends the 14-byte acquisition control packet with the word on the link.
  void SendControlWord(DataLink& link, uint32_t controlWord);

 public:
  // ==== end Data channel ====

  // ==== I/O blocks (QvDeviceIO.cpp) ====
  // GPIO, look-up table, pulse generators, debouncers, rescalers, delayers,
  // counters, the timestamp counter and its triggers. Each operation checks
  // its arguments and writes or reads one register word per setting; nothing
  // is cached on the host. GetPulseGeneratorCount is among the internals.
  uint32_t SetGPIOLookUpTable(const char* aProgram);
  uint32_t SetPulseGenerator(uint16_t aIndex, uint16_t aDelay, uint16_t aWidth, uint8_t aGranularity, bool aPeriodic,
                             uint8_t aTriggerMode);
  uint32_t SetPulseGenerator(uint16_t aIndex, uint16_t aDelay, uint16_t aWidth, uint8_t aGranularity, bool aPeriodic,
                             bool aTriggered);
  uint32_t GetPulseGenerator(uint16_t aIndex, uint16_t& aDelay, uint16_t& aWidth, uint8_t& aGranularity,
                             bool& aPeriodic, uint8_t& aTriggerMode);
  uint32_t GetPulseGenerator(uint16_t aIndex, uint16_t& aDelay, uint16_t& aWidth, uint8_t& aGranularity,
                             bool& aPeriodic, bool& aTriggered);
  uint32_t SetGPIOConfiguration(uint8_t a0, uint8_t a1, uint8_t a2, uint8_t a3, uint8_t a4, uint8_t a5, uint8_t a6,
                                uint8_t a7);
  uint32_t GetGPIOConfiguration(uint8_t& a0, uint8_t& a1, uint8_t& a2, uint8_t& a3, uint8_t& a4, uint8_t& a5,
                                uint8_t& a6, uint8_t& a7);
  bool SupportsDebouncing() const;
  uint32_t SetDebouncing(uint16_t a0, uint16_t a1);
  uint32_t SetDebouncing(uint16_t a0, uint16_t a1, uint16_t a2, uint16_t a3);
  uint32_t GetDebouncing(uint16_t& a0, uint16_t& a1) const;
  uint32_t GetDebouncing(uint16_t& a0, uint16_t& a1, uint16_t& a2, uint16_t& a3) const;
  uint32_t WriteGPIO(uint16_t aHigh, uint16_t aLow);
  uint32_t WriteGPIO(uint16_t aHigh, uint16_t aLow, bool aBroadcast);
  uint32_t ReadGPIO(uint16_t& aHigh, uint16_t& aLow);
  bool SupportsGPIOFunctionSelect() const;
  uint32_t SetGPIOFunction(uint8_t a0, uint8_t a1, uint8_t a2, uint8_t a3, uint8_t a4, uint8_t a5, uint8_t a6,
                           uint8_t a7, uint8_t a8, uint8_t a9, uint8_t a10, uint8_t a11, uint8_t a12, uint8_t a13,
                           uint8_t a14, uint8_t a15);
  uint32_t SetGPIOFunction(uint8_t a0, uint8_t a1, uint8_t a2, uint8_t a3);
  uint32_t GetGPIOFunction(uint8_t& a0, uint8_t& a1, uint8_t& a2, uint8_t& a3, uint8_t& a4, uint8_t& a5, uint8_t& a6,
                           uint8_t& a7, uint8_t& a8, uint8_t& a9, uint8_t& a10, uint8_t& a11, uint8_t& a12,
                           uint8_t& a13, uint8_t& a14, uint8_t& a15) const;
  uint32_t GetGPIOFunction(uint8_t& a0, uint8_t& a1, uint8_t& a2, uint8_t& a3);

  unsigned short GetRescalerCount() const;
  uint32_t GetRescalerSize() const;
  uint32_t SetRescaler(uint16_t aIndex, uint8_t aGranularity, uint8_t aMultiplicator, uint16_t aDivider, uint8_t aInput,
                       bool aBackupEnabled, uint8_t aBackupInput, uint16_t aWindow);
  uint32_t GetRescaler(uint16_t aIndex, uint8_t& aGranularity, uint8_t& aMultiplicator, uint16_t& aDivider,
                       uint8_t& aInput, bool& aBackupEnabled, uint8_t& aBackupInput, uint16_t& aWindow) const;
  uint32_t GetRescalerInputFrequency(uint16_t aIndex, double& aFrequency) const;
  uint32_t GetBestRescalerSettings(uint16_t aIndex, double aFrequency, uint8_t& aGranularity, uint8_t& aMultiplicator,
                                   uint16_t& aDivider) const;
  unsigned short GetDelayerCount() const;
  uint32_t SetDelayer(uint16_t aIndex, uint16_t aDelay, uint8_t aReference, uint8_t aInput);
  uint32_t GetDelayer(uint16_t aIndex, uint16_t& aDelay, uint8_t& aReference, uint8_t& aInput) const;
  unsigned short GetCounterCount() const;
  uint32_t SetCounter(uint16_t aIndex, uint8_t aUpEvent, uint8_t aDownEvent, uint8_t aClearEvent, uint8_t aClearInput);
  uint32_t GetCounter(uint16_t aIndex, uint8_t& aUpEvent, uint8_t& aDownEvent, uint8_t& aClearEvent,
                      uint8_t& aClearInput) const;
  uint32_t SetCounterCompareValue(uint16_t aIndex, uint32_t aValue);
  uint32_t GetCounterCompareValue(uint16_t aIndex, uint32_t& aValue) const;
  uint32_t GetCurrentCounterValue(uint16_t aIndex, uint32_t& aValue) const;
  bool SupportsTimestampCounter() const;
  uint32_t SetTimestampCounter(uint8_t aGranularity, uint8_t aSetMode, uint8_t aSetInput, uint8_t aClearMode,
                               uint8_t aClearInput, uint8_t aCounterSelect, bool aBroadcast);
  uint32_t GetTimestampCounter(uint8_t& aGranularity, uint8_t& aSetMode, uint8_t& aSetInput, uint8_t& aClearMode,
                               uint8_t& aClearInput, uint8_t& aCounterSelect) const;
  uint32_t SetTimestampCounterSetValue(uint32_t aValue, bool aBroadcast);
  uint32_t GetTimestampCounterSetValue(uint32_t& aValue) const;
  uint32_t GetTimestampCounterCurrentValue(uint32_t& aValue) const;
  bool SupportsTimestampTriggers() const;
  bool IsTimestampTriggerFIFOFull() const;
  bool IsTimestampTriggerFIFOEmpty() const;
  uint32_t SetTimestampTrigger(uint16_t aMask, uint8_t aCounter, uint32_t aValue);
  uint32_t ClearTimestampTriggers();
  // ==== end I/O blocks ====

  // ==== Serial ports and COM-port bridge ====
  // (QvDeviceSerial.cpp: the ports; QvDeviceBridge.cpp: the bridge)
  enum Port : uint32_t {
    PORT_COMMAND = 0,     // raw command packets out, raw answers in
    PORT_SERIAL_0 = 1,    // first UART
    PORT_SERIAL_1 = 2,    // second UART
    PORT_I2C_0 = 3,       // I2C bus; aInfo is the I2C device address
    PORT_USRT_0 = 4,      // synchronous serial port
    PORT_REGISTER_0 = 5,  // byte port on REG_PORT_BYTE; aInfo is a sub-address byte
  };
  uint32_t ConfigPort(Port aPort, const char* aSpec);
  uint32_t SendCommand(Port aPort, const void* aData, unsigned int aSize, uint32_t aInfo);
  // UARTs: aInfo is not used; each byte is waited for up to 100 ms.
  uint32_t ReceiveAnswer(Port aPort, void* aData, unsigned int* aSize, uint32_t aInfo);
  uint32_t ResetAnswerQueue(Port aPort);
  // The number of elements waiting in the port's queue (a count, not a code).
  uint32_t GetAnswerQueueSize(Port aPort);
  uint32_t EnableSystemSerialPort(Port aPort, unsigned short aComPort, const char* aSpec);
  uint32_t DisableSystemSerialPort();
  bool IsSystemSerialPortEnabled() const;

 private:
  // The records while the links are open, shared with the operations that
  // use them, so that a teardown on another thread never frees a record in
  // use (null while the links are closed).
  std::shared_ptr<SerialPortRecord[]> PortRecords() const;
  bool InterruptsAvailable() const;
  uint32_t SendUart(SerialPortRecord& record, unsigned uart, const uint8_t* data, unsigned int size);
  uint32_t ReceiveUart(SerialPortRecord& record, unsigned uart, uint8_t* data, unsigned int* size);
  uint32_t SendUsrt(SerialPortRecord& record, const uint8_t* data, unsigned int size);
  uint32_t ReceiveUsrt(SerialPortRecord& record, uint8_t* data, unsigned int* size);
  uint32_t SendUsrtChunk(SerialPortRecord& record, const uint8_t* data, uint32_t length, bool first, bool last);
  void ContinueUsrtTransfer(SerialPortRecord& record, uint32_t limit, bool room256);
  bool IsBridgeThread(bool transmission) const;
  void ReapRetiredBridge();

  mutable std::mutex m_portRecordsLock;
  std::shared_ptr<SerialPortRecord[]> m_portRecords;
  // The bridge threads' fields are changed under m_bridgeLock; the checks of
  // the port operations read the mirrors.
  mutable std::mutex m_bridgeLock;
  std::atomic<bool> m_bridgeEnabled{false};
  std::atomic<uint32_t> m_bridgeTransmissionId{0};
  std::atomic<uint32_t> m_bridgeReceptionId{0};
  // Bridge threads stopped from one of their own: destroyed by the next
  // disable, enable or teardown on another thread.
  std::vector<std::pair<ReceptionThread*, TransmissionThread*>> m_retiredBridges;

 public:
  // ==== end Serial ports ====

  // ---- Internals shared by the groups of operations ----

  // Test-only: the pause after a fallback that tore the links down (4000 ms).
  static void SetFallbackPause(uint32_t ms);
  static uint32_t GetFallbackPause();

  // The entry check of every operation that needs links (0 or the stored code).
  uint32_t EnsureLinkState(uint32_t accepted, bool mayOpen);
  // Moves the state down (tearing links down as the state says).
  void SetLinkState(DeviceLinkState state, bool takeGate);
  DeviceLinkState GetLinkState() const;
  // The common shape of a device operation: EnsureLinkState(accepted,
  // mayOpen); then body(); a QvErrorInfo thrown by body makes the state fall
  // back to `fallback` (with the gate), is stored and its code returned; any
  // other exception enters LINK_STATE_FAILED with code 33.
  uint32_t RunOperation(uint32_t accepted, bool mayOpen, DeviceLinkState fallback,
                        const std::function<uint32_t()>& body);
  // Stores "This mode does not support command operation" (28).
  uint32_t RefuseOnSlave(uint32_t line);
  // Stores an error with the source file "QvDevice".
  uint32_t Fail(const char* message, uint32_t code, uint32_t line);
  CmdLink* CommandLink() const { return m_commandLink; }
  IntLink* InterruptLink() const { return m_interruptLink; }
  bool IsCommandOnly() const { return m_commandOnly; }
  // Runs f on this device's capability record under the table's lock.
  void Capabilities(const std::function<void(DeviceCapabilityRecord&)>& f) const;
  DeviceCapabilityRecord GetCapabilities() const;
  unsigned short GetPulseGeneratorCount() const { return m_pulseGeneratorCount.load(); }
  uint32_t GetAccessMode() const { return m_accessMode; }
  const std::string& GetAddressText() const { return m_address; }
  const QvAdapterID& GetAdapterId() const { return m_adapterId; }

  // The I2C transfers on REG_I2C (0 to 2 bytes) for the I2C port.
  uint32_t I2CWrite(uint8_t address, const uint8_t* data, unsigned count);
  uint32_t I2CRead(uint8_t address, uint8_t* data, unsigned count);

  // The interrupt link's handler (context: the device).
  static bool HandleInterrupt(void* context, uint32_t kind, const void* data, uint32_t count);
  uint32_t RaiseCallback(CallbackId id, uint32_t value, InterruptStatus status);
  void QueueInterrupt(uint32_t value, uint32_t status);

 private:
  // State machine steps.
  void OpenLinks();
  void PrepareDevice();
  void WriteMulticastPort();
  void CompleteConnection();
  void TearDown();
  uint32_t EnterFailed(bool unexpected);
  // Assigns the IP address to the device of the MAC text before the links
  // open (FLAG_SET_IP_ON_CONNECT), through the device finder.
  uint32_t AssignAddress(const std::string& mac, const std::string& ip);
  uint32_t SubnetCheck();
  uint32_t ReadConfiguration();
  void DecodeConnectInfo(uint32_t value);
  uint32_t QueryIdentity(uint8_t* payload, uint32_t& payloadLength);
  uint32_t I2CPoll(uint32_t& status);

  // Data-link seam: the only places the core touches the data link list
  // (defined by the data path; weak defaults in QvDeviceSeams.cpp that keep
  // no data links).
  bool CreateDataLinkList();
  void DestroyDataLinkList();
  bool HasDataLinkList() const;
  void ConfigureDataLinks();
  void OpenDataLink(unsigned short channel);
  void RemoveDataLinks();
  void ClearDataLinkResetFlags();
  uint32_t SetDataLinkTimeout(int which, uint32_t ms);

  // Serial-port seam (defined by the serial ports and the bridge; weak
  // defaults in QvDeviceSeams.cpp).
  void AllocatePorts();
  void FreePorts();
  bool HandlePortInterrupt(uint32_t kind, const void* data, uint32_t count);
  bool IsBridgeRunning() const;
  void StopBridgeThreads();
  void DisableBridgeAfterTeardown();

  QvAdapterID m_adapterId;
  std::string m_address;
  struct CallbackEntry {
    Callback function = nullptr;
    void* context = nullptr;
  } m_callbacks[2];
  std::mutex m_callbackMutex;
  std::atomic<bool> m_statusChanged{false};
  CmdLink* m_commandLink = nullptr;
  bool m_commandOnly = false;
  DataLinkList* m_dataLinks = nullptr;
  bool m_dataLinkListReady = false;
  IntLink* m_interruptLink = nullptr;
  uint32_t m_accessMode = QvConfig::MODE_UDP;
  uint32_t m_packetSize = 8128;
  uint32_t m_answerTimeout = 200;
  uint32_t m_firstPacketTimeout = 500;
  uint32_t m_packetTimeout = 200;
  uint32_t m_requestTimeout = 10000;
  SerialPortRecord* m_ports = nullptr;
  std::atomic<unsigned short> m_pulseGeneratorCount{2};  // written by Connect, read by any thread
  bool m_multicastEnabled = false;
  bool m_multicastMaster = false;
  std::string m_multicastAddress;
  QvConfig m_config;
  mutable QvGate m_gate;
  GPIOInterruptThread* m_interruptThread = nullptr;
  TransmissionThread* m_transmissionThread = nullptr;
  ReceptionThread* m_receptionThread = nullptr;
  std::vector<QvChannel> m_channels;
  std::atomic<uint32_t> m_linkState{LINK_STATE_CLOSED};
};
