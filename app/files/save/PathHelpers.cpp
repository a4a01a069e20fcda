/*
 * Takes path texts apart by character searches, without touching the disk. KnownExtension decides
 * for both GetFileExtensionPart and GetDirectoryPart whether a text ends in a file name, so a dot
 * alone does not make one. A drive is what ends at the last colon, and the folder part is what
 * follows it.
 */
#include "save/PathHelpers.h"

#include <algorithm>
#include <cctype>

#include "vb/VbText.h"

namespace DeclaretionsMod {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

size_t LastSeparator(const std::string& text) { return text.find_last_of("\\/"); }

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The text from the last "." when it is 4 characters long and names a
// record or bitmap file (or contains `extension`); empty otherwise.
std::string KnownExtension(const std::string& text, const std::string& extension) {
  // The four characters include the dot: in "take.rec" the dot is at 4, and 8 - 4 is 4.
  size_t dot = text.rfind('.');
  if (dot == std::string::npos || text.size() - dot != 4) return {};
  std::string tail = Lower(text.substr(dot));
  if (tail == ".rec" || tail == ".bmp") return text.substr(dot);
  if (!extension.empty() && tail.find(Lower(extension)) != std::string::npos) return text.substr(dot);
  return {};
}

}  // namespace

std::string RemoveDoubleBackslash(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    // Comparing with the last character kept also shrinks a longer run to one; a mixed pair such
    // as "\/" stays.
    if (IsSeparator(c) && !out.empty() && out.back() == c) continue;
    out.push_back(c);
  }
  return out;
}

std::string GetFileExtensionPart(const std::string& path, const std::string& extension) {
  std::string s = vb::Trim(path);
  std::string tail = KnownExtension(s, extension);
  return tail.empty() ? s : s.substr(0, s.size() - tail.size());
}

std::string GetDrivePart(const std::string& path, const std::string& fallback) {
  if (!path.empty() && path.front() == '/') return "/";
  size_t colon = path.rfind(':');
  return colon == std::string::npos ? fallback : path.substr(0, colon + 1);
}

std::string GetDirectoryPart(const std::string& path) {
  size_t colon = path.rfind(':');
  std::string t = colon == std::string::npos ? path : path.substr(colon + 1);
  if (t.find('.') == std::string::npos) {
    // A text shorter than three characters keeps its separator, so the root "\" stays "\".
    if (t.size() >= 3 && IsSeparator(t.back())) t.pop_back();
    return t;
  }
  // A folder with a dot, such as "\data.old\x", has no known extension and comes back unchanged.
  if (KnownExtension(t, {}).empty()) return t;
  size_t last = LastSeparator(t);
  if (last != std::string::npos && last >= 1) return t.substr(0, last);
  return last != std::string::npos && t[last] == '/' ? "/" : "\\";
}

std::string GetFileNamePart(const std::string& path) {
  size_t last = LastSeparator(path);
  return last == std::string::npos ? path : path.substr(last + 1);
}

std::string StripLeadingBackslash(const std::string& text) {
  return !text.empty() && IsSeparator(text.front()) ? text.substr(1) : text;
}

std::string LastPathOfLine(const std::string& line, const std::string& fallback) {
  const size_t open = line.find('"');
  // A missing first quote leaves close at npos too, so one test covers both; an empty pair gives
  // an empty text.
  const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
  return close == std::string::npos ? fallback : line.substr(open + 1, close - open - 1);
}

}  // namespace DeclaretionsMod
