#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qv::platform {

// The value of an environment variable; empty when it is unset or empty.
std::optional<std::string> GetEnv(const char* name);

// The user's home folder ($HOME, else the password database, else "/").
std::filesystem::path HomeFolder();

// $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path ConfigFolder();

// $APPDATA when set, else ConfigFolder().
std::filesystem::path AppDataFolder();

// $XDG_RUNTIME_DIR when set, else /tmp.
std::filesystem::path RuntimeFolder();

// $WINDIR when set, else /etc.
std::filesystem::path WindowsFolder();

// The folder of the running executable.
std::filesystem::path ProgramFolder();

// A stored path with either separator, written back with '/'. A lone drive
// root such as "C:\" stands for the home folder.
std::filesystem::path FromStoredPath(const std::string& stored);

// Looks for `name` in `folder`: the exact name first, then any entry whose
// name matches without case. Returns folder/name when nothing matches.
std::filesystem::path FindWithoutCase(const std::filesystem::path& folder, const std::string& name);

}  // namespace qv::platform
