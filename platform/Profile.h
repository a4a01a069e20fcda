#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv::platform {

// Profile strings: ini files read and written by the rules the Windows
// profile functions follow, which the system's ini files depend on.
//
// - Sections and keys match without case; the first of duplicates counts.
// - Blanks around section names, keys and values are dropped; a value in
//   matching double or single quotes loses them on read.
// - A missing file, section or key gives the default.
// - A value ends at its first NUL byte.
// - Files are Windows-1252 on disk, with CRLF or LF line ends; every text of
//   this interface is UTF-8.
// - A file name is looked up without case in its folder when the exact name
//   is missing; new files get the name as given.
// - A write replaces the key's line in place, or adds the key at the end of
//   its section, or the section at the end of the file, and keeps every other
//   line byte for byte. The file is replaced atomically, so a crash never
//   leaves half a file. New lines take the file's line ends (CRLF for a new
//   file).
// - A value's CR and LF become blanks, so that text from a camera or an
//   operator cannot start a key or a section of its own; a key or section
//   name that could (one holding '=', ']', CR or LF, or a key starting with
//   '[' or ';') is refused.

// The value, cut to bufferSize - 1 characters as a caller's buffer of
// bufferSize characters would cut it (the default too).
std::string ReadProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                              std::string_view defaultValue, size_t bufferSize = 2048);

// The value as an integer: optional sign, then decimal digits or "0x" and hex
// digits, up to the first other character (no digits: 0). A missing key gives
// the default.
int32_t ReadProfileInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
                       int32_t defaultValue);

// Writes key=value into the section, creating the file and the section as
// needed. False when the file cannot be written or a name is refused.
bool WriteProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                        std::string_view value);

// Removes the key's line; true also when there was nothing to remove.
bool DeleteProfileKey(const std::filesystem::path& file, std::string_view section, std::string_view key);

// Removes the section's header and all its lines.
bool DeleteProfileSection(const std::filesystem::path& file, std::string_view section);

// The names of the sections, and of the keys of one section, in file order.
std::vector<std::string> ProfileSections(const std::filesystem::path& file);
std::vector<std::string> ProfileKeys(const std::filesystem::path& file, std::string_view section);

}  // namespace qv::platform
