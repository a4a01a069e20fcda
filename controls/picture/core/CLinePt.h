#pragma once

#include <cstdint>

#include "PictorRect.h"
#include "PictorTypes.h"

class QPainter;

// A line of a Pictor control (LinePt): two end points in image pixels drawn
// with optional parallel lines, an arrowhead and its edge point, hit-tested
// and dragged by an end or as a whole within the bounds of the last picture,
// and the profile samples taken along it with the edge found in them. Its
// handle is a 32-bit id the control gave it; the samples belong to it. No
// lock of its own: the control's lock covers its lists.
class CLinePt {
 public:
  // Hit codes.
  static constexpr int kLine = 1;
  static constexpr int kFirstEnd = 3;
  static constexpr int kSecondEnd = 5;
  static constexpr int kNothing = 12;

  CLinePt(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  ~CLinePt();
  CLinePt(const CLinePt&) = delete;
  CLinePt& operator=(const CLinePt&) = delete;

  int32_t Id() const { return m_id; }
  int32_t X1() const { return m_x1; }
  int32_t Y1() const { return m_y1; }
  int32_t X2() const { return m_x2; }
  int32_t Y2() const { return m_y2; }
  // Both ends; the edge point becomes invalid.
  void SetPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  double Length() const;
  // Pulls both ends inside `bounds` (the image) and keeps them for dragging.
  void Clamp(const PictorRect& bounds);

  // The hit code of a window point at zoom z with the image's top-left at
  // (x0, y0); 12 for an invisible line.
  int HitTest(int32_t x, int32_t y, double zoom, int32_t x0, int32_t y0) const;
  // Moves by an image-pixel step as the hit code says; true when the control
  // is to repaint.
  bool DragStep(int32_t dx, int32_t dy, int code);
  // Parallel lines, arrowhead, the line and its edge point.
  void Draw(QPainter& painter, double zoom, int32_t x0, int32_t y0, bool hovered) const;

  // Takes over or resamples the samples in `input` (left empty) as the pixel
  // span says; false when that cannot be done (the line then holds none).
  bool StoreSamples(LinePtData& input);
  // Searches the stored samples for the first edge of the gradient in the
  // translation's direction; true (and the edge point set) when found.
  bool FindEdge();
  const LinePtData& Samples() const { return m_data; }
  LinePtData& SamplesRecord() { return m_data; }
  void ReleaseSamples();

  bool EdgeValid() const { return m_edgeValid; }
  void InvalidateEdge() { m_edgeValid = false; }
  int32_t EdgeX() const { return m_edgeX; }
  int32_t EdgeY() const { return m_edgeY; }

  int32_t MinLength() const { return m_minLength; }
  void SetMinLength(int32_t length) { m_minLength = length; }
  int32_t Increment() const { return m_increment; }
  void SetIncrement(int32_t increment) { m_increment = increment; }
  uint32_t Colour() const { return m_colour; }
  void SetColour(uint32_t colour) { m_colour = colour; }
  uint32_t ParallelColour() const { return m_parallelColour; }
  void SetParallelColour(uint32_t colour) { m_parallelColour = colour; }
  bool Visible() const { return m_visible; }
  void SetVisible(bool visible) { m_visible = visible; }
  bool ParallelVisible() const { return m_parallelVisible; }
  void SetParallelVisible(bool visible) { m_parallelVisible = visible; }
  bool ActiveLine() const { return m_activeLine; }
  void SetActiveLine(bool active) { m_activeLine = active; }
  int32_t PixelSpan() const { return m_pixelSpan; }
  // 1 and negative values become 0.
  void SetPixelSpan(int32_t span) { m_pixelSpan = span <= 1 ? 0 : span; }
  int32_t Lines() const { return m_lines; }
  // 0 ... 50.
  void SetLines(int32_t lines) { m_lines = lines < 0 ? 0 : lines > 50 ? 50 : lines; }
  double LineSpace() const { return m_lineSpace; }
  // The absolute value, at least 1.0.
  void SetLineSpace(double space);
  int32_t Gradient() const { return m_gradient; }
  // 1 ... 255.
  void SetGradient(int32_t gradient) { m_gradient = gradient < 1 ? 1 : gradient > 255 ? 255 : gradient; }
  int32_t Translation() const { return m_translation; }
  void SetTranslation(int32_t translation) { m_translation = translation; }
  int32_t Direction() const { return m_direction; }
  void SetDirection(int32_t direction) { m_direction = direction; }
  bool PointVisible() const { return m_pointVisible; }
  void SetPointVisible(bool visible) { m_pointVisible = visible; }

 private:
  // The window position of a pixel's centre.
  static double Centre(int32_t c, double zoom, int32_t origin) { return (c + 0.5) * zoom + origin; }
  int32_t LimitX(int32_t c, int32_t d) const;
  int32_t LimitY(int32_t c, int32_t d) const;

  int32_t m_id;
  int32_t m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
  PictorRect m_bounds;
  int32_t m_minLength = 1;
  int32_t m_increment = 1;
  int32_t m_remainder = 0;
  uint32_t m_colour = 0x00FF00;
  uint32_t m_parallelColour = 0xA0A0A0;
  bool m_visible = true;
  bool m_parallelVisible = true;
  bool m_activeLine = false;
  int32_t m_pixelSpan = 2;
  int32_t m_lines = 0;
  double m_lineSpace = 1.0;
  int32_t m_gradient = 1;
  int32_t m_translation = 0;
  int32_t m_direction = 4;
  int32_t m_edgeX = 0, m_edgeY = 0;
  bool m_edgeValid = false;
  bool m_pointVisible = true;
  LinePtData m_data;
};
