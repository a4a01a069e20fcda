/*
 * The widget side of a display window: geometry events refresh a stored screen rectangle, repaint
 * requests become one queued update, and painting asks the display for its device and draws that
 * device's primary. m_display links the two until Release clears it, so code that uses it checks
 * for null first. Teardown starts from either side: the display calls Release, or BeginDestruction
 * reports the closing while the object is still whole.
 */
#include "DisplayWindowWidget.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>

#include "QtSurfaceDevice.h"
#include "QvDisplayEx.h"
#include "QvDisplayWindowAccess.h"

DisplayWindowWidget::DisplayWindowWidget(QvDisplayEx& display, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_display(&display) {
  // The primary covers the whole client area.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

DisplayWindowWidget::~DisplayWindowWidget() = default;

void DisplayWindowWidget::BeginDestruction() {
  // Set before the report, so that a Release the display makes in answer does not queue a second
  // deletion of a widget already being destroyed.
  m_destroying = true;
  ReportGone();
}

void DisplayWindowWidget::ReportGone() {
  // The display hears of it while the window still exists, as a system
  // window's destruction notice comes: it stops its threads before one of
  // them can find the window gone.
  if (!m_reported && m_display != nullptr) {
    // Set before the call, so that a nested ReportGone does not close the display twice.
    m_reported = true;
    QvDisplayWindowAccess::Closed(*m_display);
  }
  m_exists = false;
}

void DisplayWindowWidget::Release() {
  m_display = nullptr;
  if (!m_destroying) deleteLater();
}

DisplayRect DisplayWindowWidget::ClientAreaOnScreen() const {
  std::lock_guard<std::mutex> lock(m_areaMutex);
  return m_area;
}

void DisplayWindowWidget::UpdateArea() {
  // Read before the lock, which then covers only the store that other threads wait for.
  const QPoint origin = mapToGlobal(QPoint(0, 0));
  std::lock_guard<std::mutex> lock(m_areaMutex);
  m_area = DisplayRect{origin.x(), origin.y(), origin.x() + width(), origin.y() + height()};
}

void DisplayWindowWidget::WakePump() {
  // The empty call does nothing itself; queuing it gives a pump that waits for events one to
  // return on.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

void DisplayWindowWidget::RequestRepaint() {
  // Ten requests before the next turn queue one call: the first finds false, the other nine find
  // true and return.
  if (m_repaintPending.exchange(true)) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before update(), so that a request arriving from here on queues a new repaint
        // and is not lost.
        m_repaintPending = false;
        update();
      },
      Qt::QueuedConnection);
}

void DisplayWindowWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  bool painted = false;
  if (m_display != nullptr) {
    QvDisplayWindowAccess::WithDevice(*m_display, [&](CDisplay* device) {
      if (auto* qtDevice = dynamic_cast<QtSurfaceDevice*>(device)) {
        qtDevice->PaintPrimary(painter);
        // A device whose primary is null drew nothing, so the grey below still has to cover the
        // area.
        painted = !qtDevice->Primary().isNull();
      }
    });
  }
  // No device yet: the window's grey.
  if (!painted) painter.fillRect(rect(), QColor(128, 128, 128));
}

void DisplayWindowWidget::moveEvent(QMoveEvent* event) {
  UpdateArea();
  QWidget::moveEvent(event);
}

void DisplayWindowWidget::resizeEvent(QResizeEvent* event) {
  UpdateArea();
  QWidget::resizeEvent(event);
}

void DisplayWindowWidget::showEvent(QShowEvent* event) {
  UpdateArea();
  QWidget::showEvent(event);
}
