/*
 * Shows the SD-card writing model in a Qt dialog and drives it. Clicks and timer ticks go to the
 * model, which records what the controls should show; Sync then copies that record to the timer
 * and the widgets. The model asks for closing through its unload hook, which either ends a modal
 * run or unloads the form directly.
 */
#include "sdcard/frmSDWritingInfo.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include "UiServices.h"

frmSDWritingInfo::frmSDWritingInfo() : WidgetForm("frmSDWritingInfo") {
  m_timer.setObjectName("tmrSDStatus");
  QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Tick(); });
}

frmSDWritingInfo::~frmSDWritingInfo() {
  // Unloading here still reaches this class's OnUnload; from the base destructor the override
  // would no longer be called.
  if (IsLoaded()) Unload();
}

std::unique_ptr<QWidget> frmSDWritingInfo::CreateWidget() {
  auto dialog = std::make_unique<QDialog>();
  dialog->setFixedSize(420, 150);
  auto* icon = new QLabel(dialog.get());
  icon->setObjectName("picIcon");
  icon->setGeometry(12, 14, 40, 40);
  icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  auto* status = new QLabel(dialog.get());
  status->setObjectName("lblSDStatus");
  status->setGeometry(60, 10, 348, 52);
  status->setWordWrap(true);
  auto* bar = new QProgressBar(dialog.get());
  bar->setObjectName("pgbSdStatus");
  bar->setGeometry(60, 70, 348, 20);
  bar->setTextVisible(false);
  auto* ok = new QPushButton(dialog.get());
  ok->setObjectName("cmdOK");
  ok->setGeometry(60, 106, 150, 30);
  QObject::connect(ok, &QPushButton::clicked, ok, [this] { m_model.cmdOK_Click(); });
  auto* abort = new QPushButton(dialog.get());
  abort->setObjectName("cmdAbort");
  abort->setGeometry(258, 106, 150, 30);
  QObject::connect(abort, &QPushButton::clicked, abort, [this] {
    m_model.cmdAbort_Click();
    Sync();
  });
  // Only borrowed: the returned pointer owns the dialog, and the dialog owns its child widgets.
  m_widget = dialog.get();
  return dialog;
}

void frmSDWritingInfo::OnLoad() {
  m_model.unload = [this] {
    // During a modal run the dialog is only ended here; ShowModal unloads the form once RunModal
    // has returned, so the form is not unloaded inside the dialog's own event loop.
    if (m_modal) {
      m_model.Form_Unload();
      m_timer.stop();
      if (auto* dialog = qobject_cast<QDialog*>(m_widget)) dialog->done(QDialog::Accepted);
    } else {
      Unload();
    }
  };
  m_model.Form_Load();
  Sync();
}

void frmSDWritingInfo::OnUnload() {
  // When the model itself ended a modal run this is the second call, which changes nothing, as it
  // only clears two flags.
  m_model.Form_Unload();
  m_timer.stop();
  m_model.unload = {};
  m_widget = nullptr;
}

void frmSDWritingInfo::Tick() {
  m_model.tmrSDStatus_Timer();
  Sync();
}

void frmSDWritingInfo::ShowModal() {
  Load();
  auto* dialog = qobject_cast<QDialog*>(Widget());
  if (dialog == nullptr) return;
  m_modal = true;
  qv::ui::Ui().RunModal(*dialog);
  m_modal = false;
  Unload();
}

void frmSDWritingInfo::Sync() {
  const SdWritingInfoControls& c = m_model.c;
  // Setting the interval restarts a running QTimer, so an unchanged one is left alone.
  if (m_timer.interval() != c.tmrInterval) m_timer.setInterval(c.tmrInterval);
  if (c.tmrEnabled && IsLoaded() && !m_timer.isActive()) m_timer.start();
  if (!c.tmrEnabled && m_timer.isActive()) m_timer.stop();
  // The timer is handled before this check, so it is still stopped when the widgets are gone.
  if (m_widget == nullptr || !IsLoaded()) return;
  SetCaption(c.caption);
  m_widget->findChild<QLabel*>("lblSDStatus")->setText(QString::fromStdString(c.lblSDStatus));
  auto* bar = m_widget->findChild<QProgressBar*>("pgbSdStatus");
  bar->setRange(c.pgbMin, c.pgbMax);
  bar->setValue(c.pgbValue);
  bar->setVisible(c.pgbVisible);
  auto* ok = m_widget->findChild<QPushButton*>("cmdOK");
  ok->setText(QString::fromStdString(c.cmdOK));
  ok->setEnabled(c.cmdOKEnabled);
  auto* abort = m_widget->findChild<QPushButton*>("cmdAbort");
  abort->setText(QString::fromStdString(c.cmdAbort));
  abort->setEnabled(c.cmdAbortEnabled);
}
