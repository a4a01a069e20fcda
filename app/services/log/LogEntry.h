#pragma once

#include <cstdint>
#include <string>

namespace KGRAB {

// One log line of category `category`: -1 goes to the file always, 0 to the
// window only, a bit mask to the file when it shares a bit with gLogFlags.
// With FLAG_ERROR_BREAK set and bolShowMessage non-zero the line is also
// shown in a message box.
void WriteLogEntry(const std::string& text, int32_t category, int32_t counter, const std::string& logFile,
                   int32_t bolShowMessage);

// The usual call: the application's log file, no counter, no box.
void WriteLogEntry(const std::string& text, int32_t category);

}  // namespace KGRAB
