/*
 * Scans a folder once and keeps the regular files that are a library by name or have an execute
 * bit, provided ReadFileVersion yields a version for them. Two lists are filled during the scan
 * and joined at the end, programs first. SoftwareFolder supplies the folder with the trailing
 * slash that the path building relies on.
 */
#include "InstalledFiles.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "FileVersion.h"
#include "TavrelSoftwareLocation.h"

namespace tavrel {

namespace {

bool IsLibraryName(const std::string& name) {
  // Only the first ".so" is looked at, and the end or a dot must follow it: libx.so and libx.so.2
  // pass, libx.sox and a bare .so do not.
  const size_t at = name.find(".so");
  if (at == std::string::npos || at == 0) return false;
  return name.size() == at + 3 || name[at + 3] == '.';
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

std::vector<InstalledFile> ListInstalledFiles(const std::string& folder) {
  std::vector<InstalledFile> programs;
  std::vector<InstalledFile> libraries;
  const std::string base = folder.empty() ? std::string("./") : folder;
  std::unique_ptr<DIR, DirCloser> dir(opendir(base.c_str()));
  if (!dir) return {};
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = base + name;
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file is listed too, under the link's
    // name.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    const bool library = IsLibraryName(name);
    if (!library && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0) continue;
    const std::optional<std::string> version = qv::platform::ReadFileVersion(path);
    if (!version) continue;
    (library ? libraries : programs).push_back({name, *version});
  }
  programs.insert(programs.end(), libraries.begin(), libraries.end());
  return programs;
}

std::pair<std::string, std::string> SoftwareFolder() {
  char root[4096];
  if (TavrelSoftwareLocation(root, sizeof root) == 0) {
    return {std::string(root) + "/Binaries/", std::string("DRAVENOR_ROOT = ") + root};
  }
  return {std::string(), std::string("DRAVENOR_ROOT = not defined")};
}

}  // namespace tavrel
