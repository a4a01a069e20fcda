#pragma once

#include <cstdint>

// The profile window's own picture control PictorHisto as its code calls
// it: a control in histogram mode that plots the picture of another control
// (HistogramSource, that control's lpCtrl) by HistogramMode (0 grey, 1 to 3
// one colour channel, 4 to 6 two channels, 7 the profile along
// HistogramLine), over the region HistogramRoi, with scale lines every
// HistogramScaleDistance levels. The default keeps what it is given and
// draws nothing. User-interface thread only.
class HistogramPicture {
 public:
  virtual ~HistogramPicture() = default;

  virtual bool Histogram() const { return m_histogram; }
  virtual void SetHistogram(bool histogram) { m_histogram = histogram; }
  virtual intptr_t HistogramSource() const { return m_source; }
  virtual void SetHistogramSource(intptr_t control) { m_source = control; }
  virtual int32_t HistogramMode() const { return m_mode; }
  virtual void SetHistogramMode(int32_t mode) { m_mode = mode; }
  virtual int32_t HistogramLine() const { return m_line; }
  virtual void SetHistogramLine(int32_t line) { m_line = line; }
  virtual int32_t HistogramRoi() const { return m_roi; }
  virtual void SetHistogramRoi(int32_t roi) { m_roi = roi; }
  virtual int32_t HistogramScaleDistance() const { return m_scale; }
  virtual void SetHistogramScaleDistance(int32_t distance) { m_scale = distance; }
  virtual void Refresh() {}

 private:
  bool m_histogram = false;
  intptr_t m_source = 0;
  int32_t m_mode = 0;
  int32_t m_line = 0;
  int32_t m_roi = 0;
  int32_t m_scale = 25;
};
