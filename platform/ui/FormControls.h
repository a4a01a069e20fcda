#pragma once

// The control tree of a form: its name and its controls (named child widgets
// and menu QActions), depth-first in creation order, as the forms' code and
// the tests reach them by name. Members of a control array share one name and
// carry an Index property. Names that Qt gives its own parts ("qt_...") and
// unnamed widgets are skipped, though their children are walked; other
// dialogs parented to the form are not part of it.

#include <QString>
#include <vector>

#include "ControlRef.h"
#include "QvExport.h"

class QObject;
class QWidget;

namespace qv::ui {

// The form's objectName (frmCamera), else its class name.
QV_EXPORT QString FormName(const QWidget* form);

QV_EXPORT std::vector<ControlRef> FormControls(QWidget* form);

// The control of that name; with an index, the array member with that Index.
// Without one, the first control of the name. Invalid when there is none.
QV_EXPORT ControlRef FindControl(QWidget* form, const QString& name, std::optional<int> index = std::nullopt);

// Names a control; with an index it becomes that member of an array.
QV_EXPORT void NameControl(QObject* control, const QString& name, std::optional<int> index = std::nullopt);

// The form a control belongs to: its window (a menu's owner for menu items).
QV_EXPORT QWidget* FormOf(QObject* control);

}  // namespace qv::ui
