#pragma once

// The acquisition side of one network video interface. It owns or borrows the
// interface's QvDevice, connects it from a QvConfig, keeps the image geometry,
// the pixel format and the per-channel triggering options, writes them into
// the interface's grabber registers (through a module reset, whose device-reset
// callback does the writing) and adopts them back, links the one camera model
// that drives it and lets grabber extensions reach the device.
//
// The grabber-wide fields are used by one thread at a time (the caller's, or
// the device-reset callback nested in it). The channel table and the
// process-wide table of extended settings have locks of their own, because the
// grabbing threads and the device-reset callback reach them from other
// threads; the channel flags those threads write are atomic.
//
// The class is built in several files:
//   QvGrabber.cpp          construction, camera link, connection, settings, resets
//   QvGrabberRegisters.cpp the grabber registers: layout, write and read-back
//   QvGrabberRequests.cpp  acquisition requests: trigger, recording, continuous
//   QvGrabberGrab.cpp      the grab path and the channels' grabbing threads

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "QvChannel.h"
#include "QvConfig.h"
#include "QvDevice.h"
#include "QvErrorInterface.h"
#include "QvExport.h"
#include "QvPerfMonitor.h"

class QvCameraInterface;
class QvExtension;
class QvGrabbingThread;
class QvImageBuffer;
class QvResultEvent;
class QvSimpleBuffer;
struct DataReceiverSetting;
struct DriverSharedMemory;

class QV_EXPORT QvGrabber : public QvErrorInterface {
 public:
  static constexpr uint16_t OFFSET_X_MIN = 0;
  static constexpr uint16_t OFFSET_X_MAX = 16383;
  static constexpr uint16_t OFFSET_Y_MIN = 0;
  static constexpr uint16_t OFFSET_Y_MAX = 16383;
  static constexpr uint16_t SIZE_X_MIN = 1;
  static constexpr uint16_t SIZE_X_MAX = 16383;
  static constexpr uint16_t SIZE_Y_MIN = 1;
  static constexpr uint16_t SIZE_Y_MAX = 16383;
  static constexpr uint16_t DECIMATION_X_MIN = 1;
  static constexpr uint16_t DECIMATION_X_MAX = 16;
  static constexpr uint16_t DECIMATION_Y_MIN = 1;
  static constexpr uint16_t DECIMATION_Y_MAX = 16;
  static constexpr uint16_t DECIMATION_BLOCK_X_MIN = 1;
  static constexpr uint16_t DECIMATION_BLOCK_X_MAX = 4;
  static constexpr uint16_t DECIMATION_BLOCK_Y_MIN = 1;
  static constexpr uint16_t DECIMATION_BLOCK_Y_MAX = 4;
  static constexpr uint16_t PIXEL_WIDTH_MIN = 8;
  static constexpr uint16_t PIXEL_WIDTH_MAX = 32;
  static constexpr uint16_t TAP_QTY_MIN = 1;
  static constexpr uint16_t TAP_QTY_MAX = 8;
  static constexpr uint16_t FRAME_SKIP_MIN = 0;
  static constexpr uint16_t FRAME_SKIP_MAX = 4095;

  // Grab flags; the low byte carries buffer flags of an image-buffer grab.
  static constexpr uint32_t FLAG_NO_WAIT = 0x10000;
  static constexpr uint32_t FLAG_NO_FLUSH = 0x20000;
  static constexpr uint32_t FLAG_REUSE_SETTINGS = 0x40000;
  static constexpr uint32_t FLAG_GRAB_RECORDING = 0x80000;

  // How many images the interface keeps in flight in continuous mode; only
  // the two low bits reach it.
  enum PipeCount : uint32_t { PIPE_COUNT_0 = 0, PIPE_COUNT_1 = 1, PIPE_COUNT_2 = 2, PIPE_COUNT_3 = 3 };

  // The triggering options and acquisition state of one data channel.
  struct QV_EXPORT ChannelState {
    ChannelState();
    ~ChannelState();
    ChannelState(const ChannelState&) = delete;
    ChannelState& operator=(const ChannelState&) = delete;

    bool forceSingleShot = false;
    uint16_t frameSkip = 0;
    bool gpioTrigger = false;
    bool autoInternalRetrigger = false;
    // A control word that keeps the interface delivering has been sent.
    std::atomic<bool> requestSent{false};
    std::atomic<bool> continuous{false};
    std::atomic<bool> recording{false};
    PipeCount pipeCount = PIPE_COUNT_2;
    std::unique_ptr<QvPerfMonitor> performanceMonitor;
    // Owned; read by the channel's own grabbing thread too.
    std::atomic<QvGrabbingThread*> grabbingThread{nullptr};
    std::atomic<uint32_t> grabbingFlags{0};
  };

  // The grabber's settings kept beside the object, in a process-wide table
  // keyed by the grabber's address.
  struct ExtendedSettings {
    bool ignoreMissingPackets = false;
    uint8_t waterLevel = 1;
    QvCameraInterface* linkedCamera = nullptr;
    bool resetRequestedBySaveConfig = false;
    uint8_t pixelShifting = 0;
    bool pixelInversion = false;
    uint8_t portMapping = 0;
    uint16_t decimationBlockX = 1;
    uint16_t decimationBlockY = 1;
    bool undefinedSizeX = false;
    bool undefinedSizeY = false;
    bool imageSequenceInData = false;
  };

  // With a device of its own.
  QvGrabber();
  // On the caller's device, which must outlive the grabber. A connected
  // device's registers are adopted at once.
  explicit QvGrabber(QvDevice& device);
  ~QvGrabber() override;
  QvGrabber(const QvGrabber&) = delete;
  QvGrabber& operator=(const QvGrabber&) = delete;

  virtual uint32_t LinkTo(QvCameraInterface& camera);
  virtual uint32_t UnlinkFrom(const QvCameraInterface& camera);
  virtual bool IsLinkedTo(const QvCameraInterface& camera) const;
  virtual uint32_t SetOffsetX(uint16_t offset);
  virtual uint32_t SetOffsetY(uint16_t offset);
  virtual uint32_t SetSizeX(uint16_t size);
  virtual uint32_t SetSizeY(uint16_t size);
  virtual uint32_t SetDecimationX(uint16_t decimation);
  virtual uint32_t SetDecimationY(uint16_t decimation);
  virtual uint16_t GetOffsetX() const;
  virtual uint16_t GetOffsetY() const;
  virtual uint16_t GetSizeX() const;
  virtual uint16_t GetSizeY() const;
  virtual uint16_t GetDecimationX() const;
  virtual uint16_t GetDecimationY() const;
  virtual uint32_t SetPixelDepth(uint16_t depth);
  virtual uint32_t SetTapQuantity(uint16_t taps);
  virtual uint32_t SetRGBEnabled(bool enabled);
  virtual uint32_t SetInterlaced(bool interlaced);
  virtual uint32_t SetNormalized(bool normalized);
  virtual uint32_t SetPacked(bool packed);
  virtual uint16_t GetPixelDepth() const;
  virtual uint16_t GetTapQuantity() const;
  virtual bool GetRGBEnabled() const;
  virtual bool GetInterlaced() const;
  virtual bool GetNormalized() const;
  virtual bool GetPacked() const;
  virtual uint32_t SetInterlacedFieldMode(uint8_t mode);
  virtual uint8_t GetInterlacedFieldMode() const;
  virtual uint32_t SetImageGenerator(bool enabled);
  virtual uint32_t SetForceSingleShot(bool force, const QvChannel& channel);
  virtual uint32_t SetLineScan(bool lineScan);
  virtual uint32_t SetFrameSkip(uint16_t skip, const QvChannel& channel);
  virtual uint32_t SetGPIOTrigger(bool trigger, const QvChannel& channel);
  virtual bool GetImageGenerator() const;
  virtual bool GetForceSingleShot(const QvChannel& channel) const;
  virtual bool GetLineScan() const;
  virtual uint16_t GetFrameSkip(const QvChannel& channel) const;
  virtual bool GetGPIOTrigger(const QvChannel& channel) const;
  // Makes the interface take the grabber's settings: a module reset, whose
  // device-reset callback writes the registers on this thread.
  virtual uint32_t SaveConfig();
  // Adopts the interface's register settings.
  virtual uint32_t LoadConfig();
  virtual bool IsConnected() const;
  // The connection has multicast enabled and this host is not the master.
  virtual bool IsMulticastSlave() const;
  // The channel has a grabbing thread and it runs; an invalid channel stores
  // "Invalid channel" and gives false.
  virtual bool IsStarted(const QvChannel& channel) const;
  virtual bool IsStopped(const QvChannel& channel) const;
  // The channel's monitor; for an invalid channel "Invalid channel" is stored
  // and one process-wide spare monitor is returned.
  virtual QvPerfMonitor& GetPerformanceMonitor(const QvChannel& channel);
  virtual QvDevice& GetDevice() const;
  // Bytes per image; 0xFFFFFFFF derives it from geometry and pixel format.
  virtual uint32_t SetImageSize(uint32_t size);
  virtual uint32_t GetImageSize(uint32_t* size) const;
  virtual uint32_t Connect(const QvConfig& config, uint32_t flags);
  virtual uint32_t Connect(const QvConfig& config);
  virtual uint32_t Disconnect();
  // One image into the next write slot of the buffer.
  virtual uint32_t Grab(const QvChannel& channel, QvImageBuffer& buffer, uint32_t flags);
  // Starts the channel's grabbing thread, which fills the buffer until it is
  // stopped.
  virtual uint32_t StartGrabbing(const QvChannel& channel, QvImageBuffer& buffer);
  virtual uint32_t StopGrabbing(const QvChannel& channel);
  // Continuous mode without sending anything: the next grab sends the word.
  virtual uint32_t StartContinuous(const QvChannel& channel);
  // Leaves continuous mode and sends the stop request.
  virtual uint32_t StopContinuous(const QvChannel& channel);
  virtual void EnableBadImagePassthrough(bool enable);
  virtual bool IsBadImagePassthroughEnabled() const;
  virtual uint32_t SetExtension(const QvExtension& extension);
  virtual uint32_t GetExtension(QvExtension& extension);
  // The interface has come back from a reset (through DeviceResetCallback).
  virtual uint32_t OnDeviceReset();

  uint32_t SetUndefinedSizeX(bool undefined);
  uint32_t SetUndefinedSizeY(bool undefined);
  bool GetUndefinedSizeX() const;
  bool GetUndefinedSizeY() const;
  uint32_t SetDecimationBlockX(uint16_t block);
  uint32_t SetDecimationBlockY(uint16_t block);
  uint16_t GetDecimationBlockX() const;
  uint16_t GetDecimationBlockY() const;
  uint32_t SetImageSequenceInData(bool enabled);
  bool GetImageSequenceInData() const;
  uint32_t SetAutoInternalRetrigger(bool retrigger, const QvChannel& channel);
  bool GetAutoInternalRetrigger(const QvChannel& channel) const;
  uint32_t SetPipeCount(PipeCount count, const QvChannel& channel);
  PipeCount GetPipeCount(const QvChannel& channel) const;
  uint32_t SetWaterLevel(uint8_t level);
  uint8_t GetWaterLevel() const;
  void IgnoreMissingPackets(bool ignore);
  bool IgnoringMissingPackets() const;
  uint32_t SetPixelShifting(uint8_t shift);
  uint8_t GetPixelShifting() const;
  uint32_t SetPixelInversion(bool inversion);
  bool GetPixelInversion() const;
  uint32_t SetPortMapping(uint8_t mapping);
  uint8_t GetPortMapping() const;

  // The grab core: arms the reception of one image into caller memory and
  // sends the channel's control word when none is in force. 0 means exactly
  // one signal of the event will follow (with FLAG_NO_WAIT the call returns
  // before the image); any other result means no reception is pending.
  uint32_t Grab(const QvChannel& channel, uint8_t* buffer, uint32_t size, QvResultEvent* event,
                DriverSharedMemory* shared, uint32_t flags, const DataReceiverSetting* setting);
  uint32_t Grab(const QvChannel& channel, uint8_t* buffer, uint32_t size, QvResultEvent* event,
                DriverSharedMemory* shared, uint32_t flags);
  uint32_t Grab(const QvChannel& channel, QvSimpleBuffer& buffer, uint32_t flags);
  uint32_t StartGrabbing(const QvChannel& channel, QvImageBuffer& buffer, uint32_t flags);

  // Asks for `quantity` images (1 to 255); the following grabs only receive.
  uint32_t Trigger(const QvChannel& channel, uint32_t flags, uint8_t quantity);
  uint32_t StartRecording(const QvChannel& channel, uint32_t flags);
  uint32_t StopRecording(const QvChannel& channel);
  bool IsRecording(const QvChannel& channel) const;
  // Continuous mode; with `send` the continuous word goes out at once.
  uint32_t StartContinuous(const QvChannel& channel, bool send, uint32_t flags);

  // The device's CALLBACK_DEVICE_RESET function; the context is the grabber.
  static uint32_t DeviceResetCallback(void* context, QvDevice::CallbackId id);

 protected:
  // Writes the six grabber registers, then the test-pattern generator flag;
  // throws QvErrorInfo at the first failure.
  void WriteSettingsToDevice();
  // Reads the six registers back into the fields; a failed read changes
  // nothing and throws the device's record.
  void ReadSettingsFromDevice();

 private:
  struct RegisterImage;

  // The channel's state, made on first use; null for an invalid channel id.
  ChannelState* Channel(const QvChannel& channel) const;
  bool IsValidChannel(const QvChannel& channel) const;
  // The connection and channel checks of the per-channel operations.
  ChannelState* CheckedChannel(const QvChannel& channel) const;
  ExtendedSettings Extended() const;
  void UpdateExtended(const std::function<void(ExtendedSettings&)>& change) const;
  // Bytes of one image; throws "Unexpected pixel width" for a depth the
  // interface does not take.
  uint32_t ComputeImageSize() const;
  RegisterImage BuildRegisters() const;
  // Whether the multiplied width and offset fit their register fields (a
  // layout that cannot be built is left to the write, which reports it).
  bool RegistersFit() const;
  uint32_t Fail(const char* message, uint32_t code, uint32_t line) const;
  // The acquisition control word from the channel's values (through the
  // per-channel getters) and the grab flags.
  uint32_t ControlWord(const QvChannel& channel, uint8_t quantity, bool withPipeCount, bool continuous,
                       uint32_t flags) const;
  // Sends the 14-byte acquisition request with the word on the channel's
  // data link (the caller knows the grabber is no multicast slave).
  uint32_t SendRequest(const QvChannel& channel, uint32_t word);
  // The stop request (word 0); 0 without sending for a multicast slave.
  uint32_t SendStopRequest(const QvChannel& channel);
  // True when the channel's grabbing thread runs and this is another thread.
  bool RefusedByWorker(const ChannelState& state) const;
  // Stops and deletes the channel's grabbing thread (none: nothing).
  void DeleteGrabbingThread(ChannelState& state);

  uint16_t m_offsetX = 0;
  uint16_t m_offsetY = 0;
  uint16_t m_sizeX = 640;
  uint16_t m_sizeY = 480;
  uint16_t m_decimationX = 1;
  uint16_t m_decimationY = 1;
  uint16_t m_pixelDepth = 8;
  uint16_t m_tapQuantity = 1;
  bool m_rgbEnabled = false;
  uint8_t m_interlacedFieldMode = 0;
  bool m_interlaced = false;
  bool m_normalized = false;
  bool m_packed = false;
  uint32_t m_imageSize = 0xFFFFFFFF;
  bool m_imageGenerator = false;
  bool m_lineScan = false;
  bool m_ownsDevice;
  QvDevice* m_device;
  mutable std::mutex m_channelLock;
  mutable std::map<uint16_t, std::unique_ptr<ChannelState>> m_channels;
  std::atomic<bool> m_connecting{false};
  std::atomic<bool> m_badImagePassthrough{false};
};
