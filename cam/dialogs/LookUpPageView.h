#pragma once

// The view of "GPIO Look-up Table" (QvGPIOLookUp): the source list of each of
// the eight inputs (the names of "gpio.xml", read when the page is first
// shown, else the built-in ones) and the program, which must parse. UI
// thread only.

#include "CameraPageView.h"

class QComboBox;
class QPlainTextEdit;
class QvGPIOLookUp;

class LookUpPageView : public CameraPageView {
  Q_OBJECT

 public:
  LookUpPageView(QvGPIOLookUp& model, const CameraDialogContext& context);

 protected:
  void OnInitDialog() override;
  bool Exchange(bool save) override;
  bool Apply() override;
  bool HasHelp(uint32_t id) const override;

 private:
  QvGPIOLookUp& page_;
  QComboBox* sources_[8];
  QPlainTextEdit* program_;
};
