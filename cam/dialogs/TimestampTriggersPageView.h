#pragma once

// The view of "Timestamp Triggers" (QvTimestampTriggersPage): a new
// trigger's mask, counter and value, "&Add" and "&Clear" acting on the
// device at once (failures in an "Error" box), and the FIFO state and
// counters every 200 ms from the first activation. No apply. UI thread
// only.

#include "CameraPageView.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTimer;
class QvTimestampTriggersPage;

class TimestampTriggersPageView : public CameraPageView {
  Q_OBJECT

 public:
  TimestampTriggersPageView(QvTimestampTriggersPage& model, const CameraDialogContext& context);

  void OnAdd();
  void OnClear();
  void OnSpinValue(int direction);
  void OnTimer();

 protected:
  void OnInitDialog() override;
  bool OnSetActive() override;
  bool Exchange(bool save) override;
  bool HasHelp(uint32_t) const override { return false; }

 private:
  void ShowError(const std::string& text);

  QvTimestampTriggersPage& page_;
  QCheckBox* mask_[4];
  QComboBox* counter_;
  QLineEdit* value_;
  QCheckBox* fifoEmpty_;
  QCheckBox* fifoFull_;
  QLineEdit* timestamp_;
  QLineEdit* gpioCounter_;
  QTimer* timer_;
};
