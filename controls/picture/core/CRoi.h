#pragma once

#include <QString>
#include <cstdint>

#include "PictorRect.h"

class QPainter;

// A region of interest of a Pictor control: a rectangle in image pixels
// (right and bottom exclusive) drawn as an outline in its colour with an
// optional caption, hit-tested and dragged by edges, corners or as a whole
// within the bounds of the last picture it was clamped to. Its handle is a
// 32-bit id the control gave it. No lock of its own: the control's lock
// covers its lists.
class CRoi {
 public:
  // Hit codes.
  static constexpr int kInside = 0;
  static constexpr int kLeft = 2;
  static constexpr int kRight = 4;
  static constexpr int kTop = 6;
  static constexpr int kBottom = 7;
  static constexpr int kTopLeft = 8;
  static constexpr int kTopRight = 9;
  static constexpr int kBottomLeft = 10;
  static constexpr int kBottomRight = 11;
  static constexpr int kNothing = 12;

  CRoi(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);

  int32_t Id() const { return m_id; }
  // The rectangle of (x, y, width, height), a negative size counted from
  // the other side.
  void SetRect(int32_t x, int32_t y, int32_t width, int32_t height);
  const PictorRect& Rect() const { return m_rect; }
  // Pulls the rectangle inside `bounds` (the image) and keeps them for
  // dragging.
  void Clamp(const PictorRect& bounds);

  // The window rectangle L, T, R, B at zoom z with the image's top-left at
  // (x0, y0).
  PictorRect WindowRect(double zoom, int32_t x0, int32_t y0) const;
  // The hit code of a window point; 12 for an invisible region.
  int HitTest(int32_t x, int32_t y, double zoom, int32_t x0, int32_t y0) const;
  // Moves by an image-pixel step as the hit code says (the code may turn
  // into its opposite when edges cross); true when the rectangle changed.
  bool DragStep(int32_t dx, int32_t dy, int& code);
  // Outline (3 pixels when hovered or active) and caption.
  void Draw(QPainter& painter, double zoom, int32_t x0, int32_t y0, bool hovered) const;

  QString Caption() const { return m_caption; }
  void SetCaption(const QString& caption) { m_caption = caption; }
  uint32_t Colour() const { return m_colour; }
  void SetColour(uint32_t colour) { m_colour = colour; }
  bool Visible() const { return m_visible; }
  void SetVisible(bool visible) { m_visible = visible; }
  bool CaptionVisible() const { return m_captionVisible; }
  void SetCaptionVisible(bool visible) { m_captionVisible = visible; }
  bool ActiveBorder() const { return m_activeBorder; }
  void SetActiveBorder(bool active) { m_activeBorder = active; }

 private:
  // The step that keeps c + d within [low, high], else puts c on the
  // nearer bound exceeded.
  static int32_t Limit(int32_t c, int32_t d, int32_t low, int32_t high);

  int32_t m_id;
  QString m_caption;
  uint32_t m_colour = 0x00FF00;
  bool m_visible = true;
  bool m_captionVisible = true;
  bool m_activeBorder = false;
  PictorRect m_rect;
  PictorRect m_bounds;
};
