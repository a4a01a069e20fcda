#pragma once

// The view of "Delayer" (QvDelayerPage): the shown delayer's delay (rising
// edges of the reference), reference and input. UI thread only.

#include "BlockPageView.h"

class QLineEdit;
class QvDelayerPage;

namespace qv::ui {
class UpDown;
}

class DelayerPageView : public BlockPageView {
  Q_OBJECT

 public:
  DelayerPageView(QvDelayerPage& model, const CameraDialogContext& context);

 protected:
  void OnInitDialog() override;
  bool Exchange(bool save) override;
  bool Apply() override;
  bool HasHelp(uint32_t) const override { return false; }
  uint32_t ShownBlock() const override;
  void SwitchBlock(uint32_t index) override;
  void Changed() override;

 private:
  QvDelayerPage& page_;
  QLineEdit* delay_;
  qv::ui::UpDown* delaySpin_;
  QComboBox* reference_;
  QComboBox* input_;
};
