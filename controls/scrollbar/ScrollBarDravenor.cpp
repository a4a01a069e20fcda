/*
 * Joins a scroll bar model that reckons in twips to Qt widgets placed in pixels. Sizes and mouse
 * positions are multiplied by 15 on their way into the model, and its image rectangles are divided
 * by 15 on their way back. The model answers through ModelEvents, which emits the signal, sets the
 * modified flag, places the pieces, copies the tooltip or runs the event loop. The constructor
 * creates the track and the pieces before the first layout, since placing them needs both.
 */
#include "ScrollBarDravenor.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "ScrollBarThumbImage.h"
#include "ScrollBarTrack.h"

namespace {

constexpr double kTwipsPerPixel = 15;

// Rounds to the nearest pixel: 22 twips give 1, 23 give 2.
int Pixels(double twips) { return int(std::lround(twips / kTwipsPerPixel)); }

}  // namespace

QWidget* QvCreateControl(const char* progId, QWidget* parent) {
  (void)progId;
  return new ScrollBarDravenor(parent);
}

ScrollBarDravenor::ScrollBarDravenor(QWidget* parent) : QWidget(parent) {
  m_track = new ScrollBarTrack(*this);
  for (int i = 0; i < ScrollBarModel::kImageCount; ++i) m_pieces[size_t(i)] = new ScrollBarThumbImage(*this, i, m_track);
  setFocusProxy(m_track);
  resize(sizeHint());
  // Qt holds back the resize event of a hidden widget until it is shown, so the model is given its
  // first size here.
  m_model.Resize(width() * kTwipsPerPixel, height() * kTwipsPerPixel);
  m_model.LayoutOrientation();
}

ScrollBarDravenor::~ScrollBarDravenor() = default;

QWidget* ScrollBarDravenor::Track() const { return m_track; }

// An index outside the array, negative ones included, makes at() throw std::out_of_range.
QWidget* ScrollBarDravenor::Piece(int index) const { return m_pieces.at(size_t(index)); }

QSize ScrollBarDravenor::sizeHint() const { return QSize(17, 200); }

void ScrollBarDravenor::ExchangeProperties(QVariantMap& bag, bool load) {
  if (load) {
    m_model.ReadProperties(bag);
  } else {
    m_model.WriteProperties(bag);
  }
}

void ScrollBarDravenor::SetValue(int value) { setPropertyValue(&value); }

void ScrollBarDravenor::setPropertyValue(int* lngValue) {
  if (lngValue == nullptr) return;
  // Works on a copy, so the caller's integer stays as it was.
  int32_t value = *lngValue;
  m_model.setPropertyValue(value);
}

int ScrollBarDravenor::ConvertValue2BarPos(int* BarValue) {
  // A null pointer converts the value 0, whereas setPropertyValue ignores one.
  if (BarValue == nullptr) return m_model.ConvertValue2BarPos(0);
  return m_model.ConvertValue2BarPos(*BarValue);
}

void ScrollBarDravenor::handleToolTipText() {
  const QString text = m_model.ToolTipText();
  for (ScrollBarThumbImage* piece : m_pieces) piece->setToolTip(text);
  m_track->setToolTip(text);
}

void ScrollBarDravenor::TrackMouse(const QPointF& pixels) {
  const double along = m_model.Vertical() ? pixels.y() : pixels.x();
  m_model.TrackMouse(along * kTwipsPerPixel);
}

void ScrollBarDravenor::PieceMouse(int index, const QPointF& pixels) {
  (void)index;
  const double along = m_model.Vertical() ? pixels.y() : pixels.x();
  m_model.ThumbMouse(along * kTwipsPerPixel);
}

void ScrollBarDravenor::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_track->setGeometry(rect());
  m_model.Resize(width() * kTwipsPerPixel, height() * kTwipsPerPixel);
}

void ScrollBarDravenor::PlacePieces() {
  for (int i = 0; i < ScrollBarModel::kImageCount; ++i) {
    const ScrollBarModel::Rect& twips = m_model.Image(i);
    const int left = Pixels(twips.left);
    const int top = Pixels(twips.top);
    // The far edges are rounded, not the sizes, so that adjoining pieces meet. A piece from 22 to
    // 44 twips covers pixels 1 to 3, and one starting at 44 begins at 3; a rounded width of 1
    // would leave a gap.
    const int right = Pixels(twips.left + twips.width);
    const int bottom = Pixels(twips.top + twips.height);
    ScrollBarThumbImage* piece = m_pieces[size_t(i)];
    piece->setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
    piece->setVisible(m_model.ImageVisible(i));
  }
  m_track->update();
}

void ScrollBarDravenor::ModelEvents::ValueChanged(int32_t newValue) { emit m_control.valueChanged(newValue); }

void ScrollBarDravenor::ModelEvents::PropertyChanged() { m_control.m_modified = true; }

void ScrollBarDravenor::ModelEvents::ImagesChanged() {
  // The track pointer is null until the constructor has made the track; a change reported before
  // that has nothing to place.
  if (m_control.m_track != nullptr) m_control.PlacePieces();
}

void ScrollBarDravenor::ModelEvents::HandleToolTipText() { m_control.handleToolTipText(); }

// Pending input and paint events run inside the model's call, so handlers may enter the control
// again before it returns.
void ScrollBarDravenor::ModelEvents::ProcessEvents() { QCoreApplication::processEvents(); }
