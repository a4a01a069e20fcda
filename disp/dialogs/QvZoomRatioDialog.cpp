/*
 * Shows a ratio in a small fixed dialog and takes the edited value over only when OK finds it
 * readable and within the limits.
 */
#include "QvZoomRatioDialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "DataExchange.h"
#include "DialogUnits.h"

namespace {
constexpr double kMinimum = 0.001;
constexpr double kMaximum = 1000.0;
}  // namespace

QvZoomRatioDialog::QvZoomRatioDialog(double ratio, QWidget* parent) : QDialog(parent), m_ratio(ratio) {
  setObjectName(QStringLiteral("QvZoomRatioDialog"));
  setWindowTitle(QStringLiteral("Enter zoom ratio"));
  const QFont font = qv::ui::DialogUnits::TemplateFont(QStringLiteral("MS Sans Serif"), 8);
  const qv::ui::DialogUnits du(font);
  setFont(font);
  // Widths add up in dialog units: 7 + 50 + 4 + 50 + 7 = 118 for the button row, and 7 + 104 + 7
  // for the field.
  setFixedSize(du.Size(118, 50));
  m_edit = new QLineEdit(this);
  m_edit->setObjectName(QString::number(IDC_RATIO));
  m_edit->setGeometry(du.Rect(7, 7, 104, 14));
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  ok->setGeometry(du.Rect(7, 29, 50, 14));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("2"));
  cancel->setGeometry(du.Rect(61, 29, 50, 14));
  connect(ok, &QPushButton::clicked, this, &QvZoomRatioDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QvZoomRatioDialog::reject);
  // The last argument gives the direction: false writes the value to the field, true in accept()
  // reads it back.
  qv::ui::DataExchange show(this, windowTitle(), false);
  show.Double(m_edit, m_ratio);
  m_edit->setFocus();
  m_edit->selectAll();
}

void QvZoomRatioDialog::accept() {
  qv::ui::DataExchange dx(this, windowTitle(), true);
  double ratio = m_ratio;
  // Parsing comes before the range check. Either failure returns with m_ratio unchanged and the
  // dialog open, as for 0.0005 or 2000.
  if (!dx.Double(m_edit, ratio) || !dx.MinMaxDouble(m_edit, ratio, kMinimum, kMaximum)) return;
  m_ratio = ratio;
  QDialog::accept();
}
