/*
 * Carries the dialog's calls to the area control by member name and the control's events back to
 * the dialog's handlers. Calls and property writes go through Call, CallByReference and Set, which
 * turn a failure into a VbError by way of Raise. Structures and lists travel as QVariant values.
 * The events are connected once, in the constructor, and pass straight on to the form, which must
 * therefore outlive this object.
 */
#include "glintra/LateBoundGlintraHost.h"

#include <QMetaMethod>
#include <QStringList>
#include <QWidget>

#include "AutomationObject.h"
#include "ComponentFactory.h"
#include "dialogs/TriggerForm.h"
#include "vb/VbError.h"

namespace {

// The Visual Basic error for a missing member, used where the control gives no error code of its
// own.
constexpr int32_t kNoSuchMember = 438;
const char* const kNoSuchMemberText = "Object doesn't support this property or method";
constexpr uint32_t kAutomationFacility = 0x800A0000u;

}  // namespace

LateBoundGlintraHost::LateBoundGlintraHost(QWidget* control, TriggerForm& form) : m_control(control), m_form(form) {
  // Registered before the first call, since the settings and the scan field are passed inside
  // QVariants.
  RegisterGlintraTypes();
  Connect("RegionOfInterestChanged(short,short,short,short)", "OnRegionOfInterestChanged(short,short,short,short)");
  Connect("ThresholdValueChanged(short)", "OnThresholdValueChanged(short)");
  Connect("ReleaseConditionChanged(short)", "OnReleaseConditionChanged(short)");
  Connect("StoreReferenceImageNow()", "OnStoreReferenceImageNow()");
}

void LateBoundGlintraHost::Connect(const char* signal, const char* slot) {
  if (m_control.isNull()) return;
  const QMetaObject* source = m_control->metaObject();
  const int signalIndex = source->indexOfSignal(QMetaObject::normalizedSignature(signal));
  // A control without this signal is left unconnected and no error is raised; the other events can
  // still be connected.
  if (signalIndex < 0) return;
  const int slotIndex = metaObject()->indexOfSlot(QMetaObject::normalizedSignature(slot));
  connect(m_control.data(), source->method(signalIndex), this, metaObject()->method(slotIndex));
}

void LateBoundGlintraHost::Raise(const QString& message) const {
  int32_t number = kNoSuchMember;
  std::string text = kNoSuchMemberText;
  // A control that is gone or is no automation object gives null here, so the error stays 438.
  if (auto* automation = qobject_cast<qv::platform::AutomationObject*>(m_control.data())) {
    const uint32_t code = automation->LastErrorCode();
    if (code != 0) {
      // Codes of the automation facility carry the Visual Basic number in their low 16 bits:
      // 0x800A01B6 becomes 438. Another code, such as 0x80070005, is passed on whole as a signed
      // number.
      number = (code & 0xFFFF0000u) == kAutomationFacility ? int32_t(code & 0xFFFFu) : int32_t(code);
      text = message.toStdString();
    }
  }
  throw vb::VbError(number, text);
}

// The arguments are a copy here, so what the control writes into them is lost; RequestBuffer uses
// CallByReference for that reason.
QVariant LateBoundGlintraHost::Call(const char* member, QVariantList arguments) {
  return CallByReference(member, arguments);
}

QVariant LateBoundGlintraHost::CallByReference(const char* member, QVariantList& arguments) {
  QVariant result;
  QString message;
  if (!qv::platform::LateBound::Call(m_control.data(), QLatin1String(member), arguments, &result, &message))
    Raise(message);
  return result;
}

void LateBoundGlintraHost::Set(const char* property, const QVariant& value) {
  QString message;
  if (!qv::platform::LateBound::Set(m_control.data(), QLatin1String(property), value, &message)) Raise(message);
}

void LateBoundGlintraHost::SetReleaseConditionMethode(int32_t method) { Set("ReleaseConditionMethode", method); }

void LateBoundGlintraHost::SetCameraScanField(const CameraScanField& scan) {
  Call("SetCameraScanField", {QVariant::fromValue(scan)});
}

void LateBoundGlintraHost::SetGTMaximumArea(int32_t area) { Set("GTMaximumArea", area); }

void LateBoundGlintraHost::SetGTMaximumHeight(int16_t height) { Set("GTMaximumHeight", height); }

int32_t LateBoundGlintraHost::SetGlintraSettings(const GlintraSettings& settings) {
  return Call("SetGlintraSettings", {QVariant::fromValue(settings)}).toInt();
}

GlintraSettings LateBoundGlintraHost::GetGlintraSettings() {
  const QVariant result = Call("GetGlintraSettings", {});
  // An answer of another type is reported as error 13 instead of being turned into default
  // settings, which the dialog would store as parameters.
  if (!result.canConvert<GlintraSettings>()) throw vb::VbError(13, "Type mismatch");
  return result.value<GlintraSettings>();
}

void LateBoundGlintraHost::SetMinimumThreshold(int16_t threshold) { Set("MinimumThreshold", threshold); }

int32_t LateBoundGlintraHost::SetIGlintraControlText(const std::vector<std::string>& texts, int16_t offset) {
  QStringList list;
  for (const std::string& text : texts) list << QString::fromStdString(text);
  return Call("SetIGlintraControlText", {list, offset}).toInt();
}

void LateBoundGlintraHost::RequestBuffer(intptr_t& address, int32_t& size) {
  // Both arguments are by reference: the control writes them.
  QVariantList arguments{QVariant::fromValue(qintptr(0)), 0};
  CallByReference("RequestBuffer", arguments);
  // Read from the list after the call, because the control's values are in its elements. A failed
  // call throws before this, leaving the caller's address and size as they were.
  address = intptr_t(arguments[0].toLongLong());
  size = arguments[1].toInt();
}

int32_t LateBoundGlintraHost::PixelBufferFilled(int32_t state) { return Call("PixelBufferFilled", {state}).toInt(); }

void LateBoundGlintraHost::OnRegionOfInterestChanged(short int_Left, short int_Top, short int_Width, short int_Height) {
  m_form.IGlintraControl1_RegionOfInterestChanged(int_Left, int_Top, int_Width, int_Height);
}

void LateBoundGlintraHost::OnThresholdValueChanged(short int_ThresholdValue) {
  m_form.IGlintraControl1_ThresholdValueChanged(int_ThresholdValue);
}

void LateBoundGlintraHost::OnReleaseConditionChanged(short int_ReleaseCondition) {
  m_form.IGlintraControl1_ReleaseConditionChanged(int_ReleaseCondition);
}

void LateBoundGlintraHost::OnStoreReferenceImageNow() { m_form.IGlintraControl1_StoreReferenceImageNow(); }
