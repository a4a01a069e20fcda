/*
 * Reads and edits INI files held on disk in Windows-1252, for callers that use UTF-8. Each call
 * loads the whole file into a list of classified lines, works on that list and, for a change,
 * writes it back through a temporary file. Untouched lines keep their exact bytes, so comments,
 * blank lines and spacing survive an edit. Nothing is kept between calls except one lock, which
 * covers each load and each load-change-save cycle within the process. Names are compared without
 * case, and the first match wins.
 */
#include "Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include "Environment.h"
#include "FileMode.h"
#include "TextCodec.h"

namespace qv::platform {

namespace fs = std::filesystem;

namespace {

// One process-wide lock: a write is a read, a change and a replace.
std::mutex& ProfileLock() {
  static std::mutex lock;
  return lock;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The casts matter: Windows-1252 bytes above 0x7F are negative where char is signed, and tolower
// is undefined for such values.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// One line of the file as it stands on disk (Windows-1252), without its end.
struct Line {
  // text and end together are the exact bytes of the line; kind, name and value are derived from
  // text by Classify, which must run again whenever text changes.
  std::string text;
  std::string end;  // "\r\n", "\n" or "" for a last line without an end

  Line() = default;
  Line(std::string t, std::string e) : text(std::move(t)), end(std::move(e)) {}

  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::string name;   // section or key name, trimmed
  std::string value;  // key value, trimmed
};

// " Speed = 10 ; fast" becomes key "Speed" with value "10 ; fast", since a semicolon starts a
// comment only at the front of a line. A line that is blank, a comment or without "=" stays kOther
// and is merely carried along.
void Classify(Line& line) {
  std::string_view body = Trim(line.text);
  line.kind = Line::kOther;
  if (body.empty() || body.front() == ';') return;
  if (body.front() == '[') {
    body.remove_prefix(1);
    size_t close = body.find(']');
    line.kind = Line::kSection;
    // Without a "]" the rest of the line is the name, because find then gives npos and substr
    // takes everything. Text after the "]" is ignored.
    line.name = std::string(Trim(body.substr(0, close)));
    return;
  }
  size_t equals = body.find('=');
  if (equals == std::string_view::npos) return;
  line.kind = Line::kKey;
  line.name = std::string(Trim(body.substr(0, equals)));
  // A value is a text as the profile functions hand it to a caller's buffer:
  // it ends at its first NUL byte (a file a crash left with NUL bytes in it
  // gives what stands before them, an empty value for a run of them).
  std::string_view value = body.substr(equals + 1);
  line.value = std::string(Trim(value.substr(0, value.find('\0'))));
}

// The parsed file: its lines and the line end new lines take.
class IniText {
 public:
  // A file that cannot be opened gives no lines and exists_ false, so lookups find nothing and a
  // write starts from an empty text.
  static IniText Load(const fs::path& file) {
    IniText ini;
    std::ifstream in(file, std::ios::binary);
    if (!in) return ini;
    ini.exists_ = true;
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string all = buffer.str();
    size_t start = 0;
    bool sawEnd = false;
    while (start < all.size()) {
      size_t newline = all.find('\n', start);
      Line line;
      if (newline == std::string::npos) {
        line.text = all.substr(start);
        start = all.size();
      } else {
        size_t stop = newline;
        line.end = "\n";
        // The check against start keeps an empty line from looking at the byte before it, which
        // belongs to the previous line.
        if (stop > start && all[stop - 1] == '\r') --stop, line.end = "\r\n";
        line.text = all.substr(start, stop - start);
        start = newline + 1;
        // The first line end found decides what new lines get; later lines keep their own, so a
        // file with mixed ends stays mixed.
        if (!sawEnd) ini.newline_ = line.end, sawEnd = true;
      }
      Classify(line);
      ini.lines_.push_back(std::move(line));
    }
    return ini;
  }

  bool exists() const { return exists_; }
  const std::vector<Line>& lines() const { return lines_; }

  // Index of the first section header of that name.
  std::optional<size_t> FindSection(std::string_view section) const {
    // When a section name occurs twice, the lines under the second header are out of reach of
    // lookups and changes.
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (lines_[i].kind == Line::kSection && EqualNoCase(lines_[i].name, section)) return i;
    }
    return std::nullopt;
  }

  // One past the last line of the section that starts at `header`.
  size_t SectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Line::kSection) ++i;
    return i;
  }

  // Stops at the next header, so a key of the same name in another section is not found.
  std::optional<size_t> FindKey(std::string_view section, std::string_view key) const {
    auto header = FindSection(section);
    if (!header) return std::nullopt;
    for (size_t i = *header + 1, end = SectionEnd(*header); i < end; ++i) {
      if (lines_[i].kind == Line::kKey && EqualNoCase(lines_[i].name, key)) return i;
    }
    return std::nullopt;
  }

  // False when the key's line already reads so (nothing to write).
  bool Set(std::string_view section, std::string_view key, std::string_view value) {
    if (auto at = FindKey(section, key)) {
      Line& line = lines_[*at];
      // Keeps the file's spelling of the key but drops blanks around it. The comparison is with
      // the raw line: setting Speed to 10 turns " speed = 10" into "speed=10" and counts as a
      // change, while "speed=10" does not. The line end is left alone.
      std::string text = line.name + "=" + std::string(value);
      if (text == line.text) return false;
      line.text = std::move(text);
      Classify(line);
      return true;
    }
    auto header = FindSection(section);
    if (!header) {
      // A last line without an end must get one first, or the new header would be glued to it.
      TerminateLastLine();
      Append("[" + std::string(section) + "]");
      Append(std::string(key) + "=" + std::string(value));
      return true;
    }
    // After the section's last line that is not blank.
    size_t at = SectionEnd(*header);
    while (at > *header + 1 && Trim(lines_[at - 1].text).empty()) --at;
    // The blank lines that part this section from the next stay below the new key. Only when the
    // key becomes the file's last line can the line before it lack an end: "A=1" would otherwise
    // run into "A=1B=2".
    if (at == lines_.size()) TerminateLastLine();
    Line line{std::string(key) + "=" + std::string(value), newline_};
    Classify(line);
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    return true;
  }

  // Both erasers tell whether they removed anything.
  bool EraseKey(std::string_view section, std::string_view key) {
    // Removes one line, the first match.
    auto at = FindKey(section, key);
    if (at) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*at));
    return at.has_value();
  }

  bool EraseSection(std::string_view section) {
    auto header = FindSection(section);
    if (header) {
      // Takes the header and everything up to the next header, comments and blank lines included.
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*header),
                   lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(*header)));
    }
    return header.has_value();
  }

  // Writes a temporary file beside the target and renames it over the target, so a reader opens
  // either the old text or the new one, never half of it. Both must be in one directory because
  // rename does not cross file systems. On failure the temporary file is removed and the target
  // keeps its old content.
  bool Save(const fs::path& file) const {
    std::string all;
    for (const Line& line : lines_) all += line.text + line.end;
    fs::path temp = file;
    // The process number keeps two processes from sharing a temporary file; threads of one process
    // are kept apart by ProfileLock.
    temp += ".tmp" + std::to_string(::getpid());
    mode_t mode = 0644;
    struct stat st {};
    // The replacement is a new file, so it is created with the old one's permission bits, or 0644
    // when there is none.
    if (::stat(file.c_str(), &st) == 0) mode = st.st_mode & 07777;
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    bool ok = true;
    for (size_t done = 0; ok && done < all.size();) {
      // write may take only part of the data, hence the loop.
      ssize_t n = ::write(fd, all.data() + done, all.size() - done);
      if (n < 0)
        ok = false;
      else
        done += static_cast<size_t>(n);
    }
    // The call stands before "&& ok" so that it also runs after a failed write; in the next line
    // this makes sure the descriptor is closed. The data must be on disk before the rename, or a
    // crash could leave the new name on an incomplete file.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
  }

 private:
  void Append(std::string text) {
    Line line{std::move(text), newline_};
    Classify(line);
    lines_.push_back(std::move(line));
  }
  void TerminateLastLine() {
    if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = newline_;
  }

  std::vector<Line> lines_;
  // Used for a new file and for one without any line end.
  std::string newline_ = "\r\n";
  bool exists_ = false;
};

// Reads and writes both go through here, so they settle on the same file for the same given path.
fs::path Resolve(const fs::path& file) { return FindWithoutCase(file.parent_path(), file.filename().string()); }

// Takes off one matching pair, single or double. A lone quote or an unequal pair stays, and the
// blanks inside the quotes are kept, since trimming came before.
std::string Unquote(const std::string& value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// bufferSize counts the terminating NUL of a caller's buffer: 4 cuts "ABCDE" to "ABC", and 0 gives
// an empty text. It works on Windows-1252, where one byte is one character; cutting UTF-8 could
// split a character.
std::string Cut(std::string value, size_t bufferSize) {
  if (bufferSize == 0) return {};
  if (value.size() > bufferSize - 1) value.resize(bufferSize - 1);
  return value;
}

// Refuses names that Classify would read back differently: a line break would start a new line,
// "=" would end a key early and "]" a section name, and a key starting with "[" or ";" would
// become a header or a comment. An empty section name is allowed, an empty key is not.
bool NameAllowed(std::string_view name, bool isKey) {
  if (Trim(name).empty() && isKey) return false;
  for (char c : name) {
    if (c == '\r' || c == '\n' || (isKey && c == '=') || (!isKey && c == ']')) return false;
  }
  std::string_view body = Trim(name);
  return !(isKey && !body.empty() && (body.front() == '[' || body.front() == ';'));
}

// Applies the change and writes the file back, unless the change says it
// changed nothing: a removal from a file that lacks the key (or the file
// itself) leaves the disk as it is.
template <typename Change>
bool Rewrite(const fs::path& file, std::string_view section, Change change) {
  // Held from load to save; otherwise two threads could load the same text and the later save
  // would lose the other's change.
  std::lock_guard<std::mutex> hold(ProfileLock());
  const fs::path target = Resolve(file);
  // Asked for explicitly because rename needs write permission on the directory only and would
  // replace a read-only file.
  if (IsReadOnlyFile(target)) return false;
  IniText ini = IniText::Load(target);
  if (!change(ini, Utf8ToCp1252(Trim(section)))) return true;
  return ini.Save(target);
}

}  // namespace

// The value found is unquoted and then cut, the default only cut. The lock is released before the
// conversions, which work on copies.
std::string ReadProfileString(const fs::path& file, std::string_view section, std::string_view key,
                              std::string_view defaultValue, size_t bufferSize) {
  std::optional<std::string> found;
  {
    std::lock_guard<std::mutex> hold(ProfileLock());
    IniText ini = IniText::Load(Resolve(file));
    if (auto at = ini.FindKey(Utf8ToCp1252(Trim(section)), Utf8ToCp1252(Trim(key)))) {
      found = Unquote(ini.lines()[*at].value);
    }
  }
  if (!found) return Cp1252ToUtf8(Cut(Utf8ToCp1252(defaultValue), bufferSize));
  return Cp1252ToUtf8(Cut(*found, bufferSize));
}

// Only a missing key gives the default. A value that is there but does not start with a number
// gives 0, and reading stops at the first character that is no digit: "12ab" gives 12, "0x1F"
// gives 31, "-5" gives -5.
int32_t ReadProfileInt(const fs::path& file, std::string_view section, std::string_view key, int32_t defaultValue) {
  // The control character in front makes it unlikely that a stored value equals this marker.
  const std::string missing = "\x01missing";
  const std::string text = ReadProfileString(file, section, key, missing);
  if (text == missing) return defaultValue;
  std::string_view digits = Trim(text);
  bool negative = false;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  int base = 10;
  // More than two characters are needed, so a bare "0x" is read as decimal and gives 0.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  uint32_t value = 0;
  for (char c : digits) {
    int digit = std::isdigit(static_cast<unsigned char>(c))                    ? c - '0'
                : (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) ? std::tolower(c) - 'a' + 10
                                                                               : -1;
    if (digit < 0) break;
    // Unsigned arithmetic wraps modulo 2^32 instead of overflowing: "4294967295" ends as -1.
    value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
  }
  // Negating while still unsigned is defined for every value, including 2147483648.
  return static_cast<int32_t>(negative ? 0u - value : value);
}

namespace {

// The key and the value as they go into the file: the value as given,
// blanks included (reading strips them), its line breaks made blanks.
std::pair<std::string, std::string> KeyLine(std::string_view key, std::string_view value) {
  std::string safe(value);
  for (char& c : safe) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return {Utf8ToCp1252(Trim(key)), Utf8ToCp1252(safe)};
}

}  // namespace

bool WriteProfileString(const fs::path& file, std::string_view section, std::string_view key, std::string_view value) {
  // Names are checked before the file is touched, so a refused name has no effect on disk.
  if (!NameAllowed(section, false) || !NameAllowed(key, true)) return false;
  const auto line = KeyLine(key, value);
  // A key that already holds the value leaves the file untouched.
  return Rewrite(file, section,
                 [&](IniText& ini, const std::string& s) { return ini.Set(s, line.first, line.second); });
}

// All keys are checked before Rewrite starts, so one bad key means that none of the pairs is
// written. The accepted pairs go into the file with a single save; if a key occurs twice, the
// later pair wins.
bool WriteProfileStrings(const fs::path& file, std::string_view section,
                         const std::vector<std::pair<std::string, std::string>>& pairs) {
  if (!NameAllowed(section, false)) return false;
  std::vector<std::pair<std::string, std::string>> lines;
  lines.reserve(pairs.size());
  for (const auto& [key, value] : pairs) {
    if (!NameAllowed(key, true)) return false;
    lines.push_back(KeyLine(key, value));
  }
  return Rewrite(file, section, [&](IniText& ini, const std::string& s) {
    bool changed = false;
    // Set stands before "|| changed" because the operator would otherwise skip it once something
    // had changed.
    for (const auto& [k, v] : lines) changed = ini.Set(s, k, v) || changed;
    return changed;
  });
}

// True also when the key was not there. The name needs no check: one that no line can have simply
// matches nothing.
bool DeleteProfileKey(const fs::path& file, std::string_view section, std::string_view key) {
  const std::string k = Utf8ToCp1252(Trim(key));
  return Rewrite(file, section, [&](IniText& ini, const std::string& s) { return ini.EraseKey(s, k); });
}

bool DeleteProfileSection(const fs::path& file, std::string_view section) {
  return Rewrite(file, section, [&](IniText& ini, const std::string& s) { return ini.EraseSection(s); });
}

// Names come in file order with the file's spelling, and a repeated header is listed again. A file
// that cannot be opened gives an empty list.
std::vector<std::string> ProfileSections(const fs::path& file) {
  std::lock_guard<std::mutex> hold(ProfileLock());
  std::vector<std::string> names;
  const IniText ini = IniText::Load(Resolve(file));
  for (const Line& line : ini.lines()) {
    if (line.kind == Line::kSection) names.push_back(Cp1252ToUtf8(line.name));
  }
  return names;
}

// Lists the first section of that name only, the same one ReadProfileString searches. A key that
// occurs twice appears twice, though reading returns the first one's value.
std::vector<std::string> ProfileKeys(const fs::path& file, std::string_view section) {
  std::lock_guard<std::mutex> hold(ProfileLock());
  IniText ini = IniText::Load(Resolve(file));
  std::vector<std::string> names;
  if (auto header = ini.FindSection(Utf8ToCp1252(Trim(section)))) {
    for (size_t i = *header + 1, end = ini.SectionEnd(*header); i < end; ++i) {
      if (ini.lines()[i].kind == Line::kKey) names.push_back(Cp1252ToUtf8(ini.lines()[i].name));
    }
  }
  return names;
}

}  // namespace qv::platform
