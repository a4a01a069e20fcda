#pragma once

// Following links to files. The system lets any of its XML files be replaced
// by a link to the real file; on this platform such a link is a symbolic link.

#include <cstddef>
#include <cstdint>

namespace qv::utils {

// Writes the path that the symbolic link `path` finally points to into
// `target` (room for `targetSize` characters, the terminator included).
// Returns 0 when `path` was a link and its target was written; a negative
// value otherwise (no link, a dangling link, or a target too long), and then
// `target` holds the empty text.
int32_t ResolveShellLink(const char* path, char* target, size_t targetSize = 260);

}  // namespace qv::utils
