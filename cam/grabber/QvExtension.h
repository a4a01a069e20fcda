#pragma once

// A grabber extension: a named block of settings that lives in one register
// of the interface and is kept, field by field, on the host. The accessors of
// a derived class only copy fields; QvGrabber::SetExtension writes the block
// through Save and QvGrabber::GetExtension fills it through Load. No lock:
// the caller owns the object and uses it from one thread at a time.

#include <string>

#include "QvErrorInterface.h"
#include "QvExport.h"

class QvGrabber;

class QV_EXPORT QvExtension : public QvErrorInterface {
 public:
  explicit QvExtension(const std::string& name);
  ~QvExtension() override;

  virtual const std::string& GetName() const;
  // Fills the fields from the device behind the grabber.
  virtual uint32_t Load(QvGrabber& grabber) = 0;
  // Writes the fields to the device behind the grabber.
  virtual uint32_t Save(QvGrabber& grabber) const = 0;

 private:
  std::string m_name;
};
