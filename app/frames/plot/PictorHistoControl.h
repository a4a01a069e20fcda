#pragma once

#include "plot/HistogramPicture.h"
#include "readout/PictorPicture.h"

// The profile window's picture control PictorHisto reached by member name,
// as the window's code calls it: its histogram members beside those of any
// picture control. A member that fails raises vb::VbError as for the main
// picture. User-interface thread only.
class PictorHistoControl : public PictorPicture, public HistogramPicture {
 public:
  explicit PictorHistoControl(QObject* control) : PictorPicture(control) {}

  bool Histogram() const override;
  void SetHistogram(bool histogram) override;
  intptr_t HistogramSource() const override;
  void SetHistogramSource(intptr_t control) override;
  int32_t HistogramMode() const override;
  void SetHistogramMode(int32_t mode) override;
  int32_t HistogramLine() const override;
  void SetHistogramLine(int32_t line) override;
  int32_t HistogramRoi() const override;
  void SetHistogramRoi(int32_t roi) override;
  int32_t HistogramScaleDistance() const override;
  void SetHistogramScaleDistance(int32_t distance) override;
  void Refresh() override { PictorPicture::Refresh(); }
};
