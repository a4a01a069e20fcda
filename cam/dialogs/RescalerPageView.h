#pragma once

// The view of "Rescaler" (QvRescalerPage): granularity, multiplicator,
// divider and input of the shown rescaler, its backup source (enabled with
// "Enabled"), the measured and rescaled frequencies every 500 ms from the
// page's first activation, and "Compute values...". UI thread only.

#include "BlockPageView.h"

class QCheckBox;
class QLineEdit;
class QTimer;
class QvRescalerPage;

namespace qv::ui {
class UpDown;
}

class RescalerPageView : public BlockPageView {
  Q_OBJECT

 public:
  RescalerPageView(QvRescalerPage& model, const CameraDialogContext& context);

  void OnTimer();
  void OnComputeValues();

 protected:
  void OnInitDialog() override;
  bool OnSetActive() override;
  bool Exchange(bool save) override;
  bool Apply() override;
  bool HasHelp(uint32_t id) const override;
  uint32_t ShownBlock() const override;
  void SwitchBlock(uint32_t index) override;
  void Refresh() override;
  void Changed() override;

 private:
  void OnEdited();

  QvRescalerPage& page_;
  QComboBox* granularity_;
  QComboBox* multiplicator_;
  QLineEdit* divider_;
  qv::ui::UpDown* dividerSpin_;
  QComboBox* input_;
  QLineEdit* inputFrequency_;
  QLineEdit* rescaledFrequency_;
  QCheckBox* backupEnabled_;
  QLineEdit* backupWindow_;
  qv::ui::UpDown* backupWindowSpin_;
  QComboBox* backupInput_;
  QTimer* timer_;
};
