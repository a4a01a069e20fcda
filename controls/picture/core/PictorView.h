#pragma once

#include <cstdint>

#include "PictorRect.h"

// Where a Pictor control places its picture: the zoom asked for and the
// effective zoom, fitting to the window, the pan offset, and the window
// rectangles of the display bitmap (image plus text rows) and of the image
// rows alone, recomputed by Layout after every change; the conversions
// between window points and image pixels; the zoom change that keeps the
// centre. Plain state of one control, on its window's thread.
class PictorView {
 public:
  static constexpr double kMinZoom = 0.0005;
  static constexpr double kMaxZoom = 2000.0;

  // What the layout depends on besides the view's own state.
  struct Geometry {
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    int32_t imageWidth = 0;
    int32_t imageRows = 0;
    int32_t infoRows = 0;
  };

  // Stores the geometry and lays out.
  void SetGeometry(const Geometry& geometry);
  const Geometry& GetGeometry() const { return m_geometry; }

  double ViewZoom() const { return m_viewZoom; }
  bool FitWin() const { return m_fitWin; }
  // Window pixels per image pixel, always within 0.0005 ... 2000.
  double Zoom() const { return m_zoom; }
  double PanX() const { return m_panX; }
  double PanY() const { return m_panY; }
  const PictorRect& FullRect() const { return m_fullRect; }
  const PictorRect& ImageRect() const { return m_imageRect; }

  // The effective zoom and both rectangles from the current state.
  void Layout();
  // Stores the zoom and lays out (no centre kept).
  void StoreViewZoom(double zoom);
  // The zoom change that keeps the image point at the window centre there,
  // or, when the old picture did not hold the centre, its edge nearest to the
  // centre. True when the picture moved so (the control fires ImageMoved).
  bool ChangeViewZoom(double zoom);
  void SetFitWin(bool fit);

  // The pan in image pixels: trunc(pan / zoom).
  int32_t ViewCX() const;
  int32_t ViewCY() const;
  void SetViewCX(int32_t x);
  void SetViewCY(int32_t y);
  // True when both pan values are exactly 0.
  bool Centred() const { return m_panX == 0.0 && m_panY == 0.0; }
  // Zeroes the pan (the caller lays out).
  void ZeroPan();
  // Shifts the pan by window pixels (the caller lays out).
  void PanBy(double dx, double dy);

  // The image column and row of a window point, clamped to the picture.
  int32_t Column(int32_t x) const;
  int32_t Row(int32_t y) const;
  // The unclamped quotients a drag step is measured with.
  int32_t ColumnQuotient(int32_t x) const;
  int32_t RowQuotient(int32_t y) const;
  // The window point of the centre of image pixel (x, y), clamped to the
  // image rectangle.
  void ImageToView(int32_t x, int32_t y, int32_t& xv, int32_t& yv) const;
  void ViewToImage(int32_t x, int32_t y, int32_t& xi, int32_t& yi) const;

  // The visible part of the display in image pixels, and the window
  // rectangle it is drawn onto (the text rows below it included).
  PictorRect VisibleRegion() const;
  PictorRect Destination(const PictorRect& region) const;

 private:
  Geometry m_geometry;
  double m_viewZoom = 1.0;
  bool m_fitWin = false;
  double m_zoom = 1.0;
  double m_panX = 0.0;
  double m_panY = 0.0;
  PictorRect m_fullRect;
  PictorRect m_imageRect;
};
