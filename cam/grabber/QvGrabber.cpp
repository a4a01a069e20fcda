// Construction, the camera link, connection, the settings and the handling of
// the interface's resets.

#include "QvGrabber.h"

#include <vector>

#include "LinkedCamera.h"
#include "QvErrorInfo.h"
#include "QvExtension.h"
#include "QvGrabbingThread.h"
#include "QvResultCode.h"

namespace {

// Goes into the error records made in this file, through Fail and the throw in ComputeImageSize.
constexpr const char* kSource = "QvGrabber";

// The process-wide table of extended settings, made on first use and never
// freed before the process ends (a grabber may outlive the library's statics).
struct ExtendedTable {
  std::mutex lock;
  // The key is the grabber's address, so an entry must not outlast its grabber: a later object
  // could be built at the same address.
  std::map<const QvGrabber*, QvGrabber::ExtendedSettings> entries;
};

ExtendedTable& Extendeds() {
  static ExtendedTable* table = new ExtendedTable;
  return *table;
}

}  // namespace

QvGrabber::ChannelState::ChannelState() : performanceMonitor(new QvPerfMonitor) {}

QvGrabber::ChannelState::~ChannelState() {
  // The monitor is stopped before the unique_ptr member releases it.
  if (performanceMonitor) performanceMonitor->StopContinuous();
}

// ---- construction ----

QvGrabber::QvGrabber() : m_ownsDevice(true), m_device(new QvDevice) {
  {
    ExtendedTable& table = Extendeds();
    std::lock_guard<std::mutex> lock(table.lock);
    // Assigning a fresh value, not merely inserting one, gives the new grabber the defaults even
    // if an entry already stood under this address.
    table.entries[this] = ExtendedSettings{};
  }
  // Registered last, because a reset callback may arrive from another thread and reads the table
  // entry made above.
  m_device->RegisterCallback(QvDevice::CALLBACK_DEVICE_RESET, &QvGrabber::DeviceResetCallback, this);
}

QvGrabber::QvGrabber(QvDevice& device) : m_ownsDevice(false), m_device(&device) {
  {
    ExtendedTable& table = Extendeds();
    std::lock_guard<std::mutex> lock(table.lock);
    table.entries[this] = ExtendedSettings{};
  }
  m_device->RegisterCallback(QvDevice::CALLBACK_DEVICE_RESET, &QvGrabber::DeviceResetCallback, this);
  if (m_device->IsConnected()) {
    // While m_connecting is set, OnDeviceReset returns before it writes. Otherwise a reset during
    // the read would overwrite the registers being adopted with this object's default fields.
    // LoadConfig's result is not looked at, as a constructor cannot return it.
    m_connecting = true;
    LoadConfig();
    m_connecting = false;
  }
}

QvGrabber::~QvGrabber() {
  // The device (a borrowed one outlives this object) must not call it again;
  // a reset callback already running ends before the registration goes.
  m_device->UnregisterCallback(QvDevice::CALLBACK_DEVICE_RESET, this);
  // The threads stop first, outside the lock: they use their channel states
  // until they have ended.
  std::vector<ChannelState*> states;
  {
    std::lock_guard<std::mutex> lock(m_channelLock);
    // Raw pointers are enough here: the map keeps owning the states, and they are freed further
    // down, once the threads are gone.
    for (auto& entry : m_channels) states.push_back(entry.second.get());
  }
  // Holding m_channelLock here could deadlock: a grabbing thread that is inside Channel() needs
  // that lock before it can end.
  for (ChannelState* state : states) DeleteGrabbingThread(*state);
  {
    std::lock_guard<std::mutex> lock(m_channelLock);
    m_channels.clear();
  }
  if (m_ownsDevice) delete m_device;
  ExtendedTable& table = Extendeds();
  std::lock_guard<std::mutex> lock(table.lock);
  // Erased at the very end, since Extended() and UpdateExtended() index the table with operator[]
  // and would quietly create a new entry for this address if anything still called them.
  table.entries.erase(this);
}

// Stores an error record and returns the result, so that a check can fail in one return statement.
// The line comes from the caller's __LINE__, which makes the record point at the failed check and
// not at this helper.
uint32_t QvGrabber::Fail(const char* message, uint32_t code, uint32_t line) const {
  return SetErrorInfo(message, code, kSource, line, 0);
}

// Returns a copy taken under the table's lock. The caller gets a consistent snapshot and may call
// out to other code without holding the lock, but does not see changes made afterwards.
QvGrabber::ExtendedSettings QvGrabber::Extended() const {
  ExtendedTable& table = Extendeds();
  std::lock_guard<std::mutex> lock(table.lock);
  return table.entries[this];
}

// Runs the change while the table's lock is held, so several fields can change together. The lock
// is not recursive: the function passed in must not call Extended() or UpdateExtended(), or it
// deadlocks. The method can be const because the settings live outside the object.
void QvGrabber::UpdateExtended(const std::function<void(ExtendedSettings&)>& change) const {
  ExtendedTable& table = Extendeds();
  std::lock_guard<std::mutex> lock(table.lock);
  change(table.entries[this]);
}

// ---- channels ----

bool QvGrabber::IsValidChannel(const QvChannel& channel) const { return channel.GetID() < m_device->GetChannelCount(); }

QvGrabber::ChannelState* QvGrabber::Channel(const QvChannel& channel) const {
  // Checked before the map is touched, so an invalid id never creates an entry.
  if (!IsValidChannel(channel)) return nullptr;
  std::lock_guard<std::mutex> lock(m_channelLock);
  // operator[] inserts an empty pointer for a new id and the next line fills it. The state sits
  // behind a unique_ptr, so the address returned stays valid after the lock is released and while
  // the map grows.
  std::unique_ptr<ChannelState>& state = m_channels[channel.GetID()];
  if (!state) state = std::make_unique<ChannelState>();
  return state.get();
}

// Returns null after storing the reason, so the per-channel setters can pass on the stored error,
// while the getters fall back to a fixed value. The connection is tested first: on a disconnected
// grabber even a bad channel id reports "not connected".
QvGrabber::ChannelState* QvGrabber::CheckedChannel(const QvChannel& channel) const {
  if (!IsConnected()) {
    Fail("Grabber is not connected", QV_RESULT_NOT_CONNECTED, __LINE__);
    return nullptr;
  }
  ChannelState* state = Channel(channel);
  if (!state) Fail("Invalid channel", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  return state;
}

QvPerfMonitor& QvGrabber::GetPerformanceMonitor(const QvChannel& channel) {
  // Goes through Channel and not CheckedChannel, so the monitor can be had without a connection as
  // long as the id is valid.
  if (ChannelState* state = Channel(channel)) return *state->performanceMonitor;
  Fail("Invalid channel", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  static QvPerfMonitor spare;
  return spare;
}

// ---- camera link ----

uint32_t QvGrabber::LinkTo(QvCameraInterface& camera) {
  QvCameraInterface* linked = Extended().linkedCamera;
  if (linked == &camera) return Fail("Camera is already linked to this grabber", QV_RESULT_STATE_ERROR, __LINE__);
  if (linked) return Fail("A camera is already linked to the grabber", QV_RESULT_STATE_ERROR, __LINE__);
  // The camera is kept as a bare pointer and OnDeviceReset dereferences it, so it must be unlinked
  // before it is destroyed. A second camera is refused until the first has been unlinked.
  UpdateExtended([&](ExtendedSettings& e) { e.linkedCamera = &camera; });
  return QV_RESULT_OK;
}

uint32_t QvGrabber::UnlinkFrom(const QvCameraInterface& camera) {
  if (Extended().linkedCamera != &camera) {
    return Fail("Camera is not linked to this grabber", QV_RESULT_STATE_ERROR, __LINE__);
  }
  UpdateExtended([](ExtendedSettings& e) { e.linkedCamera = nullptr; });
  return QV_RESULT_OK;
}

bool QvGrabber::IsLinkedTo(const QvCameraInterface& camera) const { return Extended().linkedCamera == &camera; }

// ---- connection ----

uint32_t QvGrabber::Connect(const QvConfig& config) { return Connect(config, 0); }

uint32_t QvGrabber::Connect(const QvConfig& config, uint32_t flags) {
  if (IsConnected()) return Fail("Grabber is already connected", QV_RESULT_NOT_CONNECTED, __LINE__);
  if (!config.IsDeviceSelected()) {
    return Fail("No device is selected in QvConfig object", QV_RESULT_NO_SELECTED_ITEM, __LINE__);
  }
  // Connecting may reset the interface, and the callback would then write the host's fields before
  // it is decided which side's settings win. The flag holds that write back, and it is cleared
  // again before the exchange below, because SaveConfig depends on the callback writing.
  m_connecting = true;
  // The device sees the low 16 bits; the grabber's own flags start at 0x10000. With flags 0x40001
  // the device gets 0x0001, and the 0x40000 bit selects SaveConfig below.
  const uint32_t r = m_device->Connect(config, flags & 0xFFFF);
  m_connecting = false;
  if (r != QV_RESULT_OK) return SetErrorInfo(*m_device);
  // With FLAG_REUSE_SETTINGS the host's fields are sent to the interface, otherwise the
  // interface's registers replace the fields. If this exchange fails the error is returned, but
  // the device stays connected.
  const uint32_t exchanged = (flags & FLAG_REUSE_SETTINGS) ? SaveConfig() : LoadConfig();
  if (exchanged != QV_RESULT_OK) return GetErrorInfo(nullptr);
  return QV_RESULT_OK;
}

uint32_t QvGrabber::Disconnect() {
  if (!IsConnected()) return Fail("Grabber is not connected", QV_RESULT_NOT_CONNECTED, __LINE__);
  for (unsigned short index = 0; index < m_device->GetChannelCount(); ++index) {
    const QvChannel& channel = m_device->GetChannel(index);
    // Grabbing is stopped while the device is still connected, so that no thread is left receiving
    // over a closed connection. The result is not looked at: one failed stop does not keep the
    // others or the disconnect from being tried.
    if (IsStarted(channel)) StopGrabbing(channel);
  }
  const uint32_t r = m_device->Disconnect();
  if (r != QV_RESULT_OK) return SetErrorInfo(*m_device);
  return QV_RESULT_OK;
}

bool QvGrabber::IsConnected() const { return m_device->IsConnected(); }

bool QvGrabber::IsMulticastSlave() const { return m_device->IsMulticastSlave(); }

QvDevice& QvGrabber::GetDevice() const { return *m_device; }

// ---- image settings ----

uint32_t QvGrabber::SetOffsetX(uint16_t offset) {
  // The setters of this section change the host's fields and send nothing; SaveConfig carries them
  // to the interface. An out-of-range value is refused, not clamped: 16383 is taken, 16384 leaves
  // the old offset in place.
  if (offset > OFFSET_X_MAX) return QV_RESULT_INVALID_ARGUMENT;
  m_offsetX = offset;
  return QV_RESULT_OK;
}

uint32_t QvGrabber::SetOffsetY(uint16_t offset) {
  if (offset > OFFSET_Y_MAX) return QV_RESULT_INVALID_ARGUMENT;
  m_offsetY = offset;
  return QV_RESULT_OK;
}

uint32_t QvGrabber::SetSizeX(uint16_t size) {
  if (size < SIZE_X_MIN || size > SIZE_X_MAX) return QV_RESULT_INVALID_ARGUMENT;
  m_sizeX = size;
  return QV_RESULT_OK;
}

uint32_t QvGrabber::SetSizeY(uint16_t size) {
  if (size < SIZE_Y_MIN || size > SIZE_Y_MAX) return QV_RESULT_INVALID_ARGUMENT;
  m_sizeY = size;
  return QV_RESULT_OK;
}

uint32_t QvGrabber::SetDecimationX(uint16_t decimation) {
  // The minimum of 1 matters beyond the register, as ComputeImageSize divides by this value.
  if (decimation < DECIMATION_X_MIN || decimation > DECIMATION_X_MAX) return QV_RESULT_INVALID_ARGUMENT;
  m_decimationX = decimation;
  return QV_RESULT_OK;
}

uint32_t QvGrabber::SetDecimationY(uint16_t decimation) {
  if (decimation < DECIMATION_Y_MIN || decimation > DECIMATION_Y_MAX) return QV_RESULT_INVALID_ARGUMENT;
  m_decimationY = decimation;
  return QV_RESULT_OK;
}

uint16_t QvGrabber::GetOffsetX() const { return m_offsetX; }
uint16_t QvGrabber::GetOffsetY() const { return m_offsetY; }
uint16_t QvGrabber::GetSizeX() const { return m_sizeX; }
uint16_t QvGrabber::GetSizeY() const { return m_sizeY; }
uint16_t QvGrabber::GetDecimationX() const { return m_decimationX; }
uint16_t QvGrabber::GetDecimationY() const { return m_decimationY; }

uint32_t QvGrabber::SetPixelDepth(uint16_t depth) {
  // This range is wider than the set of depths ComputeImageSize can handle. A depth of 9 or 32 is
  // accepted here, and GetImageSize then fails with "Unexpected pixel width".
  if (depth < PIXEL_WIDTH_MIN || depth > PIXEL_WIDTH_MAX) return QV_RESULT_INVALID_ARGUMENT;
  m_pixelDepth = depth;
  return QV_RESULT_OK;
}

uint32_t QvGrabber::SetTapQuantity(uint16_t taps) {
  if (taps < TAP_QTY_MIN || taps > TAP_QTY_MAX) return QV_RESULT_INVALID_ARGUMENT;
  m_tapQuantity = taps;
  return QV_RESULT_OK;
}

uint32_t QvGrabber::SetRGBEnabled(bool enabled) {
  m_rgbEnabled = enabled;
  return QV_RESULT_OK;
}

uint32_t QvGrabber::SetInterlaced(bool interlaced) {
  m_interlaced = interlaced;
  return QV_RESULT_OK;
}

uint32_t QvGrabber::SetNormalized(bool normalized) {
  m_normalized = normalized;
  return QV_RESULT_OK;
}

uint32_t QvGrabber::SetPacked(bool packed) {
  m_packed = packed;
  return QV_RESULT_OK;
}

uint16_t QvGrabber::GetPixelDepth() const { return m_pixelDepth; }
uint16_t QvGrabber::GetTapQuantity() const { return m_tapQuantity; }
bool QvGrabber::GetRGBEnabled() const { return m_rgbEnabled; }
bool QvGrabber::GetInterlaced() const { return m_interlaced; }
bool QvGrabber::GetNormalized() const { return m_normalized; }
bool QvGrabber::GetPacked() const { return m_packed; }

uint32_t QvGrabber::SetInterlacedFieldMode(uint8_t mode) {
  if (mode > 2) return Fail("Invalid field mode", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  m_interlacedFieldMode = mode;
  return QV_RESULT_OK;
}

uint8_t QvGrabber::GetInterlacedFieldMode() const { return m_interlacedFieldMode; }

uint32_t QvGrabber::SetImageGenerator(bool enabled) {
  m_imageGenerator = enabled;
  return QV_RESULT_OK;
}

bool QvGrabber::GetImageGenerator() const { return m_imageGenerator; }

uint32_t QvGrabber::SetLineScan(bool lineScan) {
  m_lineScan = lineScan;
  return QV_RESULT_OK;
}

bool QvGrabber::GetLineScan() const { return m_lineScan; }

uint32_t QvGrabber::SetImageSize(uint32_t size) {
  // No range check: 0xFFFFFFFF switches back to the derived size, and every other value, 0
  // included, is taken literally by ComputeImageSize.
  m_imageSize = size;
  return QV_RESULT_OK;
}

uint32_t QvGrabber::ComputeImageSize() const {
  if (m_imageSize != 0xFFFFFFFF) return m_imageSize;
  // Rounds up, so a partial last step still counts as a pixel: width 640 with decimation 3 gives
  // (640 + 2) / 3 = 214, where plain division would give 213.
  const uint32_t w = (m_sizeX + m_decimationX - 1u) / m_decimationX;
  const uint32_t h = (m_sizeY + m_decimationY - 1u) / m_decimationY;
  // The setters' limits keep this within 32 bits: 16383 * 16383 pixels times the largest factor
  // below, 8, is 2147221512.
  const uint32_t n = w * h;
  switch (m_pixelDepth) {
    case 8:
      // RGB takes 3 bytes per pixel on one tap and 4 on more. At 640 x 480, n is 307200: 307200
      // bytes without RGB, 921600 with RGB on one tap, 1228800 on two.
      return m_rgbEnabled ? (m_tapQuantity == 1 ? 3 * n : 4 * n) : n;
    case 10:
      // Each 10-bit component takes two bytes, hence double the 8-bit figures: 2, 6 or 8 bytes per
      // pixel.
      return m_rgbEnabled ? (m_tapQuantity == 1 ? 6 * n : 8 * n) : 2 * n;
    case 12:
    case 14:
    case 16:
      // From 12 bits up the RGB flag and the tap count no longer affect the size.
      return 2 * n;
    case 20:
    case 24:
      return 4 * n;
    default:
      // Thrown, not returned, because every uint32_t is a possible size; GetImageSize turns the
      // exception into a stored error.
      throw QvErrorInfo("Unexpected pixel width", QV_RESULT_INVALID_ARGUMENT, kSource, __LINE__, 0);
  }
}

uint32_t QvGrabber::GetImageSize(uint32_t* size) const {
  try {
    // Computed before the output is touched, so a failure leaves *size unchanged. A null pointer
    // is allowed and merely checks that a size can be computed.
    const uint32_t bytes = ComputeImageSize();
    if (size) *size = bytes;
    return QV_RESULT_OK;
  } catch (const QvErrorInfo& e) {
    return SetErrorInfo(e);
  } catch (...) {
    return Fail("Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, __LINE__);
  }
}

void QvGrabber::EnableBadImagePassthrough(bool enable) { m_badImagePassthrough = enable; }

bool QvGrabber::IsBadImagePassthroughEnabled() const { return m_badImagePassthrough; }

// ---- extended settings ----

uint32_t QvGrabber::SetUndefinedSizeX(bool undefined) {
  // The extended setters go through UpdateExtended, whose lock lets other threads read these
  // values meanwhile. Capturing by reference is fine, as the change runs before the call returns.
  UpdateExtended([&](ExtendedSettings& e) { e.undefinedSizeX = undefined; });
  return QV_RESULT_OK;
}

uint32_t QvGrabber::SetUndefinedSizeY(bool undefined) {
  UpdateExtended([&](ExtendedSettings& e) { e.undefinedSizeY = undefined; });
  return QV_RESULT_OK;
}

bool QvGrabber::GetUndefinedSizeX() const { return Extended().undefinedSizeX; }
bool QvGrabber::GetUndefinedSizeY() const { return Extended().undefinedSizeY; }

uint32_t QvGrabber::SetDecimationBlockX(uint16_t block) {
  if (block < DECIMATION_BLOCK_X_MIN || block > DECIMATION_BLOCK_X_MAX) return QV_RESULT_INVALID_ARGUMENT;
  UpdateExtended([&](ExtendedSettings& e) { e.decimationBlockX = block; });
  return QV_RESULT_OK;
}

uint32_t QvGrabber::SetDecimationBlockY(uint16_t block) {
  if (block < DECIMATION_BLOCK_Y_MIN || block > DECIMATION_BLOCK_Y_MAX) return QV_RESULT_INVALID_ARGUMENT;
  UpdateExtended([&](ExtendedSettings& e) { e.decimationBlockY = block; });
  return QV_RESULT_OK;
}

uint16_t QvGrabber::GetDecimationBlockX() const { return Extended().decimationBlockX; }
uint16_t QvGrabber::GetDecimationBlockY() const { return Extended().decimationBlockY; }

uint32_t QvGrabber::SetImageSequenceInData(bool enabled) {
  UpdateExtended([&](ExtendedSettings& e) { e.imageSequenceInData = enabled; });
  return QV_RESULT_OK;
}

bool QvGrabber::GetImageSequenceInData() const { return Extended().imageSequenceInData; }

uint32_t QvGrabber::SetWaterLevel(uint8_t level) {
  // The level is unsigned, so the upper bound is the whole check.
  if (level > 3) {
    return Fail("Invalid water level value, must be between 0 and 3.", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  UpdateExtended([&](ExtendedSettings& e) { e.waterLevel = level; });
  return QV_RESULT_OK;
}

uint8_t QvGrabber::GetWaterLevel() const { return Extended().waterLevel; }

void QvGrabber::IgnoreMissingPackets(bool ignore) {
  UpdateExtended([&](ExtendedSettings& e) { e.ignoreMissingPackets = ignore; });
}

bool QvGrabber::IgnoringMissingPackets() const { return Extended().ignoreMissingPackets; }

uint32_t QvGrabber::SetPixelShifting(uint8_t shift) {
  // The two tests together leave 0, 2, 4 and 6: 5 fails as odd, 8 as too large.
  if (shift % 2 != 0 || shift > 6) {
    return Fail("Invalid pixel shifting value, must be 0, 2, 4, or 6.", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  UpdateExtended([&](ExtendedSettings& e) { e.pixelShifting = shift; });
  return QV_RESULT_OK;
}

uint8_t QvGrabber::GetPixelShifting() const { return Extended().pixelShifting; }

uint32_t QvGrabber::SetPixelInversion(bool inversion) {
  UpdateExtended([&](ExtendedSettings& e) { e.pixelInversion = inversion; });
  return QV_RESULT_OK;
}

bool QvGrabber::GetPixelInversion() const { return Extended().pixelInversion; }

uint32_t QvGrabber::SetPortMapping(uint8_t mapping) {
  if (mapping > 5) return Fail("Port mapping must be a value between 0 and 5.", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  UpdateExtended([&](ExtendedSettings& e) { e.portMapping = mapping; });
  return QV_RESULT_OK;
}

uint8_t QvGrabber::GetPortMapping() const { return Extended().portMapping; }

// ---- per-channel settings ----

uint32_t QvGrabber::SetForceSingleShot(bool force, const QvChannel& channel) {
  ChannelState* state = CheckedChannel(channel);
  if (!state) return GetErrorInfo(nullptr);
  state->forceSingleShot = force;
  return QV_RESULT_OK;
}

bool QvGrabber::GetForceSingleShot(const QvChannel& channel) const {
  ChannelState* state = CheckedChannel(channel);
  // False is also an ordinary value of this setting; a caller that must tell it from a failure has
  // to look at the stored error.
  return state ? state->forceSingleShot : false;
}

uint32_t QvGrabber::SetFrameSkip(uint16_t skip, const QvChannel& channel) {
  ChannelState* state = CheckedChannel(channel);
  if (!state) return GetErrorInfo(nullptr);
  // Tested after the channel, so a disconnected grabber or a bad channel is reported before a bad
  // value. 4095 is the largest skip taken.
  if (skip > FRAME_SKIP_MAX) return QV_RESULT_INVALID_ARGUMENT;
  state->frameSkip = skip;
  return QV_RESULT_OK;
}

uint16_t QvGrabber::GetFrameSkip(const QvChannel& channel) const {
  ChannelState* state = CheckedChannel(channel);
  return state ? state->frameSkip : 0;
}

uint32_t QvGrabber::SetGPIOTrigger(bool trigger, const QvChannel& channel) {
  ChannelState* state = CheckedChannel(channel);
  if (!state) return GetErrorInfo(nullptr);
  state->gpioTrigger = trigger;
  return QV_RESULT_OK;
}

bool QvGrabber::GetGPIOTrigger(const QvChannel& channel) const {
  ChannelState* state = CheckedChannel(channel);
  return state ? state->gpioTrigger : false;
}

uint32_t QvGrabber::SetAutoInternalRetrigger(bool retrigger, const QvChannel& channel) {
  ChannelState* state = CheckedChannel(channel);
  if (!state) return GetErrorInfo(nullptr);
  state->autoInternalRetrigger = retrigger;
  return QV_RESULT_OK;
}

bool QvGrabber::GetAutoInternalRetrigger(const QvChannel& channel) const {
  ChannelState* state = CheckedChannel(channel);
  return state ? state->autoInternalRetrigger : false;
}

uint32_t QvGrabber::SetPipeCount(PipeCount count, const QvChannel& channel) {
  ChannelState* state = CheckedChannel(channel);
  if (!state) return GetErrorInfo(nullptr);
  state->pipeCount = count;
  return QV_RESULT_OK;
}

QvGrabber::PipeCount QvGrabber::GetPipeCount(const QvChannel& channel) const {
  ChannelState* state = CheckedChannel(channel);
  // The fallback equals the default of a new channel state, so the value alone does not reveal a
  // failure.
  return state ? state->pipeCount : PIPE_COUNT_2;
}

// ---- settings exchange and resets ----

uint32_t QvGrabber::SaveConfig() {
  try {
    if (!IsConnected()) return Fail("Grabber is not connected", QV_RESULT_NOT_CONNECTED, __LINE__);
    if (IsMulticastSlave()) {
      return Fail("Cannot configure grabber in multicast slave mode", QV_RESULT_STATE_ERROR, __LINE__);
    }
    // Tested before the reset, so settings that cannot be written are refused while the interface
    // is still undisturbed.
    if (!RegistersFit()) {
      return Fail("Image width or horizontal offset too large for the interface with this pixel format",
                  QV_RESULT_INVALID_ARGUMENT, __LINE__);
    }
    // Tells the nested OnDeviceReset that this reset was asked for, so it writes the registers
    // without first having the linked camera push its settings.
    UpdateExtended([](ExtendedSettings& e) { e.resetRequestedBySaveConfig = true; });
    const uint32_t r = m_device->ResetModule();
    UpdateExtended([](ExtendedSettings& e) { e.resetRequestedBySaveConfig = false; });
    if (r != QV_RESULT_OK) return SetErrorInfo(*m_device);
    return QV_RESULT_OK;
  } catch (const QvErrorInfo& e) {
    // The flag must fall on the exception paths too; left set, it would make a later reset by the
    // interface itself skip the linked camera.
    UpdateExtended([](ExtendedSettings& s) { s.resetRequestedBySaveConfig = false; });
    return SetErrorInfo(e);
  } catch (...) {
    UpdateExtended([](ExtendedSettings& s) { s.resetRequestedBySaveConfig = false; });
    return Fail("Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, __LINE__);
  }
}

uint32_t QvGrabber::LoadConfig() {
  if (!IsConnected()) return Fail("Grabber is not connected", QV_RESULT_NOT_CONNECTED, __LINE__);
  try {
    // Throws on a failed read, which the handlers below turn into a stored error and a result
    // code.
    ReadSettingsFromDevice();
    return QV_RESULT_OK;
  } catch (const QvErrorInfo& e) {
    return SetErrorInfo(e);
  } catch (...) {
    return Fail("Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, __LINE__);
  }
}

uint32_t QvGrabber::OnDeviceReset() {
  try {
    // A multicast slave does not configure the interface, so it leaves the registers alone and
    // reports success.
    if (IsMulticastSlave()) return QV_RESULT_OK;
    {
      std::lock_guard<std::mutex> lock(m_channelLock);
      // The reset ended any delivery asked for earlier. Clearing the flag makes the next grab send
      // its control word again instead of waiting for images that nobody requested. This happens
      // even while connecting, hence before the test below.
      for (auto& [id, state] : m_channels) state->requestSent = false;
    }
    if (m_connecting) return QV_RESULT_OK;
    // A reset the interface made by itself: the linked camera pushes its
    // settings first (its own module reset nests in this one, and the nested
    // callback writes the registers); its result is not looked at.
    const ExtendedSettings settings = Extended();
    // The settings were copied, so the table's lock is free during the push; the camera may call
    // back into this grabber, whose setters take that lock.
    if (!settings.resetRequestedBySaveConfig && settings.linkedCamera) {
      qv::cam::PushLinkedCameraSettings(*settings.linkedCamera);
    }
    // Also runs after a camera push, so the registers end up holding the grabber's fields as they
    // stand then, whatever the push returned.
    WriteSettingsToDevice();
    return QV_RESULT_OK;
  } catch (const QvErrorInfo& e) {
    // Exceptions end here and become result codes, since the caller is the device's callback code.
    // This path returns the code without storing a record in the grabber.
    return e.ResultCode;
  } catch (...) {
    return Fail("Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, __LINE__);
  }
}

uint32_t QvGrabber::DeviceResetCallback(void* context, QvDevice::CallbackId id) {
  if (id != QvDevice::CALLBACK_DEVICE_RESET) return QV_RESULT_INTERNAL_ERROR;
  // The context is the this pointer given at registration, so the cast restores the same type.
  // OnDeviceReset is virtual, so a derived grabber's override is reached as well.
  return static_cast<QvGrabber*>(context)->OnDeviceReset();
}

// ---- extensions ----

uint32_t QvGrabber::SetExtension(const QvExtension& extension) {
  if (!IsConnected()) return Fail("Grabber is not connected", QV_RESULT_NOT_CONNECTED, __LINE__);
  if (IsMulticastSlave()) {
    return Fail("Cannot configure grabber in multicast slave mode", QV_RESULT_STATE_ERROR, __LINE__);
  }
  // The extension writes itself through this grabber and keeps its own error record; on failure
  // that record is copied here, so the caller finds the cause on the grabber.
  if (extension.Save(*this) != QV_RESULT_OK) return SetErrorInfo(extension);
  return QV_RESULT_OK;
}

uint32_t QvGrabber::GetExtension(QvExtension& extension) {
  if (!IsConnected()) return Fail("Grabber is not connected", QV_RESULT_NOT_CONNECTED, __LINE__);
  // Unlike SetExtension this is open to a multicast slave, as loading is meant to read from the
  // device and not configure it.
  if (extension.Load(*this) != QV_RESULT_OK) return SetErrorInfo(extension);
  return QV_RESULT_OK;
}
