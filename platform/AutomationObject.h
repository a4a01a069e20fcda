#pragma once

// What a control or component that raises automation errors offers its
// hosts: the error record of its last raising member (code and description;
// code 0 when none was raised since the record was cleared). A member that
// raises sets the record and returns at once; the host, or LateBound on its
// behalf, clears it before a call and reads it after. Implementations run
// on their host's thread; not locked.

#include <QObject>
#include <QString>
#include <QtPlugin>
#include <cstdint>

namespace qv::platform {

class AutomationObject {
 public:
  virtual ~AutomationObject() = default;
  virtual uint32_t LastErrorCode() const = 0;
  virtual QString LastErrorDescription() const = 0;
  virtual void ClearLastError() = 0;
};

}  // namespace qv::platform

#define QvAutomationObject_iid "dravenor.qv.AutomationObject/1.0"
Q_DECLARE_INTERFACE(qv::platform::AutomationObject, QvAutomationObject_iid)
