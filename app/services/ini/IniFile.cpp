/*
 * Reads and writes the grabber's settings and the camera names in ini files, and holds the named
 * mutex that guards a camera. Reads and writes go through the profile functions with a converted
 * path, and a failed write is both logged and reported. The lock is one record in AppState, so the
 * process holds at most one camera at a time: taking another name gives up the earlier one.
 */
#include "IniFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "AppState.h"
#include "Environment.h"
#include "Profile.h"
#include "flat/FlatApis.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "log/WriteFailures.h"
#include "neighbours/CameraControl.h"
#include "neighbours/Neighbours.h"
#include "vb/VbError.h"

namespace IniFile {

namespace {

constexpr const char* kCameraRel = "CAMERA_REL";
constexpr size_t kReadBuffer = 2048;
constexpr int32_t kLockWaitMs = 50;

enum MutexOperation : int32_t { MUTEX_CREATE = 0, MUTEX_OPEN = 1, MUTEX_WAIT = 2, MUTEX_RELEASE = 3, MUTEX_CLOSE = 4 };

// Without a handle there is nothing to do. The record is emptied whatever the close returns, so
// the next take starts with a new handle.
int32_t LetGo() {
  auto& lock = App().cameraLock;
  if (lock.handle == 0) return 0;
  FlatApis::fnMutex(MUTEX_RELEASE, lock.handle, nullptr, 0);
  int32_t closed = FlatApis::fnMutex(MUTEX_CLOSE, lock.handle, nullptr, 0);
  lock = {};
  return closed;
}

// Gives a non-zero value once the lock is owned and 0 if it could not be created or the wait
// failed.
int32_t Take(const std::string& name) {
  auto& lock = App().cameraLock;
  // A different name first gives back the old mutex, which is released only if it was owned, and
  // empties the record so that the next block creates the new one.
  if (!lock.name.empty() && name != lock.name && lock.handle != 0) {
    if (lock.owned) FlatApis::fnMutex(MUTEX_RELEASE, lock.handle, nullptr, 0);
    FlatApis::fnMutex(MUTEX_CLOSE, lock.handle, nullptr, 0);
    lock = {};
  }
  if (lock.name.empty()) {
    int32_t created = FlatApis::fnMutex(MUTEX_CREATE, 0, name.c_str(), 0);
    // On failure the name stays empty, so the next call tries the creation again.
    if (created != 0) {
      // Keep one handle: the one of the open, else the creation's own.
      int32_t opened = FlatApis::fnMutex(MUTEX_OPEN, 0, name.c_str(), 0);
      if (opened != 0) {
        FlatApis::fnMutex(MUTEX_CLOSE, created, nullptr, 0);
        lock.handle = opened;
      } else {
        lock.handle = created;
      }
      lock.name = name;
      lock.owned = false;
    }
  }
  if (lock.handle == 0) return 0;
  // Takes are not counted: a second take of the same name returns at once, and a single let-go
  // ends them both.
  if (lock.owned) return lock.handle;
  int32_t waited = FlatApis::fnMutex(MUTEX_WAIT, lock.handle, nullptr, kLockWaitMs);
  // After a failed wait the handle and name are kept, so a later take only has to wait again.
  if (waited != 0) lock.owned = true;
  return waited;
}

}  // namespace

std::string ReadIniString(const std::string& section, const std::string& key, const std::string& defaultValue,
                          const std::string& file) {
  return qv::platform::ReadProfileString(qv::platform::FromStoredPath(file), section, key, defaultValue, kReadBuffer);
}

bool WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                    const std::string& file) {
  // Cleared so that an error left by an earlier call is not given as the reason for this one.
  errno = 0;
  if (qv::platform::WriteProfileString(qv::platform::FromStoredPath(file), section, key, value)) {
    KGRAB::NoteWriteSuccess(file);
    return true;
  }
  // A failure that sets no errno is described as a denied access.
  const std::string reason = std::strerror(errno != 0 ? errno : EACCES);
  KGRAB::WriteLogEntry("WriteIniString: could not write [" + section + "] " + key + " into " + file + " (" + reason +
                           ")",
                       LOG_ALWAYS);
  KGRAB::ReportWriteFailure(file, reason + " while writing " + file);
  return false;
}

// All pairs go to the profile function in one call, so success or failure is noted once for the
// whole group, and the log line names the section but no key.
bool WriteIniStrings(const std::string& section, const std::vector<std::pair<std::string, std::string>>& pairs,
                     const std::string& file) {
  errno = 0;
  if (qv::platform::WriteProfileStrings(qv::platform::FromStoredPath(file), section, pairs)) {
    KGRAB::NoteWriteSuccess(file);
    return true;
  }
  const std::string reason = std::strerror(errno != 0 ? errno : EACCES);
  KGRAB::WriteLogEntry("WriteIniString: could not write [" + section + "] into " + file + " (" + reason + ")",
                       LOG_ALWAYS);
  KGRAB::ReportWriteFailure(file, reason + " while writing " + file);
  return false;
}

std::string GetGrabberIniPath() { return App().gstrDataPath + "/hpxgb.ini"; }

std::string GetCameraNamesIniPath() {
  std::string& kept = App().cameraNamesIniPath;
  // Worked out on first use and then kept in AppState; later calls return the stored path.
  if (kept.empty()) kept = (qv::platform::WindowsFolder() / "hpxgbCameras.ini").string();
  return kept;
}

std::string ReadAdapterMAC() { return ReadIniString(kCameraRel, "AdapterMAC", "", GetGrabberIniPath()); }

void WriteAdapterMAC(const std::string& mac) { WriteIniString(kCameraRel, "AdapterMAC", mac, GetGrabberIniPath()); }

std::string ReadCameraMAC() { return ReadIniString(kCameraRel, "CameraMAC00", "", GetGrabberIniPath()); }

void WriteCameraMAC(const std::string& mac) { WriteIniString(kCameraRel, "CameraMAC00", mac, GetGrabberIniPath()); }

std::string ReadCameraName(const std::string& mac) {
  // The address serves as the section name, so without one there is nothing to look up.
  if (mac.empty()) return {};
  return ReadIniString(mac, "CameraName", "", GetCameraNamesIniPath());
}

void WriteCameraName(const std::string& mac, const std::string& name) {
  // The name in use changes before the file is written and stays changed if the write fails.
  Camera().SetCameraName(name);
  WriteIniString(mac, "CameraName", name, GetCameraNamesIniPath());
}

int32_t CheckGrabberIniFile() {
  std::filesystem::path stored = qv::platform::FromStoredPath(GetGrabberIniPath());
  // Finds the file whatever the case of its name, as the file system may tell "HPXGB.INI" from
  // "hpxgb.ini".
  std::filesystem::path file = qv::platform::FindWithoutCase(stored.parent_path(), stored.filename().string());
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  // Opening for reading is the whole test; the content is not looked at, and 0 means that the file
  // could be opened.
  if (fd < 0) return vb::FileErrorNumber(errno, false);
  ::close(fd);
  return 0;
}

// An unknown command gives 0 and leaves the lock as it is.
int32_t CameraMutex(int16_t enuCmd, const std::string& name) {
  if (enuCmd == CAMERA_LOCK_TAKE) return Take(name);
  if (enuCmd == CAMERA_LOCK_LET_GO) return LetGo();
  return 0;
}

}  // namespace IniFile
