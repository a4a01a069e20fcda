#pragma once

// The model of the Camera Link page of a QvCameraLink camera: template 115
// "CameraLink Settings", or 157 "LVDS" for the LVDS types (with the GPIO
// output box). It holds the control-signal settings with, for each, whether
// the camera type keeps it fixed, the camera's line-scan state and its clock
// presence. The camera type fills it and applies it. The template a page is
// made with comes from a process-wide map from camera to template, which the
// LVDS types fill just before the page is made (dialog thread only, no
// lock of its own). Dialog thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "QvPropertyPage.h"

class QvCameraLink;

// The template registered for `camera`: a second registration replaces the
// first. Take returns it and removes it; 115 when none is registered.
QV_EXPORT void RegisterCameraLinkPageTemplate(const void* camera, uint32_t templateId);
QV_EXPORT uint32_t TakeCameraLinkPageTemplate(const void* camera);

class QV_EXPORT QvCameraLinkPage : public QvPropertyPage {
 public:
  static constexpr uint32_t CAMERA_LINK_TEMPLATE = 115;
  static constexpr uint32_t LVDS_TEMPLATE = 157;
  static constexpr uint32_t TIMER_MS = 200;
  enum : uint32_t {
    IDC_SERIAL_SELECT = 1002,
    IDC_DATA_VALID_ENABLED = 1045,
    IDC_DATA_VALID_LOW = 1069,
    IDC_LINE_VALID_LOW = 1070,
    IDC_FRAME_VALID_LOW = 1071,
    IDC_LINE_VALID_EDGE = 1072,
    IDC_FRAME_VALID_EDGE = 1073,
    IDC_CLOCK_DETECTED = 1075,
    IDC_FVAL_FUNCTION = 1081,
    IDC_LVAL_FUNCTION = 1083,
    IDC_GPIO_OUTPUTS = 1084,
  };

  // The template comes from the map (TakeCameraLinkPageTemplate).
  explicit QvCameraLinkPage(QvCameraLink* camera);

  bool IsLVDS() const { return GetTemplateId() == LVDS_TEMPLATE; }
  std::vector<std::string> SerialSelectItems() const;
  std::vector<std::string> FrameValidItems() const;
  std::vector<std::string> LineValidItems() const;
  std::string SignalsGroup() const;
  std::string ControlText() const;

  // A fresh read of the camera's clock.
  bool ReadClockPresence() const;

  // OK and Apply once the controls are read.
  bool OnOK();

  int32_t m_serialSelect = 1;
  int32_t m_dataValidEnabled = 0;
  int32_t m_dataValidLowPolarity = 0;
  int32_t m_frameValidLowPolarity = 0;
  int32_t m_lineValidLowPolarity = 0;
  int32_t m_frameValidEdgeSensitive = 0;
  int32_t m_lineValidEdgeSensitive = 0;
  int32_t m_clockDetected = 0;
  int32_t m_frameValidFunction = -1;
  int32_t m_lineValidFunction = -1;
  int32_t m_gpioOutputs = 0;
  int32_t m_serialSelectFixed = 0;
  int32_t m_dataValidEnabledFixed = 0;
  int32_t m_dataValidPolarityFixed = 0;
  int32_t m_lineValidPolarityFixed = 0;
  int32_t m_frameValidPolarityFixed = 0;
  int32_t m_lineValidEdgeFixed = 0;
  int32_t m_frameValidEdgeFixed = 0;
  int32_t m_frameValidFunctionFixed = 0;
  int32_t m_lineValidFunctionFixed = 0;
  int32_t m_lineScan = 0;

 private:
  QvCameraLink* m_link;
};
