/*
 * Turns window size, image size, zoom and pan into two window rectangles, the full one with the
 * info rows and the image one without, and maps points through them. Layout derives both, and the
 * effective zoom, from the stored state. The setters call it themselves; ZeroPan and PanBy change
 * only the pan, so the rectangles follow at the next Layout.
 */
#include "PictorView.h"

#include <algorithm>
#include <cmath>

namespace {

int32_t Trunc(double value) { return int32_t(std::trunc(value)); }

}  // namespace

void PictorView::SetGeometry(const Geometry& geometry) {
  m_geometry = geometry;
  Layout();
}

void PictorView::Layout() {
  const Geometry& g = m_geometry;
  double zoom = m_viewZoom;
  if (m_fitWin && g.imageWidth > 0 && g.imageRows > 0) {
    const double zx = double(g.clientWidth) / g.imageWidth;
    const double zy = double(g.clientHeight) / (g.imageRows + g.infoRows);
    // The view zoom scales the fitting one: an 800 x 600 window and a 1600 x 1000 image without
    // info rows give min(0.5, 0.6) = 0.5 times it.
    zoom = std::min(zx, zy) * m_viewZoom;
  }
  // Also for a zoom that is not a number: the smallest.
  m_zoom = zoom > kMaxZoom ? kMaxZoom : zoom >= kMinZoom ? zoom : kMinZoom;
  const double w = g.imageWidth * m_zoom, h = g.imageRows * m_zoom, f = (g.imageRows + g.infoRows) * m_zoom;
  if (!(w > 0) || !(h > 0) || !(f > 0)) {
    m_fullRect = m_imageRect = PictorRect{};
    return;
  }
  const int32_t left = Trunc((g.clientWidth - w) * 0.5), top = Trunc((g.clientHeight - f) * 0.5);
  const int32_t right = Trunc(left + w);
  // The pan is truncated by itself and added to both edges, so panning never changes a rectangle's
  // size.
  const int32_t dx = Trunc(m_panX), dy = Trunc(m_panY);
  m_fullRect = PictorRect{left + dx, top + dy, right + dx, Trunc(top + f) + dy};
  m_imageRect = PictorRect{left + dx, top + dy, right + dx, Trunc(top + h) + dy};
}

void PictorView::StoreViewZoom(double zoom) {
  m_viewZoom = zoom;
  Layout();
}

// Keeps the image point at the window's centre in place. Window 200 wide, image 100, pan 20, zoom
// 1 to 2 without fit: the centre shows column 30, then 40 after the first Layout, so the pan grows
// by 10 x 2 to 40 and column 30 is back.
bool PictorView::ChangeViewZoom(double zoom) {
  const PictorRect old = m_fullRect;
  const double cx = m_geometry.clientWidth * 0.5, cy = m_geometry.clientHeight * 0.5;
  const double ix0 = (cx - m_imageRect.left) / m_zoom, iy0 = (cy - m_imageRect.top) / m_zoom;
  m_viewZoom = zoom;
  Layout();
  const double ix1 = (cx - m_imageRect.left) / m_zoom, iy1 = (cy - m_imageRect.top) / m_zoom;
  bool moved = false;
  if (old.Contains(Trunc(cx), Trunc(cy))) {
    m_panX += (ix1 - ix0) * m_zoom;
    m_panY += (iy1 - iy0) * m_zoom;
  } else {
    // With the centre outside the old rectangle, an axis that misses it holds its nearer edge
    // still instead.
    moved = true;
    if (old.left > cx) {
      m_panX += old.left - m_fullRect.left;
    } else if (old.right < cx) {
      m_panX += old.right - m_fullRect.right;
    } else {
      m_panX += (ix1 - ix0) * m_zoom;
    }
    if (old.top > cy) {
      m_panY += old.top - m_fullRect.top;
    } else if (old.bottom < cy) {
      m_panY += old.bottom - m_fullRect.bottom;
    } else {
      m_panY += (iy1 - iy0) * m_zoom;
    }
  }
  Layout();
  return moved;
}

void PictorView::SetFitWin(bool fit) {
  m_fitWin = fit;
  Layout();
}

// The pan is kept in window pixels: 30 reads as 15 at zoom 2.
int32_t PictorView::ViewCX() const { return Trunc(m_panX / m_zoom); }
int32_t PictorView::ViewCY() const { return Trunc(m_panY / m_zoom); }

void PictorView::SetViewCX(int32_t x) {
  m_panX = x * m_zoom;
  Layout();
}

void PictorView::SetViewCY(int32_t y) {
  m_panY = y * m_zoom;
  Layout();
}

void PictorView::ZeroPan() {
  m_panX = 0.0;
  m_panY = 0.0;
}

void PictorView::PanBy(double dx, double dy) {
  m_panX += dx;
  m_panY += dy;
}

// Truncation goes towards zero, so at zoom 4 and left edge 10, x = 7 still gives 0 and x = 6 gives
// -1.
int32_t PictorView::ColumnQuotient(int32_t x) const { return Trunc((x - m_imageRect.left) / m_zoom); }
int32_t PictorView::RowQuotient(int32_t y) const { return Trunc((y - m_imageRect.top) / m_zoom); }

int32_t PictorView::Column(int32_t x) const {
  return std::clamp(ColumnQuotient(x), 0, std::max(m_geometry.imageWidth - 1, 0));
}

int32_t PictorView::Row(int32_t y) const {
  return std::clamp(RowQuotient(y), 0, std::max(m_geometry.imageRows - 1, 0));
}

// Aims at the pixel's centre: column 3 at zoom 4 and left edge 10 gives 24.
void PictorView::ImageToView(int32_t x, int32_t y, int32_t& xv, int32_t& yv) const {
  xv = std::clamp(Trunc((x + 0.5) * m_zoom + m_imageRect.left), m_imageRect.left, m_imageRect.right);
  yv = std::clamp(Trunc((y + 0.5) * m_zoom + m_imageRect.top), m_imageRect.top, m_imageRect.bottom);
}

void PictorView::ViewToImage(int32_t x, int32_t y, int32_t& xi, int32_t& yi) const {
  xi = Column(x);
  yi = Row(y);
}

// The last column and row are inclusive, hence the + 1; the clamping leaves one column or row even
// when the image lies off the window.
PictorRect PictorView::VisibleRegion() const {
  return PictorRect{Column(0), Row(0), Column(m_geometry.clientWidth) + 1, Row(m_geometry.clientHeight) + 1};
}

PictorRect PictorView::Destination(const PictorRect& region) const {
  if (m_fullRect.Width() <= 0 || m_fullRect.Height() <= 0) return PictorRect{};
  return PictorRect{Trunc(region.left * m_zoom + m_fullRect.left), Trunc(region.top * m_zoom + m_fullRect.top),
                    Trunc(region.right * m_zoom + m_fullRect.left),
                    Trunc((m_geometry.infoRows + region.bottom) * m_zoom + m_fullRect.top)};
}
