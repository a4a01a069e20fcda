/*
 * Writes the parameter sets to the camera settings file, one section per camera type and set, and
 * builds the string that names file, section and data folder for the grabber. Each number becomes
 * plain decimal text before it is written. The section name joins the type name and the set's
 * text, so a changed text leads to another section.
 */
#include "SettingsFile.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "AppState.h"
#include "ini/IniFile.h"
#include "vb/VbError.h"
#include "vb/VbText.h"

namespace KGRAB {

// Only the type index is checked here; a wrong column throws from Text.
std::string GetSettingsSection(int16_t typeIndex, int16_t column) {
  const AppState& app = App();
  if (typeIndex < 0 || typeIndex >= static_cast<int16_t>(app.gaCamTypeNames.size())) {
    throw vb::VbError(vb::VB_ERR_SUBSCRIPT_OUT_OF_RANGE);
  }
  return app.gaCamTypeNames[typeIndex] + "/" + app.gaCamPar.Text(column);
}

// Zero has no exponent and returns early, so log10 never sees it.
std::string SettingsNumberText(double value) {
  std::string text = vb::Trim(vb::Str(value));
  if (text.find('E') == std::string::npos) return text;
  // Fixed notation with the same 15 significant digits.
  int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  // 1.5E-05 has magnitude -5 and gets 19 decimals; cutting the zeros and the leading 0 leaves
  // .000015.
  int decimals = std::max(0, 14 - magnitude);
  // Room for the 309 digits of the largest double and for the roughly 340 characters of the
  // smallest.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  std::string fixed = buf;
  // Zeros are cut only behind a point; otherwise 1E+20 would lose its own.
  if (fixed.find('.') != std::string::npos) {
    while (fixed.back() == '0') fixed.pop_back();
    if (fixed.back() == '.') fixed.pop_back();
  }
  bool negative = fixed[0] == '-';
  std::string body = negative ? fixed.substr(1) : fixed;
  // Str also writes fractions without the zero before the point, so both paths give the same form.
  if (body.size() > 1 && body[0] == '0' && body[1] == '.') body.erase(0, 1);
  return (negative ? "-" : "") + body;
}

namespace {

std::function<void(const std::string&)>& WriteObserver() {
  static std::function<void(const std::string&)> observer;
  return observer;
}

}  // namespace

void SetSettingsWriteObserverForTest(std::function<void(const std::string& file)> observer) {
  WriteObserver() = std::move(observer);
}

// Returns 0 or an error number and lets no VbError out. It stops at the first failure, and
// sections written before it remain in the file. The observer is called first, whatever the
// outcome.
int32_t WriteSettings(const std::string& strFilename) {
  if (WriteObserver()) WriteObserver()(strFilename);
  const AppState& app = App();
  try {
    for (int16_t t = 0; t < app.gintCamTypeCount; ++t) {
      if (t >= static_cast<int16_t>(app.gaCamParSetIndex.size())) throw vb::VbError(vb::VB_ERR_SUBSCRIPT_OUT_OF_RANGE);
      const auto& sets = app.gaCamParSetIndex[t];
      // Slot 0 is the number of sets and the columns follow: 2, 0, 1 writes columns 0 and 1.
      for (int m = 0; m < sets[0]; ++m) {
        if (m + 1 >= static_cast<int>(sets.size())) throw vb::VbError(vb::VB_ERR_SUBSCRIPT_OUT_OF_RANGE);
        int16_t column = sets[m + 1];
        std::string section = GetSettingsSection(t, column);
        // The set's keys in one write of the file (none when it holds them
        // already), not one rewrite per key.
        std::vector<std::pair<std::string, std::string>> pairs;
        pairs.reserve(CP_COUNT);
        for (int k = 0; k < CP_COUNT; ++k) {
          pairs.emplace_back(gaCamParNamen[k],
                             k == CP_Text ? app.gaCamPar.Text(column) : SettingsNumberText(app.gaCamPar(column, k)));
        }
        if (!IniFile::WriteIniStrings(section, pairs, strFilename)) return vb::VB_ERR_PATH_FILE_ACCESS;
      }
    }
  } catch (const vb::VbError& e) {
    return e.Number();
  }
  return 0;
}

std::string GetGrabberOpenString() {
  const AppState& app = App();
  // Takes table column 0 directly, not through gaCamParSetIndex; without type names it throws.
  return app.gstrCamFile + ";" + GetSettingsSection(0, 0) + ";" + app.gstrDataPath + "/hpxgb.ini";
}

}  // namespace KGRAB
