// The Camera Link and LVDS camera types' part of the configuration dialog:
// their page after the base pages, and its apply.

#include <cerrno>

#include "QvCameraLVDS.h"
#include "QvCameraLink.h"
#include "QvCameraLinkPage.h"
#include "QvGrabber.h"
#include "QvPropertySheet.h"
#include "QvResultCode.h"

// Copies the camera's current settings into a new page and adds it to the sheet once the base
// class has added its own pages. If the base class fails, no page is created and errno goes into
// the error info.
uint32_t QvCameraLink::AddPropertyPage(void* sheetPointer) {
  if (QvCameraInterface::AddPropertyPage(sheetPointer) != 0) {
    return SetErrorInfo("Could not setup configuration dialog", QV_RESULT_UNKNOWN_ERROR, "QvCameraLink", __LINE__,
                        static_cast<uint32_t>(errno));
  }
  auto* page = new QvCameraLinkPage(this);
  // The starting values here and for the serial select are what the page shows if the getter
  // writes nothing.
  ImageType type = IMAGE_TYPE_AREA_SCAN;
  GetImageType(type);
  page->m_lineScan = type == IMAGE_TYPE_LINE_SCAN;
  SerialSelectFunction serial = SERIAL_SELECT_UART0;
  GetSerialSelectFunction(serial);
  page->m_serialSelect = static_cast<int32_t>(serial);
  bool flag = false;
  GetDataValidEnabled(flag);
  page->m_dataValidEnabled = flag;
  GetDataValidPolarity(flag);
  page->m_dataValidLowPolarity = flag;
  GetLineValidPolarity(flag);
  page->m_lineValidLowPolarity = flag;
  GetFrameValidPolarity(flag);
  page->m_frameValidLowPolarity = flag;
  GetLineValidEdgeSensitive(flag);
  page->m_lineValidEdgeSensitive = flag;
  GetFrameValidEdgeSensitive(flag);
  page->m_frameValidEdgeSensitive = flag;
  uint8_t function = 0;
  GetFrameValidFunctionSelect(function);
  page->m_frameValidFunction = function;
  GetLineValidFunctionSelect(function);
  page->m_lineValidFunction = function;
  GetClockPresence(flag, false);
  page->m_clockDetected = flag;
  m_control.GetGPIOOutputEnabled(flag);
  page->m_gpioOutputs = flag;
  // The camera says what may change and the page stores the opposite. OnApply consults the serial
  // select, data valid, polarity and edge flags to leave out the setters of fixed settings.
  page->m_serialSelectFixed = !m_serialSelectChangeable;
  page->m_dataValidEnabledFixed = !m_dataValidEnabledChangeable;
  page->m_dataValidPolarityFixed = !m_dataValidPolarityChangeable;
  page->m_lineValidPolarityFixed = !m_lineValidPolarityChangeable;
  page->m_frameValidPolarityFixed = !m_frameValidPolarityChangeable;
  page->m_lineValidEdgeFixed = !m_lineValidEdgeChangeable;
  page->m_frameValidEdgeFixed = !m_frameValidEdgeChangeable;
  page->m_frameValidFunctionFixed = !m_frameValidFunctionChangeable;
  page->m_lineValidFunctionFixed = !m_lineValidFunctionChangeable;
  static_cast<QvPropertySheet*>(sheetPointer)->AddPage(page);
  // Remembered so that OnApply can tell this page from the base class's pages by its address.
  m_cameraLinkPage = page;
  return QV_RESULT_OK;
}

// Writes the page's fields back to the camera. Any other page goes to the base class, and so does
// null, which must be tested by itself because it would match m_cameraLinkPage while that is null.
uint32_t QvCameraLink::OnApply(void* pagePointer) {
  if (pagePointer == nullptr || pagePointer != m_cameraLinkPage) return QvCameraInterface::OnApply(pagePointer);
  // On a multicast slave nothing is written to the camera, yet the apply counts as successful.
  if (GetGrabber().IsMulticastSlave()) return QV_RESULT_OK;
  const auto* page = static_cast<const QvCameraLinkPage*>(pagePointer);
  uint32_t result = 0;
  if (!page->m_serialSelectFixed) {
    result = SetSerialSelectFunction(static_cast<SerialSelectFunction>(page->m_serialSelect));
  }
  // A failed serial select skips this step and becomes the returned result; the polarity, edge,
  // function and GPIO steps below run either way and do not alter it.
  if (!page->m_dataValidEnabledFixed && result == 0) result = SetDataValidEnabled(page->m_dataValidEnabled != 0);
  if (!page->m_dataValidPolarityFixed) SetDataValidPolarity(page->m_dataValidLowPolarity != 0);
  if (!page->m_lineValidPolarityFixed) SetLineValidPolarity(page->m_lineValidLowPolarity != 0);
  if (!page->m_frameValidPolarityFixed) SetFrameValidPolarity(page->m_frameValidLowPolarity != 0);
  if (!page->m_lineValidEdgeFixed) SetLineValidEdgeSensitive(page->m_lineValidEdgeSensitive != 0);
  if (!page->m_frameValidEdgeFixed) SetFrameValidEdgeSensitive(page->m_frameValidEdgeSensitive != 0);
  SetFrameValidFunctionSelect(static_cast<uint8_t>(page->m_frameValidFunction));
  SetLineValidFunctionSelect(static_cast<uint8_t>(page->m_lineValidFunction));
  m_control.SetGPIOOutputEnabled(page->m_gpioOutputs != 0);
  return result;
}

uint32_t QvCameraLVDS::AddPropertyPage(void* sheet) {
  // Must come before the base call, since the QvCameraLinkPage constructor run inside it takes the
  // template registered for this camera.
  RegisterCameraLinkPageTemplate(this, QvCameraLinkPage::LVDS_TEMPLATE);
  return QvCameraLink::AddPropertyPage(sheet);
}
