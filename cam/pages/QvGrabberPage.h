#pragma once

// The model of "Grabber Settings" (template 113): the grabber's settings for
// all channels and, per data channel, its trigger settings in one of 16
// slots. The fields of the shown channel are working copies; the camera fills
// the slots before the sheet runs and applies them all. The firmware gates of
// the controls and the bookkeeping of the channel change are rules here; the
// view asks them. Dialog thread only.

#include <cstdint>
#include <string>

#include "QvPropertyPage.h"

class QV_EXPORT QvGrabberPage : public QvPropertyPage {
 public:
  static constexpr uint32_t TEMPLATE_ID = 113;
  static constexpr uint32_t MAX_CHANNELS = 16;
  static constexpr uint32_t MAX_FRAMES_TO_SKIP = 4095;

  // Control ids.
  enum : uint32_t {
    IDC_CHANNEL = 1096,
    IDC_FORCE_SINGLE_SHOT = 1032,
    IDC_FRAMES_TO_SKIP = 1023,
    IDC_FRAMES_TO_SKIP_SPIN = 1024,
    IDC_AUTO_RETRIGGER = 1075,
    IDC_GPIO_TRIGGER = 1068,
    IDC_PIPE_COUNT = 1098,
    IDC_TEST_PATTERN = 1030,
    IDC_SEQUENCE_ID = 1165,
    IDC_WATER_LEVEL = 1114,
    IDC_PIXEL_SHIFTING = 1127,
    IDC_INVERT = 1128,
    IDC_PORT_MAPPING = 1129,
  };

  // The per-channel settings, as the working copies hold them.
  struct ChannelSlot {
    int32_t forceSingleShot = 0;
    uint32_t framesToSkip = 0;
    int32_t gpioTriggerable = 0;
    int32_t autoRetrigger = 0;
    int32_t pipeCount = 2;  // 0 continuous, 1 one, 2 two
  };

  // Which firmware-gated controls are enabled.
  struct FirmwareGates {
    bool sequenceId = true;     // from 3.53
    bool waterLevel = true;     // from 3.14
    bool pixelSettings = true;  // pixel shifting, inversion, port mapping: from 3.16
  };

  explicit QvGrabberPage(QvCameraInterface* camera);

  // The gates for a firmware version; all enabled when the version is
  // unknown.
  static FirmwareGates GatesFor(bool known, uint8_t major, uint8_t minor);
  // The gates of the camera's device (its GetDeviceInfo).
  FirmwareGates DeviceGates() const;

  // Working copies <-> slot of the current channel.
  void LoadChannel(int32_t channel);
  void StoreWorkingCopies();
  ChannelSlot& Slot(uint32_t channel) { return m_slots[channel]; }
  const ChannelSlot& Slot(uint32_t channel) const { return m_slots[channel]; }

  // The continuous pipe count list is enabled while force single shot is off.
  bool PipeCountEnabled() const { return m_forceSingleShot == 0; }

  // The platform's modified mark and the page's own record of it; nothing
  // before the page is initialised.
  virtual void MarkModified(bool modified);
  virtual bool IsModified() const;

  // OK and Apply once the controls are read: the working copies go into
  // their slot and the camera applies the page; true on success (the page is
  // then no longer modified).
  bool OnOK();

  // Fields, as the Part of the page lists them.
  int32_t m_forceSingleShot = 0;
  int32_t m_testPattern = 0;
  uint32_t m_framesToSkip = 0;
  int32_t m_gpioTriggerable = 0;
  int32_t m_autoRetrigger = 0;
  int32_t m_pipeCount = 2;
  int32_t m_waterLevel = -1;
  int32_t m_pixelShifting = -1;
  int32_t m_invertPixelData = 0;
  int32_t m_portMapping = -1;
  int32_t m_imageSequenceInData = 0;
  int32_t m_gpioTriggerAvailable = 0;
  int32_t m_retriggerAvailable = 0;
  int32_t m_currentChannel = 0;
  uint32_t m_channelCount = 0;
  bool m_initialised = false;

 private:
  ChannelSlot m_slots[MAX_CHANNELS];
  bool m_modified = false;
};
