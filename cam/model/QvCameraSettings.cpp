// The camera model's image and acquisition settings: each setter checks
// against the camera's limits and stores; InternalUpdate and UpdateToCamera
// push the model into the grabber and the interface.

#include <cerrno>
#include <cstdio>
#include <string>

#include "CameraSideRecord.h"
#include "QvCameraInterface.h"
#include "QvErrorInfo.h"
#include "QvGrabber.h"
#include "QvPixelType.h"
#include "QvPixelTypeFactory.h"
#include "QvPixelTypeID.h"
#include "QvResultCode.h"

namespace {

constexpr const char* kSource = "QvCameraInterface";

// The overloads let QV_CHECK_RANGE build its text from integers and doubles alike. Its callers
// widen 16-bit values first, so value and bounds are compared in one type.
std::string Number(uint32_t value) { return std::to_string(value); }
std::string Number(int32_t value) { return std::to_string(value); }

// General notation, at most six significant digits (2.5, 1e+06).
std::string Number(double value) {
  // The longest results, such as -1.79769e+308 with 13 characters, fit well within 32.
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Rounds up, so a partly filled last group still counts: 335 by 2 gives (335 + 1) / 2 = 168. A
// divisor of 0 returns the value unchanged instead of dividing by zero.
uint32_t Ceil(uint32_t value, uint32_t divisor) { return divisor ? (value + divisor - 1) / divisor : value; }

// The effective base type under pixel shifting 2, 4 and 6 (0: none).
struct ShiftRow {
  // base is a pixel type with its flag bits removed. shifted is indexed by shift / 2 - 1, so slots
  // 0, 1 and 2 belong to shifts 2, 4 and 6.
  uint32_t base;
  uint32_t shifted[3];
};
// Row 0x10004 becomes 0x10003, 0x10002 and 0x10001 for shifts 2, 4 and 6. Row 0x10003 ends after
// shift 4; its last slot is 0, which GetEffectivePixelType treats as no match.
constexpr ShiftRow kShiftTable[] = {
    {0x10002, {0x10001, 0, 0}},
    {0x10003, {0x10002, 0x10001, 0}},
    {0x10004, {0x10003, 0x10002, 0x10001}},
    {0x10005, {0x10004, 0x10003, 0x10002}},
    {0x20011, {0x20010, 0, 0}},
    {0x20012, {0x20011, 0x20010, 0}},
    {0x20014, {0x20013, 0, 0}},
    {0x20015, {0x20014, 0x20013, 0}},
    {0x40002, {0x40001, 0, 0}},
};

// When shifting leads to one of these types, GetEffectivePixelType drops the normalized, packed
// and planar flags.
bool IsEightBit(uint32_t base) { return base == 0x10001 || base == 0x20010 || base == 0x20013 || base == 0x40001; }

}  // namespace

// The range rule: min <= value <= max, else the text, the bounds and ".".
#define QV_CHECK_RANGE(value, min, max, text)                                                      \
  do {                                                                                             \
    if ((value) < (min) || (value) > (max))                                                        \
      return SetErrorInfo((std::string(text) + Number(min) + " and " + Number(max) + ".").c_str(), \
                          QV_RESULT_INVALID_ARGUMENT, kSource, __LINE__, 0);                       \
  } while (0)

uint32_t QvCameraInterface::SetImageType(const ImageType& type) {
  // An unknown value is refused first, so the two checks below deal with a known type and can name
  // it in their texts.
  if (type != IMAGE_TYPE_LINE_SCAN && type != IMAGE_TYPE_AREA_SCAN) {
    return Fail("Invalid Image type, must be area scan or line scan", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  if (type == IMAGE_TYPE_LINE_SCAN && !m_limits.mLineScanSupported) {
    return Fail("Camera does not support line scan mode", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  if (type == IMAGE_TYPE_AREA_SCAN && !m_limits.mAreaScanSupported) {
    return Fail("Camera does not support area scan mode", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  m_imageType = type;
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::GetImageType(ImageType& type) const {
  type = m_imageType;
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::SetSizeX(uint16_t size) {
  // While the grabber leaves the width undefined, the camera's maximum gives way to the largest
  // 16-bit value. Without a grabber the camera's own limit holds.
  const uint32_t max = m_grabber && m_grabber->GetUndefinedSizeX() ? 65535u : m_limits.mMaxSizeX;
  QV_CHECK_RANGE(uint32_t{size}, uint32_t{m_limits.mMinSizeX}, max, "Invalid image width, must be between ");
  // Checked after the range, so a width that breaks both rules reports the range. Under the raised
  // maximum of 65535 the largest width accepted is therefore 65532.
  if (size % 4 != 0) return Fail("Image Width must be a multiple of 4", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  m_sizeX = size;
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::SetSizeY(uint16_t size) {
  // The maximum is chosen as for the width, but a height need not be a multiple of 4.
  const uint32_t max = m_grabber && m_grabber->GetUndefinedSizeY() ? 65535u : m_limits.mMaxSizeY;
  QV_CHECK_RANGE(uint32_t{size}, uint32_t{m_limits.mMinSizeY}, max, "Invalid image height, must be between ");
  m_sizeY = size;
  return QV_RESULT_OK;
}

// The plain range setters of the 16-bit settings.
#define QV_RANGE_SETTER(Name, field, minField, maxField, text)                                       \
  uint32_t QvCameraInterface::Name(uint16_t value) {                                                 \
    QV_CHECK_RANGE(uint32_t{value}, uint32_t{m_limits.minField}, uint32_t{m_limits.maxField}, text); \
    field = value;                                                                                   \
    return QV_RESULT_OK;                                                                             \
  }

// A refused value leaves the field unchanged, and an accepted one goes into the model alone;
// nothing reaches the grabber here. Both bounds are inclusive, so with the default binning limits
// of 1 to 1 the value 1 is still accepted.
QV_RANGE_SETTER(SetOffsetX, m_offsetX, mMinOffsetX, mMaxOffsetX, "Invalid horizontal offset, must be between ")
QV_RANGE_SETTER(SetOffsetY, m_offsetY, mMinOffsetY, mMaxOffsetY, "Invalid vertical offset, must be between ")
QV_RANGE_SETTER(SetBinningX, m_binningX, mMinBinningX, mMaxBinningX, "Invalid horizontal binning, must be between ")
QV_RANGE_SETTER(SetBinningY, m_binningY, mMinBinningY, mMaxBinningY, "Invalid vertical binning, must be between ")
QV_RANGE_SETTER(SetDecimationX, m_decimationX, mMinDecimationX, mMaxDecimationX,
                "Invalid horizontal decimation, must be between ")
QV_RANGE_SETTER(SetDecimationY, m_decimationY, mMinDecimationY, mMaxDecimationY,
                "Invalid vertical decimation, must be between ")
QV_RANGE_SETTER(SetBlackLevel, m_blackLevel, mMinBlackLevel, mMaxBlackLevel, "Invalid black level, must be between ")
QV_RANGE_SETTER(SetDigitalShift, m_digitalShift, mMinDigitalShift, mMaxDigitalShift,
                "Invalid digital shift, must be between ")

#undef QV_RANGE_SETTER

#define QV_GETTER(Name, Type, field)                    \
  uint32_t QvCameraInterface::Name(Type& value) const { \
    value = field;                                      \
    return QV_RESULT_OK;                                \
  }

QV_GETTER(GetSizeX, uint16_t, m_sizeX)
QV_GETTER(GetSizeY, uint16_t, m_sizeY)
QV_GETTER(GetOffsetX, uint16_t, m_offsetX)
QV_GETTER(GetOffsetY, uint16_t, m_offsetY)
QV_GETTER(GetBinningX, uint16_t, m_binningX)
QV_GETTER(GetBinningY, uint16_t, m_binningY)
QV_GETTER(GetDecimationX, uint16_t, m_decimationX)
QV_GETTER(GetDecimationY, uint16_t, m_decimationY)
QV_GETTER(GetBlackLevel, uint16_t, m_blackLevel)
QV_GETTER(GetDigitalShift, uint16_t, m_digitalShift)
QV_GETTER(GetPixelType, uint32_t, m_pixelType)
QV_GETTER(GetTapQuantity, uint8_t, m_tapQuantity)
QV_GETTER(GetSynchronizationMode, SynchronizationMode, m_synchronizationMode)
QV_GETTER(GetExposureTime, uint32_t, m_exposureTime)
QV_GETTER(GetFrameRate, double, m_frameRate)
QV_GETTER(GetTestPattern, uint16_t, m_testPattern)
QV_GETTER(GetImageFlip, bool, m_imageFlip)

#undef QV_GETTER

uint32_t QvCameraInterface::SetDecimationBlockX(uint16_t block) {
  // The bounds are the grabber's constants and not the camera's limits. The value goes into the
  // side record, from which InternalUpdate reads it.
  QV_CHECK_RANGE(uint32_t{block}, uint32_t{QvGrabber::DECIMATION_BLOCK_X_MIN},
                 uint32_t{QvGrabber::DECIMATION_BLOCK_X_MAX}, "Invalid horizontal decimation block, must be between ");
  UpdateSide([&](CameraSideRecord& side) { side.decimationBlockX = block; });
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::SetDecimationBlockY(uint16_t block) {
  QV_CHECK_RANGE(uint32_t{block}, uint32_t{QvGrabber::DECIMATION_BLOCK_Y_MIN},
                 uint32_t{QvGrabber::DECIMATION_BLOCK_Y_MAX}, "Invalid vertical decimation block, must be between ");
  UpdateSide([&](CameraSideRecord& side) { side.decimationBlockY = block; });
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::GetDecimationBlockX(uint16_t& block) const {
  block = Side().decimationBlockX;
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::GetDecimationBlockY(uint16_t& block) const {
  block = Side().decimationBlockY;
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::SetPixelType(const uint32_t& pixelType) {
  // The new descriptor belongs to this method until it is stored in m_pixelTypeObject, so the
  // refusal further down has to delete it.
  QvPixelType* descriptor = QvPixelTypeFactory::CreatePixelType(QvPixelTypeID(pixelType));
  if (!descriptor) return Fail("Invalid pixel type", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  bool listed = false;
  // A type that the factory can build must also be in the camera's list; an empty list refuses
  // every type.
  for (const QvCameraLimits::PixelTypeInfo& info : m_limits.mPixelTypes)
    listed = listed || info.mPixelType == pixelType;
  if (!listed) {
    delete descriptor;
    return Fail("Invalid pixel type", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  // Id and descriptor change together and after both checks, so a refused call keeps the old pair.
  // The old descriptor is owned here and must be deleted before its pointer is overwritten, or it
  // would leak.
  m_pixelType = pixelType;
  delete m_pixelTypeObject;
  m_pixelTypeObject = descriptor;
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::SetTapQuantity(uint8_t taps) {
  QV_CHECK_RANGE(uint32_t{taps}, uint32_t{m_limits.mMinTapQuantity}, uint32_t{m_limits.mMaxTapQuantity},
                 "Invalid tap quantity, must be between ");
  m_tapQuantity = taps;
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::SetSynchronizationMode(const SynchronizationMode& mode) {
  if (mode > SYNC_EX_SYNC_EDGE_CONTROLLED) {
    return Fail("Invalid synchronization mode", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  m_synchronizationMode = mode;
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::SetExposureTime(uint32_t time) {
  // 0 is refused even when the minimum is 0.
  const uint32_t min = m_limits.mMinExposureTime;
  if (time == 0) {
    return SetErrorInfo(
        ("Invalid exposure time, must be between " + Number(min) + " and " + Number(m_limits.mMaxExposureTime) + ".")
            .c_str(),
        QV_RESULT_INVALID_ARGUMENT, kSource, __LINE__, 0);
  }
  // With the default limits of 0 to 0 no time is accepted: 0 fails above and anything larger fails
  // here.
  QV_CHECK_RANGE(time, min, m_limits.mMaxExposureTime, "Invalid exposure time, must be between ");
  m_exposureTime = time;
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::SetFrameRate(double rate) {
  const double min = m_limits.mMinFrameRate;
  // 0 is refused on its own, as for the exposure time. The negated inside test also catches NaN,
  // for which both comparisons are false.
  if (rate == 0.0 || !(rate >= min && rate <= m_limits.mMaxFrameRate)) {
    return SetErrorInfo(
        ("Invalid frame rate, must be between " + Number(min) + " and " + Number(m_limits.mMaxFrameRate) + ".").c_str(),
        QV_RESULT_INVALID_ARGUMENT, kSource, __LINE__, 0);
  }
  m_frameRate = rate;
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::SetTestPattern(uint16_t pattern) {
  // Pattern 0 is accepted even when the count is 0. Otherwise the count is an exclusive bound:
  // with 4 patterns, 3 passes and 4 is refused.
  if (pattern != 0 && pattern >= m_limits.mTestPatternCount) {
    return Fail("Invalid test pattern", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  m_testPattern = pattern;
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::SetImageFlip(bool flip) {
  // Switching the flip off is accepted whether or not the camera supports it.
  if (flip && !m_limits.mImageFlipSupported) {
    return Fail("Camera does not support image flip", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  m_imageFlip = flip;
  return QV_RESULT_OK;
}

// ---- gains and offsets ----

uint32_t QvCameraInterface::CheckedTapValue(const char* text, int16_t value, int16_t min, int16_t max,
                                            uint32_t line) const {
  // line is passed in by the caller, so the error points to the check that failed and not to this
  // helper.
  if (value >= min && value <= max) return QV_RESULT_OK;
  return SetErrorInfo((std::string(text) + Number(int32_t{min}) + " and " + Number(int32_t{max}) + ".").c_str(),
                      QV_RESULT_INVALID_ARGUMENT, kSource, line, 0);
}

uint32_t QvCameraInterface::SetTapValue(bool gain, uint16_t tap, int16_t value) {
  // Gains and offsets take the same path; the flag selects text, bounds, values and tap ranges.
  // For a single tap the camera's range is tested first and then the tap's own, and a failed test
  // returns before anything is stored.
  const char* text = gain ? "Invalid gain value, must be between " : "Invalid offset value, must be between ";
  // Tap 0 passes because it addresses all taps. Both kinds use mGainCount as the number of taps.
  if (tap > m_limits.mGainCount) return Fail("Invalid tap index", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  const int16_t min = gain ? m_limits.mMinGain : m_limits.mMinOffset;
  const int16_t max = gain ? m_limits.mMaxGain : m_limits.mMaxOffset;
  if (uint32_t r = CheckedTapValue(text, value, min, max, __LINE__)) return r;
  std::vector<int16_t>& values = gain ? m_gains : m_offsets;
  if (tap == 0) {
    for (int16_t& entry : values) entry = value;
    return QV_RESULT_OK;
  }
  // A named tap has a range of its own.
  const CameraSideRecord side = Side();
  const auto& names = gain ? side.gainNames : side.offsetNames;
  const auto& mins = gain ? side.gainMinimum : side.offsetMinimum;
  const auto& maxs = gain ? side.gainMaximum : side.offsetMaximum;
  // tap is at least 1 here, so the subtraction cannot wrap: tap 1 becomes index 0.
  const uint16_t index = tap - 1;
  // The narrower range counts for a named tap whose slot exists; otherwise the camera's range
  // tested above stands. With a camera range of -100 to 100 and a tap range of 0 to 50, the value
  // 70 passes the first test and is refused here.
  if (names.count(index) && index < mins.size() && index < maxs.size()) {
    if (uint32_t r = CheckedTapValue(text, value, mins[index], maxs[index], __LINE__)) return r;
  }
  if (index < values.size()) values[index] = value;
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::SetGain(uint16_t tap, int16_t gain) { return SetTapValue(true, tap, gain); }

// The cast keeps the bit pattern, so 65535 becomes -1 and is checked against the limits as -1.
uint32_t QvCameraInterface::SetGain(uint16_t tap, uint16_t gain) { return SetGain(tap, static_cast<int16_t>(gain)); }

uint32_t QvCameraInterface::GetGain(uint16_t tap, int16_t& gain) const {
  // Tap 0 cannot be read, since it stands for all taps and their values may differ. The size test
  // guards the access when fewer values are held than the camera has taps.
  if (tap == 0 || tap > m_limits.mGainCount || tap > m_gains.size()) {
    return Fail("Invalid tap index", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  gain = m_gains[tap - 1];
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::GetGain(uint16_t tap, uint16_t& gain) const {
  // Returns the signed value's bits as unsigned, so -1 comes back as 65535. On failure gain is set
  // to 0, while the signed overload leaves it untouched.
  int16_t value = 0;
  const uint32_t r = GetGain(tap, value);
  gain = static_cast<uint16_t>(value);
  return r;
}

uint32_t QvCameraInterface::SetOffset(uint16_t tap, int16_t offset) { return SetTapValue(false, tap, offset); }

uint32_t QvCameraInterface::SetOffset(uint16_t tap, uint16_t offset) {
  // The range check sees the signed value, as with the gains.
  return SetOffset(tap, static_cast<int16_t>(offset));
}

uint32_t QvCameraInterface::GetOffset(uint16_t tap, int16_t& offset) const {
  // Offsets follow the reading rules of the gains, including the refusal of tap 0.
  if (tap == 0 || tap > m_limits.mGainCount || tap > m_offsets.size()) {
    return Fail("Invalid tap index", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  offset = m_offsets[tap - 1];
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::GetOffset(uint16_t tap, uint16_t& offset) const {
  // Here too a failed read sets the result to 0.
  int16_t value = 0;
  const uint32_t r = GetOffset(tap, value);
  offset = static_cast<uint16_t>(value);
  return r;
}

// ---- effective pixel type and the push ----

uint32_t QvCameraInterface::GetEffectivePixelType(uint32_t& pixelType) const {
  uint32_t type = 0;
  if (uint32_t r = GetPixelType(type)) return r;
  // The unshifted type is written first, so the caller has it when no shift applies and also when
  // the table below has no match.
  pixelType = type;
  const uint8_t shift = m_grabber ? m_grabber->GetPixelShifting() : 0;
  if (shift != 2 && shift != 4 && shift != 6) return QV_RESULT_OK;
  // The mask takes bits 20 to 27 as flags and leaves the rest as the base to look up. Type
  // 0x110003 splits into flags 0x100000 and base 0x10003; at shift 2 the table gives 0x10002, the
  // flags are put back, and the result is 0x110002.
  constexpr uint32_t kFlagBits = 0x0FF00000;
  const uint32_t flags = type & kFlagBits;
  const uint32_t base = type & ~kFlagBits;
  for (const ShiftRow& row : kShiftTable) {
    // The index maps shifts 2, 4 and 6 to slots 0, 1 and 2. A slot of 0 is passed over, so base
    // 0x10002 at shift 4 runs to the end of the table and gives QV_RESULT_NOT_FOUND.
    if (row.base != base || row.shifted[shift / 2 - 1] == 0) continue;
    const uint32_t shifted = row.shifted[shift / 2 - 1];
    uint32_t kept = flags;
    if (IsEightBit(shifted)) kept &= ~(PIXEL_TYPE_NORMALIZED | PIXEL_TYPE_PACKED | PIXEL_TYPE_PLANAR);
    pixelType = shifted | kept;
    return QV_RESULT_OK;
  }
  return Fail("Could not compute an effective pixel type with this pixel shifting option", QV_RESULT_NOT_FOUND,
              __LINE__);
}

uint32_t QvCameraInterface::InternalUpdate(bool) const {
  // Pushes the model in one pass: the plain settings first, then the frame size, and last the
  // image size, which depends on frame size, decimation and pixel type.
  QvGrabber& g = GetGrabber();
  // The grabber's results are not looked at: a value it refuses is not applied.
  g.SetLineScan(m_imageType == IMAGE_TYPE_LINE_SCAN);
  g.SetOffsetX(m_offsetX);
  g.SetOffsetY(m_offsetY);
  g.SetDecimationX(m_decimationX);
  g.SetDecimationY(m_decimationY);
  const CameraSideRecord side = Side();
  g.SetDecimationBlockX(side.decimationBlockX);
  g.SetDecimationBlockY(side.decimationBlockY);
  g.SetTapQuantity(m_tapQuantity);
  // The flags and the depth come from the configured type and not from the effective one; in this
  // method pixel shifting affects the image size alone.
  g.SetNormalized(m_pixelType & PIXEL_TYPE_NORMALIZED);
  g.SetInterlaced(m_pixelType & PIXEL_TYPE_INTERLACED);
  g.SetPacked(m_pixelType & PIXEL_TYPE_PACKED);
  g.SetRGBEnabled(m_pixelType & PIXEL_TYPE_FAMILY_RGB);
  if (m_pixelTypeObject) g.SetPixelDepth(m_pixelTypeObject->GetPixelBitSize());
  uint16_t binningX = 1, binningY = 1;
  GetBinningX(binningX);
  GetBinningY(binningY);
  // Binning comes before decimation, and both round up: width 1004 with binning 3 gives 335, and
  // decimation 2 then gives 168.
  const uint32_t width = Ceil(m_sizeX, binningX);
  const uint32_t height = Ceil(m_sizeY, binningY);
  // A size that the grabber holds as undefined is not overwritten with a fixed one. width and
  // height still go into the image size further down.
  if (!g.GetUndefinedSizeX()) g.SetSizeX(static_cast<uint16_t>(width));
  if (!g.GetUndefinedSizeY()) g.SetSizeY(static_cast<uint16_t>(height));
  // The grabber gets the binned size and, as a setting of its own, the decimation. The decimated
  // size is used just for the image size.
  const uint32_t decimatedWidth = Ceil(width, m_decimationX);
  const uint32_t decimatedHeight = Ceil(height, m_decimationY);
  // The image size cannot be computed without a descriptor. The call still succeeds, with the
  // other settings pushed and the grabber's image size left alone.
  if (!m_pixelTypeObject) return QV_RESULT_OK;
  uint32_t effective = 0;
  // Starts with the configured type's size, which is replaced below when shifting changes the
  // type. If no effective type or no descriptor for it can be had, this size stays.
  uint32_t size = m_pixelTypeObject->GetBufferSizeFor(decimatedWidth, decimatedHeight);
  if (GetEffectivePixelType(effective) == QV_RESULT_OK && effective != m_pixelTypeObject->GetTypeID()) {
    if (QvPixelType* shifted = QvPixelTypeFactory::CreatePixelType(QvPixelTypeID(effective))) {
      size = shifted->GetBufferSizeFor(decimatedWidth, decimatedHeight);
      // This descriptor served one calculation and is freed at once; m_pixelTypeObject keeps
      // describing the configured type.
      delete shifted;
    }
  }
  g.SetImageSize(size);
  return QV_RESULT_OK;
}

uint32_t QvCameraInterface::UpdateToCamera(bool flag) const {
  // Exceptions thrown while pushing or saving end here and become result codes, so a caller needs
  // to look at the return value alone.
  try {
    // The push comes first, so SaveConfig runs on a grabber that has been given the current
    // settings. A failed push is returned without saving.
    const uint32_t r = InternalUpdate(flag);
    if (r != QV_RESULT_OK) return r;
    // For a multicast slave the grabber object is updated but SaveConfig is not called, and this
    // counts as success.
    if (GetGrabber().IsMulticastSlave()) return QV_RESULT_OK;
    return GetGrabber().SaveConfig();
  } catch (const QvErrorInfo& e) {
    return SetErrorInfo(e);
  } catch (...) {
    // An exception of unknown type carries no details that can be read here, so errno goes along
    // as the system code.
    return SetErrorInfo("Unexpected Exception", QV_RESULT_UNEXPECTED_EXCEPTION, kSource, __LINE__,
                        static_cast<uint32_t>(errno));
  }
}
