/*
 * Drawing goes into an image that outlives each paint, and painting only copies that image to the
 * window. Mouse positions are turned from pixels into twips and handed to the model. The press
 * decides whether a handle or the pad owns the drag, and m_pressedHandle carries that decision to
 * the release.
 */
#include "GlintraPad.h"

#include <QMouseEvent>
#include <QPainter>

#include "GlintraModel.h"
#include "GlintraPixels.h"

GlintraPad::GlintraPad(GlintraModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
  setObjectName("pic_Background");
  // Qt erases nothing before paintEvent with this set, so the canvas has to cover the whole
  // widget; resizeEvent sees to that.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
}

void GlintraPad::Clear() {
  m_canvas.fill(Qt::white);
  m_lastFrame = QRect();
  update();
}

void GlintraPad::DrawFrame(int x1, int y1, int x2, int y2) {
  // Both corners are on the outline.
  const QPoint from(glintra::Pixels(x1), glintra::Pixels(y1));
  const QPoint to(glintra::Pixels(x2), glintra::Pixels(y2));
  const QRect frame(from, QSize(to.x() - from.x(), to.y() - from.y()));
  // There is no canvas before the first resize event, and a QPainter cannot work on a null image.
  if (m_canvas.isNull()) return;
  QPainter painter(&m_canvas);
  painter.setPen(QColor(255, 0, 0));
  painter.drawRect(frame.normalized());
  // The outline is already in the canvas here, so only the repaint is saved. Clear resets
  // m_lastFrame so that the same outline shows again afterwards.
  if (frame == m_lastFrame) return;
  m_lastFrame = frame;
  update();
}

void GlintraPad::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, m_canvas);
}

void GlintraPad::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  QImage canvas(size(), QImage::Format_RGB32);
  canvas.fill(Qt::white);
  if (!m_canvas.isNull()) {
    QPainter painter(&canvas);
    painter.drawImage(0, 0, m_canvas);
  }
  m_canvas = canvas;
}

void GlintraPad::mousePressEvent(QMouseEvent* event) {
  const double x = glintra::Twips(event->position().x());
  const double y = glintra::Twips(event->position().y());
  const int handle = m_model.HandleAt(x, y);
  if (handle >= 0) {
    m_pressedHandle = handle;
    m_model.HandleMouseDown(handle);
  } else {
    m_model.PadMouseDown(x, y);
  }
  event->accept();
}

void GlintraPad::mouseMoveEvent(QMouseEvent* event) {
  const double x = glintra::Twips(event->position().x());
  const double y = glintra::Twips(event->position().y());
  // A pressed handle keeps the drag even when the pointer has left it.
  const int handle = m_pressedHandle >= 0 ? m_pressedHandle : m_model.HandleAt(x, y);
  if (handle >= 0) {
    // The model gets the distance from the handle's corner: pointer at 1500, corner at 1200, gives
    // 300.
    const GlintraModel::Point corner = m_model.Handle(handle);
    m_model.HandleMouseMove(handle, x - corner.left, y - corner.top);
  } else {
    m_model.PadMouseMove(x, y);
  }
  event->accept();
}

void GlintraPad::mouseReleaseEvent(QMouseEvent* event) {
  if (m_pressedHandle >= 0) {
    const int handle = m_pressedHandle;
    // Reset before the call, so that an event arriving during it finds no handle pressed.
    m_pressedHandle = -1;
    m_model.HandleMouseUp(handle);
  } else {
    m_model.PadMouseUp();
  }
  event->accept();
}

void GlintraPad::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
  m_model.PadLostFocus();
}
