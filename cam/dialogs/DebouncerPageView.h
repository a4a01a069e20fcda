#pragma once

// The view of "Debouncers" (QvDebouncerPage): the value of each of the four
// GPIO inputs with its time beside it, recomputed as it is typed. UI thread
// only.

#include "CameraPageView.h"

class QLabel;
class QLineEdit;
class QvDebouncerPage;

namespace qv::ui {
class UpDown;
}

class DebouncerPageView : public CameraPageView {
  Q_OBJECT

 public:
  DebouncerPageView(QvDebouncerPage& model, const CameraDialogContext& context);

 protected:
  void OnInitDialog() override;
  bool Exchange(bool save) override;
  bool Apply() override;
  bool HasHelp(uint32_t) const override { return false; }

 private:
  void UpdateTexts();

  QvDebouncerPage& page_;
  QLineEdit* values_[4];
  qv::ui::UpDown* spins_[4];
  QLabel* texts_[4];
};
