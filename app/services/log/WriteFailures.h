#pragma once

#include <string>

namespace KGRAB {

// The program's own files that cannot be written (the log, settings files):
// the first failure of a file is reported in one box that names the file and
// the reason; further failures of that file, and failures of other files of
// a folder that holds a reported file, are only logged where they can be,
// until a write of the file succeeds again. A read-only data folder thus
// gives one box, however many lines and settings fail.

// A write of `file` failed; shows `box` (title gstrMsgTitle, OK) unless the
// file or its folder has been reported, or the name is empty. True when the
// box was shown.
bool ReportWriteFailure(const std::string& file, const std::string& box);

// A write of `file` succeeded: the next failure of a file of its folder is
// reported again.
void NoteWriteSuccess(const std::string& file);

// Writes `bytes` as the whole of the settings file `file` (a stored path); a
// failure is logged with the reason and reported as above. True when the
// file holds them.
bool WriteSettingsBytes(const std::string& file, const std::string& bytes);

}  // namespace KGRAB
