// The grabber section of the camera description: the grabber's per-channel
// and global settings and, in "input_output", the programming of the
// interface's I/O blocks, read from and written to the device block by block.

#include <functional>
#include <string>

#include "CameraDescriptionTexts.h"
#include "QvCameraInterface.h"
#include "QvDevice.h"
#include "QvGrabber.h"
#include "QvResultCode.h"
#include "QvXMLDocument.h"

namespace x = qv::cam::xml;

namespace {

constexpr const char* kSource = "QvCameraInterface";

// The steps of a section: the first failure ends it, with the record of the
// document or the device taken over by the camera.
class Steps {
 public:
  Steps(const QvCameraInterface& camera, QvXMLDocument& document, QvDevice& device)
      : m_camera(camera), m_document(document), m_device(device) {}

  bool Doc(uint32_t r) { return Take(r, m_document); }
  bool Dev(uint32_t r) { return Take(r, m_device); }
  // The argument's type is what CreateElement sees, so casts at the call sites fix how a value is
  // written. Unlike Enter, Put leaves the cursor where it is, so several can follow each other
  // before one Leave.
  template <typename T>
  bool Put(const char* name, T value) {
    return Doc(m_document.CreateElement(name, value));
  }
  bool Enter(const char* name) { return Doc(m_document.CreateElement(std::string(name))); }
  // The attribute goes onto the element just entered. When the element cannot be made, && skips
  // the attribute, which would otherwise be set on the parent.
  bool EnterWithId(const char* name, const char* attribute, uint16_t id) {
    return Enter(name) && Doc(m_document.SetAttribute(attribute, static_cast<unsigned short>(id)));
  }
  bool Leave() { return Doc(m_document.GotoParentElement()); }
  // A required value.
  template <typename T>
  bool Get(const char* name, T& value) {
    return Doc(m_document.GetValue(name, value));
  }
  // An optional one: absent or not a value of its width, the default.
  template <typename T>
  T Optional(const char* name, T fallback) {
    // The read bypasses Take, so a failure neither changes the result nor stores a record in the
    // camera. The caller names T and with it the width that is asked for.
    T value{};
    return m_document.GetValue(name, value) == QV_RESULT_OK ? value : fallback;
  }
  uint32_t Result() const { return m_result; }

 private:
  // The stored result is what SetErrorInfo returns, not r itself. A later success does not reset
  // it, so callers stop at the first false; chaining the steps with || skips the remaining ones.
  bool Take(uint32_t r, const QvErrorInterface& source) {
    if (r != QV_RESULT_OK) m_result = m_camera.SetErrorInfo(source);
    return r == QV_RESULT_OK;
  }
  const QvCameraInterface& m_camera;
  QvXMLDocument& m_document;
  QvDevice& m_device;
  uint32_t m_result = QV_RESULT_OK;
};

QvChannel ChannelOf(unsigned short n) { return QvChannel(n, ""); }

// The timestamp counter's set and clear modes: 2 (rising edge) or 0.
int ModeText(uint8_t mode) { return mode == 2 ? 2 : 0; }

}  // namespace

// Appends below the document's current element and, on success, ends with the cursor back there. A
// failure leaves the cursor where it happened and keeps what was already written.
uint32_t QvCameraInterface::SaveGrabberSection(QvXMLDocument& document) const {
  if (!m_grabber) {
    return SetErrorInfo("Grabber is NULL or is not connected", QV_RESULT_INVALID_ARGUMENT, kSource, __LINE__, 0);
  }
  QvGrabber& g = GetGrabber();
  QvDevice& device = g.GetDevice();
  Steps s(*this, document, device);
  if (!s.Enter(x::kGrabber)) return s.Result();
  for (unsigned short n = 0; n < device.GetChannelCount(); ++n) {
    const QvChannel channel = ChannelOf(n);
    // Channel n gets its own element with n as the id, so two channels give ids 0 and 1. Without
    // the final Leave the next channel's element would nest inside this one, while the load looks
    // for them side by side.
    if (!s.EnterWithId(x::kTriggering, x::kTriggeringId, n) ||
        !s.Put(x::kForceSingleShot, g.GetForceSingleShot(channel)) ||
        !s.Put(x::kFrameSkip, static_cast<unsigned short>(g.GetFrameSkip(channel))) ||
        !s.Put(x::kGpioTrigger, g.GetGPIOTrigger(channel)) ||
        !s.Put(x::kAutoInternalRetrigger, g.GetAutoInternalRetrigger(channel)) ||
        !s.Put(x::kPipeCount, static_cast<int>(g.GetPipeCount(channel))) || !s.Leave())
      return s.Result();
  }
  // These sit directly below the grabber element, not in a channel. The load demands the test
  // pattern and has a default for each of the others; a new entry needs the same choice there.
  if (!s.Put(x::kGrabberTestPattern, g.GetImageGenerator()) ||
      !s.Put(x::kWaterLevel, static_cast<unsigned char>(g.GetWaterLevel())) ||
      !s.Put(x::kPixelShifting, static_cast<unsigned char>(g.GetPixelShifting())) ||
      !s.Put(x::kPortMapping, static_cast<unsigned char>(g.GetPortMapping())) ||
      !s.Put(x::kPixelInversion, g.GetPixelInversion()) ||
      !s.Put(x::kBadImagesPassthrough, g.IsBadImagePassthroughEnabled()) ||
      !s.Put(x::kIgnoreMissingPackets, g.IgnoringMissingPackets()) ||
      !s.Put(x::kInterlacedFieldMode, static_cast<unsigned char>(g.GetInterlacedFieldMode())) ||
      !s.Put(x::kUndefinedSizeX, g.GetUndefinedSizeX()) || !s.Put(x::kUndefinedSizeY, g.GetUndefinedSizeY()) ||
      !s.Put(x::kImageSequenceIdInData, g.GetImageSequenceInData()))
    return s.Result();
  // A slave's document ends without "input_output". A load on a slave returns before looking for
  // that element, whereas any other grabber requires it.
  if (!g.IsMulticastSlave()) {
    if (!s.Enter(x::kInputOutput)) return s.Result();
    // Each block is read from the device before its element is made.
    for (uint16_t i = 0; i < device.GetPulseGeneratorCount(); ++i) {
      uint16_t delay = 0, width = 0;
      uint8_t granularity = 0, mode = 0;
      bool periodic = false;
      // The steps run left to right and stop at the first failure. With the device read first, a
      // refused read leaves no element for this block, though the blocks before it stay in the
      // document.
      if (!s.Dev(device.GetPulseGenerator(i, delay, width, granularity, periodic, mode)) ||
          !s.EnterWithId(x::kPulseGenerator, x::kPulseGeneratorId, i) || !s.Put(x::kPulseDelay, delay) ||
          !s.Put(x::kPulseWidth, width) || !s.Put(x::kPulseGranularity, granularity) ||
          !s.Put(x::kPeriodic, periodic) || !s.Put(x::kTriggerMode, mode) || !s.Leave())
        return s.Result();
    }
    for (uint16_t i = 0; i < device.GetRescalerCount(); ++i) {
      uint8_t granularity = 0, multiplicator = 0, input = 0, backupInput = 0;
      uint16_t divider = 0, window = 0;
      bool backup = false;
      if (!s.Dev(device.GetRescaler(i, granularity, multiplicator, divider, input, backup, backupInput, window)) ||
          !s.EnterWithId(x::kRescaler, x::kRescalerId, i) || !s.Put(x::kRescalerGranularity, granularity) ||
          !s.Put(x::kDivider, divider) || !s.Put(x::kMultiplicator, multiplicator) ||
          !s.Put(x::kRescalerInput, input) || !s.Put(x::kBackupMode, backup) || !s.Put(x::kBackupWindow, window) ||
          !s.Put(x::kBackupInput, backupInput) || !s.Leave())
        return s.Result();
    }
    for (uint16_t i = 0; i < device.GetDelayerCount(); ++i) {
      uint16_t delay = 0;
      uint8_t reference = 0, input = 0;
      if (!s.Dev(device.GetDelayer(i, delay, reference, input)) || !s.EnterWithId(x::kDelayer, x::kDelayerId, i) ||
          !s.Put(x::kDelayerDelay, delay) || !s.Put(x::kReference, reference) || !s.Put(x::kDelayerInput, input) ||
          !s.Leave())
        return s.Result();
    }
    for (uint16_t i = 0; i < device.GetCounterCount(); ++i) {
      uint8_t up = 0, down = 0, clear = 0, clearInput = 0;
      uint32_t compare = 0;
      // A counter's programming comes from two device calls, and both must succeed before its
      // element is made.
      if (!s.Dev(device.GetCounter(i, up, down, clear, clearInput)) ||
          !s.Dev(device.GetCounterCompareValue(i, compare)) || !s.EnterWithId(x::kCounter, x::kCounterId, i) ||
          !s.Put(x::kUpEvent, up) || !s.Put(x::kDownEvent, down) || !s.Put(x::kClearEvent, clear) ||
          !s.Put(x::kCounterClearInput, clearInput) || !s.Put(x::kCompareValue, static_cast<unsigned int>(compare)) ||
          !s.Leave())
        return s.Result();
    }
    if (device.SupportsDebouncing()) {
      uint16_t d[4] = {};
      if (!s.Dev(device.GetDebouncing(d[0], d[1], d[2], d[3]))) return s.Result();
      // Index k ties value and name together. The load uses the same index, so the order of the
      // names must follow the argument order of both device calls.
      for (int k = 0; k < 4; ++k)
        if (!s.Put(x::kDebouncers[k], d[k])) return s.Result();
    }
    if (device.SupportsTimestampCounter()) {
      uint8_t granularity = 0, setMode = 0, setInput = 0, clearMode = 0, clearInput = 0, select = 0;
      // Mode 1 ("On Apply") is written as 0.
      if (!s.Dev(device.GetTimestampCounter(granularity, setMode, setInput, clearMode, clearInput, select)) ||
          !s.Enter(x::kTimestamp) || !s.Put(x::kTimestampGranularity, granularity) ||
          !s.Put(x::kSetMode, ModeText(setMode)) || !s.Put(x::kSetInput, setInput) ||
          !s.Put(x::kClearMode, ModeText(clearMode)) || !s.Put(x::kTimestampClearInput, clearInput) ||
          !s.Put(x::kCounterSelect, select) || !s.Leave())
        return s.Result();
    }
    uint8_t in[8] = {};
    // The inputs come from the device, but the look-up table is the text held in m_lookUpTable,
    // which a load fills; it is not read back from the device here.
    if (!s.Dev(device.GetGPIOConfiguration(in[0], in[1], in[2], in[3], in[4], in[5], in[6], in[7])) ||
        !s.Enter(x::kGpio) || !s.Put(x::kLookUpTable, m_lookUpTable))
      return s.Result();
    for (int k = 0; k < 8; ++k)
      if (!s.Put(x::kGpioInputs[k], in[k])) return s.Result();
    if (device.SupportsGPIOFunctionSelect()) {
      uint8_t f[16] = {};
      if (!s.Dev(device.GetGPIOFunction(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12],
                                        f[13], f[14], f[15])))
        return s.Result();
      for (int k = 0; k < 16; ++k)
        if (!s.Put(x::kGpioFunctions[k], f[k])) return s.Result();
    }
    if (!s.Leave() || !s.Leave()) return s.Result();
  }
  // Leaves the grabber element. The return value needs no test because Steps has stored a failure,
  // and Result() hands it on.
  s.Leave();
  return s.Result();
}

// Settings are applied as they are read. An error return therefore leaves the earlier ones in the
// grabber and the device; nothing is rolled back. On success the cursor is back on the element it
// started from.
uint32_t QvCameraInterface::LoadGrabberSection(QvXMLDocument& document) {
  if (!m_grabber) {
    return SetErrorInfo("Grabber is NULL or is not connected", QV_RESULT_INVALID_ARGUMENT, kSource, __LINE__, 0);
  }
  QvGrabber& g = GetGrabber();
  QvDevice& device = g.GetDevice();
  Steps s(*this, document, device);
  // Goes around Steps so that a document without this element is reported as a corrupted file, not
  // with the document's own code.
  if (document.GotoElement(x::kGrabber) != QV_RESULT_OK) {
    return SetErrorInfo("No settings for grabber in XML", QV_RESULT_CORRUPTED_FILE, kSource, __LINE__, 0);
  }
  const unsigned short channels = device.GetChannelCount();
  // The channel-wide pass: the first element of each name below "grabber"
  // (channel 0's in a saved document) goes to every channel. The grabber
  // setters' results are not looked at in this section.
  bool flag = false;
  unsigned short skip = 0;
  if (document.GetValue(x::kForceSingleShot, flag) == QV_RESULT_OK)
    for (unsigned short n = 0; n < channels; ++n) g.SetForceSingleShot(flag, ChannelOf(n));
  // Example with two channels: a skip of 3 is saved for channel 0 and 5 for channel 1. This pass
  // sets 3 on both, then the per-channel pass sets 3 and 5. If the document has an element for
  // channel 0 alone, channel 1 keeps the 3.
  if (document.GetValue(x::kFrameSkip, skip) == QV_RESULT_OK)
    for (unsigned short n = 0; n < channels; ++n) g.SetFrameSkip(skip, ChannelOf(n));
  if (document.GetValue(x::kGpioTrigger, flag) == QV_RESULT_OK)
    for (unsigned short n = 0; n < channels; ++n) g.SetGPIOTrigger(flag, ChannelOf(n));
  if (document.GetValue(x::kAutoInternalRetrigger, flag) == QV_RESULT_OK)
    for (unsigned short n = 0; n < channels; ++n) g.SetAutoInternalRetrigger(flag, ChannelOf(n));
  // The per-channel pass, by exact id among the direct children.
  for (unsigned short n = 0; n < channels; ++n) {
    // A channel without an element keeps what the pass above gave it, and its pipe count is not
    // touched. Going on to the next channel relies on a failed search leaving the cursor on the
    // grabber element.
    if (document.GotoElement(x::kTriggering, x::kTriggeringId, std::to_string(n)) != QV_RESULT_OK) continue;
    const QvChannel channel = ChannelOf(n);
    bool single = false, gpio = false, retrigger = false;
    unsigned short frames = 0;
    if (!s.Get(x::kForceSingleShot, single)) return s.Result();
    g.SetForceSingleShot(single, channel);
    if (!s.Get(x::kFrameSkip, frames)) return s.Result();
    g.SetFrameSkip(frames, channel);
    if (!s.Get(x::kGpioTrigger, gpio)) return s.Result();
    g.SetGPIOTrigger(gpio, channel);
    if (!s.Get(x::kAutoInternalRetrigger, retrigger)) return s.Result();
    g.SetAutoInternalRetrigger(retrigger, channel);
    // The pipe count has no channel-wide step; inside a channel's element a missing one is set to
    // 2.
    g.SetPipeCount(static_cast<QvGrabber::PipeCount>(s.Optional<unsigned char>(x::kPipeCount, 2)), channel);
    if (!s.Leave()) return s.Result();
  }
  bool pattern = false;
  if (!s.Get(x::kGrabberTestPattern, pattern)) return s.Result();
  g.SetImageGenerator(pattern);
  // From here on a missing element does not keep the grabber's current value: the default is
  // written over it, 1 for the water level and 0 or false for the rest.
  g.SetWaterLevel(s.Optional<unsigned char>(x::kWaterLevel, 1));
  g.SetPixelShifting(s.Optional<unsigned char>(x::kPixelShifting, 0));
  g.SetPortMapping(s.Optional<unsigned char>(x::kPortMapping, 0));
  g.SetPixelInversion(s.Optional<bool>(x::kPixelInversion, false));
  g.EnableBadImagePassthrough(s.Optional<bool>(x::kBadImagesPassthrough, false));
  g.IgnoreMissingPackets(s.Optional<bool>(x::kIgnoreMissingPackets, false));
  g.SetInterlacedFieldMode(s.Optional<unsigned char>(x::kInterlacedFieldMode, 0));
  g.SetUndefinedSizeX(s.Optional<bool>(x::kUndefinedSizeX, false));
  g.SetUndefinedSizeY(s.Optional<bool>(x::kUndefinedSizeY, false));
  g.SetImageSequenceInData(s.Optional<bool>(x::kImageSequenceIdInData, false));
  // A multicast slave does not program the interface.
  if (g.IsMulticastSlave()) {
    document.GotoParentElement();
    return QV_RESULT_OK;
  }
  if (!s.Doc(document.GotoElement(x::kInputOutput))) return s.Result();
  // Each block the device has, found by its exact id; the device's setters
  // make the only range checks.
  for (uint16_t i = 0; i < device.GetPulseGeneratorCount(); ++i) {
    // The device's count drives the search. With two generators and ids 0 to 3 in the document, 2
    // and 3 are not looked up; a generator whose id is missing is not reprogrammed.
    if (document.GotoElement(x::kPulseGenerator, x::kPulseGeneratorId, std::to_string(i)) != QV_RESULT_OK) continue;
    unsigned short delay = 0, width = 0;
    unsigned char granularity = 0, mode = 0;
    bool periodic = false;
    if (!s.Get(x::kPulseDelay, delay) || !s.Get(x::kPulseWidth, width) || !s.Get(x::kPulseGranularity, granularity) ||
        !s.Get(x::kPeriodic, periodic))
      return s.Result();
    // A document may give the level flag instead of the mode: true becomes 1 and false 0. With
    // neither readable, the load ends in an error.
    if (document.GetValue(x::kTriggerMode, mode) != QV_RESULT_OK) {
      bool level = false;
      if (!s.Get(x::kLevelTriggered, level)) return s.Result();
      mode = level ? 1 : 0;
    }
    // The device is written after all values of the block have been read, so a missing value
    // leaves this generator as it was.
    if (!s.Leave() || !s.Dev(device.SetPulseGenerator(i, delay, width, granularity, periodic, uint8_t{mode})))
      return s.Result();
  }
  for (uint16_t i = 0; i < device.GetRescalerCount(); ++i) {
    if (document.GotoElement(x::kRescaler, x::kRescalerId, std::to_string(i)) != QV_RESULT_OK) continue;
    unsigned char granularity = 0, multiplicator = 0, input = 0, backupInput = 0;
    unsigned short divider = 0, window = 0;
    bool backup = false;
    // The device call takes the multiplicator before the divider and the backup input before the
    // window, the reverse of the reading order. Integer types convert silently, so a swapped pair
    // may not show up when compiling.
    if (!s.Get(x::kRescalerGranularity, granularity) || !s.Get(x::kDivider, divider) ||
        !s.Get(x::kMultiplicator, multiplicator) || !s.Get(x::kRescalerInput, input) ||
        !s.Get(x::kBackupMode, backup) || !s.Get(x::kBackupWindow, window) || !s.Get(x::kBackupInput, backupInput) ||
        !s.Leave() ||
        !s.Dev(device.SetRescaler(i, granularity, multiplicator, divider, input, backup, backupInput, window)))
      return s.Result();
  }
  for (uint16_t i = 0; i < device.GetDelayerCount(); ++i) {
    if (document.GotoElement(x::kDelayer, x::kDelayerId, std::to_string(i)) != QV_RESULT_OK) continue;
    unsigned short delay = 0;
    unsigned char reference = 0, input = 0;
    if (!s.Get(x::kDelayerDelay, delay) || !s.Get(x::kReference, reference) || !s.Get(x::kDelayerInput, input) ||
        !s.Leave() || !s.Dev(device.SetDelayer(i, delay, reference, input)))
      return s.Result();
  }
  for (uint16_t i = 0; i < device.GetCounterCount(); ++i) {
    if (document.GotoElement(x::kCounter, x::kCounterId, std::to_string(i)) != QV_RESULT_OK) continue;
    unsigned char up = 0, down = 0, clear = 0, clearInput = 0;
    unsigned int compare = 0;
    // The events are programmed first, then the compare value. If the second call fails, the
    // counter already has its new events.
    if (!s.Get(x::kUpEvent, up) || !s.Get(x::kDownEvent, down) || !s.Get(x::kClearEvent, clear) ||
        !s.Get(x::kCounterClearInput, clearInput) || !s.Get(x::kCompareValue, compare) || !s.Leave() ||
        !s.Dev(device.SetCounter(i, up, down, clear, clearInput)) || !s.Dev(device.SetCounterCompareValue(i, compare)))
      return s.Result();
  }
  // Written even when none of the four is in the file.
  if (device.SupportsDebouncing()) {
    uint16_t d[4];
    // A missing entry counts as 0 and is sent to the device. A document that holds just the second
    // one, 40, sends 0, 40, 0, 0.
    for (int k = 0; k < 4; ++k) d[k] = s.Optional<unsigned short>(x::kDebouncers[k], 0);
    if (!s.Dev(device.SetDebouncing(d[0], d[1], d[2], d[3]))) return s.Result();
  }
  // The support test has to stand first: when it fails, the search is not run and the cursor stays
  // on "input_output" for the GPIO search below.
  if (device.SupportsTimestampCounter() && document.GotoElement(x::kTimestamp) == QV_RESULT_OK) {
    unsigned char granularity = 0, setMode = 0, setInput = 0, clearMode = 0, clearInput = 0, select = 0;
    // Both modes pass through ModeText as in the save: 2 stays 2, while 1 or 3 in the document
    // programs 0.
    if (!s.Get(x::kTimestampGranularity, granularity) || !s.Get(x::kSetMode, setMode) ||
        !s.Get(x::kSetInput, setInput) || !s.Get(x::kClearMode, clearMode) ||
        !s.Get(x::kTimestampClearInput, clearInput) || !s.Get(x::kCounterSelect, select) || !s.Leave() ||
        !s.Dev(device.SetTimestampCounter(granularity, static_cast<uint8_t>(ModeText(setMode)), setInput,
                                          static_cast<uint8_t>(ModeText(clearMode)), clearInput, select, false)))
      return s.Result();
  }
  if (!s.Doc(document.GotoElement(x::kGpio))) return s.Result();
  // The text is kept even when the device rejects it.
  if (!s.Get(x::kLookUpTable, m_lookUpTable)) return s.Result();
  unsigned char in[8] = {};
  for (int k = 0; k < 8; ++k)
    if (!s.Get(x::kGpioInputs[k], in[k])) return s.Result();
  if (!s.Dev(device.SetGPIOLookUpTable(m_lookUpTable.c_str())) ||
      !s.Dev(device.SetGPIOConfiguration(in[0], in[1], in[2], in[3], in[4], in[5], in[6], in[7])))
    return s.Result();
  if (device.SupportsGPIOFunctionSelect()) {
    uint8_t f[16];
    // Missing entries become 0, so a device with function select gets all sixteen written even if
    // the document has none.
    for (int k = 0; k < 16; ++k) f[k] = s.Optional<unsigned char>(x::kGpioFunctions[k], 0);
    if (!s.Dev(device.SetGPIOFunction(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12],
                                      f[13], f[14], f[15])))
      return s.Result();
  }
  // Three levels up, from the GPIO element through "input_output" and the grabber element to where
  // the call began. The results of these moves are not looked at.
  document.GotoParentElement();
  document.GotoParentElement();
  document.GotoParentElement();
  return QV_RESULT_OK;
}
