#pragma once

#include <cstdint>

// What the frame read-out uses of the profile, histogram and colour window
// frmPlot: whether it is loaded, its check box chkPixelMean and its pixel
// readout at the mouse position (-1, -1: the last position again). The
// window implements it; the default is a window that is not loaded.
// User-interface thread only.
class ProfileWindow {
 public:
  virtual ~ProfileWindow() = default;

  virtual bool IsLoaded() const { return false; }
  virtual bool PixelMeanChecked() const { return false; }
  // frmPlot::DispPixelValueAtMousePos.
  virtual void DispPixelValueAtMousePos(int32_t x, int32_t y, bool mean) { (void)x, (void)y, (void)mean; }
  // Repaints the window's picture PictorHisto (the histogram or profile of
  // the main picture).
  virtual void RefreshPictorHisto() {}
  // glngMeasureLine: the profile and measuring line on the main picture
  // (0 none), and modMeasure::SetMeasurePixelDistance, which takes its
  // length in pixels.
  virtual int32_t MeasureLine() const { return 0; }
  virtual void SetMeasurePixelDistance(int32_t pixels) { (void)pixels; }
};
