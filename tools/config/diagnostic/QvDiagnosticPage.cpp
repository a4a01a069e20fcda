/*
 * Drives a diagnostic run from the user interface and shows its statistics. Activation is refused
 * until channel 0 has a usable buffer and all display and acquisition is stopped. Start() then
 * creates the run object, whose threads work on their own, while a timer copies the counters into
 * the fields. The statistics live inside the run, so Stop() ends access to them as well; each
 * reader here checks m_run first and holds the statistics gate while it reads.
 */
#include "QvDiagnosticPage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <new>

#include "DiagnosticThread.h"
#include "FileDialogRequest.h"
#include "Messages.h"
#include "QvApp.h"
#include "QvDevice.h"
#include "QvGateHold.h"
#include "QvGrabber.h"
#include "QvImageBuffer.h"
#include "QvDiagnosticInfoDlg.h"
#include "QvResultCode.h"
#include "TemplateForm.h"
#include "UiServices.h"

namespace tavrel {

namespace {

constexpr const char* kLabels[12] = {"Count",
                                     "Frame Overrun",
                                     "Grabber FIFO Overrun",
                                     "Image Dropped",
                                     "Partial Line Missing",
                                     "Full Line Missing",
                                     "Expected Resend Count",
                                     "Ignored Packet Count",
                                     "Lost Packet Count",
                                     "Resend Request Count",
                                     "Start Packet Count",
                                     "Unexpected Resend Count"};

QString Number(unsigned long value) { return QString::number(value); }

}  // namespace

// Takes the larger of the queue size and a number that grows as images get smaller. A capacity of
// 10000 gives 10000 / 192 = 52, which beats a queue size of 8; a capacity of 1000000 gives 100 /
// 192 = 0, so the queue size stands. The capacity must not be 0, which OnSetActive() ensures by
// refusing a capacity of 1 or less.
uint32_t DiagnosticBufferCount(uint32_t queueSize, uint32_t capacity) {
  const double perImage = std::ceil(100000000.0 / static_cast<double>(capacity));
  const uint32_t m = static_cast<uint32_t>(perImage) / 192;
  return std::max(queueSize, m);
}

QvDiagnosticPage::QvDiagnosticPage(QvApp& app) : TavrelPage(app, QStringLiteral("Diagnostic"), IDD) {
  setObjectName(QStringLiteral("Diagnostic"));
  TemplateForm form(this, 404, 289);
  form.Group(QStringLiteral("Controls"), 7, 4, 390, 32);
  m_startStop = form.Button(IDC_START, QStringLiteral("Start"), 14, 15, 60);
  m_save = form.Button(IDC_SAVE, QStringLiteral("Save..."), 80, 15, 60);
  form.Group(QStringLiteral("Good images"), 7, 40, 192, 194);
  form.Group(QStringLiteral("Bad images"), 205, 40, 192, 194);
  // Both groups are filled in step: m_fields 0 to 11 hold the good counters and 12 to 23 the bad
  // ones, in the order of DiagnosticStatistics::Block, which OnRefresh() relies on. Labels and the
  // two id tables must keep that order too.
  for (int i = 0; i < 12; ++i) {
    const int y = 52 + 15 * i;
    form.Label(0, QString::fromLatin1(kLabels[i]), 14, y + 2, 96);
    m_fields[static_cast<size_t>(i)] = form.ReadOnlyEdit(kGoodIds[i], 112, y, 80);
    form.Label(0, QString::fromLatin1(kLabels[i]), 212, y + 2, 96);
    m_fields[static_cast<size_t>(12 + i)] = form.ReadOnlyEdit(kBadIds[i], 310, y, 80);
  }
  form.Group(QStringLiteral("Information"), 7, 238, 390, 46);
  form.Label(0, QStringLiteral("Error Types"), 14, 252, 64);
  m_fields[24] = form.ReadOnlyEdit(IDC_ERROR_TYPES, 80, 250, 80);
  m_showErrors = form.Button(IDC_SHOW_ERRORS, QStringLiteral("Show..."), 166, 249, 50);
  form.Label(0, QStringLiteral("Missed Image ID"), 14, 268, 64);
  m_fields[25] = form.ReadOnlyEdit(IDC_MISSED_IDS, 80, 266, 80);
  m_showMissed = form.Button(IDC_SHOW_MISSED, QStringLiteral("Show..."), 166, 265, 50);
  for (QLineEdit* field : m_fields) field->setAlignment(Qt::AlignCenter);
  m_timer = new QTimer(this);
  m_timer->setInterval(500);
  connect(m_timer, &QTimer::timeout, this, &QvDiagnosticPage::OnRefresh);
  connect(m_startStop, &QPushButton::clicked, this, &QvDiagnosticPage::OnStartStop);
  connect(m_save, &QPushButton::clicked, this, &QvDiagnosticPage::OnSave);
  connect(m_showErrors, &QPushButton::clicked, this, &QvDiagnosticPage::OnShowErrors);
  connect(m_showMissed, &QPushButton::clicked, this, &QvDiagnosticPage::OnShowMissed);
}

QvDiagnosticPage::~QvDiagnosticPage() {
  // The buttons and the timer are child objects, deleted by the base class only after this body,
  // so Stop() can still use them.
  if (m_run) Stop();
}

void QvDiagnosticPage::OnInitDialog() {
  // These three read from a run, and none exists yet.
  for (QPushButton* button : {m_save, m_showErrors, m_showMissed}) button->setEnabled(false);
}

// Shows the reason, sends the user to the first page and returns false, so that OnSetActive() can
// pass the refusal on in one statement.
bool QvDiagnosticPage::Refuse(const char* text) {
  AppMessageBox(QString::fromLatin1(text), qv::ui::MessageBoxStyle::MB_OK, this);
  Sheet()->SetActivePage(0);
  return false;
}

bool QvDiagnosticPage::OnSetActive() {
  QvApp& app = App();
  QvImageBuffer& buffer = app.GetImageBuffer(QvChannel(0, ""));
  if (buffer.GetCapacity() <= 1) return Refuse("Please set-up the buffer by testing the acquisition first!");
  bool busy = false;
  // Both loops share the busy flag and end at the first display or channel found active.
  for (uint16_t sub = 0; !busy && sub < app.m_display.GetSubDisplayCount(); ++sub) busy = app.m_display.IsDisplaying(sub);
  const uint16_t channels = app.m_grabber->GetDevice().GetChannelCount();
  for (uint16_t id = 0; !busy && id < channels; ++id) busy = app.m_grabber->IsStarted(QvChannel(id, ""));
  if (busy) return Refuse("You must stop any display or acquisition before using the diagnotic tool!");
  return true;
}

bool QvDiagnosticPage::OnKillActive() {
  // A run does not outlive the page's active state, so its grabs are over before another page is
  // used.
  if (m_run) Stop();
  return true;
}

void QvDiagnosticPage::OnStartStop() {
  if (m_run) {
    Stop();
  } else {
    Start();
  }
}

void QvDiagnosticPage::Start() {
  QvApp& app = App();
  QvImageBuffer& buffer = app.GetImageBuffer(QvChannel(0, ""));
  const uint32_t capacity = buffer.GetCapacity();
  const uint32_t count = DiagnosticBufferCount(buffer.GetQueueSize(), capacity);
  try {
    // If the buffers cannot be allocated, the constructor throws before starting a thread and
    // m_run stays empty. The button then still reads "Start" and another attempt is possible.
    m_run = std::make_unique<DiagnosticThread>(*app.m_grabber, count, capacity);
  } catch (const std::bad_alloc&) {
    AppMessageBox(QStringLiteral("Not enough memory for the diagnostic run!"), qv::ui::MessageBoxStyle::MB_OK, this);
    return;
  }
  m_startStop->setText(QStringLiteral("Stop"));
  m_timer->start();
  for (QPushButton* button : {m_showErrors, m_showMissed, m_save}) button->setEnabled(true);
}

// Controls and timer are shut off before the run goes, since both lead to its statistics. The
// fields are not cleared and keep the figures of the last refresh.
void QvDiagnosticPage::Stop() {
  for (QPushButton* button : {m_showErrors, m_showMissed, m_save}) button->setEnabled(false);
  m_timer->stop();
  // Destroying the run waits for its threads on the UI thread; the diagnostic thread alone sleeps
  // 1000 ms after aborting its receptions, so this call blocks for about a second.
  m_run.reset();
  m_startStop->setText(QStringLiteral("Start"));
}

void QvDiagnosticPage::OnRefresh() {
  if (!m_run) return;
  // One hold covers all fields, so they show the same moment; the processing thread waits at this
  // gate before adding its next image.
  QvGateHold hold(m_run->StatisticsGate());
  const DiagnosticStatistics& s = m_run->Statistics();
  for (size_t i = 0; i < 12; ++i) {
    m_fields[i]->setText(Number(s.Good()[i]));
    m_fields[12 + i]->setText(Number(s.Bad()[i]));
  }
  // This is the number of different error codes, not of failed images: three images with the same
  // code count as 1.
  m_fields[24]->setText(Number(s.Errors().size()));
  m_fields[25]->setText(Number(s.MissedIds().size()));
}

void QvDiagnosticPage::OnSave() {
  if (!m_run) return;
  qv::ui::FileDialogRequest request;
  request.defaultExtension = QStringLiteral("txt");
  request.flags = qv::ui::FileDialogRequest::HIDE_READ_ONLY | qv::ui::FileDialogRequest::OVERWRITE_PROMPT;
  request.filter = QStringLiteral("Text Files (*.txt)|*.txt|All files (*.*)|*.*||");
  const qv::ui::FileDialogResult chosen = qv::ui::Ui().GetSaveFileName(this, request);
  // Cancelling must return before fopen(), whose "w" mode empties an existing file.
  if (!chosen.accepted) return;
  std::FILE* file = std::fopen(chosen.path.toLocal8Bit().constData(), "w");
  if (file == nullptr) {
    AppMessageBox(QStringLiteral("Could not create file!"), qv::ui::MessageBoxStyle::MB_OK, this);
    return;
  }
  {
    // The gate is taken only after the file dialog has closed, so the run goes on while the user
    // chooses a name.
    QvGateHold hold(m_run->StatisticsGate());
    const std::string report = m_run->Statistics().Report();
    std::fwrite(report.data(), 1, report.size(), file);
    std::fclose(file);
  }
}

void QvDiagnosticPage::OnShowErrors() {
  if (!m_run) return;
  QvDiagnosticInfoDlg dialog;
  const size_t type = dialog.AddColumn(QStringLiteral("Error type"), 250);
  const size_t count = dialog.AddColumn(QStringLiteral("Count"), 75);
  {
    // The rows are copied under the gate, which is released before the dialog runs. Held for as
    // long as the dialog is open, it would stall the processing thread, no buffers would return to
    // the free queue and grabbing would run dry.
    QvGateHold hold(m_run->StatisticsGate());
    for (const auto& [code, n] : m_run->Statistics().Errors()) {
      const uint32_t c = code;
      dialog.AddRow(type, QString::fromLatin1(TavrelStatusMessage(c)));
      dialog.AddRow(count, Number(n));
    }
  }
  qv::ui::Ui().RunModal(dialog);
}

void QvDiagnosticPage::OnShowMissed() {
  if (!m_run) return;
  QvDiagnosticInfoDlg dialog;
  const size_t column = dialog.AddColumn(QStringLiteral("Missed Image ID"), 100);
  {
    QvGateHold hold(m_run->StatisticsGate());
    for (uint32_t id : m_run->Statistics().MissedIds()) dialog.AddRow(column, Number(id));
  }
  // The list is a snapshot: ids missed while the dialog is open appear only when it is opened
  // again.
  qv::ui::Ui().RunModal(dialog);
}

}  // namespace tavrel
