/*
 * Runs a small serial terminal: it sends the typed text through page_ and shows the log that page_
 * keeps. The reader's callback queues OnSerialData on the UI thread, and that method redraws the
 * whole log. The reader is started when the page becomes active and stopped when it is left.
 * Exchange(true) saves the controls on a change of send mode, before a send and on leaving the
 * page.
 */
#include "FreeFormPageView.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "ControlRef.h"
#include "MessageBoxStyle.h"
#include "PageExchange.h"
#include "QvCameraFreeFormPage.h"
#include "QvCameraInterface.h"
#include "QvFreeFormSerialDialog.h"
#include "QvGrabber.h"
#include "UiServices.h"
#include "UpDown.h"

using P = QvCameraFreeFormPage;

FreeFormPageView::FreeFormPageView(QvCameraFreeFormPage& model, const CameraDialogContext& context)
    : CameraPageView(model, context, 221), page_(model) {
  Group(QStringLiteral("Send"), 7, 7, 298, 96);
  Label(0, QStringLiteral("Send as:"), 15, 21, 35, 8);
  sendAscii_ = Radio(P::IDC_SEND_ASCII, QStringLiteral("&ASCII"), 52, 20, 40, 10);
  sendHex_ = Radio(P::IDC_SEND_HEX, QStringLiteral("&Hexadecimal"), 95, 20, 60, 10);
  configure_ = Button(P::IDC_CONFIGURE, QStringLiteral("&Configure Serial Port..."), 185, 18, 112);
  sendText_ = Edit(P::IDC_SEND_TEXT, 15, 38, 222);
  send_ = Button(P::IDC_SEND, QStringLiteral("&Send"), 242, 37, 55);
  Label(P::IDC_APPEND, QStringLiteral("Append:"), 15, 58, 32, 8);
  cr_ = Check(P::IDC_CR, QStringLiteral("CR"), 50, 57, 28, 10);
  lf_ = Check(P::IDC_LF, QStringLiteral("LF"), 80, 57, 28, 10);
  null_ = Check(P::IDC_NULL, QStringLiteral("NULL"), 110, 57, 32, 10);
  other_ = Check(P::IDC_OTHER, QStringLiteral("Other"), 145, 57, 32, 10);
  otherText_ = Edit(P::IDC_OTHER_TEXT, 180, 56, 20);
  // The two-character box beside "Other" shares that check box's help topic.
  qv::ui::ControlRef(otherText_).SetHelpContextID(page_.HelpId(P::IDC_OTHER));
  otherText_->setMaxLength(2);
  hexLabel_ = Label(P::IDC_HEX_LABEL, QStringLiteral("hex"), 204, 58, 16, 8);
  Label(0, QStringLiteral("Delay between bytes"), 15, 78, 72, 8);
  delay_ = Edit(P::IDC_DELAY, 90, 76, 40);
  delaySpin_ = UpDownFor(P::IDC_DELAY_SPIN, delay_, P::IDC_DELAY, true);
  Label(0, QStringLiteral("ms"), 145, 78, 15, 8);
  Group(QStringLiteral("Receive"), 7, 108, 298, 106);
  Label(0, QStringLiteral("Receive as:"), 15, 122, 42, 8);
  receiveAscii_ = Radio(P::IDC_RECEIVE_ASCII, QStringLiteral("ASC&II"), 60, 121, 40, 10);
  receiveHex_ = Radio(P::IDC_RECEIVE_HEX, QStringLiteral("He&xadecimal"), 103, 121, 60, 10);
  clearLog_ = Button(P::IDC_CLEAR_LOG, QStringLiteral("C&lear Log"), 232, 119, 65);
  log_ = MultiLine(P::IDC_LOG, 15, 138, 282, 70);
  log_->setReadOnly(true);
  // Radio buttons under one parent exclude one another by default; a group for each pair keeps the
  // send choice independent of the receive choice.
  for (auto [a, b] : {std::pair{sendAscii_, sendHex_}, std::pair{receiveAscii_, receiveHex_}}) {
    auto* group = new QButtonGroup(this);
    group->addButton(a);
    group->addButton(b);
  }

  connect(sendAscii_, &QRadioButton::clicked, this, &FreeFormPageView::OnSendAsChanged);
  connect(sendHex_, &QRadioButton::clicked, this, &FreeFormPageView::OnSendAsChanged);
  connect(send_, &QPushButton::clicked, this, &FreeFormPageView::OnSend);
  connect(clearLog_, &QPushButton::clicked, this, &FreeFormPageView::OnClearLog);
  connect(configure_, &QPushButton::clicked, this, &FreeFormPageView::OnConfigureSerialPort);
  // The reader thread's notice: a queued call, dropped once the view is gone.
  const QPointer<FreeFormPageView> view(this);
  page_.SetDataNotice([view] {
    // The context object is qApp and not the view, so the reader's thread does not dereference the
    // view. The QPointer is tested inside the queued call, on the UI thread.
    QMetaObject::invokeMethod(
        qApp,
        [view] {
          if (view) view->OnSerialData();
        },
        Qt::QueuedConnection);
  });
}

// page_ is still used here, so the model has to outlive its view. Clearing the notice ends new
// calls; those already queued find the QPointer null.
FreeFormPageView::~FreeFormPageView() { page_.SetDataNotice(nullptr); }

bool FreeFormPageView::Exchange(bool save) {
  PageExchange dx(this, Title(), save);
  Fill([&] {
    dx.Check(null_, page_.m_appendNull);
    dx.Check(lf_, page_.m_appendLf);
    dx.Check(cr_, page_.m_appendCr);
    dx.Text(sendText_, page_.m_sendText);
    dx.Text(otherText_, page_.m_otherText);
    dx.Check(other_, page_.m_appendOther);
    dx.Unsigned(delay_, page_.m_byteDelay, 0, P::MAX_BYTE_DELAY);
  });
  return dx.Ok();
}

void FreeFormPageView::OnInitDialog() {
  // The page's values go into the controls first, because OnSendAsChanged saves the controls back
  // and would otherwise overwrite page_ with their initial contents. setChecked does not emit
  // clicked, hence the direct call below.
  Exchange(false);
  receiveAscii_->setChecked(true);
  sendAscii_->setChecked(true);
  OnSendAsChanged();
  delaySpin_->SetRange(0, P::MAX_BYTE_DELAY);
}

void FreeFormPageView::OnSendAsChanged() {
  const bool ascii = sendAscii_->isChecked();
  Exchange(true);
  for (QWidget* control : {static_cast<QWidget*>(cr_), static_cast<QWidget*>(lf_), static_cast<QWidget*>(null_),
                           static_cast<QWidget*>(other_), hexLabel_, static_cast<QWidget*>(otherText_)}) {
    // What is appended applies to text only, so these controls are greyed out in hexadecimal mode.
    control->setEnabled(ascii);
  }
  // The slave's loop has to come last, because it overrides the enabling done just above.
  if (!page_.GetCamera()->GetGrabber().IsMulticastSlave()) return;
  for (QWidget* control :
       std::initializer_list<QWidget*>{sendAscii_, sendHex_, configure_, sendText_, send_, cr_, lf_, null_, other_,
                                       otherText_, receiveAscii_, receiveHex_, clearLog_, log_, delay_, delaySpin_}) {
    control->setEnabled(false);
  }
}

// A send whose controls do not validate (a delay above 10000) stops there.
void FreeFormPageView::OnSend() {
  if (!Exchange(true)) return;
  page_.OnSend(sendAscii_->isChecked(), !receiveAscii_->isChecked(), [this](const std::string& text) {
    qv::ui::Ui().MessageBox(this, QString::fromStdString(text), QString(), qv::ui::MessageBoxStyle::MB_OK);
  });
  OnSerialData();
}

void FreeFormPageView::OnSerialData() {
  // Latin-1 gives every byte exactly one character, so bytes that are not valid text in another
  // encoding still show up in the log.
  QString shown = QString::fromLatin1(page_.Log());
  log_->setPlainText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void FreeFormPageView::OnClearLog() {
  page_.ClearLog();
  log_->clear();
}

void FreeFormPageView::OnConfigureSerialPort() {
  QvFreeFormSerialDialog dialog(QString::fromStdString(Context().helpFile), this);
  dialog.m_baudChoice = P::BaudChoice(page_.m_baudRate);
  dialog.m_parityChoice = P::ParityChoice(page_.m_parity);
  // Row 0 means 7 data bits or 1 stop bit. Any other stored value selects row 1, which is read
  // back as 8 data bits or 2 stop bits. A cancelled dialog returns before any setting is stored.
  dialog.m_bitsChoice = page_.m_dataBits == 7 ? 0 : 1;
  dialog.m_stopChoice = page_.m_stopBits == 1 ? 0 : 1;
  if (qv::ui::Ui().RunModal(dialog) != QDialog::Accepted) return;
  page_.m_baudRate = P::BaudFromChoice(dialog.m_baudChoice);
  page_.m_parity = P::ParityFromChoice(dialog.m_parityChoice);
  page_.m_dataBits = dialog.m_bitsChoice == 0 ? 7 : 8;
  page_.m_stopBits = dialog.m_stopChoice == 0 ? 1 : 2;
}

bool FreeFormPageView::OnSetActive() {
  page_.StartReader();
  return true;
}

bool FreeFormPageView::OnKillActive() {
  page_.StopReader();
  // The edits are saved after the reader has been stopped, and the result tells the caller whether
  // the controls validated.
  return Exchange(true);
}

// Enter in the send text reached the sheet's OK: it sends, and the sheet
// neither applies this page nor closes.
bool FreeFormPageView::Apply() {
  // With the focus elsewhere this is an ordinary OK, and true lets it go on. After a send the
  // result is false even if the send succeeded, since true would let the sheet close.
  if (window()->focusWidget() != sendText_) return true;
  OnSend();
  page_.StartReader();
  return false;
}
