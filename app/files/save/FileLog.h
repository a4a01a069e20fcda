#pragma once

#include <string>

namespace DeclaretionsMod {

// One line of the file functions' trace: written to the log file (category
// -1) only while the command line holds "testraw".
void WriteFileLog(const std::string& text);

}  // namespace DeclaretionsMod
