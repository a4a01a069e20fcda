/*
 * Forwards each flat call to a function looked up in a shared library while the program runs. A
 * wrapper names its library and export to Resolve, which answers from its table of found entries
 * or asks Bind; Bind looks at the overrides first, then opens the library through OpenLibrary and
 * searches it for the export. All of them share the one Binder returned by State. Arguments and
 * results pass through unchanged, so a library's own error codes reach the caller as numbers,
 * while a failed binding is thrown as VbError.
 */
#include "FlatApis.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <utility>

#include "Environment.h"
#include "vb/VbError.h"

namespace FlatApis {

namespace {

struct Binder {
  // Holds successful loads only, so a library that was not found is searched for again at the next
  // call.
  std::map<std::string, void*> libraries;                          // name -> dlopen handle
  std::map<std::pair<std::string, std::string>, void*> overrides;  // test equipment
  // The entries the wrappers below found, by the addresses of their names
  // (the loop of a grab polls the grabber at every pass): forgotten when an
  // override changes. The libraries stay loaded.
  std::mutex resolvedLock;
  // Keys compare as addresses, not as text. Each wrapper passes the same literals at every call
  // and so finds its entry again; equal text at another address would merely cost one more Bind.
  std::map<std::pair<const char*, const char*>, void*> resolved;
};

Binder& State() {
  static Binder binder;
  return binder;
}

// Returns nullptr when neither place yields the library; Bind turns that into the error.
void* OpenLibrary(const std::string& library) {
  auto& libraries = State().libraries;
  auto found = libraries.find(library);
  if (found != libraries.end()) return found->second;
  // "RecStream" becomes "libRecStream.so".
  std::string file = "lib" + library + ".so";
  std::filesystem::path beside = qv::platform::ProgramFolder() / file;
  void* handle = nullptr;
  // RTLD_NOW makes a library with unresolved functions fail here rather than in the middle of a
  // later call; RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
  if (std::filesystem::exists(beside)) handle = ::dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
  // Also reached when the file beside the program exists but does not load. A name without a slash
  // makes dlopen search the loader's path.
  if (handle == nullptr) handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle != nullptr) libraries.emplace(library, handle);
  return handle;
}

// Function cannot be deduced from the arguments, so each wrapper spells out the pointer type. The
// cast is unchecked: that type has to match the export's real signature, since dlsym compares
// names only.
template <typename Function>
Function Resolve(const char* library, const char* exportName) {
  Binder& state = State();
  {
    std::lock_guard<std::mutex> lock(state.resolvedLock);
    auto found = state.resolved.find({library, exportName});
    if (found != state.resolved.end()) return reinterpret_cast<Function>(found->second);
  }
  // Runs with the lock released, as loading a library can take long. When Bind throws, nothing is
  // stored and the next call tries again.
  void* function = Bind(library, exportName);
  std::lock_guard<std::mutex> lock(state.resolvedLock);
  state.resolved[{library, exportName}] = function;
  return reinterpret_cast<Function>(function);
}

}  // namespace

void* Bind(const std::string& library, const std::string& exportName) {
  // Looked up before the library is opened, so an overridden export works even where its library
  // is not installed.
  auto overridden = State().overrides.find({library, exportName});
  if (overridden != State().overrides.end()) return overridden->second;
  void* handle = OpenLibrary(library);
  if (handle == nullptr) {
    throw vb::VbError(vb::VB_ERR_DLL_NOT_FOUND,
                      "File not found: lib" + library + ".so (needed for " + exportName + ")");
  }
  void* function = ::dlsym(handle, exportName.c_str());
  if (function == nullptr) {
    throw vb::VbError(vb::VB_ERR_DLL_ENTRY_NOT_FOUND,
                      "Can't find entry point " + exportName + " in lib" + library + ".so");
  }
  return function;
}

// Overrides are keyed by text but found entries by address, so the matching entry cannot be picked
// out and the whole table is cleared. Without that, a wrapper already called would go on using its
// earlier function.
void OverrideForTest(const std::string& library, const std::string& exportName, void* function) {
  {
    std::lock_guard<std::mutex> lock(State().resolvedLock);
    State().resolved.clear();
  }
  if (function == nullptr) {
    State().overrides.erase({library, exportName});
  } else {
    State().overrides[{library, exportName}] = function;
  }
}

int32_t fnMutex(int32_t operation, int32_t handle, const char* name, int32_t milliseconds) {
  return Resolve<int32_t (*)(int32_t, int32_t, const char*, int32_t)>("DnrMutex", "fnMutex")(operation, handle, name,
                                                                                             milliseconds);
}

int32_t kgrab_open(const char* text, int32_t device) {
  return Resolve<int32_t (*)(const char*, int32_t)>("HpxGBit", "kgrab_open")(text, device);
}

int32_t kgrab_close(int32_t device) { return Resolve<int32_t (*)(int32_t)>("HpxGBit", "kgrab_close")(device); }

int32_t kgrab_grab(int32_t mode, int32_t device) {
  return Resolve<int32_t (*)(int32_t, int32_t)>("HpxGBit", "kgrab_grab")(mode, device);
}

void* kgrab_getbufptr(int32_t device) { return Resolve<void* (*)(int32_t)>("HpxGBit", "kgrab_getbufptr")(device); }

int32_t kgrab_getparam(const char* name, void* value, int32_t device) {
  return Resolve<int32_t (*)(const char*, void*, int32_t)>("HpxGBit", "kgrab_getparam")(name, value, device);
}

int32_t kgrab_setparam(const char* name, const char* value, int32_t device) {
  return Resolve<int32_t (*)(const char*, const char*, int32_t)>("HpxGBit", "kgrab_setparam")(name, value, device);
}

// Two libraries are involved: a VbError from here concerns SerBridge itself, while fileName is
// only handed on to it.
int32_t LoadCLLibrary(const char* fileName) {
  return Resolve<int32_t (*)(const char*)>("SerBridge", "LoadCLLibrary")(fileName);
}

int32_t FreeCLLibrary() { return Resolve<int32_t (*)()>("SerBridge", "FreeCLLibrary")(); }

int32_t clSerialInitStdCall(uint32_t serialIndex, void** serialRef) {
  return Resolve<int32_t (*)(uint32_t, void**)>("SerBridge", "clSerialInitStdCall")(serialIndex, serialRef);
}

int32_t clSerialReadStdCall(void* serialRef, char* buffer, uint32_t* count, uint32_t timeoutMs) {
  return Resolve<int32_t (*)(void*, char*, uint32_t*, uint32_t)>("SerBridge", "clSerialReadStdCall")(
      serialRef, buffer, count, timeoutMs);
}

int32_t clSerialWriteStdCall(void* serialRef, char* buffer, uint32_t* count, uint32_t timeoutMs) {
  return Resolve<int32_t (*)(void*, char*, uint32_t*, uint32_t)>("SerBridge", "clSerialWriteStdCall")(
      serialRef, buffer, count, timeoutMs);
}

int32_t clSerialCloseStdCall(void* serialRef) {
  return Resolve<int32_t (*)(void*)>("SerBridge", "clSerialCloseStdCall")(serialRef);
}

// With the library missing, the error text reads "File not found: libkgrabd32.so (needed for
// kgrab_SerComm)".
int32_t kgrab_SerComm(int32_t operation, int32_t argument) {
  return Resolve<int32_t (*)(int32_t, int32_t)>("kgrabd32", "kgrab_SerComm")(operation, argument);
}

int32_t OpenN(const char* fileName, int32_t startRecord, int32_t recordSize, int32_t disposition) {
  return Resolve<int32_t (*)(const char*, int32_t, int32_t, int32_t)>("RecStream", "OpenN")(fileName, startRecord,
                                                                                           recordSize, disposition);
}

int32_t WriteN(const void* block, uint32_t frameSize, uint32_t length) {
  return Resolve<int32_t (*)(const void*, uint32_t, uint32_t)>("RecStream", "WriteN")(block, frameSize, length);
}

uint32_t GetWriteN(uint32_t milliseconds) {
  return Resolve<uint32_t (*)(uint32_t)>("RecStream", "GetWriteN")(milliseconds);
}

// A closing call binds like any other: if RecStream cannot be loaded, this raises VbError instead
// of returning a code, so clean-up paths have to expect it.
int32_t CloseN() { return Resolve<int32_t (*)()>("RecStream", "CloseN")(); }

int32_t BuffersizeN(uint32_t bufferSize) {
  return Resolve<int32_t (*)(uint32_t)>("RecStream", "BuffersizeN")(bufferSize);
}

int32_t BuffersN(uint32_t bufferCount) { return Resolve<int32_t (*)(uint32_t)>("RecStream", "BuffersN")(bufferCount); }

void* RecStream_GetRecord(const char* fileName, int32_t record, uint32_t recordSize) {
  return Resolve<void* (*)(const char*, int32_t, uint32_t)>("RecStream", "RecStream_GetRecord")(fileName, record,
                                                                                               recordSize);
}

int32_t RecStream_FreeRecord() { return Resolve<int32_t (*)()>("RecStream", "RecStream_FreeRecord")(); }

int32_t RecStream_GetLastReadStatus() {
  return Resolve<int32_t (*)()>("RecStream", "RecStream_GetLastReadStatus")();
}

int32_t SetScaleMode(uint32_t mode) { return Resolve<int32_t (*)(uint32_t)>("RecStream", "SetScaleMode")(mode); }

int32_t SetScaleFactors(int32_t factor1, int32_t factor2, int32_t factor3, int32_t factor4) {
  return Resolve<int32_t (*)(int32_t, int32_t, int32_t, int32_t)>("RecStream", "SetScaleFactors")(factor1, factor2,
                                                                                                 factor3, factor4);
}

// Both buffers go on as bare pointers with no size check here; the caller answers for their being
// large enough.
int32_t Interpolate(void* source, void* destination, int32_t width, int32_t lines, int32_t guard) {
  return Resolve<int32_t (*)(void*, void*, int32_t, int32_t, int32_t)>("RecStream", "Interpolate")(
      source, destination, width, lines, guard);
}

int32_t RecStream_SetEOF_AtRecord(const char* fileName, int32_t recordCount, uint32_t recordSize) {
  return Resolve<int32_t (*)(const char*, int32_t, uint32_t)>("RecStream", "RecStream_SetEOF_AtRecord")(
      fileName, recordCount, recordSize);
}

// The options pointer is handed on as it is in all AVI wrappers; nothing here keeps or frees the
// record.
int32_t AVIOpenFile(const char* fileName, void* options) {
  return Resolve<int32_t (*)(const char*, void*)>("AVI2LIB", "AVIOpenFile")(fileName, options);
}
int32_t AVIWriteDIB2(void* options, const void* image) {
  return Resolve<int32_t (*)(void*, const void*)>("AVI2LIB", "AVIWriteDIB2")(options, image);
}
int32_t AVICloseFile(void* options) { return Resolve<int32_t (*)(void*)>("AVI2LIB", "AVICloseFile")(options); }
int32_t AVISetOptions(void* options, void* window, int32_t flags) {
  return Resolve<int32_t (*)(void*, void*, int32_t)>("AVI2LIB", "AVISetOptions")(options, window, flags);
}
int32_t AVILoadOptionsFile(void* options, const char* fileName) {
  return Resolve<int32_t (*)(void*, const char*)>("AVI2LIB", "AVILoadOptionsFile")(options, fileName);
}
int32_t AVISaveOptionsFile(void* options, const char* fileName) {
  return Resolve<int32_t (*)(void*, const char*)>("AVI2LIB", "AVISaveOptionsFile")(options, fileName);
}
// Needs AVI2LIB too, even when no earlier AVI call was made, and then loads it just for this.
int32_t AVIFreeOptions(void* options) { return Resolve<int32_t (*)(void*)>("AVI2LIB", "AVIFreeOptions")(options); }
int32_t GetCODECLongName(void* options, char* buffer, int32_t size) {
  return Resolve<int32_t (*)(void*, char*, int32_t)>("AVI2LIB", "GetCODECLongName")(options, buffer, size);
}

}  // namespace FlatApis
