#pragma once

#include <string>

namespace qv::platform {

// The file a library name of the system's programs stands for on this host:
// a name ending in ".dll" (any case), or without an extension, names
// "lib<name>.so" ("HpxGBit.DLL" -> "libHpxGBit.so"); any other name stays as
// it is. Only the file part is mapped; a folder in front is kept.
std::string SharedLibraryFileName(const std::string& name);

// Where that file is loaded from: a name with a folder stays in its folder;
// a bare name is looked for beside the running executable first and, when it
// is not there, left bare for the loader's search path. Both folder lookups
// take the file without case when the exact name is absent.
std::string SharedLibraryPath(const std::string& name);

// A shared library loaded by name (SharedLibraryPath), with every symbol
// bound at once and none of them made global; released by Close or by the
// destructor. Not locked: one owner uses it at a time.
class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Loads the library, releasing one loaded before. False when it cannot be
  // loaded (nothing is loaded then).
  bool Open(const std::string& name);
  // The address of an exported symbol; nullptr when the library lacks it or
  // nothing is loaded.
  void* Symbol(const char* symbol) const;
  // Releases the library. True when it was loaded and the system released
  // it; false when nothing was loaded or the release failed.
  bool Close();
  bool IsOpen() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

}  // namespace qv::platform
