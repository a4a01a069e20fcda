#pragma once

// The camera type of cameras on the interface's Camera Link input and of the
// Kelpie receiver: a camera model on the Camera Link limits that adds the
// interface's Camera Link control settings. They live in a
// QvCameraLinkExtension the camera holds, reach the Camera Link control
// register at every push to the grabber, and are readable and writable as
// camera parameters. A derived type can lock each setting against change.
// No lock of its own: a camera is used by one thread at a time.

#include <cstdint>
#include <list>
#include <string>

#include "QvCameraCreator.h"
#include "QvCameraInterface.h"
#include "QvCameraLinkExtension.h"
#include "QvExport.h"

namespace qv::cam {
struct ControlNames;
}

class QV_EXPORT QvCameraLink : public QvCameraInterface {
 public:
  enum SerialSelectFunction : uint32_t { SERIAL_SELECT_UNUSED = 0, SERIAL_SELECT_UART0 = 1 };

  // The Camera Link limits, every setting changeable, the control settings
  // loaded from the device.
  explicit QvCameraLink(QvGrabber* grabber);
  ~QvCameraLink() override;

  virtual uint32_t SetDataValidEnabled(bool enabled);
  virtual uint32_t GetDataValidEnabled(bool& enabled) const;
  virtual uint32_t SetSerialSelectFunction(const SerialSelectFunction& function);
  virtual uint32_t GetSerialSelectFunction(SerialSelectFunction& function) const;
  // A true polarity means active low.
  virtual uint32_t SetDataValidPolarity(bool low);
  virtual uint32_t GetDataValidPolarity(bool& low) const;
  virtual uint32_t SetLineValidPolarity(bool low);
  virtual uint32_t GetLineValidPolarity(bool& low) const;
  virtual uint32_t SetFrameValidPolarity(bool low);
  virtual uint32_t GetFrameValidPolarity(bool& low) const;
  // True: edge sensitive; false: level sensitive.
  virtual uint32_t SetLineValidEdgeSensitive(bool edge);
  virtual uint32_t GetLineValidEdgeSensitive(bool& edge) const;
  virtual uint32_t SetFrameValidEdgeSensitive(bool edge);
  virtual uint32_t GetFrameValidEdgeSensitive(bool& edge) const;
  // `fresh` reads the register through the camera's grabber first.
  virtual uint32_t GetClockPresence(bool& present, bool fresh) const;
  virtual uint32_t SetFrameValidFunctionSelect(uint8_t function);
  virtual uint32_t GetFrameValidFunctionSelect(uint8_t& function) const;
  virtual uint32_t SetLineValidFunctionSelect(uint8_t function);
  virtual uint32_t GetLineValidFunctionSelect(uint8_t& function) const;

  uint32_t SetPixelType(const uint32_t& pixelType) override;
  // Two taps are refused for grey 14, grey 16 and YUV 8.
  uint32_t SetTapQuantity(uint8_t taps) override;
  using QvCameraInterface::GetParameter;
  using QvCameraInterface::SetParameter;
  uint32_t SetParameter(const std::string& name, unsigned char value) override;
  uint32_t SetParameter(const std::string& name, bool value) override;
  uint32_t GetParameter(const std::string& name, unsigned char& value) const override;
  uint32_t GetParameter(const std::string& name, bool& value) const override;

  // Appends (1,0), (15,0), then (6,n), (19,n) for n = 0 to 255.
  static uint32_t GetSupportedModules(std::list<uint32_t>& ids);

  // The Camera Link page of the configuration dialog (pages/QvCameraLinkDialog.cpp).
  uint32_t OnApply(void* page) override;

 protected:
  uint32_t AddPropertyPage(void* sheet) override;
  // For derived types: the limits, each setting's initial value and whether
  // it may change, and the serial free-form flag.
  QvCameraLink(QvGrabber* grabber, const QvCameraLimits& limits, bool dataValidEnabled, bool dataValidEnabledChangeable,
               const SerialSelectFunction& serialSelect, bool serialSelectChangeable, bool dataValidPolarity,
               bool dataValidPolarityChangeable, bool lineValidPolarity, bool lineValidPolarityChangeable,
               bool frameValidPolarity, bool frameValidPolarityChangeable, bool lineValidEdge,
               bool lineValidEdgeChangeable, bool frameValidEdge, bool frameValidEdgeChangeable, bool serialFreeForm,
               uint8_t frameValidFunction, bool frameValidFunctionChangeable, uint8_t lineValidFunction,
               bool lineValidFunctionChangeable);

  uint32_t InternalUpdate(bool flag) const override;
  // The camera model's sections, then "camera_link" below the "camera"
  // element; loading goes through this type's setters and their locks.
  uint32_t InternalSave(QvXMLDocument& document) const override;
  uint32_t InternalLoad(QvXMLDocument& document) override;
  // Declares the ten control parameters under the given names.
  void DeclareControlParameters(const qv::cam::ControlNames& names);

  // The control settings (the clock presence of the last read included).
  mutable QvCameraLinkExtension m_control;

 private:
  // Construction after the base: parameters, then the settings from the device.
  bool Prepare();
  // The lock rule: a change of a locked setting is refused with `message`.
  uint32_t Locked(bool changes, bool changeable, const char* message, uint32_t line) const;

  bool m_dataValidEnabledChangeable = true;
  bool m_serialSelectChangeable = true;
  bool m_dataValidPolarityChangeable = true;
  bool m_lineValidPolarityChangeable = true;
  bool m_frameValidPolarityChangeable = true;
  bool m_lineValidEdgeChangeable = true;
  bool m_frameValidEdgeChangeable = true;
  bool m_frameValidFunctionChangeable = true;
  bool m_lineValidFunctionChangeable = true;
  bool m_serialFreeFormFlag = true;

 protected:
  // The Camera Link page the configuration dialog added last.
  void* m_cameraLinkPage = nullptr;
};

// The creator of the Camera Link type: "Standard CameraLink Camera" and
// "Kelpie Receiver".
struct QV_EXPORT QvCameraLinkCreator : QvCameraCreator {
  QvCameraLinkCreator();
  QvCameraInterface* Create(QvGrabber* grabber) override;
};
