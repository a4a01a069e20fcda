/*
 * Decides by category whether a line reaches the log file. A category that shares no bit with
 * gLogFlags only loses its file name, so WriteLog still composes the line and shows it in a loaded
 * log window.
 */
#include "LogEntry.h"

#include "AppState.h"
#include "forms/MessageBox.h"
#include "log/LogFlags.h"
#include "log/WriteLog.h"

namespace KGRAB {

void WriteLogEntry(const std::string& text, int32_t category, int32_t counter, const std::string& logFile,
                   int32_t bolShowMessage) {
  AppState& app = App();
  std::string file = logFile;
  if (category != LOG_ALWAYS && (app.gLogFlags & category) == 0) file.clear();
  std::string line = modWritelog::WriteLog(text, counter, file, app.glngLogMaxSize);
  if ((app.gLogFlags & FLAG_ERROR_BREAK) != 0 && bolShowMessage != 0) ShowMsgBox(line, 0, "");
}

void WriteLogEntry(const std::string& text, int32_t category) {
  WriteLogEntry(text, category, 0, App().gstrLogFile, 0);
}

}  // namespace KGRAB
