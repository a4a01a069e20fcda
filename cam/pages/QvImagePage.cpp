/*
 * Keeps the pixel type choices, derives labels and up-down limits from the undefined-size flags,
 * and checks the window against binning and decimation. One index, m_pixelTypeChoice, links the
 * selected label to its type and tap count, so the choices must be added before one is selected.
 * CheckGeometry only reports a failure; OnOK hands the page to the camera without consulting it,
 * so the check belongs before that call.
 */
#include "QvImagePage.h"

#include <algorithm>

#include "CompareFirmwareVersion.h"
#include "QvCameraInterface.h"
#include "QvGrabber.h"

namespace {

// A divisor the ranges let through as 0 counts as 1.
uint32_t Divisor(uint32_t value) { return std::max<uint32_t>(value, 1); }

// Rounds up, so a partial group still counts: 1001 by 2 gives (1001 + 2 - 1) / 2 = 501.
uint32_t CeilDiv(uint32_t value, uint32_t divisor) { return (value + Divisor(divisor) - 1) / Divisor(divisor); }

}  // namespace

QvImagePage::QvImagePage(QvCameraInterface* camera) : QvPropertyPage(TEMPLATE_ID, "Image Settings", camera) {}

void QvImagePage::AddPixelTypeChoice(const std::string& label, uint32_t pixelType, uint8_t tapCount) {
  // The three lists grow together; an entry missing from one would shift the meaning of every
  // later index.
  m_labels.push_back(label);
  m_pixelTypes.push_back(pixelType);
  m_tapCounts.push_back(tapCount);
}

void QvImagePage::SelectPixelType(uint32_t pixelType, uint8_t tapCount) {
  m_pixelTypeChoice = 0;
  for (size_t i = 0; i < m_pixelTypes.size(); ++i) {
    // Both values must match, because one pixel type may be listed several times with different
    // tap counts.
    if (m_pixelTypes[i] == pixelType && m_tapCounts[i] == tapCount) {
      m_pixelTypeChoice = static_cast<int32_t>(i);
      return;
    }
  }
}

uint32_t QvImagePage::PixelTypeAt(int32_t choice) const {
  // A choice of -1 (nothing selected) or past the end gives 0, which also covers the index 0 that
  // SelectPixelType leaves on an empty list.
  if (choice < 0 || static_cast<size_t>(choice) >= m_pixelTypes.size()) return 0;
  return m_pixelTypes[static_cast<size_t>(choice)];
}

uint32_t QvImagePage::GetSelectedPixelType() const { return PixelTypeAt(m_pixelTypeChoice); }

uint8_t QvImagePage::GetSelectedTapCount() const {
  if (m_pixelTypeChoice < 0 || static_cast<size_t>(m_pixelTypeChoice) >= m_tapCounts.size()) return 0;
  return m_tapCounts[static_cast<size_t>(m_pixelTypeChoice)];
}

bool QvImagePage::UndefinedSizeAvailable(bool known, uint8_t major, uint8_t minor) {
  return known && CompareFirmwareVersion(major, minor, 3, 52) >= 0;
}

bool QvImagePage::DeviceHasUndefinedSize() const {
  uint8_t major = 0, minor = 0;
  const bool known = ReadFirmwareVersion(GetCamera()->GetGrabber().GetDevice(), major, minor);
  return UndefinedSizeAvailable(known, major, minor);
}

uint32_t QvImagePage::WidthSpinMaximum() const { return m_undefinedWidth ? UNDEFINED_SIZE_MAXIMUM : m_width.maximum; }
uint32_t QvImagePage::HeightSpinMaximum() const {
  return m_undefinedHeight ? UNDEFINED_SIZE_MAXIMUM : m_height.maximum;
}
const char* QvImagePage::WidthLabel() const { return m_undefinedWidth ? "Buffer width" : "Width"; }
const char* QvImagePage::HeightLabel() const { return m_undefinedHeight ? "Buffer height" : "Height"; }

std::vector<std::string> QvImagePage::FieldModeItems(uint32_t pixelType) {
  // The same position means different things in the two lists: the plain next field comes last
  // here but first in the other list, so a selected index does not carry over when the interlaced
  // bit changes.
  if (pixelType & PIXEL_TYPE_INTERLACED) {
    return {"Start grabbing on field 0 (according to ITU 656 standard)",
            "Start grabbing on field 1 (according to ITU 656 standard)", "Start grabbing on next field"};
  }
  return {"Grab the next field", "Grab the next field 0 (according to ITU 656 standard)",
          "Grab the next field 1 (according to ITU 656 standard)"};
}

std::optional<QvImagePage::GeometryFailure> QvImagePage::CheckGeometry() const {
  // Sizes are taken after binning and kept to 16 bits: 1280 with binning 2 gives 640, while 65536
  // without binning wraps to 0.
  const uint32_t w = CeilDiv(m_width.value, m_binningX.value) % 65536;
  const uint32_t h = CeilDiv(m_height.value, m_binningY.value) % 65536;
  // The block size matters here only when decimation is in use. For w = 640, blocks of 16 pass,
  // while blocks of 12 leave a remainder of 4 and fail.
  if (m_decimationX.value > 1 && w % Divisor(m_decimationBlockX) != 0) {
    return GeometryFailure{
        "Invalid horizontal decimation block size, size must be divisible by block size (after binning)!", IDC_BLOCK_X};
  }
  if (m_decimationY.value > 1 && h % Divisor(m_decimationBlockY) != 0) {
    return GeometryFailure{
        "Invalid vertical decimation block size, size must be divisible by block size (after binning)!", IDC_BLOCK_Y};
  }
  // Computes the width left after decimation, counted in whole blocks. With w = 640, blocks of 16
  // and decimation 3, q is 40, c is 14 and the width 224 passes; with blocks of 2 and decimation
  // 64, q is 320, c is 5 and the width 10 fails.
  const uint32_t q = w / Divisor(m_decimationBlockX);
  const uint32_t c = CeilDiv(q, m_decimationX.value);
  if ((c * Divisor(m_decimationBlockX)) % 65536 % 4 != 0) {
    return GeometryFailure{"Image width (after binning) must be a multiple of 4!", IDC_WIDTH};
  }
  return std::nullopt;
}

bool QvImagePage::OnOK() { return GetCamera()->OnApply(this) == 0; }
