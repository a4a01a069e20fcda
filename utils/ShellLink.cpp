/*
 * Turns a symbolic link into the absolute path at the end of its chain, emptying the caller's
 * buffer first so that later failures need no cleanup.
 */
#include "ShellLink.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace qv::utils {

namespace {

constexpr int32_t kFailed = -2147467259;  // the generic failure of the shell's link object

}  // namespace

int32_t ResolveShellLink(const char* path, char* target, size_t targetSize) {
  if (target && targetSize) {
    target[0] = '\0';
  }
  if (!path || !target || targetSize == 0) {
    return kFailed;
  }
  std::error_code error;
  // symlink_status examines the link itself; status would follow it and never report one.
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)) || error) {
    return kFailed;
  }
  std::filesystem::path resolved = std::filesystem::canonical(path, error);
  if (error) {
    return kFailed;
  }
  const std::string text = resolved.string();
  // Equality fails too, as the terminator needs room: 260 takes at most 259 characters.
  if (text.size() >= targetSize) {
    return kFailed;
  }
  std::memcpy(target, text.c_str(), text.size() + 1);
  return 0;
}

}  // namespace qv::utils
