/*
 * Shows a modal form over four public members: the caller presets them, the first show copies them
 * into the controls, and OK copies the controls back. Cancel goes through reject and leaves the
 * members as they were. The Enabled and master boxes govern which other controls can be used,
 * through the two click handlers, which also run once at set-up.
 */
#include "QvMulticastingDialog.h"

#include <QCheckBox>
#include <QPushButton>

#include "ContextHelp.h"
#include "ControlRef.h"
#include "IPAddressEdit.h"
#include "QvApp.h"
#include "TemplateForm.h"
#include "UiServices.h"

namespace tavrel {

QvMulticastingDialog::QvMulticastingDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("QvMulticastingDialog"));
  setWindowTitle(QStringLiteral("Multicasting"));
  TemplateForm form(this, 178, 103);
  m_enabledButton = form.Check(1028, QStringLiteral("Enabled"), 10, 10, 100);
  form.Label(0, QStringLiteral("Address"), 10, 28, 36);
  m_addressCtrl = form.IpAddress(1027, 50, 26, 100);
  m_masterButton = form.Check(1029, QStringLiteral("This application is master"), 10, 46, 160);
  m_noJoinButton = form.Check(1128, QStringLiteral("Do not join group (data sent to slaves only)"), 20, 60, 155);
  QPushButton* ok = form.Button(1, QStringLiteral("OK"), 68, 82, 50);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  QPushButton* cancel = form.Button(2, QStringLiteral("Cancel"), 122, 82, 50);
  connect(ok, &QPushButton::clicked, this, &QvMulticastingDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QvMulticastingDialog::reject);
  connect(m_enabledButton, &QCheckBox::clicked, this, &QvMulticastingDialog::OnEnabledClicked);
  connect(m_masterButton, &QCheckBox::clicked, this, &QvMulticastingDialog::OnMasterClicked);
  // Each control is paired with the id it was created with above, so its help topic is built from
  // the same number; a changed id has to be changed in both places.
  for (const auto& [control, id] : std::initializer_list<std::pair<QWidget*, int>>{
           {m_enabledButton, 1028}, {m_addressCtrl, 1027}, {m_masterButton, 1029}, {m_noJoinButton, 1128}}) {
    qv::ui::ControlRef(control).SetHelpContextID(qv::ui::TemplateHelpId(IDD, static_cast<uint32_t>(id)));
  }
  const QvApp* app = TheApp();
  new qv::ui::ContextHelp(this, app != nullptr ? QString::fromStdString(app->m_helpFilePath) : QString(),
                          qv::ui::UiServices::HELP_CONTEXTPOPUP);
}

QvMulticastingDialog::~QvMulticastingDialog() = default;

// Qt can send more than one show event to a window, for instance after it was hidden. Only the
// first loads the members; a later one would otherwise overwrite what the user has entered.
void QvMulticastingDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (m_initialized) return;
  m_initialized = true;
  OnInitDialog();
}

// The members must be set before the dialog is first shown, because they are read here and not in
// the constructor.
void QvMulticastingDialog::OnInitDialog() {
  m_enabledButton->setChecked(m_enabled);
  m_masterButton->setChecked(m_master);
  m_noJoinButton->setChecked(m_noJoin);
  m_groupAddress[0] = 224;
  m_groupAddress[1] = 64;
  m_addressCtrl->SetFieldRange(0, 224, 224);
  m_addressCtrl->SetFieldRange(1, 64, 64);
  m_addressCtrl->SetFieldRange(2, 16, 254);
  m_addressCtrl->SetFieldRange(3, 1, 254);
  m_addressCtrl->SetText(QStringLiteral("%1.%2.%3.%4")
                             .arg(m_groupAddress[0])
                             .arg(m_groupAddress[1])
                             .arg(m_groupAddress[2])
                             .arg(m_groupAddress[3]));
  // setChecked does not emit clicked, so the handlers are called by hand to bring the enabled
  // states into line with the loaded boxes.
  OnEnabledClicked();
  OnMasterClicked();
}

void QvMulticastingDialog::OnEnabledClicked() {
  const bool enabled = m_enabledButton->isChecked();
  m_masterButton->setEnabled(enabled);
  m_addressCtrl->setEnabled(enabled);
}

void QvMulticastingDialog::OnMasterClicked() { m_noJoinButton->setEnabled(m_masterButton->isChecked()); }

void QvMulticastingDialog::accept() {
  m_enabled = m_enabledButton->isChecked();
  m_master = m_masterButton->isChecked();
  m_noJoin = m_noJoinButton->isChecked();
  // The address is read even when Enabled is unticked.
  for (int i = 0; i < 4; ++i) m_groupAddress[static_cast<size_t>(i)] = static_cast<uint8_t>(m_addressCtrl->Field(i));
  QDialog::accept();
}

}  // namespace tavrel
