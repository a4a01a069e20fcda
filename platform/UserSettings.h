#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace qv::platform {

// Per-user values under the maker's key (window positions, start-up choices):
// an ini file <config folder>/<maker>/<application>.ini, read and written by
// the profile-string rules. A section stands for a key below the
// application's key.
class UserSettings {
 public:
  UserSettings(std::string maker, std::string application);

  std::string ReadString(std::string_view section, std::string_view name, std::string_view defaultValue) const;
  int32_t ReadInt(std::string_view section, std::string_view name, int32_t defaultValue) const;
  bool WriteString(std::string_view section, std::string_view name, std::string_view value) const;
  bool WriteInt(std::string_view section, std::string_view name, int32_t value) const;

  std::filesystem::path File() const;

 private:
  std::string maker_;
  std::string application_;
};

}  // namespace qv::platform
