#pragma once

#include "plot/HistogramPicture.h"
#include "readout/PictorMembers.h"

// The profile window's picture control PictorHisto reached by member name,
// as the window's code calls it: its histogram members. A member that fails
// raises vb::VbError as for the main picture. User-interface thread only.
class PictorHistoControl : public PictorMembers, public HistogramPicture {
 public:
  explicit PictorHistoControl(QObject* control) : PictorMembers(control) {}

  PICTOR_PROPERTY(bool, Histogram)
  PICTOR_PROPERTY(intptr_t, HistogramSource)
  PICTOR_PROPERTY(int32_t, HistogramMode)
  PICTOR_PROPERTY(int32_t, HistogramLine)
  PICTOR_PROPERTY(int32_t, HistogramRoi)
  PICTOR_PROPERTY(int32_t, HistogramScaleDistance)
  void Refresh() override { Call("Refresh", {}); }
};
