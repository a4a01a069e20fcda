/*
 * Works out where the two XML files are and hands out the gate for each. Both paths start from
 * Folder, which prefers the software root and falls back to the module's own folder. An empty
 * folder gives an empty path, never a bare file name, so callers must check for it.
 */
#include "DeviceFiles.h"

#include <dlfcn.h>

#include <vector>

#include "QvResultCode.h"
#include "TavrelSoftwareLocation.h"

namespace devicefiles {

namespace {

// The folder of the module file that holds this function.
std::string ModuleFolder() {
  Dl_info info{};
  // The function's own address makes dladdr report the module this code was linked into, which
  // need not be the main program.
  if (::dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) == 0 || info.dli_fname == nullptr) return {};
  const std::string file = info.dli_fname;
  const size_t cut = file.find_last_of("\\/");
  if (cut == std::string::npos) return {};
  return file.substr(0, cut);
}

}  // namespace

std::string Folder() {
  std::vector<char> root(4096, '\0');
  if (TavrelSoftwareLocation(root.data(), static_cast<uint32_t>(root.size())) == QV_RESULT_OK) {
    std::string folder = root.data();
    return folder + "/Binaries";
  }
  return ModuleFolder();
}

const std::string& NamesPath() {
  // Formed once for the process, so a software root that changes later is not noticed, and an
  // empty result stays too.
  static const std::string path = [] {
    const std::string folder = Folder();
    return folder.empty() ? std::string() : folder + "/device_names.xml";
  }();
  return path;
}

std::string InformationPath() {
  const std::string folder = Folder();
  return folder.empty() ? std::string() : folder + "/devices.xml";
}

QvGate& NamesGate() {
  static QvGate gate;
  return gate;
}

QvGate& InformationGate() {
  static QvGate gate;
  return gate;
}

}  // namespace devicefiles
