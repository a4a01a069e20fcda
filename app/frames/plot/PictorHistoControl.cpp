/*
 * Turns the typed histogram calls into property reads and writes by name; values travel as
 * QVariant, and toInt, toLongLong or toBool gives 0 or false for one that does not convert.
 */
#include "plot/PictorHistoControl.h"

bool PictorHistoControl::Histogram() const { return Get("Histogram").toBool(); }
void PictorHistoControl::SetHistogram(bool histogram) { Set("Histogram", histogram); }
intptr_t PictorHistoControl::HistogramSource() const {
  return static_cast<intptr_t>(Get("HistogramSource").toLongLong());
}
void PictorHistoControl::SetHistogramSource(intptr_t control) {
  // The qintptr variant keeps the full pointer width, so a 64-bit control value is not cut; the
  // getter reads it back through toLongLong.
  Set("HistogramSource", QVariant::fromValue(static_cast<qintptr>(control)));
}
int32_t PictorHistoControl::HistogramMode() const { return Get("HistogramMode").toInt(); }
void PictorHistoControl::SetHistogramMode(int32_t mode) { Set("HistogramMode", mode); }
int32_t PictorHistoControl::HistogramLine() const { return Get("HistogramLine").toInt(); }
void PictorHistoControl::SetHistogramLine(int32_t line) { Set("HistogramLine", line); }
int32_t PictorHistoControl::HistogramRoi() const { return Get("HistogramRoi").toInt(); }
void PictorHistoControl::SetHistogramRoi(int32_t roi) { Set("HistogramRoi", roi); }
int32_t PictorHistoControl::HistogramScaleDistance() const { return Get("HistogramScaleDistance").toInt(); }
void PictorHistoControl::SetHistogramScaleDistance(int32_t distance) { Set("HistogramScaleDistance", distance); }
