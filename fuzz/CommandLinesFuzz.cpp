// The two programs' command lines of arbitrary text: the main program reads
// its switches from anywhere in one text, the configuration program takes
// its diagnostic switch and its file name from the arguments. Beside "no
// crash", what they take holds their rules and comes from the text.
//
// The input is the main program's text as it stands, and, split at line
// feeds, the configuration program's arguments.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "QvCommandLine.h"
#include "log/LogFlags.h"
#include "startup/CommandLine.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

void MainProgram(const std::string& line) {
  const CommandLineSwitches s = ParseCommandLine(line);
  Check(s.gstrCommandLine == line);
  Check(s.glngIIFAddress == 0 || s.glngIIFAddress >= CommandLineSwitches::MIN_IIF_ADDRESS);
  Check((s.gLogFlags & FLAG_NOT_FAST_LIVE) == 0);
  // The log file: the text between its keyword and the next blank.
  if (s.logFileGiven) Check(line.find("log_file=" + s.gstrLogFile + " ") != std::string::npos);
  // The identity: the line's end.
  Check(s.gstrIdentOverride.size() <= line.size() &&
        line.compare(line.size() - s.gstrIdentOverride.size(), std::string::npos, s.gstrIdentOverride) == 0);
  if (line.find("Device=") == std::string::npos) Check(!s.deviceGiven && s.gDeviceNumber == 0);
  for (const CommandLineSwitches::Error& error : s.errors) Check(error.number != 0 && !error.keyword.empty());
}

bool IsDiagnostic(const QString& text) {
  for (const char* form : {"diag", "-diag", "--diag"}) {
    if (text.compare(QLatin1String(form), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

void ConfigurationProgram(const QStringList& arguments) {
  tavrel::QvCommandLine commandLine;
  commandLine.Parse(arguments);
  bool diagnostic = false;
  std::string file;
  bool fileFound = false;
  for (const QString& argument : arguments) {
    const bool dash = argument.startsWith(QLatin1Char('-'));
    const QString body = dash || (argument.startsWith(QLatin1Char('/')) && IsDiagnostic(argument.mid(1)))
                             ? argument.mid(1)
                             : argument;
    if (IsDiagnostic(body)) {
      diagnostic = true;
    } else if (!dash && body == argument && !fileFound && !argument.isEmpty()) {
      file = argument.toStdString();
      fileFound = true;
    }
  }
  Check(commandLine.m_diagnostic == diagnostic);
  Check(commandLine.m_strFileName == file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  MainProgram(text);
  ConfigurationProgram(QString::fromUtf8(text.data(), qsizetype(text.size())).split(QLatin1Char('\n')));
  return 0;
}
