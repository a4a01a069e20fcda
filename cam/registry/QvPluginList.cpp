/*
 * Fills the camera type table from plug-in files and holds their library handles. LoadOnce asks
 * Folder where to look, and LoadFrom filters that folder's listing through Candidates and opens
 * the files one after another. Each file is announced to the type table before dlopen, because its
 * types register from static constructors during that call. The handles kept and Count share one
 * list under its own lock.
 */
#include "QvPluginList.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#include "CameraTypeTable.h"
#include "QvCamVendor.h"
#include "TavrelSoftwareLocation.h"

namespace {

constexpr const char* kPrefix = "libQvCam";
constexpr const char* kSuffix = ".so";
constexpr const char* kLibraryName = "libQvCamLib.so";
// The library's own dialogs (libQvCamDialogs.so, loaded by name when a window
// is shown) are no plug-in either.
const char* const kExcluded[] = {"libQvCamLib.so", "libQvCamLib_Dbg.so", "libQvCamComp.so", "libQvCamComp_Dbg.so",
                                 "libQvCamDialogs.so"};

// The kept handles, released when the library unloads.
struct Kept {
  std::mutex lock;
  std::vector<void*> handles;
  ~Kept() {
    for (void* handle : handles) dlclose(handle);
  }
};

Kept& TheKept() {
  static Kept kept;
  return kept;
}

std::string ProgramFolder() {
  // The link names the running program's file. If it cannot be read, the working directory stands
  // in.
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("./") : program.parent_path().string() + "/";
}

void LoadFrom(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that cannot be opened sets ec and gives an empty loop, so a missing folder means no
  // plug-ins, not an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    names.push_back(entry.path().filename().string());
  }
  for (const std::string& name : QvPluginList::Candidates(names)) {
    auto plugin = std::make_shared<qv::cam::CameraPlugin>();
    plugin->path = folder + name;
    // What the plug-in registers while it loads belongs to it.
    qv::cam::CameraTypeTable::SetLoadingPlugin(plugin);
    // RTLD_NOW makes an unresolved symbol fail here instead of at a later call into the plug-in.
    void* handle = dlopen(plugin->path.c_str(), RTLD_NOW | RTLD_LOCAL);
    qv::cam::CameraTypeTable::SetLoadingPlugin(nullptr);
    if (!handle) continue;
    auto vendorOf = reinterpret_cast<QvGetVendorIDFunction>(dlsym(handle, QV_GET_VENDOR_ID_EXPORT));
    // A library without the export gives a null pointer and counts as foreign without a call.
    const bool kept = vendorOf && vendorOf() == QV_CAMERA_LIBRARY_VENDOR_ID;
    if (!kept) {
      // Its types go before its code may: the release need not run its
      // destructors.
      qv::cam::CameraTypeTable::RemovePlugin(plugin.get());
      dlclose(handle);
      continue;
    }
    plugin->vendor = vendorOf();
    Kept& k = TheKept();
    std::lock_guard<std::mutex> hold(k.lock);
    k.handles.push_back(handle);
  }
}

}  // namespace

std::vector<std::string> QvPluginList::Candidates(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  const std::string prefix = kPrefix, suffix = kSuffix;
  for (const std::string& name : names) {
    // The length test comes first, so that the suffix position cannot go below zero: at least 8 +
    // 3 = 11 characters are needed.
    if (name.size() < prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    if (std::find(std::begin(kExcluded), std::end(kExcluded), name) != std::end(kExcluded)) continue;
    if (name.find("_Dbg") != std::string::npos || name.find("_Prf") != std::string::npos) continue;
    out.push_back(name);
  }
  // Directory order is unspecified; sorting makes the load order, and so the registration order,
  // repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

std::string QvPluginList::Folder() {
  char root[4096];
  if (TavrelSoftwareLocation(root, sizeof root) == 0) return std::string(root) + "/Binaries/";
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&QvPluginList::Folder), &info) != 0 && info.dli_fname) {
    const std::filesystem::path library(info.dli_fname);
    if (library.filename() == kLibraryName) return library.parent_path().string() + "/";
  }
  return ProgramFolder();
}

void QvPluginList::LoadOnce() {
  static std::once_flag once;
  // Threads arriving during the first load wait here until it ends, so none goes on with half the
  // plug-ins.
  std::call_once(once, [] { LoadFrom(Folder()); });
}

size_t QvPluginList::Count() {
  Kept& k = TheKept();
  std::lock_guard<std::mutex> hold(k.lock);
  return k.handles.size();
}

std::string QvCamPluginFolderForTests() { return QvPluginList::Folder(); }
