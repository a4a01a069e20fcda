#pragma once

// Windows file-dialog filters ("Desc (*.x)|*.x|All files (*.*)|*.*", a
// trailing "||" allowed) as Qt name filters: one per description and pattern
// pair. A description that does not end in its own patterns gets them
// appended in parentheses, which is where Qt reads them from.

#include <QString>
#include <QStringList>

#include "QvExport.h"

namespace qv::ui {

class QV_EXPORT FileFilter {
 public:
  static QStringList ToQtFilters(const QString& windowsFilter);
  // The extension each filter gives a name typed without one: "rec" of
  // "*.rec"; empty for "*.*" and for a filter of several patterns.
  static QStringList Extensions(const QString& windowsFilter);
};

}  // namespace qv::ui
