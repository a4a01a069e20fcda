/*
 * Works out the program's folders from environment variables with fallbacks, and turns stored
 * Windows-style path texts into local paths. Variables are read through GetEnv, so an empty one
 * falls back like an unset one; AppDataFolder falls back to ConfigFolder, and that to HomeFolder.
 * Results are not cached, so a changed variable shows at the next call. The only shared state is
 * the base of the runtime folder, kept behind a mutex.
 */
#include "Environment.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <system_error>

namespace qv::platform {

namespace fs = std::filesystem;

std::optional<std::string> GetEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

fs::path HomeFolder() {
  if (auto home = GetEnv("HOME")) return *home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  return "/";
}

fs::path ConfigFolder() {
  if (auto dir = GetEnv("XDG_CONFIG_HOME")) return *dir;
  return HomeFolder() / ".config";
}

fs::path AppDataFolder() {
  if (auto dir = GetEnv("APPDATA")) return *dir;
  return ConfigFolder();
}

namespace {

std::mutex& RuntimeBaseLock() {
  static std::mutex lock;
  return lock;
}

fs::path& RuntimeBase() {
  static fs::path base = "/tmp";
  return base;
}

}  // namespace

void SetRuntimeFolderBase(const fs::path& base) {
  std::lock_guard<std::mutex> hold(RuntimeBaseLock());
  RuntimeBase() = base.empty() ? fs::path("/tmp") : base;
}

fs::path RuntimeFolder() {
  if (auto dir = GetEnv("XDG_RUNTIME_DIR")) return *dir;
  fs::path base;
  {
    std::lock_guard<std::mutex> hold(RuntimeBaseLock());
    base = RuntimeBase();
  }
  const uid_t uid = ::geteuid();
  const fs::path folder = base / ("dravenor-" + std::to_string(uid));
  // A folder that already exists is accepted here and judged by the checks below.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st {};
  // lstat looks at a symbolic link itself, which then fails the folder test. Any permission for
  // group or others refuses the folder: 0750 & 077 leaves 050.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid || (st.st_mode & 077) != 0)
    return {};
  return folder;
}

fs::path WindowsFolder() {
  if (auto dir = GetEnv("WINDIR")) return *dir;
  return "/etc";
}

fs::path ProgramFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path(ec);
  return exe.parent_path();
}

namespace {

// Separators as "/", each run of them as one, no trailing one (but "/").
std::string CollapseSeparators(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\') c = '/';
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

bool HasDriveLetter(const std::string& text) {
  // The cast matters because isalpha is undefined for negative char values.
  return text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

}  // namespace

fs::path LocalPath(const std::string& text) {
  if (!HasDriveLetter(text)) return CollapseSeparators(text);
  std::string rest = text.substr(2);
  if (rest.empty()) return {};
  // Backslashes after the drive belong to it ("C:" & "\" & folder); a "/"
  // after them begins a Linux path, which no drive stands before.
  size_t first = rest.find_first_not_of('\\');
  // "C:\/srv/rec" leaves "\/srv/rec", whose first other character is "/", so the result is
  // "/srv/rec".
  if (first != std::string::npos && rest[first] == '/') return CollapseSeparators(rest.substr(first));
  // Leading separators must go, because joining an absolute path to the home folder would replace
  // it. "D:\rec\" becomes "/rec", then "rec" below the home folder.
  std::string below = CollapseSeparators(rest);
  while (!below.empty() && below.front() == '/') below.erase(below.begin());
  return below.empty() ? HomeFolder() : HomeFolder() / below;
}

fs::path FromStoredPath(const std::string& stored) { return LocalPath(stored); }

static bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

fs::path FindWithoutCase(const fs::path& folder, const std::string& name) {
  fs::path exact = folder / name;
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact;
  // An empty folder is listed as ".", but the result is still built from the folder as given. A
  // listing error ends the search.
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (EqualNoCase(it->path().filename().string(), name)) return folder / it->path().filename();
  }
  return exact;
}

}  // namespace qv::platform
