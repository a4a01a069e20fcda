/*
 * Outlines a cross by inverting frame bytes. DrawXhair raises the width to at least 2 and handles
 * even row counts itself, passing odd ones to DrawXhairOddRows. Both end in InvertPixel, which
 * checks the bounds. Inverting twice restores a byte, so overlapping strokes cancel, and adding or
 * removing one changes the picture.
 */
#include "filters/Xhair.h"

#include <cmath>

#include "CamState.h"
#include "readout/FramesState.h"
#include "vb/VbNumbers.h"

namespace Xhair {

namespace {

// 64 bits keep the products of width, height and offsets from overflowing.
int64_t Width() { return Cam().glngLineLen; }
int64_t Height() { return Cam().glngNumLin; }
int64_t RoundHalfEven(double value) { return static_cast<int64_t>(vb::Round(value)); }

// Inverts the pixel at (dx, dy) from the centre offset c.
void At(uint8_t* buffer, int64_t c, int64_t dx, int64_t dy) { InvertPixel(buffer, c + dy * Width() + dx); }

}  // namespace

void ShowXhair(intptr_t address) {
  if (address != 0) DrawXhair(reinterpret_cast<uint8_t*>(address));
}

void InvertPixel(uint8_t* buffer, int64_t offset) {
  if (buffer == nullptr || offset < 0 || offset >= Width() * Height()) return;
  buffer[offset] = static_cast<uint8_t>(255 - buffer[offset]);
}

void InvertRowRun(uint8_t* buffer, int64_t start, int32_t length, int32_t direction) {
  for (int64_t k = 0; k <= length; ++k) InvertPixel(buffer, start - k * direction);
}

void InvertColumnRun(uint8_t* buffer, int64_t start, int32_t length, int32_t direction) {
  for (int64_t k = 0; k <= length; ++k) InvertPixel(buffer, start - k * Width() * direction);
}

void DrawXhair(uint8_t* buffer) {
  auto& frames = Readout();
  if (frames.glngXHairWidth < 2) frames.glngXHairWidth = 2;
  if (Height() % 2 != 0) {
    DrawXhairOddRows(buffer);
    return;
  }
  const int64_t length = frames.glngXHairHalfLength;
  // Middle column of row H / 2: 8 x 6 gives 8 x 7 / 2 = 28, which is row 3, column 4.
  const int64_t c = RoundHalfEven(static_cast<double>(Width()) * static_cast<double>(Height() + 1) / 2);
  // Odd widths are rounded up to even: 3 draws as 4.
  const int64_t w = frames.glngXHairWidth + frames.glngXHairWidth % 2;
  int64_t h = w <= 2 ? w : RoundHalfEven(w / 2.0);
  if (w == 2) {
    At(buffer, c, -h, -h), At(buffer, c, h - 1, -h), At(buffer, c, -h, h - 1), At(buffer, c, h - 1, h - 1);
  }
  if (w <= 2) {
    At(buffer, c, -h, -h), At(buffer, c, h - 1, -h);
  } else {
    h = RoundHalfEven(w / 4.0 + h);
  }
  int64_t b = h;
  int64_t a = RoundHalfEven(w / 2.0 + 1);
  // At k = 0 each upper corner is inverted by both its strokes and so stays unchanged.
  for (int64_t k = 0; k <= length; ++k) {
    At(buffer, c, -a, -a - k), At(buffer, c, a - 1, -a - k), At(buffer, c, a - 1 + k, -a), At(buffer, c, -a - k, -a);
  }
  const int64_t h2 = RoundHalfEven(w / 2.0);
  // Taken by widths above 2: width 4 arrives with a = b = 3 and goes on with b = 3, a = 2. The
  // extra inversion of the lower corners is undone by the loop at k = 0.
  if (b >= 3) {
    b = a;
    a = a - 1;
    At(buffer, c, -b, a), At(buffer, c, b - 1, a);
  } else {
    a = 1;
  }
  const int64_t last = h2 == 1 ? length - 1 : length;
  for (int64_t k = 0; k <= last; ++k) {
    At(buffer, c, -b, a + k), At(buffer, c, b - 1, a + k);
    if (h2 == 2 || k < length) At(buffer, c, b + k, a), At(buffer, c, -b - k - 1, a);
  }
}

void DrawXhairOddRows(uint8_t* buffer) {
  const auto& frames = Readout();
  const int32_t length = frames.glngXHairHalfLength;
  const int64_t w = Width();
  if (w <= 0) return;
  const int64_t c0 = RoundHalfEven(static_cast<double>(w) * static_cast<double>(Height()) / 2);
  // Moves an odd centre row down by one: 8 x 7 gives offset 28 in row 3, so 36 in row 4.
  const int64_t c = (c0 / w) % 2 != 0 ? c0 + w : c0;
  const int32_t width = frames.glngXHairWidth;
  const int64_t e = width == 2 ? 1 : width == 3 ? 2 : width / 2;
  struct Corner {
    int64_t dx, dy;
    int32_t row, column;  // directions: row +1 left, -1 right; column -1 down, +1 up
  };
  const Corner corners[] = {{-e - 1, -e, 1, -1}, {e, -e, -1, -1}, {-e - 1, e, 1, 1}, {e, e, -1, 1}};
  // The column runs go down from the upper corners and up from the lower ones, crossing the
  // centre. With e = 1 and length 50, rows -1 to 1 cancel out, leaving rows -49 to -2 and 2 to 49.
  for (const Corner& corner : corners) {
    const int64_t start = c + corner.dy * w + corner.dx;
    InvertPixel(buffer, start);
    InvertRowRun(buffer, start, length, corner.row);
    InvertColumnRun(buffer, start, length, corner.column);
  }
}

}  // namespace Xhair
