/*
 * Resolves stored file names, ignoring case in the file part, and tests whether they lead to a
 * file.
 */
#include "KgrabFiles.h"

#include <system_error>

#include "Environment.h"

namespace fs = std::filesystem;

fs::path KgrabResolveFile(const std::string& name) {
  const fs::path stored = qv::platform::FromStoredPath(name);
  return qv::platform::FindWithoutCase(stored.parent_path(), stored.filename().string());
}

bool KgrabFileExists(const fs::path& path) {
  if (path.empty()) return false;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // A FIFO or a device passes too; only absence, a folder or a failed status gives false.
  return !error && fs::exists(status) && !fs::is_directory(status);
}

bool KgrabFileExists(const std::string& name) { return !name.empty() && KgrabFileExists(KgrabResolveFile(name)); }
