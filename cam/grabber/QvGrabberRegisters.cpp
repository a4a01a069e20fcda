// The six grabber registers of the interface: their layout, the write after a
// reset and the read-back that adopts what the interface holds.

#include "QvErrorInfo.h"
#include "QvGrabber.h"
#include "QvResultCode.h"

namespace {

// Translates the grabber's settings into six register values and back. BuildRegisters packs the
// settings without touching the device; WriteSettingsToDevice sends the result, and RegistersFit
// uses it to test whether the multiplied width and offset fit their fields. ReadSettingsFromDevice
// undoes the packing, including the multiplication of the width for RGB, which it recognises by
// the image size register. Packing and unpacking must change together, or settings no longer
// survive a write followed by a read.
constexpr const char* kSource = "QvGrabber";

// Register addresses.
constexpr uint32_t REG_IMAGE_SIZE = 0x0C;
constexpr uint32_t REG_GEOMETRY_X = 0x10;
constexpr uint32_t REG_GEOMETRY_Y = 0x14;
constexpr uint32_t REG_IMAGE_FORMAT = 0x18;
constexpr uint32_t REG_WATER_LEVEL = 0x30;
constexpr uint32_t REG_DATA_MAPPING = 0x40;

constexpr uint32_t kWidthMask = 0x3FFF;   // bits 0-13 of the geometry registers
constexpr uint32_t kOffsetMask = 0x7FFF;  // bits 16-30

// Pixel width codes (bits 20-22 of REG_IMAGE_FORMAT) by bits per pixel.
constexpr uint16_t kCodeWidths[7] = {8, 10, 12, 14, 16, 20, 24};

// The code is the index in the table, so a depth of 12 gives 2. A depth that is not listed, such
// as 9, returns false and leaves the code untouched.
bool PixelWidthCode(uint16_t depth, uint32_t& code) {
  for (uint32_t c = 0; c < 7; ++c) {
    if (kCodeWidths[c] == depth) {
      code = c;
      return true;
    }
  }
  return false;
}

// Rounds up to whole bytes: 8 bits take 1, 10 to 16 bits take 2, and 24 bits take 3.
uint32_t BytesPerSample(uint16_t depth) { return (depth + 7u) / 8u; }

// Division rounded up, as in 5 by 2 giving 3. The divisor must not be 0, which holds for
// decimations read from the registers, since these are 1 to 16.
uint32_t Ceil(uint32_t value, uint32_t divisor) { return (value + divisor - 1) / divisor; }

}  // namespace

// The register values as about to be written; the multiplied width and offset
// before they are cut to their fields.
struct QvGrabber::RegisterImage {
  uint32_t imageSize = 0;
  uint32_t geometryX = 0;
  uint32_t geometryY = 0;
  uint32_t imageFormat = 0;
  uint32_t waterLevel = 0;
  uint32_t dataMapping = 0;
  // Kept uncut and in 64 bits, so RegistersFit can still see an overflow that the register value
  // has lost.
  uint64_t scaledWidth = 0;
  uint64_t scaledOffset = 0;
};

// Throws for a pixel depth without a code, so callers get either a complete set of values or none.
QvGrabber::RegisterImage QvGrabber::BuildRegisters() const {
  const ExtendedSettings e = Extended();
  RegisterImage image;
  image.imageSize = ComputeImageSize();
  uint32_t code = 0;
  if (!PixelWidthCode(m_pixelDepth, code)) {
    throw QvErrorInfo("Invalid pixel width", QV_RESULT_INVALID_ARGUMENT, kSource, __LINE__, 0);
  }
  // Decimations, blocks and taps are stored less one, so that 4 bits hold 1 to 16. A horizontal
  // decimation of 2 becomes 1 in bits 8-11, or 0x100. The masks keep a value too large for its
  // field out of the neighbouring ones.
  image.imageFormat = ((m_decimationY - 1u) & 0xF) | ((e.decimationBlockY - 1u) & 0x3) << 6 |
                      ((m_decimationX - 1u) & 0xF) << 8 | ((e.decimationBlockX - 1u) & 0x3) << 14 |
                      ((m_tapQuantity - 1u) & 0x7) << 16 | code << 20 | uint32_t{m_rgbEnabled} << 23 |
                      uint32_t{m_lineScan} << 24 | uint32_t{m_normalized} << 25 | uint32_t{m_interlaced} << 26 |
                      uint32_t{m_packed} << 27 | (m_interlacedFieldMode & 0x3u) << 28 |
                      uint32_t{e.imageSequenceInData} << 31;
  // Zero in the register stands for an undefined size, and the read-back takes it that way.
  uint32_t width = e.undefinedSizeX ? 0 : (m_sizeX & kWidthMask);
  uint32_t offsetX = m_offsetX & kOffsetMask;
  const uint32_t height = e.undefinedSizeY ? 0 : (m_sizeY & kWidthMask);
  const uint32_t offsetY = m_offsetY & kOffsetMask;
  image.scaledWidth = width;
  image.scaledOffset = offsetX;
  if (width != 0 && height != 0) {
    // Samples per pixel: RGB images count 3 or 4 samples for each pixel.
    const uint32_t n = image.imageSize / height / width / BytesPerSample(m_pixelDepth);
    if (n > 1) {
      image.scaledWidth = uint64_t{n} * width;
      image.scaledOffset = uint64_t{n} * offsetX;
      // Keeps the low 14 bits: 6000 pixels times 3 is 18000, which leaves 1616 in the register
      // while scaledWidth still holds 18000.
      width = static_cast<uint32_t>(image.scaledWidth % (kWidthMask + 1));
      offsetX = static_cast<uint32_t>(image.scaledOffset % (kOffsetMask + 1));
    }
  }
  image.geometryX = width | offsetX << 16;
  image.geometryY = height | offsetY << 16;
  image.waterLevel = e.waterLevel & 0x3u;
  // The shift is stored halved, so 0, 2, 4 and 6 become 0 to 3. A shift of 4 with inversion on and
  // port mapping 3 gives 2 + 16 + 96 = 0x72.
  image.dataMapping = ((e.pixelShifting / 2u) & 0x3) | uint32_t{e.pixelInversion} << 4 | (e.portMapping & 0x7u) << 5;
  return image;
}

bool QvGrabber::RegistersFit() const {
  try {
    const RegisterImage image = BuildRegisters();
    return image.scaledWidth <= kWidthMask && image.scaledOffset <= kOffsetMask;
  } catch (const QvErrorInfo&) {
    // A depth without a code is not a question of fit; it is left to WriteSettingsToDevice, which
    // throws for it.
    return true;
  }
}

void QvGrabber::WriteSettingsToDevice() {
  if (!IsConnected()) throw QvErrorInfo("Grabber is not connected", QV_RESULT_NOT_CONNECTED, kSource, __LINE__, 0);
  if (IsMulticastSlave()) return;
  // Built before the first write, so an invalid depth throws while the registers are still
  // unchanged.
  const RegisterImage image = BuildRegisters();
  const std::pair<uint32_t, uint32_t> writes[6] = {
      {REG_IMAGE_SIZE, image.imageSize},     {REG_GEOMETRY_X, image.geometryX},   {REG_GEOMETRY_Y, image.geometryY},
      {REG_IMAGE_FORMAT, image.imageFormat}, {REG_WATER_LEVEL, image.waterLevel}, {REG_DATA_MAPPING, image.dataMapping},
  };
  QvErrorInfo failure;
  for (const auto& [address, value] : writes) {
    // The first failure ends the loop, and registers written before it keep their new values.
    if (m_device->WriteRegisters(address, &value, 1, 0) != QV_RESULT_OK) {
      m_device->GetErrorInfo(&failure);
      throw failure;
    }
  }
  if (m_device->SetDataGenEnable(m_imageGenerator) != QV_RESULT_OK) {
    m_device->GetErrorInfo(&failure);
    throw failure;
  }
}

void QvGrabber::ReadSettingsFromDevice() {
  if (!IsConnected()) throw QvErrorInfo("Grabber is not connected", QV_RESULT_NOT_CONNECTED, kSource, __LINE__, 0);
  const uint32_t addresses[6] = {REG_IMAGE_SIZE,   REG_GEOMETRY_X,  REG_GEOMETRY_Y,
                                 REG_IMAGE_FORMAT, REG_WATER_LEVEL, REG_DATA_MAPPING};
  uint32_t v[6] = {};
  // All six are read before any setting changes, so a failed read throws with the old settings
  // intact.
  for (int i = 0; i < 6; ++i) {
    if (m_device->ReadRegisters(addresses[i], &v[i], 1, 0) != QV_RESULT_OK) {
      QvErrorInfo failure;
      m_device->GetErrorInfo(&failure);
      throw failure;
    }
  }
  const uint32_t format = v[3];
  uint32_t width = v[1] & kWidthMask;
  uint32_t offsetX = (v[1] >> 16) & kOffsetMask;
  const uint32_t height = v[2] & kWidthMask;
  const uint32_t offsetY = (v[2] >> 16) & kOffsetMask;
  const uint16_t decimationX = static_cast<uint16_t>(((format >> 8) & 0xF) + 1);
  const uint16_t decimationY = static_cast<uint16_t>((format & 0xF) + 1);
  const uint16_t taps = static_cast<uint16_t>(((format >> 16) & 0x7) + 1);
  const bool rgb = (format >> 23) & 1;
  const uint32_t code = (format >> 20) & 0x7;
  // Code 7 names no width: the depth stays.
  const uint16_t depth = code < 7 ? kCodeWidths[code] : m_pixelDepth;

  // The samples per pixel of the format read: RGB at 8 or 10 bits counts 3
  // for one tap, else 4. The width was scaled only when it divides and the
  // image size register holds that format's size for the divided width.
  if (width != 0 && height != 0 && rgb && (depth == 8 || depth == 10)) {
    const uint32_t n = taps == 1 ? 3 : 4;
    if (width % n == 0) {
      // A register width of 1920 by 480 lines, RGB at 8 bits, one tap and no decimation gives 640
      // * 480 = 307200 pixels and an expected size of 921600. If the size register holds just
      // that, the width becomes 640 and an offset of 300 becomes 100; otherwise both stay as read.
      const uint32_t pixels = Ceil(width / n, decimationX) * Ceil(height, decimationY);
      const uint32_t expected = pixels * n * BytesPerSample(depth);
      if (v[0] == expected) {
        width /= n;
        offsetX /= n;
      }
    }
  }

  m_decimationX = decimationX;
  m_decimationY = decimationY;
  UpdateExtended([&](ExtendedSettings& e) {
    e.decimationBlockX = static_cast<uint16_t>(((format >> 14) & 0x3) + 1);
    e.decimationBlockY = static_cast<uint16_t>(((format >> 6) & 0x3) + 1);
    e.imageSequenceInData = (format >> 31) & 1;
    // Uses the width after the division above. A zero only marks the size as undefined; the size
    // members further down keep their last value.
    e.undefinedSizeX = width == 0;
    e.undefinedSizeY = height == 0;
  });
  m_lineScan = (format >> 24) & 1;
  m_offsetY = static_cast<uint16_t>(offsetY);
  m_offsetX = static_cast<uint16_t>(offsetX);
  m_rgbEnabled = rgb;
  m_pixelDepth = depth;
  if (width != 0) m_sizeX = static_cast<uint16_t>(width);
  if (height != 0) m_sizeY = static_cast<uint16_t>(height);
  m_tapQuantity = taps;
  m_normalized = (format >> 25) & 1;
  m_interlaced = (format >> 26) & 1;
  m_interlacedFieldMode = static_cast<uint8_t>((format >> 28) & 0x3);
  m_packed = (format >> 27) & 1;
  SetWaterLevel(static_cast<uint8_t>(v[4] & 0x3));
  SetPixelShifting(static_cast<uint8_t>((v[5] & 0x3) * 2));
  SetPixelInversion((v[5] >> 4) & 1);
  SetPortMapping(static_cast<uint8_t>((v[5] >> 5) & 0x7));
}
