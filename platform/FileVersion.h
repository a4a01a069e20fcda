#pragma once

// The file version of a program or library, read from the file on disk
// (never from a loaded copy): the value of a key in a string block of the
// file's version note (VersionNote.c), found through the ELF section
// headers. Files that are not ELF, have no note, or whose note lacks the
// block or key have no version. Any thread; no state.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qv::platform {

// Reads `size` bytes at `offset` into `out`; false when they are not there.
using ByteSource = std::function<bool(uint64_t offset, void* out, size_t size)>;

// The value of `key` in string block `block` of the version note of the ELF
// image that `source` reads.
std::optional<std::string> FindFileVersion(const ByteSource& source, const std::string& block, const std::string& key);

// The same for the file at `path`.
std::optional<std::string> ReadFileVersion(const std::string& path, const std::string& block = "040904b0",
                                           const std::string& key = "FileVersion");

}  // namespace qv::platform
