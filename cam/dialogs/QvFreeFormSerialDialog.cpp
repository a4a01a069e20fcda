/*
 * Offers the serial line settings as four drop-down lists and trades them with the caller as list
 * indexes. The caller sets the four choice fields before the dialog is shown, and showEvent puts
 * them into the lists. On OK, accept reads the lists back into the same fields, which the caller
 * then reads.
 */
#include "QvFreeFormSerialDialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "CameraPageView.h"
#include "ContextHelp.h"
#include "ControlRef.h"
#include "QvPropertyPage.h"
#include "UiServices.h"

QvFreeFormSerialDialog::QvFreeFormSerialDialog(const QString& helpFile, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("QvFreeFormSerialDialog"));
  setWindowTitle(QStringLiteral("Serial Port Configuration"));
  const QFont font = CameraPageView::TemplateFont();
  const qv::ui::DialogUnits du(font);
  setFont(font);
  setFixedSize(du.Size(232, 87));
  auto* group = new QGroupBox(QStringLiteral("Configuration"), this);
  group->setGeometry(du.Rect(7, 7, 160, 73));
  // Builds one labelled row and returns its list. The offset of 2 centres the 8 high label on the
  // 12 high list. The calls below step y by 15 from 18 to 63, so the last list ends at 75, inside
  // the group box that ends at 80.
  auto list = [&](uint32_t id, const QString& label, const QStringList& items, int y) {
    auto* text = new QLabel(label, this);
    text->setGeometry(du.Rect(15, y + 2, 45, 8));
    auto* combo = new QComboBox(this);
    combo->addItems(items);
    combo->setObjectName(QString::number(id));
    combo->setGeometry(du.Rect(65, y, 95, 12));
    qv::ui::ControlRef(combo).SetHelpContextID(QvPropertyPage::HelpId(TEMPLATE_ID, id));
    return combo;
  };
  baud_ = list(IDC_BAUD, QStringLiteral("Baud Rate"),
               {QStringLiteral("9600"), QStringLiteral("14400"), QStringLiteral("19200"), QStringLiteral("28800"),
                QStringLiteral("38400"), QStringLiteral("57600"), QStringLiteral("115200")},
               18);
  bits_ = list(IDC_BITS, QStringLiteral("Bits"), {QStringLiteral("7"), QStringLiteral("8")}, 33);
  parity_ = list(IDC_PARITY, QStringLiteral("Parity"),
                 {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even")}, 48);
  stop_ = list(IDC_STOP, QStringLiteral("Stop"), {QStringLiteral("1"), QStringLiteral("2")}, 63);
  // A disabled list still takes an index from code, so both show the caller's value while the user
  // cannot change it.
  bits_->setEnabled(false);
  stop_->setEnabled(false);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  ok->setGeometry(du.Rect(175, 7, 50, 14));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("2"));
  cancel->setGeometry(du.Rect(175, 24, 50, 14));
  connect(ok, &QPushButton::clicked, this, &QvFreeFormSerialDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QvFreeFormSerialDialog::reject);
  new qv::ui::ContextHelp(this, helpFile, qv::ui::UiServices::HELP_WM_HELP);
}

void QvFreeFormSerialDialog::showEvent(QShowEvent* event) {
  // An index of -1, the default of the fields, leaves a list with nothing selected; for the baud
  // rate 0 means 9600 and 6 means 115200.
  baud_->setCurrentIndex(m_baudChoice);
  bits_->setCurrentIndex(m_bitsChoice);
  parity_->setCurrentIndex(m_parityChoice);
  stop_->setCurrentIndex(m_stopChoice);
  QDialog::showEvent(event);
}

void QvFreeFormSerialDialog::accept() {
  m_baudChoice = baud_->currentIndex();
  m_bitsChoice = bits_->currentIndex();
  m_parityChoice = parity_->currentIndex();
  m_stopChoice = stop_->currentIndex();
  QDialog::accept();
}
