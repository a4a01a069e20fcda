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

// The folder for the user's runtime files (lock files, pipes), which no other
// user can reach: $XDG_RUNTIME_DIR when set; else the folder "dravenor-<uid>"
// in /tmp, made with mode 0700 when it is missing. Empty when that folder is
// not a real folder (a symbolic link, say) owned by the user and closed to
// everyone else: someone else made it, and nothing of ours goes there.
std::filesystem::path RuntimeFolder();

// Test seam: the folder that stands for /tmp above (empty: /tmp again).
void SetRuntimeFolderBase(const std::filesystem::path& base);

// $WINDIR when set, else /etc.
std::filesystem::path WindowsFolder();

// The folder of the running executable.
std::filesystem::path ProgramFolder();

// The one rule that turns a Windows-style path text, as the application
// stores and composes them, into a Linux path: "/" and "\" both separate and
// repeated separators count once; there are no drives. A drive letter stands
// for the home folder ("C:\" is the home folder, "D:\rec" its "rec") unless a
// Linux path follows it (the fallback drive "C:" put before "/srv/rec" adds
// nothing), and a drive alone ("C:") is the empty drive: the empty path.
// A trailing separator is dropped, except from "/" itself.
std::filesystem::path LocalPath(const std::string& text);

// A stored path read back: LocalPath.
std::filesystem::path FromStoredPath(const std::string& stored);

// Looks for `name` in `folder`: the exact name first, then any entry whose
// name matches without case. Returns folder/name when nothing matches.
std::filesystem::path FindWithoutCase(const std::filesystem::path& folder, const std::string& name);

}  // namespace qv::platform
