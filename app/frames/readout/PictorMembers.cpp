/*
 * Turns access by member name into functions that either return a value or throw. Calls, reads and
 * writes go through LateBound; when it reports failure, Raise builds the vb::VbError from the
 * message and the control's last error code.
 */
#include "readout/PictorMembers.h"

#include "AutomationObject.h"
#include "ComponentFactory.h"
#include "vb/VbError.h"

namespace {

constexpr int32_t kNoSuchMember = 438;  // "Object doesn't support this property or method"
constexpr uint32_t kAutomationFacility = 0x800A0000u;

}  // namespace

PictorMembers::PictorMembers(QObject* control) : m_control(control) {}

void PictorMembers::Raise(const QString& message) const {
  int32_t number = kNoSuchMember;
  if (auto* automation = qobject_cast<qv::platform::AutomationObject*>(m_control.data())) {
    const uint32_t code = automation->LastErrorCode();
    // 0x800A01B6 is cut to its low 16 bits, 438; a code such as 0x80020003 is kept whole and
    // becomes a negative number. Without a code, 438 stands.
    if (code != 0) number = (code & 0xFFFF0000u) == kAutomationFacility ? static_cast<int32_t>(code & 0xFFFFu)
                                                                        : static_cast<int32_t>(code);
  }
  throw vb::VbError(number, message.toStdString());
}

QVariant PictorMembers::CallByReference(const char* member, QVariantList& arguments) const {
  QVariant result;
  QString message;
  if (!qv::platform::LateBound::Call(m_control.data(), QLatin1String(member), arguments, &result, &message))
    Raise(message);
  return result;
}

// The list is this function's own copy, so values the control writes into it are dropped.
QVariant PictorMembers::Call(const char* member, QVariantList arguments) const {
  return CallByReference(member, arguments);
}

QVariant PictorMembers::Get(const char* property) const {
  QVariant value;
  QString message;
  if (!qv::platform::LateBound::Get(m_control.data(), QLatin1String(property), value, &message)) Raise(message);
  return value;
}

void PictorMembers::Set(const char* property, const QVariant& value) {
  QString message;
  if (!qv::platform::LateBound::Set(m_control.data(), QLatin1String(property), value, &message)) Raise(message);
}
