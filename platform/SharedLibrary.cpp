/*
 * Turns a library name in Windows form into a file of this host and loads it with dlopen. Open
 * sends the name through SharedLibraryPath, which maps it by SharedLibraryFileName and then looks
 * for the file. The handle that results serves Symbol until Close, the next Open or the destructor
 * gives it back.
 */
#include "SharedLibrary.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "Environment.h"

namespace qv::platform {

namespace fs = std::filesystem;

namespace {

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
  // The size test must come first: it keeps the start of the compared tail inside the text.
  return text.size() >= suffix.size() &&
         std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                    });
}

}  // namespace

std::string SharedLibraryFileName(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  // A name ending in '/' has no file part; without this return "plugins/" would become
  // "plugins/lib.so".
  if (file.empty()) return name;
  if (EndsWithNoCase(file, ".dll")) return folder + "lib" + file.substr(0, file.size() - 4) + ".so";
  // A name with some other dot, such as "libc.so.6", falls through and stays unchanged.
  if (file.find('.') == std::string::npos) return folder + "lib" + file + ".so";
  return name;
}

std::string SharedLibraryPath(const std::string& name) {
  const fs::path mapped = SharedLibraryFileName(name);
  const std::string file = mapped.filename().string();
  if (file.empty()) return mapped.string();
  if (mapped.has_parent_path()) return FindWithoutCase(mapped.parent_path(), file).string();
  const fs::path beside = FindWithoutCase(ProgramFolder(), file);
  std::error_code ec;
  // With the error code an unreadable folder counts as "not there" instead of throwing.
  if (fs::is_regular_file(beside, ec)) return beside.string();
  return file;
}

SharedLibrary::~SharedLibrary() { Close(); }

bool SharedLibrary::Open(const std::string& name) {
  Close();
  if (name.empty()) return false;
  handle_ = ::dlopen(SharedLibraryPath(name).c_str(), RTLD_NOW | RTLD_LOCAL);
  return handle_ != nullptr;
}

void* SharedLibrary::Symbol(const char* symbol) const {
  if (handle_ == nullptr || symbol == nullptr) return nullptr;
  return ::dlsym(handle_, symbol);
}

bool SharedLibrary::Close() {
  if (handle_ == nullptr) return false;
  void* handle = handle_;
  // Cleared before the release, so that a failed dlclose still leaves the object closed and the
  // destructor does not release the handle twice.
  handle_ = nullptr;
  return ::dlclose(handle) == 0;
}

}  // namespace qv::platform
