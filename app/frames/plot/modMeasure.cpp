/*
 * Keeps the one measuring state and turns pixels into a distance text by multiplying with the
 * scale A. The scale comes from the ini file or from a calibration, which saves it and formats the
 * text anew.
 */
#include "plot/modMeasure.h"

#include <algorithm>
#include <cmath>

#include "AppState.h"
#include "Environment.h"
#include "ini/IniFile.h"
#include "vb/VbRegional.h"

namespace modMeasure {

namespace {

const char* const kSection = "MeConversion_Params";

void ReadNumber(const std::string& key, const char* defaultValue, double& field, const std::string& file) {
  const auto value = vb::CDblRegional(IniFile::ReadIniString(kSection, key, defaultValue, file));
  if (value) field = *value;
}

}  // namespace

MeasureState& Measure() {
  static MeasureState state;
  return state;
}

// Assigns in place, so references handed out by Measure() stay valid.
void ResetMeasureState() { Measure() = MeasureState(); }

std::string GetMeConvIniPath() { return (qv::platform::LocalPath(App().gstrDataPath) / "MeConv.ini").string(); }

void ReadMeConvParams(MeConversionParams& params) {
  const std::string file = GetMeConvIniPath();
  ReadNumber("A", "1", params.A, file);
  ReadNumber("B", "0", params.B, file);
  params.Unit = IniFile::ReadIniString(kSection, "Unit", "pixel", file);
  params.Format = IniFile::ReadIniString(kSection, "Format", "000", file);
}

void WriteMeConvParams(MeConversionParams& params) {
  const std::string file = GetMeConvIniPath();
  IniFile::WriteIniString(kSection, "A", vb::CStrRegional(params.A), file);
  IniFile::WriteIniString(kSection, "B", vb::CStrRegional(params.B), file);
  IniFile::WriteIniString(kSection, "Unit", params.Unit, file);
  IniFile::WriteIniString(kSection, "Format", params.Format, file);
}

void SetMeasurePixelDistance(int32_t& pixels) {
  Measure().glngMeasurePixels = pixels;
  ShowMeasuredDistance();
}

void ShowMeasuredDistance() {
  auto& m = Measure();
  double& a = m.gudtMeConv.A;
  // A scale of 0, as in a fresh state, is replaced by 1 in the state itself, so the distance then
  // reads in pixels.
  if (a == 0) a = 1.0;
  // Smaller scales get more decimals: with A = 0.05 the mask is "0.00", and 7 pixels give 0.35.
  const char* mask = a >= 1 ? "0" : a >= 0.1 ? "0.0" : a >= 0.01 ? "0.00" : "0.000";
  m.txtMeasure = vb::FormatRegional(m.glngMeasurePixels * a, mask);
}

void CalibrateFromDistance(double& length) {
  auto& m = Measure();
  if (m.glngMeasurePixels == 0) return;
  // A length of 50 over 200 pixels gives A = 0.25. The check above keeps the divisor from being 0.
  m.gudtMeConv.A = length / m.glngMeasurePixels;
  WriteMeConvParams(m.gudtMeConv);
  ShowMeasuredDistance();
}

double TextToDouble(const std::string& text) {
  std::string t = text;
  // "12,5" becomes "12.5", while "1.234,5" still holds two separators and gives 0.
  size_t at = t.find('.');
  if (at == std::string::npos) at = t.find(',');
  if (at != std::string::npos) t[at] = '.';
  // Only the separator found counts; any other "." or "," makes it no number.
  if (std::count(t.begin(), t.end(), '.') + std::count(t.begin(), t.end(), ',') > 1) return 0;
  return vb::CDblRegional(t).value_or(0.0);
}

}  // namespace modMeasure
