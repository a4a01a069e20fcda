/*
 * A modeless dialog that shows live figures for the sub-display under the pointer. A timer calls
 * Refresh, and Fill reads the hover field afresh, so title and values follow the pointer without
 * any call from the window. The ways of closing it, and its destruction, go through TellWindow,
 * which posts a command to the window.
 */
#include "QvProperties.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include "DialogUnits.h"
#include "QvDisplayEx.h"
#include "QvPerfMonitor.h"
#include "QvWindow.h"

namespace {
struct Row {
  const char* label;
  int id;
};
// Same order as the m_values indexes in Fill; moving a row here means moving its value there.
constexpr Row kRows[5] = {{"Frame rate (fps)", QvProperties::IDC_FRAME_RATE},
                          {"Average Frame rate (fps)", QvProperties::IDC_AVERAGE_FRAME_RATE},
                          {"Good Frames", QvProperties::IDC_GOOD_FRAMES},
                          {"Bad Frames", QvProperties::IDC_BAD_FRAMES},
                          {"Zoom Ratio", QvProperties::IDC_ZOOM_RATIO}};
}  // namespace

QvProperties::QvProperties(QvWindow& window, QvDisplayEx& display, const uint16_t* hover, QWidget* parent)
    : QDialog(parent), m_window(&window), m_display(display), m_hover(hover) {
  setObjectName(QStringLiteral("QvProperties"));
  setWindowTitle(QStringLiteral("Sub-Display Properties"));
  setModal(false);
  const QFont font = qv::ui::DialogUnits::TemplateFont(QStringLiteral("MS Sans Serif"), 8);
  const qv::ui::DialogUnits du(font);
  setFont(font);
  setFixedSize(du.Size(162, 90));
  for (int i = 0; i < 5; ++i) {
    auto* label = new QLabel(QString::fromLatin1(kRows[i].label), this);
    // Rows start at 8, 24, 40, 56 and 72 dialog units; the last ends at 82 of the 90.
    label->setGeometry(du.Rect(7, 8 + 16 * i, 92, 10));
    m_values[i] = new QLabel(QStringLiteral("N/A"), this);
    m_values[i]->setObjectName(QString::number(kRows[i].id));
    m_values[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_values[i]->setGeometry(du.Rect(100, 8 + 16 * i, 55, 10));
  }
  // The first fill shows figures even for a stopped monitor; later ones, from the timer, show
  // dashes.
  Fill(false);
  m_timer = startTimer(REFRESH_MS);
  setFocus();
}

QvProperties::~QvProperties() {
  if (m_timer != 0) killTimer(m_timer);
  TellWindow();
}

void QvProperties::TellWindow() {
  // One dialog can post this more than once, as accept does and then the destructor, so the
  // handler has to bear repeats.
  if (QvWindow* window = m_window) window->PostCommand(32769);
}

void QvProperties::Fill(bool dashesWhenStopped) {
  // Read once, so that title and figures belong to the same sub-display within a pass.
  const uint16_t sub = *m_hover;
  setWindowTitle(QString::asprintf("Sub-Display %u Properties", static_cast<unsigned>(sub)));
  QvPerfMonitor& monitor = m_display.GetPerformanceMonitor(sub);
  if (dashesWhenStopped && !monitor.IsRunning()) {
    // Covers the zoom ratio too, though it does not come from the monitor.
    for (QLabel* value : m_values) value->setText(QStringLiteral("-----"));
    return;
  }
  // Three decimals: 29.97 shows as 29.970.
  m_values[0]->setText(QString::asprintf("%3.3f", monitor.GetFrameRate()));
  m_values[1]->setText(QString::asprintf("%3.3f", monitor.GetAverageFrameRate()));
  m_values[2]->setText(QString::asprintf("%u", monitor.GetImageCount()));
  m_values[3]->setText(QString::asprintf("%u", monitor.GetBadImageCount()));
  m_values[4]->setText(QString::asprintf("%3.3f", m_display.GetSubDisplayInfo(sub).GetZoomRatio()));
}

void QvProperties::Refresh() { Fill(true); }

void QvProperties::timerEvent(QTimerEvent* event) {
  if (event->timerId() == m_timer) {
    Refresh();
    return;
  }
  QDialog::timerEvent(event);
}

void QvProperties::keyPressEvent(QKeyEvent* event) {
  // The dialog makes no button that Enter could press, so it is accepted here; Escape reaches
  // reject through the base class.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void QvProperties::accept() {
  QDialog::accept();
  TellWindow();
}

void QvProperties::reject() {
  QDialog::reject();
  TellWindow();
}

void QvProperties::closeEvent(QCloseEvent* event) {
  QDialog::closeEvent(event);
  TellWindow();
}
