/*
 * Plots a line profile or grey histogram of the main picture and lets the user tune its three
 * colour factors. Form_Load creates the measuring line and sets up the plot control; Form_Unload
 * deletes the line and the histogram region. Slider positions become factors in adblColorFactor
 * and go straight to the picture, but reach the frame source's record only through
 * cmdAssign_Click; RestoreColorValues puts the record's factors back on closing. bolColorBusy
 * keeps slider updates made by the code from feeding back into the factors.
 */
#include "plot/PlotWindow.h"

#include <exception>

#include "AppState.h"
#include "CamState.h"
#include "channel/WaitService.h"
#include "display/DisplayHelpers.h"
#include "forms/PlaceForm.h"
#include "forms/Titles.h"
#include "grabber/GrabberParams.h"
#include "log/LogEntry.h"
#include "misc/CorrectSlider.h"
#include "neighbours/Neighbours.h"
#include "neighbours/PictureView.h"
#include "plot/modMeasure.h"
#include "readout/GrabberAccess.h"
#include "settings/WhiteBalanceFile.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbRegional.h"
#include "vb/VbText.h"

namespace {

constexpr int16_t kEnter = 13;
constexpr int32_t kServiceSwitch = 0x100;
constexpr int32_t kShowWhiteBalanceArea = 0, kRemoveWhiteBalanceArea = 2;
constexpr int32_t kGreyHistogram = 0, kLineProfile = 7;
constexpr uint32_t kLineGreen = 65280;
constexpr int32_t kLineGradient = 15;
constexpr int32_t kProfileScale = 64;

const char* const kLoad = "frmPlot.Form_Load: runtime-error ";
const char* const kSave = "SaveColorValues: runtime-error ";
const char* const kRestore = "RestoreColorValues: runtime-error ";
const char* const kSetWhite = "frmPlot.setbayerwhite: runtime-error ";
const char* const kReset = "frmPlot.cmdBayerReset_Click: runtime-error ";
const char* const kAssign = "frmPlot.cmdAssign_Click: runtime-error ";
const char* const kWhite = "frmPlot.cmdBayerWhite_Click: runtime-error ";
const char* const kQuiet = "";

// Returns a reference, so writes land in CamVers itself. A gFrameSource outside the array makes
// at() throw; a negative one becomes a huge size_t and throws too.
FrameSourceParams& Record() {
  auto& cam = Cam().CamVers;
  return cam.gaFrameSourceParams.at(static_cast<size_t>(cam.gFrameSource));
}

bool FrameShown() { return CamControl::GetShownFramePtr() != 0; }

// Divides in double and rounds instead of truncating: Half(1023, 4) is 255.75 and gives 256, where
// integer division gives 255.
int32_t Half(int32_t value, int32_t divisor) { return vb::CLng(static_cast<double>(value) / divisor); }

std::string Blanked(uint8_t value) { return vb::Str(value); }

// A read of the main picture that raised an error counts as missing: it
// adds nothing and lowers the divisor of a mean.
template <typename Read>
bool Try(Read&& read) {
  try {
    read();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// An exception ends only the rest of its own lambda, so calls that depend on each other share one
// Statement and independent ones get their own. Variables set before the throw keep their values.
// An error that is not a VbError is logged with number 0.
void PlotWindow::Statement(const char* prefix, const std::function<void()>& statement) {
  int32_t number = 0;
  std::string description;
  try {
    statement();
    return;
  } catch (const vb::VbError& e) {
    number = e.Number(), description = e.what();
  } catch (const std::exception& e) {
    description = e.what();
  }
  if (*prefix == 0) return;
  KGRAB::WriteLogEntry(prefix + vb::Str(number) + ", " + description, -1, 0, App().gstrLogFile, 0);
}

void PlotWindow::Form_Load(Form* form) {
  IPictureView& pictor = Picture();
  gbolfrmPlotLoaded = -1;
  // Set afresh on each load because colour mode divides it below; otherwise a second load would
  // start from 200 instead of 1000.
  dblColorScale = 1000;
  Statement(kLoad, [&] {
    modMeasure::ReadMeConvParams(modMeasure::Measure().gudtMeConv);
    txtUnit = modMeasure::Measure().gudtMeConv.Unit;
  });
  if (Record().colorMode == 1) {
    for (Slider& slider : sldColor) {
      // The range is computed at scale 1000 but used at scale 200, so positions 20 to 1000 stand
      // for factors 0.1 to 5. The upper end matches the cap in cmdBayerWhite_Click.
      slider.max = vb::CLng(dblColorScale);
      slider.min = vb::CLng(dblColorScale / 50);
    }
    dblColorScale /= 5;
    // The factors must be filled first, since setColorSliders computes the positions from them,
    // with the scale already reduced.
    SaveColorValues();
    setColorSliders();
  }

  int32_t width = 0, height = 0;
  Statement(kLoad, [&] { width = pictor.ImageWidth(); });
  Statement(kLoad, [&] { height = pictor.ImageHeight(); });
  Statement(kLoad, [&] {
    // For a 1024 by 768 picture the line runs from (256, 384) to (768, 384), the middle half of
    // the width.
    glngMeasureLine = pictor.AddLinePt(Half(width, 4), Half(height, 2), Half(width, 4) * 3, Half(height, 2));
  });
  const int32_t line = glngMeasureLine;
  Statement(kLoad, [&] { pictor.SetLinePtLines(line, 1); });
  Statement(kLoad, [&] { pictor.SetLinePtVisible(line, true); });
  Statement(kLoad, [&] { pictor.SetLinePtColor(line, kLineGreen); });
  Statement(kLoad, [&] { pictor.SetLinePtLineSpace(line, 1.0); });
  Statement(kLoad, [&] { pictor.SetLinePtGradient(line, kLineGradient); });
  Statement(kLoad, [&] { pictor.SetLinePtParallelVisible(line, false); });
  Statement(kLoad, [&] { pictor.SetLinePtActiveLine(line, true); });

  Statement(kLoad, [&] { m_histo->SetHistogram(true); });
  Statement(kLoad, [&] { m_histo->SetHistogramSource(pictor.lpCtrl()); });
  Statement(kLoad, [&] { m_histo->SetHistogramMode(kLineProfile); });
  Statement(kLoad, [&] { m_histo->SetHistogramLine(line); });
  Statement(kLoad, [&] { m_histo->SetHistogramScaleDistance(kProfileScale); });
  chkHistogram = false;
  ProfileTicks();

  // Both calls share one Statement, so a failed length read leaves the measuring distance as it
  // was.
  Statement(kLoad, [&] {
    int32_t pixels = vb::CLng(pictor.GetLinePtLength(line));
    modMeasure::SetMeasurePixelDistance(pixels);
  });
  const bool service = (App().gLogFlags & kServiceSwitch) != 0;
  chkPixelMeanVisible = service;
  chkHistogramVisible = service;
  handleBayerButtons(Record());

  cmdCloseCaption = LangText(0);
  cmdAssignCaption = LangText(217);
  cmdBayerResetCaption = LangText(215);
  cmdBayerWhiteCaption = LangText(216);
  if (form != nullptr) {
    Statement(kLoad, [] { KGRAB::SetTitleFrmPlot(); });
    Statement(kLoad, [&] { KGRAB::PlaceForm(*form, PLACE_NUMBER); });
  }
}

void PlotWindow::handleBayerButtons(const FrameSourceParams& record) {
  const bool colour = record.colorMode == 1;
  colourControlsVisible = colour;
  frmPixelValueCaption = LangText(324);
  lblGrayTCaption = LangText(325);
  lblPVactCaption = LangText(326);
  lblPVminCaption = LangText(327);
  lblPVmaxCaption = LangText(328);
  lblMeasureCaption = LangText(363);
  // Colour: down to half a row below the blue row; grey: the red row is
  // the frame's end.
  frmPixelValueHeight = colour ? PIXEL_ROWS[5] + PIXEL_ROW_HEIGHT + PIXEL_ROW_HEIGHT / 2 : PIXEL_ROWS[3];
  // Colour gives a frame of 1740 + 300 + 150 = 2190 and a form of 4860 + 2190 + 600 = 7650 twips;
  // grey gives 1140 and 6600.
  formHeight = PIXEL_FRAME_TOP + frmPixelValueHeight + 600;
}

void PlotWindow::ProfileTicks() {
  // Grey levels up the left edge, 255 at the top.
  linVal = {Tick{520, 4080, 580, 4080}, Tick{520, 2560, 580, 2560}, Tick{520, 1080, 580, 1080}};
  lblMax = {120, 1065};
  lblMed = {120, 2520};
  lblMin = {120, 3915};
}

void PlotWindow::HistogramTicks() {
  // Grey levels along the bottom edge.
  linVal = {Tick{900, 4080, 900, 4140}, Tick{2810, 4080, 2810, 4140}, Tick{4720, 4080, 4720, 4140}};
  lblMin = {600, 4120};
  lblMed = {2530, 4120};
  lblMax = {4460, 4120};
}

// Each mode has its own marker on the main picture, the region for the histogram and the line for
// the profile. The other marker is hidden, not deleted, so its handle still serves when switching
// back.
void PlotWindow::chkHistogram_Click(bool checked) {
  IPictureView& pictor = Picture();
  chkHistogram = checked;
  if (checked) {
    Statement(kQuiet, [&] { m_histo->SetHistogramMode(kGreyHistogram); });
    // The region is made at the first switch and reused afterwards; a failed AddRoi leaves 0, so
    // the next switch tries again.
    if (lngHistogramRoi == 0) {
      int32_t width = 0, height = 0;
      Statement(kQuiet, [&] { width = pictor.ImageWidth(), height = pictor.ImageHeight(); });
      // A 1024 by 768 picture gives the arguments 256, 192, 512 and 384.
      Statement(kQuiet, [&] {
        lngHistogramRoi = pictor.AddRoi(Half(width, 4), Half(height, 4), Half(width, 2), Half(height, 2));
      });
      Statement(kQuiet, [&] { pictor.SetRoiCaption(lngHistogramRoi, "Histogram Source"); });
    }
    Statement(kQuiet, [&] { m_histo->SetHistogramRoi(lngHistogramRoi); });
    Statement(kQuiet, [&] { pictor.SetRoiVisible(lngHistogramRoi, true); });
    Statement(kQuiet, [&] { pictor.SetLinePtVisible(glngMeasureLine, false); });
    HistogramTicks();
  } else {
    Statement(kQuiet, [&] { m_histo->SetHistogramMode(kLineProfile); });
    if (lngHistogramRoi != 0) Statement(kQuiet, [&] { pictor.SetRoiVisible(lngHistogramRoi, false); });
    Statement(kQuiet, [&] { pictor.SetLinePtVisible(glngMeasureLine, true); });
    ProfileTicks();
  }
  Statement(kQuiet, [&] { pictor.Refresh(); });
}

// Clicks step the distance through 64, 32, 0 and back to 64; any other value, such as
// HistogramPicture's initial 25, goes to 64 first.
void PlotWindow::rasterLinien() {
  Statement(kQuiet, [&] {
    const int32_t distance = m_histo->HistogramScaleDistance();
    m_histo->SetHistogramScaleDistance(distance == 64 ? 32 : distance == 32 ? 0 : 64);
  });
  Statement(kQuiet, [&] { m_histo->Refresh(); });
}

// The channels are added, not assigned, so the caller zeroes the sums before the first pixel.
// 0x00102030 adds 48 to r, 32 to g and 16 to b; the top byte is dropped.
void PlotWindow::SeparateChanels(uint32_t colour, int32_t& r, int32_t& g, int32_t& b) {
  r += static_cast<int32_t>(colour % 256);
  g += static_cast<int32_t>(colour / 256 % 256);
  b += static_cast<int32_t>(colour / 65536 % 256);
}

// Reads one pixel, or with bolMean the mean of it and its four direct neighbours. A negative x
// keeps the stored position and its minimum and maximum, so repeated calls follow the same pixel
// over time.
void PlotWindow::DispPixelValueAtMousePos(int32_t x, int32_t y, bool bolMean) {
  if (gbolfrmPlotLoaded == 0) return;
  auto& table = udtPixelStat.values;
  if (x > -1) {
    udtPixelStat.x = x, udtPixelStat.y = y;
    // Starting the minimum at 255 and the maximum at 0 lets the first reading become both.
    table[1].fill(255);
    table[2].fill(0);
  }
  const IPictureView& pictor = Picture();
  const int32_t px = udtPixelStat.x, py = udtPixelStat.y;
  struct Place {
    int32_t dx, dy;
  };
  static constexpr Place kFive[] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  // A count of 0 gives 0 instead of a division by zero. The mean of byte-sized channels fits a
  // byte again.
  auto mean = [](int32_t sum, int32_t count) {
    return count > 0 ? static_cast<uint8_t>(vb::Round(static_cast<double>(sum) / count)) : uint8_t{0};
  };

  // Grey: the reads of the four neighbours that fail lower the divisor.
  int32_t grey = 0, greyCount = 1;
  // The pixel itself is counted in greyCount from the start. With 100 here, three neighbours of
  // 104 and one failed read, the mean is 412 / 4 = 103.
  Try([&] { grey = pictor.GetSourceGreyLevel(px, py); });
  if (bolMean) {
    for (size_t i = 1; i < 5; ++i) {
      int32_t level = 0;
      if (Try([&] { level = pictor.GetSourceGreyLevel(px + kFive[i].dx, py + kFive[i].dy); })) {
        grey += level;
        ++greyCount;
      }
    }
  }
  // Colour: every one of the five reads that fails lowers the divisor.
  int32_t red = 0, green = 0, blue = 0, colourCount = 0;
  // Entry 0 of kFive is the pixel itself, so a single pass reads it alone and five passes add the
  // neighbours.
  for (size_t i = 0; i < (bolMean ? 5u : 1u); ++i) {
    uint32_t colour = 0;
    if (Try([&] { colour = pictor.GetColor(px + kFive[i].dx, py + kFive[i].dy); })) {
      SeparateChanels(colour, red, green, blue);
      ++colourCount;
    }
  }
  if (bolMean) {
    table[0] = {mean(grey, greyCount), mean(red, colourCount), mean(green, colourCount), mean(blue, colourCount)};
  } else {
    table[0] = {static_cast<uint8_t>(grey), static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                static_cast<uint8_t>(blue)};
  }
  for (size_t c = 0; c < 4; ++c) {
    if (table[0][c] < table[1][c]) table[1][c] = table[0][c];
    if (table[0][c] > table[2][c]) table[2][c] = table[0][c];
  }
  lblPosX = std::to_string(px);
  lblPosY = std::to_string(py);
  for (size_t row = 0; row < 3; ++row) {
    lblGray[row] = Blanked(table[row][0]);
    lblRedChannel[row] = Blanked(table[row][1]);
    lblGreenChannel[row] = Blanked(table[row][2]);
    lblBlueChannel[row] = Blanked(table[row][3]);
  }
}

// The record's factors are the fallback; with a frame shown, the picture's current factors replace
// them.
void PlotWindow::SaveColorValues() {
  const FrameSourceParams& record = Record();
  adblColorFactor = {record.redFactor, record.greenFactor, record.blueFactor};
  Statement(kSave, [&] {
    if (FrameShown()) Picture().GetBayerFactors(adblColorFactor[0], adblColorFactor[1], adblColorFactor[2]);
  });
}

// Takes the factors from the record, not from what SaveColorValues stored, so slider changes that
// were not assigned are dropped from the picture. After cmdAssign_Click both agree and nothing
// visible changes.
void PlotWindow::RestoreColorValues() {
  Statement(kRestore, [&] {
    const FrameSourceParams& record = Record();
    if (FrameShown()) Picture().SetBayerFactors(record.redFactor, record.greenFactor, record.blueFactor);
  });
}

// At scale 200 a factor of 1.25 becomes position 250, while 6 would need 1200, above the maximum
// of 1000. The labels are written from the factors, so they show the factor even where the slider
// did not follow.
void PlotWindow::setColorSliders() {
  for (size_t i = 0; i < 3; ++i) {
    Slider& slider = sldColor[i];
    const int32_t value = vb::CLng(adblColorFactor[i] * dblColorScale);
    // A value outside the slider's range is refused and the slider keeps
    // its own.
    if (value >= slider.min && value <= slider.max) slider.value = value;
  }
  setColorLabels();
}

void PlotWindow::setColorLabels() {
  for (int16_t i = 0; i < 3; ++i) setColorLabel(i);
}

void PlotWindow::setColorLabel(int16_t intIndex) {
  if (intIndex < 0 || intIndex > 2) return;
  const auto i = static_cast<size_t>(intIndex);
  lblColorFactor[i] = vb::FormatRegional(adblColorFactor[i], "0.00");
}

// Recomputes all three factors from the stored positions, for example 250 / 200 = 1.25, and
// applies them at once. The busy flag turns away calls that arrive while this runs or while
// SetSlidersQuietly moves the sliders.
void PlotWindow::setbayerwhite() {
  if (bolColorBusy) return;
  bolColorBusy = true;
  for (size_t i = 0; i < 3; ++i) adblColorFactor[i] = sldColor[i].value / dblColorScale;
  IPictureView& pictor = Picture();
  Statement(kSetWhite, [&] { pictor.SetBayerFactors(adblColorFactor[0], adblColorFactor[1], adblColorFactor[2]); });
  Statement(kSetWhite, [&] { pictor.Refresh(); });
  Statement(kSetWhite, [&] { m_histo->Refresh(); });
  setColorLabels();
  bolColorBusy = false;
}

// Has no position to store: it works with the values already in sldColor.
void PlotWindow::sldColor_Scroll(int16_t index) {
  setbayerwhite();
  setColorLabel(index);
}

void PlotWindow::sldColor_KeyDown(int16_t /*index*/, int16_t keyCode, SliderControl& slider) {
  CorrectSlider::SliderKeyDown(keyCode, slider);
}

void PlotWindow::sldColor_Change(int16_t index, SliderControl& slider) {
  // The order matters: the value is read only after SliderCorrect has handled the control, and
  // stored before setbayerwhite, which computes from sldColor.
  CorrectSlider::SliderCorrect(slider);
  if (index >= 0 && index <= 2) sldColor[static_cast<size_t>(index)].value = slider.Value();
  setbayerwhite();
  setColorLabel(index);
}

void PlotWindow::SetSlidersQuietly() {
  bolColorBusy = true;
  setColorSliders();
  bolColorBusy = false;
}

// Balances the picture on white, then limits and normalises the resulting factors before showing
// them. The record stays unchanged until cmdAssign_Click.
void PlotWindow::cmdBayerWhite_Click() {
  IPictureView& pictor = Picture();
  Statement(kWhite, [] {
    KGRAB::WhiteBalanceRegion(kShowWhiteBalanceArea);
    CamControl::Waits().DoEvents();
  });
  bool shown = false;
  // Asked after DoEvents, since the events handled there may change whether a frame is shown.
  Statement(kWhite, [&] { shown = FrameShown(); });
  if (!shown) return;
  auto& f = adblColorFactor;
  Statement(kQuiet, [&] { pictor.SetBayerWhite(); });
  Statement(kQuiet, [&] { pictor.GetBayerFactors(f[0], f[1], f[2]); });
  // The limits work on the factors themselves, whatever the user's decimal
  // separator.
  size_t smallest = 0;
  for (size_t i = 0; i < 3; ++i) {
    // The negated test also catches NaN, which would pass a plain "less than" check. Every factor
    // is at least 0.1 afterwards, so the division by the smallest below is never by zero.
    if (!(f[i] > 0.1)) {
      f[i] = 0.1;
    } else if (f[i] > 50) {
      f[i] = 50;
    }
    if (f[i] < f[smallest]) smallest = i;
  }
  // The smallest factor becomes 1 and the others keep their ratio to it up to the cap: 0.5, 1 and
  // 3 give 1, 2 and 6, and the 6 is cut to 5. In colour mode the results map to positions 200 to
  // 1000, inside the slider range.
  const double base = f[smallest];
  for (double& factor : f) {
    factor /= base;
    if (factor > 5) factor = 5;
  }
  Statement(kQuiet, [&] { pictor.SetBayerFactors(f[0], f[1], f[2]); });
  Statement(kQuiet, [&] { pictor.Refresh(); });
  SetSlidersQuietly();
}

void PlotWindow::cmdBayerReset_Click() {
  IPictureView& pictor = Picture();
  bool shown = false;
  Statement(kReset, [&] { shown = FrameShown(); });
  if (!shown) return;
  Statement(kReset, [&] { pictor.ResetBayerWhite(); });
  Statement(kReset, [&] { pictor.GetBayerFactors(adblColorFactor[0], adblColorFactor[1], adblColorFactor[2]); });
  // The filter start goes into the record at once, whereas the reset factors reach it only through
  // cmdAssign_Click.
  Statement(kReset, [&] { Record().bayerStart = static_cast<int16_t>(pictor.BayerFilterStart()); });
  Statement(kReset, [&] { pictor.Refresh(); });
  SetSlidersQuietly();
}

// Takes the factors from the picture, not from the sliders, then saves the record for the current
// frame source. If the read throws, the save still runs with what the record holds.
void PlotWindow::cmdAssign_Click() {
  IPictureView& pictor = Picture();
  FrameSourceParams& record = Record();
  Statement(kAssign, [&] { pictor.GetBayerFactors(record.redFactor, record.greenFactor, record.blueFactor); });
  Statement(kAssign, [&] {
    CamControl::SaveBayerWhite(record.bayerStart, record.redFactor, record.greenFactor, record.blueFactor,
                               Cam().CamVers.gFrameSource, -1);
  });
  Statement(kAssign, [&] { pictor.Refresh(); });
}

void PlotWindow::cmdOK_Click() { cmdAssign_Click(); }

void PlotWindow::cmdClose_Click() {
  RestoreColorValues();
  Statement(kQuiet, [] { Picture().Refresh(); });
}

// Safe to repeat for the markers: their handles are zeroed, so a second unload deletes nothing and
// the next load or histogram switch creates new ones.
void PlotWindow::Form_Unload() {
  IPictureView& pictor = Picture();
  // Cleared first, so that DispPixelValueAtMousePos returns at once from here on.
  gbolfrmPlotLoaded = 0;
  RestoreColorValues();
  if (glngMeasureLine != 0) {
    Statement(kQuiet, [&] { pictor.DeleteLinePt(glngMeasureLine); });
    glngMeasureLine = 0;
  }
  if (lngHistogramRoi != 0) Statement(kQuiet, [&] { pictor.DeleteRoi(lngHistogramRoi); });
  lngHistogramRoi = 0;
  Statement(kQuiet, [] { KGRAB::WhiteBalanceRegion(kRemoveWhiteBalanceArea); });
  Statement(kQuiet, [&] { pictor.Refresh(); });
}

// Enter takes over the distance as leaving the box does and is passed on unfiltered; other keys go
// through the decimal filter.
int16_t PlotWindow::txtMeasure_KeyPress(int16_t keyAscii) {
  if (keyAscii == kEnter) {
    txtMeasure_LostFocus();
    return keyAscii;
  }
  return KGRAB::KeyAsciiDecimalChars(keyAscii);
}

// The text comes from the shared measuring state, so it must be up to date there before this runs.
void PlotWindow::txtMeasure_LostFocus() {
  double length = modMeasure::TextToDouble(modMeasure::Measure().txtMeasure);
  modMeasure::CalibrateFromDistance(length);
}

// The unit is stored and written only on Enter, from txtUnit as it stands then; every key is
// returned unchanged.
int16_t PlotWindow::txtUnit_KeyPress(int16_t keyAscii) {
  if (keyAscii == kEnter) {
    auto& conversion = modMeasure::Measure().gudtMeConv;
    conversion.Unit = txtUnit;
    modMeasure::WriteMeConvParams(conversion);
  }
  return keyAscii;
}
