/*
 * Keeps a rectangle in image pixels that can be hit-tested, dragged and painted at a zoom. Left
 * and top are the first pixels inside, right and bottom lie one past the last; SetRect sorts the
 * edges and DragStep keeps them sorted. HitTest and Draw both go through WindowRect, so the grab
 * zones lie on the painted frame. DragStep takes the codes HitTest returns, may change the one it
 * is given, and stays within the bounds stored by the last Clamp.
 */
#include "CRoi.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextOption>
#include <cmath>
#include <utility>

namespace {

QColor FromColourRef(uint32_t colour) {
  return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

bool In(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return x >= left && x < right && y >= top && y < bottom;
}

}  // namespace

CRoi::CRoi(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) : m_id(id) {
  SetRect(x, y, width, height);
}

void CRoi::SetRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  // A negative size runs back from the start: x = 50 with a width of -20 gives 30 to 50.
  if (width < 0) {
    m_rect.left = x + width;
    width = -width;
  } else {
    m_rect.left = x;
  }
  if (height < 0) {
    m_rect.top = y + height;
    height = -height;
  } else {
    m_rect.top = y;
  }
  m_rect.right = m_rect.left + width;
  m_rect.bottom = m_rect.top + height;
}

void CRoi::Clamp(const PictorRect& bounds) {
  m_bounds = bounds;
  PictorRect& r = m_rect;
  // Left goes no further than bounds.right - 1 and right no lower than bounds.left + 1, so a
  // rectangle wholly outside keeps a strip of one pixel: 150 to 180 in 0 to 100 becomes 99 to 100.
  if (r.left < bounds.left) r.left = bounds.left;
  if (r.left >= bounds.right) r.left = bounds.right - 1;
  if (r.top < bounds.top) r.top = bounds.top;
  if (r.top >= bounds.bottom) r.top = bounds.bottom - 1;
  if (r.right <= bounds.left) r.right = bounds.left + 1;
  if (r.right > bounds.right) r.right = bounds.right;
  if (r.bottom <= bounds.top) r.bottom = bounds.top + 1;
  if (r.bottom > bounds.bottom) r.bottom = bounds.bottom;
}

PictorRect CRoi::WindowRect(double zoom, int32_t x0, int32_t y0) const {
  // The -1 makes right and bottom the last window pixel covered: at zoom 2 with x0 = 5, a region
  // from 10 to 20 spans 25 to 44.
  return PictorRect{int32_t(m_rect.left * zoom + x0), int32_t(m_rect.top * zoom + y0),
                    int32_t(m_rect.right * zoom + x0 - 1), int32_t(m_rect.bottom * zoom + y0 - 1)};
}

int CRoi::HitTest(int32_t x, int32_t y, double zoom, int32_t x0, int32_t y0) const {
  if (!m_visible) return kNothing;
  const PictorRect w = WindowRect(zoom, x0, y0);
  const int32_t L = w.left, T = w.top, R = w.right, B = w.bottom;
  // The zones overlap, so the order decides: corners before sides, sides before the inside.
  // Corners and sides reach one pixel to either side of the frame, and in a very small rectangle
  // the earlier test wins.
  if (In(x, y, L - 1, T - 1, L + 2, T + 2)) return kTopLeft;
  if (In(x, y, R - 1, T - 1, R + 2, T + 2)) return kTopRight;
  if (In(x, y, L - 1, B - 1, L + 2, B + 2)) return kBottomLeft;
  if (In(x, y, R - 1, B - 1, R + 2, B + 2)) return kBottomRight;
  if (In(x, y, L - 1, T - 1, L + 2, B + 2)) return kLeft;
  if (In(x, y, L - 1, T - 1, R + 2, T + 2)) return kTop;
  if (In(x, y, R - 1, T - 1, R + 2, B + 2)) return kRight;
  if (In(x, y, L - 1, B - 1, R + 2, B + 2)) return kBottom;
  if (In(x, y, L - 1, T - 1, R + 2, B + 2)) return kInside;
  return kNothing;
}

// Both limits can be reached, as right and bottom lie one past the last pixel: 95 with a step of
// 10 and a high of 100 gives 5.
int32_t CRoi::Limit(int32_t c, int32_t d, int32_t low, int32_t high) {
  if (c + d < low) return low - c;
  if (c + d > high) return high - c;
  return d;
}

bool CRoi::DragStep(int32_t dx, int32_t dy, int& code) {
  PictorRect& r = m_rect;
  const PictorRect& b = m_bounds;
  auto limitX = [&](int32_t c, int32_t d) { return Limit(c, d, b.left, b.right); };
  auto limitY = [&](int32_t c, int32_t d) { return Limit(c, d, b.top, b.bottom); };
  switch (code) {
    case kInside: {
      // Each step is cut for both edges, so the size stays the same at the border.
      const int32_t mx = limitX(r.right, limitX(r.left, dx)), my = limitY(r.bottom, limitY(r.top, dy));
      if (mx == 0 && my == 0) return false;
      r.left += mx, r.right += mx, r.top += my, r.bottom += my;
      return true;
    }
    case kLeft: {
      const int32_t d = limitX(r.left, dx);
      if (d == 0) return false;
      r.left += d;
      // The dragged edge has passed the other one. With 10 to 20 and a step of 15, left becomes
      // 25, the swap gives 20 to 25 and the code turns to kRight, so that the next step goes on
      // moving the same edge. Equal edges are not swapped.
      if (r.left > r.right) std::swap(r.left, r.right), code = kRight;
      return true;
    }
    case kRight: {
      const int32_t d = limitX(r.right, dx);
      if (d == 0) return false;
      r.right += d;
      if (r.right < r.left) std::swap(r.left, r.right), code = kLeft;
      return true;
    }
    case kTop: {
      const int32_t d = limitY(r.top, dy);
      if (d == 0) return false;
      r.top += d;
      if (r.top > r.bottom) std::swap(r.top, r.bottom), code = kBottom;
      return true;
    }
    case kBottom: {
      const int32_t d = limitY(r.bottom, dy);
      if (d == 0) return false;
      r.bottom += d;
      if (r.bottom < r.top) std::swap(r.top, r.bottom), code = kTop;
      return true;
    }
    case kTopLeft:
    case kTopRight:
    case kBottomLeft:
    case kBottomRight: {
      const bool movesLeft = code == kTopLeft || code == kBottomLeft;
      const bool movesTop = code == kTopLeft || code == kTopRight;
      int32_t& horizontal = movesLeft ? r.left : r.right;
      int32_t& vertical = movesTop ? r.top : r.bottom;
      const int32_t mx = limitX(horizontal, dx), my = limitY(vertical, dy);
      if (mx == 0 && my == 0) return false;
      horizontal += mx;
      vertical += my;
      const bool crossedX = r.left > r.right, crossedY = r.top > r.bottom;
      if (crossedX) std::swap(r.left, r.right);
      if (crossedY) std::swap(r.top, r.bottom);
      // Crossing edges turn the corner into the one across.
      static const int kBoth[] = {kBottomRight, kBottomLeft, kTopRight, kTopLeft};
      static const int kAcross[] = {kTopRight, kTopLeft, kBottomRight, kBottomLeft};
      static const int kDown[] = {kBottomLeft, kBottomRight, kTopLeft, kTopRight};
      // The tables need the four corner codes to be consecutive, in the order top left, top right,
      // bottom left, bottom right. A top left corner dragged past the right edge only has index 0
      // and becomes kTopRight.
      const int index = code - kTopLeft;
      if (crossedX && crossedY) {
        code = kBoth[index];
      } else if (crossedX) {
        code = kAcross[index];
      } else if (crossedY) {
        code = kDown[index];
      }
      return true;
    }
    default:
      return false;
  }
}

void CRoi::Draw(QPainter& painter, double zoom, int32_t x0, int32_t y0, bool hovered) const {
  if (!m_visible) return;
  const PictorRect w = WindowRect(zoom, x0, y0);
  const bool thick = hovered || m_activeBorder;
  const QColor colour = FromColourRef(m_colour);
  painter.save();
  if (m_captionVisible && !m_caption.isEmpty()) {
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(colour);
    // The inset keeps the text clear of a frame 3 pixels thick: window edges at 25 and 44 give a
    // box from 27 to 41.
    const QRect box(QPoint(w.left + 2, w.top + 2), QPoint(w.right - 3, w.bottom - 3));
    if (box.width() > 0 && box.height() > 0) {
      QTextOption option;
      option.setWrapMode(QTextOption::WordWrap);
      option.setTabStopDistance(2.0 * QFontMetrics(painter.font()).averageCharWidth());
      painter.setClipRect(box);
      painter.drawText(QRectF(box), m_caption, option);
      // The clip has to end here, or the frame, which lies outside the box, would be cut off;
      // restore brings back the caller's clip.
      painter.setClipping(false);
    }
  }
  QPen pen(colour, thick ? 3 : 1);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const QPoint corners[] = {{w.left, w.top}, {w.right, w.top}, {w.right, w.bottom}, {w.left, w.bottom}, {w.left, w.top}};
  painter.drawPolyline(corners, 5);
  painter.restore();
}
