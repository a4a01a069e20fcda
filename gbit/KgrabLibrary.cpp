/*
 * Holds the one library object and closes what is still open when the process ends or the library
 * goes. Two paths lead to CloseAll: the destructor and the exit handlers registered by
 * CloseAtExit, which g_alive stops once the object is gone. The ini file name and the serial
 * template are passed as copies under stateLock_.
 */
#include "KgrabLibrary.h"

#include <cstdlib>

#include "Environment.h"
#include "HpxGBit.h"
#include "KgrabFiles.h"

namespace {

constexpr const char* kIniName = "HPXGB.INI";
// Each successful open registers one more handler; from the 1001st on none is added.
constexpr int kMostExitHandlers = 1000;

// Built when the library is loaded, destroyed when it is unloaded.
KgrabLibrary g_library;

std::atomic<bool> g_alive{false};
std::atomic<int> g_exitHandlers{0};

void CloseAllAtExit() {
  if (g_alive) g_library.CloseAll();
}

}  // namespace

KgrabLibrary::KgrabLibrary()
    : records(CloseAllAtExit),
      programFolder(qv::platform::ProgramFolder()),
      serialTemplate_(KgrabDefaultSerialTemplate()) {
  g_alive = true;
}

KgrabLibrary::~KgrabLibrary() {
  CloseAll();
  records.DestroyAll();
  g_alive = false;
}

KgrabLibrary& TheLibrary() { return g_library; }

std::filesystem::path KgrabLibrary::NamedIniFile() {
  std::lock_guard<std::mutex> hold(stateLock_);
  return namedIniFile_;
}

void KgrabLibrary::SetNamedIniFile(const std::filesystem::path& file) {
  std::lock_guard<std::mutex> hold(stateLock_);
  namedIniFile_ = file;
}

KgrabUartState KgrabLibrary::SerialTemplate() {
  std::lock_guard<std::mutex> hold(stateLock_);
  return serialTemplate_;
}

void KgrabLibrary::SetSerialTemplate(const KgrabUartState& state) {
  std::lock_guard<std::mutex> hold(stateLock_);
  serialTemplate_ = state;
}

// The reference is only compared with the built records, never dereferenced, so a foreign pointer
// gives null.
KgrabDeviceRecord* KgrabLibrary::RecordOf(const void* serialRef) {
  if (serialRef == nullptr) return nullptr;
  for (int n = 0; n < kRecords; ++n) {
    KgrabDeviceRecord* record = records.Built(n);
    if (record != nullptr && static_cast<const void*>(record) == serialRef) return record;
  }
  return nullptr;
}

void KgrabLibrary::CloseAll() {
  for (int n = 0; n < kRecords; ++n) {
    KgrabDeviceRecord* record = records.Built(n);
    if (record == nullptr) continue;
    bool threadRuns;
    {
      // Released before kgrab_close, which takes the same lock to stop the thread and would
      // otherwise deadlock.
      std::lock_guard<std::mutex> hold(record->threadLock);
      threadRuns = record->grabThread.joinable();
    }
    // An open that failed halfway leaves openFlag at 0 but may leave a connection, hence the three
    // tests.
    if (record->openFlag || threadRuns || record->grabber.IsConnected()) kgrab_close(n);
  }
}

void KgrabLibrary::CloseAtExit() {
  // The handler registered last runs first at exit: after every object of
  // the other libraries that this open made, and before them.
  if (g_exitHandlers.fetch_add(1) < kMostExitHandlers) std::atexit(CloseAllAtExit);
}

// A named file that has vanished since the open falls through to the two folders.
std::filesystem::path KgrabLocateIniFile() {
  const std::filesystem::path named = TheLibrary().NamedIniFile();
  if (!named.empty() && KgrabFileExists(named)) return named;
  const std::filesystem::path inProgramFolder = qv::platform::FindWithoutCase(TheLibrary().programFolder, kIniName);
  if (KgrabFileExists(inProgramFolder)) return inProgramFolder;
  const std::filesystem::path inWindowsFolder = qv::platform::FindWithoutCase(qv::platform::WindowsFolder(), kIniName);
  if (KgrabFileExists(inWindowsFolder)) return inWindowsFolder;
  return {};
}

void KgrabSetProgramFolder(const std::filesystem::path& folder) { TheLibrary().programFolder = folder; }

void KgrabSetDiscoveryTime(uint32_t ms) { TheLibrary().discoveryTimeMs = ms; }

int32_t KgrabDeviceIndex(int32_t device) { return device >= 0 && device < KgrabLibrary::kRecords ? device : -1; }
