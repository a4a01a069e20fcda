#pragma once

// The view of "Counter" (QvCounterPage): the shown counter's events, clear
// input and compare value, and its running value every 200 ms from the
// page's first activation. UI thread only.

#include "BlockPageView.h"

class QLineEdit;
class QTimer;
class QvCounterPage;

namespace qv::ui {
class UpDown;
}

class CounterPageView : public BlockPageView {
  Q_OBJECT

 public:
  CounterPageView(QvCounterPage& model, const CameraDialogContext& context);

  void OnTimer();

 protected:
  void OnInitDialog() override;
  bool OnSetActive() override;
  bool Exchange(bool save) override;
  bool Apply() override;
  bool HasHelp(uint32_t) const override { return false; }
  uint32_t ShownBlock() const override;
  void SwitchBlock(uint32_t index) override;
  void Changed() override;

 private:
  QvCounterPage& page_;
  QComboBox* upEvent_;
  QComboBox* downEvent_;
  QComboBox* clearEvent_;
  QComboBox* clearInput_;
  QLineEdit* compare_;
  qv::ui::UpDown* compareSpin_;
  QLineEdit* current_;
  QTimer* timer_;
};
