/*
 * Works out three time-outs from image size, link type, request time, packet size and line-scan
 * settings, and shows them live as the user edits. The first show loads the preset members into
 * the controls; from then on each change runs OnInputChanged, which reads the controls into the
 * members, recomputes and writes everything back through Fill. Since those writes raise the same
 * change signals, m_filling and m_ready keep the handler from running on them. OK validates the
 * fields again before it stores them and closes.
 */
#include "QvTimeoutDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ContextHelp.h"
#include "ControlRef.h"
#include "DataExchange.h"
#include "DeviceRules.h"
#include "Messages.h"
#include "QvApp.h"
#include "TemplateForm.h"
#include "TimeoutCalculator.h"
#include "UiServices.h"
#include "UpDown.h"

namespace tavrel {

namespace {

// The largest 32-bit signed value, 2^31 - 1. The spin ranges and the checks in accept share it, so
// both allow the same upper limit.
constexpr uint32_t kMaxSigned = 2147483647u;

void Help(QWidget* control, int id) {
  qv::ui::ControlRef(control).SetHelpContextID(qv::ui::TemplateHelpId(QvTimeoutDialog::IDD, static_cast<uint32_t>(id)));
}

}  // namespace

QvTimeoutDialog::QvTimeoutDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("QvTimeoutDialog"));
  setWindowTitle(QStringLiteral("Timeout Calculator"));
  TemplateForm form(this, 220, 200);
  form.Group(QStringLiteral("Application settings"), 7, 7, 206, 104);
  form.Label(0, QStringLiteral("Image Size (bytes)"), 14, 22, 84);
  m_imageSizeEdit = form.NumberEdit(1045, 102, 20, 80);
  m_imageSizeSpin = form.UpDownFor(1046, m_imageSizeEdit, true);
  form.Label(0, QStringLiteral("Link Type"), 14, 38, 84);
  m_linkCombo = form.DropList(1044, {QStringLiteral("Gigabit Ethernet (100 MB/s)"), QStringLiteral("Fast Ethernet (10 MB/s)")},
                              102, 36, 104);
  form.Label(0, QStringLiteral("Maximum total request time"), 14, 54, 88);
  m_requestTimeEdit = form.NumberEdit(1047, 102, 52, 66);
  m_requestTimeSpin = form.UpDownFor(1048, m_requestTimeEdit, true);
  form.Label(0, QStringLiteral("ms"), 182, 54, 20);
  form.Label(0, QStringLiteral("Packet Size (bytes)"), 14, 70, 84);
  m_packetEdit = form.NumberEdit(1052, 102, 68, 66);
  m_packetSpin = form.UpDownFor(1053, m_packetEdit, true);
  m_lineScanButton = form.Check(1054, QStringLiteral("Line Scan Mode"), 14, 88, 84);
  m_linesEdit = form.NumberEdit(1055, 102, 87, 50);
  m_linesSpin = form.UpDownFor(1056, m_linesEdit, true);
  m_linesLabel = form.Label(1057, QStringLiteral("lines"), 166, 89, 30);
  form.Group(QStringLiteral("Calculated Timeout Settings"), 7, 115, 206, 60);
  form.Label(0, QStringLiteral("First Packet Timeout"), 14, 130, 84);
  m_firstPacketEdit = form.ReadOnlyEdit(1049, 102, 128, 66);
  form.Label(0, QStringLiteral("ms"), 172, 130, 20);
  form.Label(0, QStringLiteral("Packet Timeout"), 14, 144, 84);
  m_packetResultEdit = form.ReadOnlyEdit(1051, 102, 142, 66);
  form.Label(0, QStringLiteral("ms"), 172, 144, 20);
  form.Label(0, QStringLiteral("Request Timeout"), 14, 158, 84);
  m_requestResultEdit = form.ReadOnlyEdit(1050, 102, 156, 66);
  form.Label(0, QStringLiteral("ms"), 172, 158, 20);
  QPushButton* ok = form.Button(1, QStringLiteral("OK"), 109, 180, 50);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  QPushButton* cancel = form.Button(2, QStringLiteral("Cancel"), 163, 180, 50);
  connect(ok, &QPushButton::clicked, this, &QvTimeoutDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QvTimeoutDialog::reject);

  // Context help: the spins share their edits' topics; the line-scan
  // controls have none.
  for (const auto& [control, id] : std::initializer_list<std::pair<QWidget*, int>>{
           {m_imageSizeEdit, 1045}, {m_imageSizeSpin, 1045}, {m_linkCombo, 1044}, {m_requestTimeEdit, 1047},
           {m_requestTimeSpin, 1047}, {m_packetEdit, 1052}, {m_packetSpin, 1052}, {m_firstPacketEdit, 1049},
           {m_packetResultEdit, 1051}, {m_requestResultEdit, 1050}}) {
    Help(control, id);
  }
  const QvApp* app = TheApp();
  new qv::ui::ContextHelp(this, app != nullptr ? QString::fromStdString(app->m_helpFilePath) : QString(),
                          qv::ui::UiServices::HELP_CONTEXTPOPUP);

  // textChanged also fires for changes made by the program, not just for typing, which is why
  // OnInputChanged needs its guards. The read-only result fields are left out, as they are output
  // only.
  for (QLineEdit* edit : {m_imageSizeEdit, m_requestTimeEdit, m_packetEdit, m_linesEdit}) {
    connect(edit, &QLineEdit::textChanged, this, &QvTimeoutDialog::OnInputChanged);
  }
  connect(m_linkCombo, &QComboBox::currentIndexChanged, this, &QvTimeoutDialog::OnInputChanged);
  connect(m_lineScanButton, &QCheckBox::clicked, this, &QvTimeoutDialog::OnInputChanged);
}

QvTimeoutDialog::~QvTimeoutDialog() = default;

// Initialises on the first show only; a later show event would otherwise reset the fields and
// blank the image size again.
void QvTimeoutDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (m_initialized) return;
  m_initialized = true;
  OnInitDialog();
}

// Gathers the input members for the calculation and spreads its results over the result members.
// It touches no control, so Fill has to follow for the new values to be seen.
void QvTimeoutDialog::ComputeTimeouts() {
  TimeoutInputs in;
  in.imageSize = m_imageSize;
  in.linkType = m_linkType;
  in.maxRequestTime = m_maxRequestTime;
  in.packetSize = m_packetSizeValue;
  in.lineScan = m_lineScan;
  in.lines = m_lines;
  // The qualifier is needed: inside the class the plain name finds this member function, which
  // takes no arguments, and hides the free one.
  const TimeoutResults out = tavrel::ComputeTimeouts(in);
  m_firstPacketResult = out.firstPacket;
  m_packetResult = out.packet;
  m_requestResult = out.request;
}

// Equal text is left alone because setText moves the cursor to the end, which would disturb
// someone typing in the middle of a number. Text that differs from the plain decimal form is
// rewritten, so "0640" becomes "640" once it has been read as 640.
void QvTimeoutDialog::SetNumber(QLineEdit* edit, uint32_t value) {
  const QString text = QString::number(value);
  if (edit->text() != text) edit->setText(text);
}

// Writes every member to its control. The counter is raised throughout, since each setText or
// setCurrentIndex that changes something calls OnInputChanged at once, when part of the controls
// still hold old values that would be read back over the members.
void QvTimeoutDialog::Fill() {
  ++m_filling;
  SetNumber(m_firstPacketEdit, m_firstPacketResult);
  SetNumber(m_imageSizeEdit, m_imageSize);
  // A link type outside the list selects nothing (-1) instead of a wrong entry.
  m_linkCombo->setCurrentIndex(m_linkType >= 0 && m_linkType < m_linkCombo->count() ? m_linkType : -1);
  SetNumber(m_packetResultEdit, m_packetResult);
  SetNumber(m_requestResultEdit, m_requestResult);
  SetNumber(m_packetEdit, m_packetSizeValue);
  SetNumber(m_requestTimeEdit, m_maxRequestTime);
  m_lineScanButton->setChecked(m_lineScan);
  SetNumber(m_linesEdit, m_lines);
  --m_filling;
}

void QvTimeoutDialog::OnInitDialog() {
  // 32 is the least size accept takes, so a caller without a size may leave the member at 0.
  if (m_imageSize < 32) m_imageSize = 32;
  ComputeTimeouts();
  Fill();
  m_packetSpin->SetRange(32, 16224);
  m_requestTimeSpin->SetRange(1, kMaxSigned);
  m_imageSizeSpin->SetRange(32, kMaxSigned);
  m_linesSpin->SetRange(1, 16383);
  m_linesEdit->setEnabled(false);
  m_linesLabel->setEnabled(false);
  ++m_filling;
  // The field opens blank although m_imageSize keeps its value and the results shown were computed
  // from it. The raised counter stops the clearing from being handled as user input.
  m_imageSizeEdit->clear();
  --m_filling;
  // Set last, so that signals raised while the controls are being set up are ignored.
  m_ready = true;
}

// Runs for typing, spinning, a new link type and the line-scan box alike, and rereads all inputs
// each time, so it need not know which one changed. Ranges and multiples are not checked here,
// because a half-typed number is often out of range; accept does that.
void QvTimeoutDialog::OnInputChanged() {
  if (!m_ready || m_filling > 0) return;
  m_linkType = m_linkCombo->currentIndex();
  m_imageSize = NumberOf(m_imageSizeEdit->text().toStdString());
  m_packetSizeValue = NumberOf(m_packetEdit->text().toStdString());
  m_maxRequestTime = NumberOf(m_requestTimeEdit->text().toStdString());
  m_lineScan = m_lineScanButton->isChecked();
  m_lines = NumberOf(m_linesEdit->text().toStdString());
  // A line count of 0 is raised to 1, the least accept allows, and Fill then shows the 1 in the
  // field.
  if (m_lines == 0) m_lines = 1;
  ComputeTimeouts();
  m_linesEdit->setEnabled(m_lineScan);
  m_linesLabel->setEnabled(m_lineScan);
  Fill();
}

// Everything is read into locals first and the members are assigned only after the last check. A
// refused value returns before QDialog::accept, so the dialog stays open with the members as the
// last recalculation left them.
void QvTimeoutDialog::accept() {
  qv::ui::DataExchange dx(this, QString::fromLatin1(kAppName), true);
  uint32_t firstPacket = 0, imageSize = 0, packetResult = 0, requestResult = 0, packetSize = 0, request = 0, lines = 0;
  if (!dx.Unsigned(m_firstPacketEdit, firstPacket)) return;
  if (!dx.Unsigned(m_imageSizeEdit, imageSize) || !dx.MinMaxUnsigned(m_imageSizeEdit, imageSize, 32, kMaxSigned)) return;
  const int linkType = m_linkCombo->currentIndex();
  if (!dx.Unsigned(m_packetResultEdit, packetResult) || !dx.Unsigned(m_requestResultEdit, requestResult)) return;
  if (!dx.Unsigned(m_packetEdit, packetSize) || !dx.MinMaxUnsigned(m_packetEdit, packetSize, 32, 16224)) return;
  if (!dx.Unsigned(m_requestTimeEdit, request) || !dx.MinMaxUnsigned(m_requestTimeEdit, request, 1, kMaxSigned)) return;
  const bool lineScan = m_lineScanButton->isChecked();
  if (!dx.Unsigned(m_linesEdit, lines) || !dx.MinMaxUnsigned(m_linesEdit, lines, 1, 16383)) return;
  // The multiple checks come after all range checks, so an out-of-range line count is reported
  // before an uneven image size. With the upper limit 2147483647, which leaves a remainder of 3,
  // the largest size that passes is 2147483644.
  if (!dx.Check(m_imageSizeEdit, imageSize % 4 == 0, QStringLiteral("Image size must be a multiple of 4!"))) return;
  // 1000 is within range but leaves 8 and is refused; 992 and 1024 pass, as does the upper limit
  // 16224, which is 507 times 32.
  if (!dx.Check(m_packetEdit, packetSize % 32 == 0, QStringLiteral("Packet size must be a multiple of 32!"))) return;
  m_firstPacketResult = firstPacket;
  m_imageSize = imageSize;
  m_linkType = linkType;
  m_packetResult = packetResult;
  m_requestResult = requestResult;
  m_packetSizeValue = packetSize;
  m_maxRequestTime = request;
  m_lineScan = lineScan;
  m_lines = lines;
  QDialog::accept();
}

}  // namespace tavrel
