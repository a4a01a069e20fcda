/*
 * Judges a file by its mode from stat, which follows symbolic links.
 */
#include "FileMode.h"

#include <sys/stat.h>

namespace qv::platform {

bool IsReadOnlyFile(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace qv::platform
