#pragma once

// What the about box lists of a folder: its programs (regular files with an
// execute bit that are not shared objects) and then its libraries ("*.so",
// "*.so.*"), each group in the folder's own order, each with the file
// version of its version note; files without one are left out.
// Widget-free; any thread.

#include <string>
#include <utility>
#include <vector>

namespace tavrel {

struct InstalledFile {
  std::string name;
  std::string version;
};

// `folder` empty: the current folder.
std::vector<InstalledFile> ListInstalledFiles(const std::string& folder);

// The folder the about box searches and its root text: "<root>/Binaries/" and
// "DRAVENOR_ROOT = <root>", or the current folder and "DRAVENOR_ROOT = not
// defined".
std::pair<std::string, std::string> SoftwareFolder();

}  // namespace tavrel
