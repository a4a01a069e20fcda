/*
 * Loads the numbered interface texts into AppState and reads which language is chosen.
 * LoadLanguageFile cuts the file into lines and hands each to HandleLine, which stores the text
 * under its number. The path comes from gstrLangTextFile and the column from gLanguage, so both
 * must be set before the load.
 */
#include "LanguageFile.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "AppState.h"
#include "Environment.h"
#include "TextCodec.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace KGRAB {

namespace {

// One line of the text file as the reader sees it (raw Windows-1252 bytes).
// A failure inside abandons the line only.
void HandleLine(const std::string& line) {
  AppState& app = App();
  size_t length = line.size();
  if (length <= 4) return;
  char kind = line[0];
  if (kind != '#' && kind != '*') return;
  int16_t n = vb::CInt(vb::Val(std::string_view(line).substr(1)));
  size_t q1 = line.find('"');  // 0-based; the text starts after it
  if (q1 == std::string::npos) return;
  if (n < 0 || n > 477) return;
  size_t s = q1 + 1;
  if (s + 1 >= length) return;  // fewer than two characters follow the quote
  size_t q2 = line.find('"', s);
  // Without a closing quote the text runs to the end of the line. In #12 "Open" the quotes are at
  // 4 and 9, so s is 5 and four characters are taken.
  std::string text = (q2 != std::string::npos && q2 > s) ? line.substr(s, q2 - s) : line.substr(s);
  text = qv::platform::Cp1252ToUtf8(text);
  if (kind == '*') {
    app.gaToolTipText[n] = text;
  } else {
    app.gaLangText[app.gLanguage][n] = text;
  }
}

}  // namespace

int16_t LoadLanguageFile() {
  AppState& app = App();
  // Clearing comes before the file is opened, so a load that returns -1 leaves the language texts
  // empty.
  for (auto& column : app.gaLangText) column.fill(std::string());
  std::filesystem::path stored = qv::platform::FromStoredPath(app.gstrLangTextFile);
  std::filesystem::path file = qv::platform::FindWithoutCase(stored.parent_path(), stored.filename().string());
  std::ifstream in(file, std::ios::binary);
  if (!in) return -1;
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return -1;
  size_t pos = 0;
  while (pos < content.size()) {
    size_t end = content.find('\r', pos);
    std::string line = content.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? content.size() : end + 1;
    // The LF of a CR LF pair is skipped here; otherwise it would be the next line's first
    // character and HandleLine would reject that line.
    if (pos < content.size() && content[pos] == '\n') ++pos;
    try {
      HandleLine(line);
    } catch (const vb::VbError&) {
      // the line is abandoned; reading goes on
    }
  }
  return 0;
}

int16_t ReadLanguageChoice() {
  std::filesystem::path folder = qv::platform::FromStoredPath(App().gstrDataPath);
  std::ifstream in(qv::platform::FindWithoutCase(folder, "LANG.DAT"), std::ios::binary);
  if (!in) return 0;
  std::string first;
  std::getline(in, first);
  // Only the part before the first comma or CR counts: "1,0" is read as "1".
  first = first.substr(0, first.find_first_of(",\r"));
  try {
    return vb::Val(first) == 1.0 ? 1 : 0;
  } catch (const vb::VbError&) {
    return 0;
  }
}

std::string LanguageTextFilePath(int16_t language) {
  return App().gstrAppPath + (language == 1 ? "/CORVAger.txt" : "/CORVAeng.txt");
}

}  // namespace KGRAB
