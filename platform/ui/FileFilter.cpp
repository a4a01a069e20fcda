#include "FileFilter.h"

namespace qv::ui {

QStringList FileFilter::ToQtFilters(const QString& windowsFilter) {
  QStringList parts = windowsFilter.split(QLatin1Char('|'));
  while (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    const QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    const QString ownPatterns = QLatin1Char('(') + patterns + QLatin1Char(')');
    const QString asWritten = QLatin1Char('(') + parts[i + 1] + QLatin1Char(')');
    if (description.endsWith(ownPatterns) || description.endsWith(asWritten))
      filters << description;
    else
      filters << description + QLatin1String(" ") + ownPatterns;
  }
  return filters;
}

}  // namespace qv::ui
