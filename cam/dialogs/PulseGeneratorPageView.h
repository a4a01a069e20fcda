#pragma once

// The view of "Pulse Generator" (QvPulseGeneratorPage): the generator's
// delay, width and granularity with their times, "Periodic", the trigger
// mode (enabled only while not periodic) and the period and frequency, all
// recomputed as they are typed. UI thread only.

#include "BlockPageView.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QvPulseGeneratorPage;

namespace qv::ui {
class UpDown;
}

class PulseGeneratorPageView : public BlockPageView {
  Q_OBJECT

 public:
  PulseGeneratorPageView(QvPulseGeneratorPage& model, const CameraDialogContext& context);

 protected:
  void OnInitDialog() override;
  bool Exchange(bool save) override;
  bool Apply() override;
  bool HasHelp(uint32_t id) const override;
  uint32_t ShownBlock() const override;
  void SwitchBlock(uint32_t index) override;
  void Refresh() override;
  void Changed() override;

 private:
  void OnEdited();

  QvPulseGeneratorPage& page_;
  QLineEdit* delay_;
  QLineEdit* width_;
  QLineEdit* granularity_;
  qv::ui::UpDown* delaySpin_;
  qv::ui::UpDown* widthSpin_;
  qv::ui::UpDown* granularitySpin_;
  QLabel* delayText_;
  QLabel* widthText_;
  QLabel* granularityText_;
  QCheckBox* periodic_;
  QComboBox* triggerMode_;
  QLabel* period_;
  QLabel* frequency_;
};
