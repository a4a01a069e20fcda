#pragma once

// The camera type of LVDS cameras: a Camera Link camera with the same
// control settings (in the same register) that adds GPIO output enable and a
// second set of parameter names, "camera_lvds_...", which read and write the
// same values as their "camera_link_..." twins. No lock of its own.

#include <cstdint>
#include <list>
#include <string>

#include "QvCameraCreator.h"
#include "QvCameraLink.h"
#include "QvExport.h"

class QV_EXPORT QvCameraLVDS : public QvCameraLink {
 public:
  explicit QvCameraLVDS(QvGrabber* grabber);
  ~QvCameraLVDS() override;

  // Without a lock rule; always 0.
  virtual uint32_t SetGPIOOutputEnabled(bool enabled);
  virtual uint32_t GetGPIOOutputEnabled(bool& enabled) const;

  using QvCameraLink::GetParameter;
  using QvCameraLink::SetParameter;
  uint32_t SetParameter(const std::string& name, unsigned char value) override;
  uint32_t SetParameter(const std::string& name, bool value) override;
  uint32_t GetParameter(const std::string& name, unsigned char& value) const override;
  uint32_t GetParameter(const std::string& name, bool& value) const override;

  // (9,0), (9,64), (14,0): "LVDS Camera".
  static uint32_t GetSupportedModules(std::list<uint32_t>& ids);
  // (9,1): "LVDS Camera (RS422)".
  static uint32_t GetSupportedModulesRS422(std::list<uint32_t>& ids);

 protected:
  // The LVDS variant of the Camera Link page (pages/QvCameraLinkDialog.cpp).
  uint32_t AddPropertyPage(void* sheet) override;

  // The first seventeen arguments of the Camera Link type's; both function
  // selects 0 and changeable.
  QvCameraLVDS(QvGrabber* grabber, const QvCameraLimits& limits, bool dataValidEnabled, bool dataValidEnabledChangeable,
               const SerialSelectFunction& serialSelect, bool serialSelectChangeable, bool dataValidPolarity,
               bool dataValidPolarityChangeable, bool lineValidPolarity, bool lineValidPolarityChangeable,
               bool frameValidPolarity, bool frameValidPolarityChangeable, bool lineValidEdge,
               bool lineValidEdgeChangeable, bool frameValidEdge, bool frameValidEdgeChangeable, bool serialFreeForm);

  // The camera model's sections, then "camera_lvds" (ten values, GPIO
  // output enable last) in place of "camera_link"; loading sets the control
  // settings directly, without the locks.
  uint32_t InternalSave(QvXMLDocument& document) const override;
  uint32_t InternalLoad(QvXMLDocument& document) override;

 private:
  void DeclareParameters();
};

// The creator of the LVDS types: "LVDS Camera" and "LVDS Camera (RS422)".
struct QV_EXPORT QvCameraLVDSCreator : QvCameraCreator {
  QvCameraLVDSCreator();
  QvCameraInterface* Create(QvGrabber* grabber) override;
};
