#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "plot/HistogramPicture.h"

class Form;
class SliderControl;
struct FrameSourceParams;

// The logic of the profile, histogram and colour window frmPlot, without
// widgets: the profile line it keeps on the main picture, the plot of its
// own picture PictorHisto (profile or histogram), the pixel values under
// the mouse, the colour factors with their sliders and the white balance,
// and the measuring boxes. The main picture is the installed picture
// neighbour; the current frame source's colour record is read and written
// in CamVers. A run-time error of the main picture in the logged procedures
// is written to the log with the procedure's prefix and the procedure goes
// on with its next statement. User-interface thread only.
class PlotWindow {
 public:
  // Places in twips of the scale ticks and their labels.
  struct Tick {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  };
  struct LabelPlace {
    int32_t left = 0, top = 0;
  };
  struct Slider {
    int32_t value = 0, min = 0, max = 10;
  };
  // The pixel values under the mouse: rows current, minimum, maximum;
  // columns grey, red, green, blue.
  struct PixelStat {
    int32_t x = 0, y = 0;
    std::array<std::array<uint8_t, 4>, 3> values{};
  };

  // Layout in twips of the pixel-value frame: its top, the top of each
  // row (position, headings, grey, red, green, blue) within it, a row's
  // height.
  static constexpr int32_t PIXEL_FRAME_TOP = 4860;
  static constexpr std::array<int32_t, 6> PIXEL_ROWS = {240, 540, 840, 1140, 1440, 1740};
  static constexpr int32_t PIXEL_ROW_HEIGHT = 300;
  static constexpr int16_t PLACE_NUMBER = 7;

  PlotWindow() = default;
  // The window's picture control (null: one that keeps what it is given).
  void SetPictorHisto(HistogramPicture* pictorHisto) { m_histo = pictorHisto != nullptr ? pictorHisto : &m_none; }
  HistogramPicture& PictorHisto() { return *m_histo; }

  // Form_Load; `form` (null in tests without a window) gets the title and
  // its place beside the main window.
  void Form_Load(Form* form);
  void Form_Unload();
  void handleBayerButtons(const FrameSourceParams& record);
  void chkHistogram_Click(bool checked);
  // A click on lblMin, lblMed or lblMax.
  void rasterLinien();
  void DispPixelValueAtMousePos(int32_t x, int32_t y, bool bolMean);
  // Does nothing.
  void LineExtrema() {}

  void SaveColorValues();
  void RestoreColorValues();
  void setColorSliders();
  void setColorLabels();
  void setColorLabel(int16_t intIndex);
  void setbayerwhite();
  // Adds the channels of `colour` (0x00BBGGRR) to r, g and b.
  static void SeparateChanels(uint32_t colour, int32_t& r, int32_t& g, int32_t& b);
  // The slider events of sldColor(index).
  void sldColor_Scroll(int16_t index);
  void sldColor_KeyDown(int16_t index, int16_t keyCode, SliderControl& slider);
  void sldColor_Change(int16_t index, SliderControl& slider);

  void cmdBayerWhite_Click();
  void cmdBayerReset_Click();
  void cmdAssign_Click();
  // cmdOK and cmdClose leave the unload to the caller.
  void cmdOK_Click();
  void cmdClose_Click();

  // The measuring boxes: the key after the box's filter (0 refused).
  int16_t txtMeasure_KeyPress(int16_t keyAscii);
  void txtMeasure_LostFocus();
  int16_t txtUnit_KeyPress(int16_t keyAscii);

  // What the window shows.
  int16_t gbolfrmPlotLoaded = 0;
  int32_t glngMeasureLine = 0;
  bool chkHistogram = false;
  bool chkHistogramVisible = false;
  bool chkPixelMean = false;
  bool chkPixelMeanVisible = false;
  std::string lblPosX, lblPosY;
  std::array<std::string, 3> lblGray, lblRedChannel, lblGreenChannel, lblBlueChannel;
  std::array<Slider, 3> sldColor{};
  std::array<std::string, 3> lblColorFactor;
  bool colourControlsVisible = false;  // cmdBayerWhite, cmdBayerReset, cmdAssign, cmdOK, picSliders
  std::string txtUnit;
  std::array<Tick, 3> linVal{};
  LabelPlace lblMin, lblMed, lblMax;
  int32_t frmPixelValueHeight = 0;  // twips
  int32_t formHeight = 0;           // twips
  // Captions by control name from the language texts.
  std::string cmdCloseCaption, cmdAssignCaption, cmdBayerResetCaption, cmdBayerWhiteCaption;
  std::string frmPixelValueCaption, lblGrayTCaption, lblPVactCaption, lblPVminCaption, lblPVmaxCaption,
      lblMeasureCaption;

  // The window's variables.
  double dblColorScale = 1000;
  std::array<double, 3> adblColorFactor{};
  bool bolColorBusy = false;
  int32_t lngHistogramRoi = 0;
  PixelStat udtPixelStat;

 private:
  // Runs one statement; a run-time error is logged with `prefix` (or
  // skipped without a word when the prefix is empty).
  static void Statement(const char* prefix, const std::function<void()>& statement);
  // The sliders from the factors, with bolColorBusy set so that their
  // change events leave the factors alone.
  void SetSlidersQuietly();
  void ProfileTicks();
  void HistogramTicks();
  HistogramPicture m_none;
  HistogramPicture* m_histo = &m_none;
};
