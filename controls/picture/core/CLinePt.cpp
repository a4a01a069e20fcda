/*
 * Holds a line between two image pixels that can be hit-tested, dragged and painted, and finds an
 * edge in samples stored with it. HitTest yields the code that tells DragStep which end moves, and
 * DragStep keeps to the bounds stored by the last Clamp. StoreSamples takes ownership of a sample
 * buffer, and FindEdge turns the first jump in it into an image point. That point belongs to the
 * current ends, so SetPoints and a drag that moves them drop it, and Draw marks it only while it
 * is valid.
 */
#include "CLinePt.h"

#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "PictorMemory.h"

namespace {

QColor FromColourRef(uint32_t colour) {
  return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

bool InSquare(int32_t x, int32_t y, double ex, double ey) {
  return x >= int32_t(ex - 1) && x < int32_t(ex + 2) && y >= int32_t(ey - 1) && y < int32_t(ey + 2);
}

}  // namespace

CLinePt::CLinePt(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) : m_id(id) { SetPoints(x1, y1, x2, y2); }

CLinePt::~CLinePt() { ReleaseSamples(); }

void CLinePt::SetPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  m_x1 = x1, m_y1 = y1, m_x2 = x2, m_y2 = y2;
  m_edgeValid = false;
}

double CLinePt::Length() const { return std::hypot(double(m_x2 - m_x1), double(m_y2 - m_y1)); }

void CLinePt::SetLineSpace(double space) {
  const double value = std::fabs(space);
  // NaN fails the comparison and becomes 1.0 too.
  m_lineSpace = value >= 1.0 ? value : 1.0;
}

void CLinePt::Clamp(const PictorRect& bounds) {
  m_bounds = bounds;
  for (int32_t* x : {&m_x1, &m_x2}) {
    if (*x < bounds.left) *x = bounds.left;
    if (*x >= bounds.right) *x = bounds.right - 1;
  }
  for (int32_t* y : {&m_y1, &m_y2}) {
    if (*y < bounds.top) *y = bounds.top;
    if (*y >= bounds.bottom) *y = bounds.bottom - 1;
  }
}

int CLinePt::HitTest(int32_t x, int32_t y, double zoom, int32_t x0, int32_t y0) const {
  if (!m_visible) return kNothing;
  const double ax = Centre(m_x1, zoom, x0), ay = Centre(m_y1, zoom, y0);
  const double bx = Centre(m_x2, zoom, x0), by = Centre(m_y2, zoom, y0);
  // The ends are tested first, since they lie on the line too and would otherwise be reported as
  // kLine.
  if (InSquare(x, y, ax, ay)) return kFirstEnd;
  if (InSquare(x, y, bx, by)) return kSecondEnd;
  // Along the major axis, from the end with the smaller major coordinate.
  const bool alongY = std::abs(m_x1 - m_x2) <= std::abs(m_y1 - m_y2);
  double sMajor = alongY ? ay : ax, sMinor = alongY ? ax : ay;
  double eMajor = alongY ? by : bx, eMinor = alongY ? bx : by;
  if (eMajor < sMajor) std::swap(sMajor, eMajor), std::swap(sMinor, eMinor);
  const double pMajor = alongY ? y : x, pMinor = alongY ? x : y;
  double footMajor, distance;
  const double dMajor = eMajor - sMajor, dMinor = eMinor - sMinor;
  // Also catches two equal ends, where the projection below would divide 0 by 0.
  if (dMinor == 0.0) {
    footMajor = pMajor;
    distance = std::fabs(pMinor - sMinor);
  } else {
    // t is the foot of the perpendicular as a fraction of the line. For centres (0.5, 0.5) and
    // (10.5, 5.5) and the point (6, 3), t = (55 + 12.5) / 125 = 0.54, the foot is (5.9, 3.2) and
    // the distance about 0.22, which is a hit.
    const double t = ((pMajor - sMajor) * dMajor + (pMinor - sMinor) * dMinor) / (dMajor * dMajor + dMinor * dMinor);
    footMajor = sMajor + t * dMajor;
    const double footMinor = sMinor + t * dMinor;
    distance = std::hypot(pMajor - footMajor, pMinor - footMinor);
  }
  if (footMajor >= sMajor && footMajor <= eMajor && distance < 1.5) return kLine;
  return kNothing;
}

int32_t CLinePt::LimitX(int32_t c, int32_t d) const {
  if (c + d < m_bounds.left) return m_bounds.left - c;
  if (c + d >= m_bounds.right) return m_bounds.right - 1 - c;
  return d;
}

int32_t CLinePt::LimitY(int32_t c, int32_t d) const {
  if (c + d < m_bounds.top) return m_bounds.top - c;
  if (c + d >= m_bounds.bottom) return m_bounds.bottom - 1 - c;
  return d;
}

bool CLinePt::DragStep(int32_t dx, int32_t dy, int code) {
  // Horizontal movement in whole increments; the rest is kept for later.
  const int32_t increment = m_increment >= 1 ? m_increment : 1;
  m_remainder += dx;
  // With an increment of 8, a first step of 5 moves nothing and a second makes 10: q becomes 8 and
  // 2 remains. The division truncates toward zero, so steps to the left behave alike. Vertical
  // steps are not held to the increment.
  int32_t q = m_remainder / increment;
  if (q != 0) {
    q *= increment;
    m_remainder %= increment;
  }
  switch (code) {
    case kLine: {
      // The step is cut for one end and then for the other, so both move equally and the line
      // keeps its length and slope at the border.
      const int32_t mx = LimitX(m_x1, LimitX(m_x2, q)), my = LimitY(m_y1, LimitY(m_y2, dy));
      m_x1 += mx, m_x2 += mx, m_y1 += my, m_y2 += my;
      m_edgeValid = false;
      return true;
    }
    case kFirstEnd:
    case kSecondEnd: {
      const bool first = code == kFirstEnd;
      int32_t& x = first ? m_x1 : m_x2;
      int32_t& y = first ? m_y1 : m_y2;
      if (m_minLength >= 2) {
        // The minimum is a signed horizontal distance, with the second end to the right. With x1 =
        // 10, x2 = 50 and a minimum of 30, a step of 15 would leave 25 and is cut to 10.
        if (first && m_x2 - (m_x1 + q) < m_minLength) q = m_x2 - m_x1 - m_minLength;
        if (!first && (m_x2 + q) - m_x1 < m_minLength) q = m_x1 - m_x2 + m_minLength;
      }
      // Held inside the image also after the minimum length.
      q = LimitX(x, q);
      const int32_t my = LimitY(y, dy);
      if (q == 0 && my == 0) return false;
      x += q;
      y += my;
      m_edgeValid = false;
      return true;
    }
    default:
      m_edgeValid = false;
      return true;
  }
}

void CLinePt::Draw(QPainter& painter, double zoom, int32_t x0, int32_t y0, bool hovered) const {
  if (!m_visible) return;
  const QPoint p1(int32_t(Centre(m_x1, zoom, x0)), int32_t(Centre(m_y1, zoom, y0)));
  const QPoint p2(int32_t(Centre(m_x2, zoom, x0)), int32_t(Centre(m_y2, zoom, y0)));
  const bool thick = hovered || m_activeLine;
  const double length = std::hypot(double(p2.x() - p1.x()), double(p2.y() - p1.y()));
  double dx = 0, dy = 0, nx = 0, ny = 0;
  if ((thick || m_parallelVisible) && length > 0) {
    dx = (p2.x() - p1.x()) / length, dy = (p2.y() - p1.y()) / length;
    nx = -dy, ny = dx;
  }
  painter.save();
  painter.setBrush(Qt::NoBrush);
  if (m_parallelVisible) {
    painter.setPen(QPen(QColor(160, 160, 160), 1));
    for (int32_t i = 0; i < m_lines; ++i) {
      // i = 0 falls on the line itself, which is drawn over it later; 3 lines spaced 4 lie at 0, 4
      // and 8 image pixels on either side.
      const double o = i * m_lineSpace;
      const QPoint offset(int32_t(o * nx * zoom), int32_t(o * ny * zoom));
      painter.drawLine(p1 + offset, p2 + offset);
      painter.drawLine(p1 - offset, p2 - offset);
    }
  }
  const QColor colour = FromColourRef(m_colour);
  painter.setPen(QPen(colour, thick ? 3 : 1));
  if (thick && length >= 3.0) {
    const double mx = (p1.x() + p2.x()) / 2.0, my = (p1.y() + p2.y()) / 2.0;
    // The tip is the middle of the line and points to the second end. For a line running right
    // with its middle at (50, 20), the barbs start at (45, 15) and (45, 24).
    const QPoint head[] = {QPoint(int32_t(mx - 4.5 * (dx + nx)), int32_t(my - 4.5 * (dy + ny))),
                           QPoint(int32_t(mx), int32_t(my)),
                           QPoint(int32_t(mx - 4.5 * (dx - nx)), int32_t(my - 4.5 * (dy - ny)))};
    painter.drawPolyline(head, 3);
  }
  painter.drawLine(p1, p2);
  if (m_edgeValid && m_pointVisible) {
    const int32_t h = int32_t(zoom * 0.5 + 2.5);
    const QPoint c(int32_t(Centre(m_edgeX, zoom, x0)), int32_t(Centre(m_edgeY, zoom, y0)));
    const QPoint square[] = {c + QPoint(-h, -h), c + QPoint(h, -h), c + QPoint(h, h), c + QPoint(-h, h),
                             c + QPoint(-h, -h)};
    painter.drawPolyline(square, 5);
  }
  painter.restore();
}

void CLinePt::ReleaseSamples() { FreeSamples(m_data); }

bool CLinePt::StoreSamples(LinePtData& input) {
  ReleaseSamples();
  if (input.pbBits == nullptr) return true;
  const int32_t bits = input.lBpp;
  if (m_pixelSpan == 0) {
    // The buffer changes hands as it is, at any depth; clearing input leaves it with a single
    // owner.
    m_data = input;
    input = LinePtData{};
    return true;
  }
  if (bits != 24 && bits != 8) {
    FreeSamples(input);
    return false;
  }
  const int32_t count = m_pixelSpan, bytes = bits / 8;
  uint8_t* samples = AllocateSamples(size_t(count) * size_t(bytes), "CLinePt::StoreSamples()");
  if (samples == nullptr) {
    FreeSamples(input);
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    // Picks samples evenly without blending: 10 into 4 takes 0, 2, 5 and 7, and 3 into 6 takes
    // each one twice. The 64-bit product keeps long profiles from overflowing.
    const int64_t from = int64_t(input.lPixelCount) * i / count;
    std::memcpy(samples + size_t(i) * bytes, input.pbBits + size_t(from) * bytes, size_t(bytes));
  }
  FreeSamples(input);
  m_data = LinePtData{samples, count, bits};
  return true;
}

bool CLinePt::FindEdge() {
  m_edgeValid = false;
  const int32_t n = m_data.lPixelCount;
  if (m_data.pbBits == nullptr || m_data.lBpp != 8 || n < 2) return false;
  int prev = m_data.pbBits[0];
  for (int32_t i = 1; i < n; ++i) {
    // Only neighbours are compared, so 10, 30, 50 with a gradient of 40 has no edge although it
    // rises by 40 in total.
    const int cur = m_data.pbBits[i];
    bool edge;
    if (m_translation == 1) {
      edge = cur - prev >= m_gradient;
    } else if (m_translation == 2) {
      edge = prev - cur >= m_gradient;
    } else {
      edge = std::abs(cur - prev) >= m_gradient;
    }
    if (edge) {
      // Sample i lies i / n of the way along the line: i = 2 of n = 4 between 10 and 50 gives 30.
      m_edgeX = int32_t(double(m_x2 - m_x1) * i / n + m_x1 + 0.5);
      m_edgeY = int32_t(double(m_y2 - m_y1) * i / n + m_y1 + 0.5);
      m_edgeValid = true;
      return true;
    }
    prev = cur;
  }
  return false;
}
