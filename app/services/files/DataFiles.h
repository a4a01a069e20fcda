#pragma once

#include <array>
#include <cstdint>
#include <string>

// The default data files: the program folder holds a copy of each, and a
// file missing in the data folder is copied from there at start-up. Files
// that exist are never replaced.
namespace KGRAB {

// The 15 files in the order they are handled.
extern const std::array<const char*, 15> DefaultDataFiles;

// EnsureDataFile for each of the 15 files.
void EnsureDataFiles();
// Copies the default of `name` ("/LANG.DAT") when the data folder lacks it;
// the copy's result is not looked at.
void EnsureDataFile(const std::string& name);
// The creation-date text of the data folder's file; empty when it is
// missing or cannot be opened.
std::string GetDataFileDate(const std::string& name);
// Program folder + name copied to data folder + name; CopyFileBinary's
// result.
int32_t CopyDefaultDataFile(const std::string& name);
// Copies a file byte for byte through a temporary file beside the
// destination, which takes the destination's name only when complete:
// 0 (also for an empty source name), the error number of a source that
// cannot be opened (53 when missing) or read, or 1000 + the error number of
// a destination that cannot be made or written (1076 for a missing folder).
// A failed copy leaves the destination as it was.
int32_t CopyFileBinary(const std::string& source, const std::string& destination);

}  // namespace KGRAB
