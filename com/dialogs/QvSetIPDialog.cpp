/*
 * Lets the user type an IPv4 address for one device and sends it along the way given beforehand.
 * Prepare has to run before the dialog is shown, because the first show event turns the stored
 * text into the content of the four fields. OK checks the fields, sends the address and closes on
 * success; a refused field or a failed send leaves the dialog open for another try.
 */
#include "QvSetIPDialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "ContextHelp.h"
#include "ControlRef.h"
#include "DeviceFinderTexts.h"
#include "IPAddressEdit.h"
#include "MacDialogTemplate.h"
#include "MessageBoxStyle.h"
#include "QvDeviceFinder.h"
#include "QvResultCode.h"
#include "SetIPRules.h"
#include "UiServices.h"

QvSetIPDialog::QvSetIPDialog(const DeviceFinderDialogContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
  setObjectName(QStringLiteral("QvSetIPDialog"));
  const MacDialogTemplate t =
      MacDialogTemplate::Build(this, QStringLiteral("Set IP Address"), QStringLiteral("IP Address"), 35, 15);
  mac_ = t.mac;
  address_ = new qv::ui::IPAddressEdit(this);
  address_->setObjectName(QStringLiteral("1227"));
  address_->setGeometry(t.secondField);
  connect(t.ok, &QPushButton::clicked, this, &QvSetIPDialog::OnOK);
  // Keep the template's tab order: the address follows the MAC field.
  QWidget::setTabOrder(mac_, address_);
  QWidget::setTabOrder(address_, t.ok);

  new qv::ui::ContextHelp(this, QString::fromStdString(context.helpFile), qv::ui::UiServices::HELP_CONTEXTPOPUP);
  qv::ui::ControlRef(mac_).SetHelpContextID(qv::ui::TemplateHelpId(TEMPLATE_ID, 1228));
  qv::ui::ControlRef(address_).SetHelpContextID(qv::ui::TemplateHelpId(TEMPLATE_ID, 1227));
}

void QvSetIPDialog::Prepare(QvConfig::AccessMode mode, const QvAdapterID& adapter, const std::string& mac,
                            const std::string& ip) {
  mode_ = mode;
  adapter_ = adapter;
  mac_->setText(QString::fromStdString(mac));
  ipText_ = ip;
}

void QvSetIPDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Qt sends a show event on each show; the flag limits filling and focusing to the first, so a
  // later show keeps what was typed.
  if (!focusPending_) return;
  OnInitDialog();
  focusPending_ = false;
  address_->SetFieldFocus(focusField_);
}

void QvSetIPDialog::OnInitDialog() {
  std::string shown = SetIPRules::StripBrackets(ipText_);
  if (ipText_.empty()) shown = SetIPRules::LocalHostProposal();
  address_->SetText(QString::fromStdString(shown));
  focusField_ = shown.empty() ? 0 : 3;
}

void QvSetIPDialog::OnOK() {
  const QString title = QString::fromStdString(context_.applicationName);
  const uint32_t style = qv::ui::MessageBoxStyle::MB_OK | qv::ui::MessageBoxStyle::MB_ICONEXCLAMATION;
  const std::array<int, 4> fields = {address_->Field(0), address_->Field(1), address_->Field(2), address_->Field(3)};
  if (!SetIPRules::FieldsAllowed(fields)) {
    qv::ui::Ui().MessageBox(this, QString::fromLatin1(DeviceFinderTexts::ONLY_VALUES_1_TO_254), title, style);
    return;
  }
  const std::string ip = SetIPRules::Bracketed(address_->Text().toStdString());
  QvDeviceFinder finder;
  if (finder.SetIP(mode_, adapter_, SetIPRules::MacForSetIP(mac_->text().toStdString()), ip) != QV_RESULT_OK) {
    qv::ui::Ui().MessageBox(this, QString::fromLatin1(DeviceFinderTexts::CANNOT_SET_IP), title, style);
    address_->SetFieldFocus(0);
    return;
  }
  // Set only after the send succeeded, so a cancelled dialog still holds the text from Prepare.
  ipText_ = ip;
  accept();
}
