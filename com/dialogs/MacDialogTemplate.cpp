/*
 * Lays out the shared part of the dialogs. Build sets font, title and fixed size, creates the
 * controls as children of the dialog, which thereby owns them, and returns plain pointers to them.
 */
#include "MacDialogTemplate.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "DialogUnits.h"

MacDialogTemplate MacDialogTemplate::Build(QDialog* dialog, const QString& title, const QString& secondLabel,
                                           int labelWidth, int fieldHeight) {
  const QFont font = qv::ui::DialogUnits::TemplateFont(QStringLiteral("MS Sans Serif"), 8);
  // The units are measured from the font, so the same font has to be set on the dialog for the
  // texts to fit.
  const qv::ui::DialogUnits du(font);
  dialog->setFont(font);
  dialog->setWindowTitle(title);
  dialog->setFixedSize(du.Size(186, 73));

  MacDialogTemplate t;
  auto* macLabel = new QLabel(QStringLiteral("MAC Address"), dialog);
  macLabel->setGeometry(du.Rect(7, 15, 44, 8));
  t.mac = new QLineEdit(dialog);
  t.mac->setObjectName(QStringLiteral("1228"));
  t.mac->setReadOnly(true);
  t.mac->setAlignment(Qt::AlignCenter);
  t.mac->setGeometry(du.Rect(60, 12, 100, 14));
  auto* label = new QLabel(secondLabel, dialog);
  label->setGeometry(du.Rect(7, 34, labelWidth, 8));
  t.secondField = du.Rect(60, 31, 100, fieldHeight);
  t.ok = new QPushButton(QStringLiteral("OK"), dialog);
  t.ok->setObjectName(QStringLiteral("1"));
  t.ok->setDefault(true);
  t.ok->setGeometry(du.Rect(35, 52, 50, 14));
  t.cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
  t.cancel->setObjectName(QStringLiteral("2"));
  t.cancel->setGeometry(du.Rect(101, 52, 50, 14));
  // Build leaves `ok` unconnected; what it does is up to the dialog.
  QObject::connect(t.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return t;
}
