#pragma once

// The program's command line: the diagnostic switch and the configuration
// file. Each parameter reaches ParseParam as the system's command-line
// parser hands it over: a leading "-" (or "/" before a switch word) that
// marks a switch is already removed. Plain value; the UI thread.

#include <QStringList>
#include <string>

namespace tavrel {

class QvCommandLine {
 public:
  // Every parameter after the program's name, in order.
  void Parse(const QStringList& arguments);
  // One parameter; `isSwitch` when it had a leading "-" or "/".
  void ParseParam(const QString& param, bool isSwitch, bool isLast);

  bool m_diagnostic = false;
  // The first plain parameter; empty when there is none.
  std::string m_strFileName;
};

}  // namespace tavrel
