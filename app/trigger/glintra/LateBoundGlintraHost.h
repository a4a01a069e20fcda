#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>

#include "glintra/GlintraHost.h"

class QWidget;
class TriggerForm;

// The image-trigger area control of the trigger dialog reached as its
// container reaches it: members called by name through the control's
// meta-object (LateBound), a failure thrown as the control's error (its
// automation error, else 438 for a member it lacks, as an older control
// would); and the control's four events, connected by their names, handed
// to the dialog's handlers. A widget without those members or events (the
// stand-in when the control library is missing) fails every call and
// raises nothing. Lives as long as the dialog's widgets; UI thread only.
class LateBoundGlintraHost : public QObject, public GlintraHost {
  Q_OBJECT

 public:
  LateBoundGlintraHost(QWidget* control, TriggerForm& form);

  void SetReleaseConditionMethode(int32_t method) override;
  void SetCameraScanField(const CameraScanField& scan) override;
  void SetGTMaximumArea(int32_t area) override;
  void SetGTMaximumHeight(int16_t height) override;
  int32_t SetGlintraSettings(const GlintraSettings& settings) override;
  GlintraSettings GetGlintraSettings() override;
  void SetMinimumThreshold(int16_t threshold) override;
  int32_t SetIGlintraControlText(const std::vector<std::string>& texts, int16_t offset) override;
  void RequestBuffer(intptr_t& address, int32_t& size) override;
  int32_t PixelBufferFilled(int32_t state) override;

 private slots:
  void OnRegionOfInterestChanged(short int_Left, short int_Top, short int_Width, short int_Height);
  void OnThresholdValueChanged(short int_ThresholdValue);
  void OnReleaseConditionChanged(short int_ReleaseCondition);
  void OnStoreReferenceImageNow();

 private:
  QVariant Call(const char* member, QVariantList arguments);
  QVariant CallByReference(const char* member, QVariantList& arguments);
  void Set(const char* property, const QVariant& value);
  [[noreturn]] void Raise(const QString& message) const;
  void Connect(const char* signal, const char* slot);

  QPointer<QWidget> m_control;
  TriggerForm& m_form;
};
