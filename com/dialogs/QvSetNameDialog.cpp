/*
 * Collects a name for a device beside its MAC text and hands both back as they stand in the
 * fields; an empty name is accepted too.
 */
#include "QvSetNameDialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "MacDialogTemplate.h"

QvSetNameDialog::QvSetNameDialog(const std::string& name, const std::string& mac, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("QvSetNameDialog"));
  const MacDialogTemplate t =
      MacDialogTemplate::Build(this, QStringLiteral("Set Name"), QStringLiteral("Device Name"), 44, 14);
  mac_ = t.mac;
  mac_->setText(QString::fromStdString(mac));
  name_ = new QLineEdit(QString::fromStdString(name), this);
  name_->setObjectName(QStringLiteral("1000"));
  name_->setGeometry(t.secondField);
  connect(t.ok, &QPushButton::clicked, this, &QDialog::accept);
  // The name field is created after OK, so without these two calls it would come last in the tab
  // order.
  QWidget::setTabOrder(mac_, name_);
  QWidget::setTabOrder(name_, t.ok);
}

std::string QvSetNameDialog::Name() const { return name_->text().toStdString(); }

std::string QvSetNameDialog::Mac() const { return mac_->text().toStdString(); }
