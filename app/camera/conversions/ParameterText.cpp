/*
 * Turns one parameter set into short display texts and joins them into a summary line. The texts
 * are kept in the shared CamState and the summary in AppState, so a summary-only call reuses the
 * pieces stored by the last full call. The camera title is only read here; it has to be set
 * elsewhere beforehand.
 */
#include "conversions/ParameterText.h"

#include <QLocale>

#include "AppState.h"
#include "CamState.h"
#include "conversions/ExposureConversion.h"
#include "conversions/GainConversion.h"
#include "conversions/GeometryFit.h"
#include "texts/Formatting.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace CamControl {

std::string LocaleNumberText(double value) {
  std::string text = vb::CStr(value);
  const size_t point = text.find('.');
  // A whole number has no point and passes unchanged; otherwise the point gives way to the
  // locale's separator, so 2.5 becomes "2,5" under a comma locale.
  if (point != std::string::npos) text.replace(point, 1, QLocale().decimalPoint().toStdString());
  return text;
}

void FormatParameterText(int16_t setBase, int16_t summaryOnly) {
  auto& cam = Cam();
  if (summaryOnly == 0) {
    const auto& par = App().gaCamPar;
    const int32_t photo = vb::CLng(par(setBase, CP_Photo));
    const int32_t lines = vb::CLng(par(setBase, CP_NumLin));
    const int32_t lineLen = vb::CLng(par(setBase, CP_LineLen));
    const double fps = par(setBase, CP_FrameRate);
    int16_t gainReg = vb::CInt(par(setBase, CP_TotalGain));
    double factor = 0;
    factor = ConvertGain(GAIN_TO_FACTOR, gainReg, factor);
    // The conversion fails for a frame rate or line count of 0. It runs before the first
    // assignment below, so such a failure leaves the stored texts and the summary as they were.
    const int32_t exposure = ConvertExposure(vb::VB_FALSE, photo, fps, lines);
    cam.gstrExposureText = LocaleNumberText(exposure) + " µs";
    cam.gstrGainText = "*" + LocaleNumberText(vb::Round(factor, 1));
    cam.gstrFrameRateText = LocaleNumberText(vb::Round(fps)) + " Hz";
    const auto& vers = cam.CamVers;
    // The mask keeps the index within 0 to 3 whatever the frame source holds.
    const auto& steps = vers.gaFrameSourceSteps[static_cast<size_t>(vers.gFrameSource & 3)];
    cam.gstrGeometryText = LocaleNumberText(KGRAB::MulScaleX(lineLen)) + "x" +
                           LocaleNumberText(KGRAB::MulScaleY(lines)) + GetBinningSuffix(steps[0], steps[1]);
    cam.gstrSerialText = "#" + vers.strSerialNumber;
    cam.gstrVersionText = "V" + App().gstrAppVersion;
  }
  AppState& app = App();
  app.gstrCameraInfoText = cam.gstrGeometryText + ", " + cam.gstrFrameRateText + "," + cam.gstrExposureText + ", " +
                           cam.gstrGainText + ", " + cam.gstrCameraTitle + " " + cam.gstrSerialText + ", " +
                           cam.gstrVersionText + " ";
  app.gstrInfoNumberFormat = "0000.0";
}

}  // namespace CamControl
