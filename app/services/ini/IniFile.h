#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The application's ini access and the files that record which adapter and
// camera it works with: "hpxgb.ini" in the data folder (section
// "CAMERA_REL") and the machine-wide camera names file "hpxgbCameras.ini" in
// the Windows folder. Paths are built with "/"; stored ones are read with
// either separator.
namespace IniFile {

// A key of an ini file; the default when file, section or key is missing,
// the value cut at 2047 characters.
std::string ReadIniString(const std::string& section, const std::string& key, const std::string& defaultValue,
                          const std::string& file);
// Writes a key. A refused write leaves the old value and writes a log line
// with the reason (always to the file); the file's first refusal is also
// reported in one box (log/WriteFailures.h); false then.
bool WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                    const std::string& file);
// The keys and values of one section in one write of the file, as
// WriteIniString writes each (the same failure report).
bool WriteIniStrings(const std::string& section, const std::vector<std::pair<std::string, std::string>>& pairs,
                     const std::string& file);

// The data folder's "hpxgb.ini", built on every call.
std::string GetGrabberIniPath();
// The Windows folder's "hpxgbCameras.ini", computed once per run.
std::string GetCameraNamesIniPath();

std::string ReadAdapterMAC();
void WriteAdapterMAC(const std::string& mac);
std::string ReadCameraMAC();
void WriteCameraMAC(const std::string& mac);

// The name the operator gave the camera of that MAC; empty for an empty MAC
// (the file is not read then).
std::string ReadCameraName(const std::string& mac);
// Keeps the name as the camera's name (CamVers) and writes it.
void WriteCameraName(const std::string& mac, const std::string& name);

// 0 when the grabber ini file can be opened for reading, else the error
// number (53 when it does not exist).
int32_t CheckGrabberIniFile();

// The camera lock, a mutex across the machine's processes named by the
// camera's MAC text. enuCmd 0 takes the lock of `name` (first letting go of
// a lock of another name), waiting at most 50 ms: non-zero when this process
// holds it afterwards, 0 when another one does or no mutex could be made.
// enuCmd 1 lets the lock in use go: non-zero when a held handle was closed,
// 0 when there was none. Raises VbError 48/453 when the mutex library is
// missing.
int32_t CameraMutex(int16_t enuCmd, const std::string& name);

constexpr int16_t CAMERA_LOCK_TAKE = 0;
constexpr int16_t CAMERA_LOCK_LET_GO = 1;

}  // namespace IniFile
