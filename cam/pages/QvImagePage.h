#pragma once

// The model of "Image Settings" (template 114): the image window, binning,
// decimation and decimation blocks, the pixel type with its tap count, the
// interlaced field mode and the line-scan choice, with their ranges. The
// camera fills it from itself, its grabber and its limits; the rules of the
// up-down ranges, the enabling, the labels, the field-mode items and the
// geometry checks are here. Dialog thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "QvPropertyPage.h"

class QV_EXPORT QvImagePage : public QvPropertyPage {
 public:
  static constexpr uint32_t TEMPLATE_ID = 114;
  static constexpr uint32_t PIXEL_TYPE_INTERLACED = 0x200000;
  static constexpr uint32_t UNDEFINED_SIZE_MAXIMUM = 65535;

  // Control ids: the edits of the eight quantities and the blocks with their
  // up-downs, the labels and the other controls.
  enum : uint32_t {
    IDC_WIDTH = 1016,
    IDC_WIDTH_SPIN = 1004,
    IDC_HEIGHT = 1015,
    IDC_HEIGHT_SPIN = 1006,
    IDC_OFFSET_X = 1013,
    IDC_OFFSET_X_SPIN = 1005,
    IDC_OFFSET_Y = 1014,
    IDC_OFFSET_Y_SPIN = 1007,
    IDC_BINNING_X = 1017,
    IDC_BINNING_X_SPIN = 1010,
    IDC_BINNING_Y = 1018,
    IDC_BINNING_Y_SPIN = 1011,
    IDC_DECIMATION_X = 1019,
    IDC_DECIMATION_X_SPIN = 1012,
    IDC_DECIMATION_Y = 1020,
    IDC_DECIMATION_Y_SPIN = 1021,
    IDC_BLOCK_X = 1022,
    IDC_BLOCK_X_SPIN = 1023,
    IDC_BLOCK_Y = 1024,
    IDC_BLOCK_Y_SPIN = 1025,
    IDC_WIDTH_LABEL = 1163,
    IDC_HEIGHT_LABEL = 1164,
    IDC_UNDEFINED_WIDTH = 1162,
    IDC_UNDEFINED_HEIGHT = 1165,
    IDC_PIXEL_TYPE = 1008,
    IDC_FIELD_MODE = 1088,
    IDC_LINE_SCAN = 1009,
  };

  // One of the quantities with a value and a range.
  struct Quantity {
    uint32_t value = 0;
    uint32_t minimum = 0;
    uint32_t maximum = 0;
  };

  // A failed geometry check: the message and the edit that gets the focus.
  struct GeometryFailure {
    std::string message;
    uint32_t focus = 0;
  };

  explicit QvImagePage(QvCameraInterface* camera);

  void AddPixelTypeChoice(const std::string& label, uint32_t pixelType, uint8_t tapCount);
  // The first choice with the id and tap count; 0 when none.
  void SelectPixelType(uint32_t pixelType, uint8_t tapCount);
  uint32_t GetSelectedPixelType() const;
  uint8_t GetSelectedTapCount() const;
  const std::vector<std::string>& PixelTypeLabels() const { return m_labels; }
  uint32_t PixelTypeAt(int32_t choice) const;

  // "Undefined width" and "Undefined height" exist from firmware 3.52 on
  // (not when the version cannot be read).
  static bool UndefinedSizeAvailable(bool known, uint8_t major, uint8_t minor);
  bool DeviceHasUndefinedSize() const;

  // The up-down range of the width and height: up to 65535 while undefined.
  uint32_t WidthSpinMaximum() const;
  uint32_t HeightSpinMaximum() const;
  const char* WidthLabel() const;
  const char* HeightLabel() const;

  // The field-mode items for a pixel type (its interlaced bit).
  static std::vector<std::string> FieldModeItems(uint32_t pixelType);

  // The checks made when the controls are read, after the ranges.
  std::optional<GeometryFailure> CheckGeometry() const;

  // OK and Apply once the controls are read: the camera applies the page.
  bool OnOK();

  // Fields.
  int32_t m_lineScan = 0;
  int32_t m_pixelTypeChoice = -1;
  int32_t m_fieldModeChoice = -1;
  uint32_t m_decimationBlockX = 0;
  uint32_t m_decimationBlockY = 0;
  int32_t m_undefinedWidth = 0;
  int32_t m_undefinedHeight = 0;
  Quantity m_width, m_height, m_offsetX, m_offsetY, m_binningX, m_binningY, m_decimationX, m_decimationY;
  int32_t m_lineScanFixed = 0;
  bool m_initialised = false;

 private:
  std::vector<std::string> m_labels;
  std::vector<uint32_t> m_pixelTypes;
  std::vector<uint8_t> m_tapCounts;
};
