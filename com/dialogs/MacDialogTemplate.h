#pragma once

// The frame that "Set IP Address" (template 174) and "Set Name" (template
// 175) share: 186 by 73 dialog units in "MS Sans Serif" 8, the static "MAC
// Address" with the read-only, centred MAC field 1228, a second static (its
// field is the dialog's own, at 60, 31), and "OK" (1, default) and "Cancel"
// (2). Builds the controls on the dialog and returns them.

#include <QRect>
#include <QString>

class QDialog;
class QLineEdit;
class QPushButton;

struct MacDialogTemplate {
  QLineEdit* mac = nullptr;
  QPushButton* ok = nullptr;
  QPushButton* cancel = nullptr;
  QRect secondField;  // where the dialog's own field goes, pixels

  // `secondLabel` at (7, 34) with `labelWidth` dialog units; the second
  // field `fieldHeight` units high.
  static MacDialogTemplate Build(QDialog* dialog, const QString& title, const QString& secondLabel, int labelWidth,
                                 int fieldHeight);
};
