/*
 * Keeps one application's settings in an ini file of its own below the user's configuration
 * folder. The constructor makes both names fit for a path, File builds the path anew on each call,
 * and the reads and writes hand it to the profile functions. The object holds no values, so a read
 * sees what the file holds at that time.
 */
#include "UserSettings.h"

#include <system_error>

#include "Environment.h"
#include "Profile.h"

namespace qv::platform {

namespace {

// Maker and application names become one path component each.
std::string SafeComponent(std::string name) {
  // A separator would add a folder level: "A/B" becomes "A_B".
  for (char& c : name) {
    if (c == '/' || c == '\\') c = '_';
  }
  // As the maker's folder, ".." would lead out of the configuration folder, and "." or an empty
  // name would drop a level.
  if (name.empty() || name == "." || name == "..") return "_";
  return name;
}

}  // namespace

UserSettings::UserSettings(std::string maker, std::string application)
    : maker_(SafeComponent(std::move(maker))), application_(SafeComponent(std::move(application))) {}

std::filesystem::path UserSettings::File() const { return ConfigFolder() / maker_ / (application_ + ".ini"); }

std::string UserSettings::ReadString(std::string_view section, std::string_view name,
                                     std::string_view defaultValue) const {
  // The default buffer size applies, so a longer value is cut to 2047 characters.
  return ReadProfileString(File(), section, name, defaultValue);
}

int32_t UserSettings::ReadInt(std::string_view section, std::string_view name, int32_t defaultValue) const {
  return ReadProfileInt(File(), section, name, defaultValue);
}

bool UserSettings::WriteString(std::string_view section, std::string_view name, std::string_view value) const {
  std::error_code ec;
  // The error code is not looked at: when the folder cannot be made, the write below fails and
  // returns false.
  std::filesystem::create_directories(File().parent_path(), ec);
  return WriteProfileString(File(), section, name, value);
}

bool UserSettings::WriteInt(std::string_view section, std::string_view name, int32_t value) const {
  return WriteString(section, name, std::to_string(value));
}

}  // namespace qv::platform
