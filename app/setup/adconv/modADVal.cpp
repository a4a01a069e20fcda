/*
 * Turns raw analog readings into scaled values and display text, with the parameters held in an
 * ini file. Conversions use one shared cache that is filled on first use, and writing goes to the
 * file first and then reloads the cache from it.
 */
#include "modADVal.h"

#include <QLocale>
#include <QString>

#include "AppState.h"
#include "ini/IniFile.h"
#include "vb/VbFormat.h"

namespace modADVal {

namespace {

constexpr const char* kSection = "AD_Conversion_Params";

struct Cache {
  bool loaded = false;
  ADConvParams params;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

}  // namespace

std::string GetADConvIniPath() { return App().gstrDataPath + "/ADConv.ini"; }

std::string LocaleNumber(double value) {
  QLocale locale;
  // Grouping would break reading back: a German "1.234,5" becomes "1.234.5" in ReadLocaleNumber
  // and is refused for its two points.
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(value, 'f', QLocale::FloatingPointShortest).toStdString();
}

bool ReadLocaleNumber(const std::string& text, double& value) {
  QString number = QString::fromStdString(text).trimmed();
  number.replace(',', '.');
  if (number.count('.') > 1 || number.isEmpty()) return false;
  bool ok = false;
  const double read = number.toDouble(&ok);
  if (ok) value = read;
  return ok;
}

void ReadADConvParams(ADConvParams& params) {
  const std::string file = GetADConvIniPath();
  ReadLocaleNumber(IniFile::ReadIniString(kSection, "A", "1", file), params.A);
  ReadLocaleNumber(IniFile::ReadIniString(kSection, "B", "0", file), params.B);
  params.Unit = IniFile::ReadIniString(kSection, "Unit", "", file);
  params.Format = IniFile::ReadIniString(kSection, "Format", "000", file);
}

void WriteADConvParams(const ADConvParams& params) {
  const std::string file = GetADConvIniPath();
  IniFile::WriteIniString(kSection, "A", LocaleNumber(params.A), file);
  IniFile::WriteIniString(kSection, "B", LocaleNumber(params.B), file);
  IniFile::WriteIniString(kSection, "Unit", params.Unit, file);
  IniFile::WriteIniString(kSection, "Format", params.Format, file);
  std::string unit, format;
  // Called only for its reload; the converted value and both texts are dropped.
  GetADValue(0, unit, format, 1);
}

double GetADValue(int32_t raw, std::string& unit, std::string& format, int32_t reload) {
  Cache& cache = TheCache();
  if (reload != 0 || !cache.loaded) {
    cache.loaded = true;
    ReadADConvParams(cache.params);
  }
  unit = cache.params.Unit;
  format = cache.params.Format;
  // With A = 0.5 and B = 10, a raw value of 100 gives 60.
  return raw * cache.params.A + cache.params.B;
}

std::string AnalogInputText(int32_t raw) {
  std::string unit, format;
  // With A = 1, B = 0, format "000" and unit "V", a raw 7 reads "A:007 V".
  const double value = GetADValue(raw, unit, format, 0);
  return "A:" + vb::Format(value, format) + " " + unit;
}

void ForgetForTest() { TheCache() = Cache{}; }

}  // namespace modADVal
