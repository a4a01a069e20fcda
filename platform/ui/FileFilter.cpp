/*
 * Splits a Windows filter string at its bars and walks the fields two at a time, a description and
 * its patterns. Both public methods add one entry per pair in the same order, so their results can
 * be used side by side by index.
 */
#include "FileFilter.h"

namespace qv::ui {

namespace {

// The description and pattern pairs of a Windows filter.
QStringList Fields(const QString& windowsFilter) {
  // "A|*.a||" splits into four fields, the last two empty; these are dropped so that they do not
  // form a pair.
  QStringList parts = windowsFilter.split(QLatin1Char('|'));
  while (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
  return parts;
}

}  // namespace

QStringList FileFilter::ToQtFilters(const QString& windowsFilter) {
  const QStringList parts = Fields(windowsFilter);
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    const QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    const QString ownPatterns = QLatin1Char('(') + patterns + QLatin1Char(')');
    const QString asWritten = QLatin1Char('(') + parts[i + 1] + QLatin1Char(')');
    // "Images|*.png;*.jpg" becomes "Images (*.png *.jpg)"; a description already ending in either
    // form of its patterns is kept.
    if (description.endsWith(ownPatterns) || description.endsWith(asWritten))
      filters << description;
    else
      filters << description + QLatin1String(" ") + ownPatterns;
  }
  return filters;
}

QStringList FileFilter::Extensions(const QString& windowsFilter) {
  const QStringList parts = Fields(windowsFilter);
  QStringList extensions;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QString pattern = patterns.size() == 1 ? patterns[0].trimmed() : QString();
    const QString extension = pattern.startsWith(QLatin1String("*.")) ? pattern.mid(2) : QString();
    const bool plain = !extension.isEmpty() && !extension.contains(QLatin1Char('*')) &&
                       !extension.contains(QLatin1Char('?')) && !extension.contains(QLatin1Char('.'));
    // "*.tar.gz" leaves "tar.gz", whose dot rules it out; the empty entry holds its place in the
    // list.
    extensions << (plain ? extension : QString());
  }
  return extensions;
}

}  // namespace qv::ui
