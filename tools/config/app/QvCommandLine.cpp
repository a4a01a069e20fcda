#include "QvCommandLine.h"

namespace tavrel {

namespace {

bool IsDiagnosticSwitch(const QString& text) {
  return text.compare(QLatin1String("diag"), Qt::CaseInsensitive) == 0 ||
         text.compare(QLatin1String("-diag"), Qt::CaseInsensitive) == 0 ||
         text.compare(QLatin1String("--diag"), Qt::CaseInsensitive) == 0;
}

}  // namespace

void QvCommandLine::Parse(const QStringList& arguments) {
  for (int i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    const bool isLast = i + 1 == arguments.size();
    // "-" always marks a switch. A "/" does so only before a switch word:
    // here it also starts every absolute path.
    if (argument.startsWith(QLatin1Char('-'))) {
      ParseParam(argument.mid(1), true, isLast);
    } else if (argument.startsWith(QLatin1Char('/')) && IsDiagnosticSwitch(argument.mid(1))) {
      ParseParam(argument.mid(1), true, isLast);
    } else {
      ParseParam(argument, false, isLast);
    }
  }
}

void QvCommandLine::ParseParam(const QString& param, bool isSwitch, bool /*isLast*/) {
  if (IsDiagnosticSwitch(param)) {
    m_diagnostic = true;
    return;
  }
  // The framework's own switches mean nothing to this program; its first
  // plain parameter names the file.
  if (!isSwitch && m_strFileName.empty()) m_strFileName = param.toStdString();
}

}  // namespace tavrel
