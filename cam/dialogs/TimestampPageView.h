#pragma once

// The view of "Timestamp" (QvTimestampPage): the counter's source and
// granularity, its running value (at the start and every 200 ms from the
// first activation), the broadcast choice, and the set and clear events,
// whose inputs are enabled only for "Rising edge input signal". UI thread
// only.

#include "CameraPageView.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTimer;
class QvTimestampPage;

class TimestampPageView : public CameraPageView {
  Q_OBJECT

 public:
  TimestampPageView(QvTimestampPage& model, const CameraDialogContext& context);

  void OnTimer();

 protected:
  void OnInitDialog() override;
  bool OnSetActive() override;
  bool Exchange(bool save) override;
  bool Apply() override;
  bool HasHelp(uint32_t) const override { return false; }

 private:
  void UpdateEnabling();
  void OnChanged();

  QvTimestampPage& page_;
  QComboBox* source_;
  QComboBox* granularity_;
  QLineEdit* current_;
  QCheckBox* broadcast_;
  QComboBox* setMode_;
  QComboBox* setInput_;
  QLineEdit* setValue_;
  QComboBox* clearMode_;
  QComboBox* clearInput_;
  QTimer* timer_;
};
