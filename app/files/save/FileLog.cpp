/*
 * Passes trace lines on to the log file only while gbolTestRaw is set.
 */
#include "save/FileLog.h"

#include "AppState.h"
#include "FilesState.h"
#include "log/LogEntry.h"

namespace DeclaretionsMod {

void WriteFileLog(const std::string& text) {
  if (FilesMod().gbolTestRaw) KGRAB::WriteLogEntry(text, -1, 0, App().gstrLogFile, 0);
}

}  // namespace DeclaretionsMod
