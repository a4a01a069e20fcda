#pragma once

#include <memory>

#include "forms/WidgetForm.h"

class QLabel;

// The measuring dialog beside the profile window: the method options
// optMeasureMethod(0, 1), txtCalibrate with cmdCalibrate, cmdCalcDist,
// lblResult with lblResultDim, cmdClose and cmdHelp. Its options and
// calibration controls carry no behaviour; the distance itself is shown in
// the profile window. User-interface thread only.
class frmMeasure : public WidgetForm {
 public:
  frmMeasure();

  // The line length in pixels, shown as a distance by the scale.
  void ShowMeasuringResults(int32_t lnglen);
  // Empties the main window's lblMeasureResult, logs the close and leaves
  // the unload to the caller.
  void cmdClose_Click();
  void cmdHelp_Click();

 protected:
  std::unique_ptr<QWidget> CreateWidget() override;
  void OnUnload() override;
};
