#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The free space of the save targets and whether a recording fits there,
// with their status texts. The "drive" of a check is the file system that
// holds the folder (or its nearest existing parent). User-interface thread
// only.
namespace DeclaretionsMod {

// Free kilobytes of the file system holding `path` (any path form; the
// empty drive is the home folder): -3 for 100 MB (102400 KB) or less, -68
// when it cannot be asked (it refuses, fails or does not answer in time).
double FreeDiskKB(const std::string& path);

// Free kilobytes of the file system holding `path` as FreeDiskKB asks
// them, without its 100 MB floor (-68 when it cannot be asked).
double FreeKilobytes(const std::string& path);

// The target whose free space a save asks: of the raw folder (True) or the
// auto-save folder. A folder with a ":" gives its drive ("E:\rec\day1" ->
// "E:\"); another the folder itself (the raw folder with its drive).
std::string GetTargetDrive(bool rawFolder);

// How often `framesWanted` frames of the active parameter set fit on the
// target (0 wanted: the auto-save amount; fewer than 1 count as 1), with
// the status texts: -3 when the space cannot be asked or the frames do not
// fit once, -30 when they fit less than twice (a box unless recording).
double FramesFitStatusText(int32_t framesWanted, bool rawFolder);
// The same without message boxes.
double FramesFitOnDisk(int32_t framesWanted, bool rawFolder);

// Test equipment: the free bytes of a folder (or a negative errno value) in
// place of the file system's answer, asked as the file system is; an empty
// function gives it back. And the time an answer is waited for (2000 ms).
void SetFreeSpaceSourceForTest(std::function<int64_t(const std::string& folder)> source);
void SetFreeSpaceAnswerTimeForTest(int32_t milliseconds);

}  // namespace DeclaretionsMod
