#pragma once

#include <QList>
#include <QRgb>
#include <cstdint>
#include <vector>

#include "PictorRect.h"
#include "PictorRowKernels.h"

class QPainter;

// A bottom-up display bitmap as the stretched copy reads it.
struct PictorBitmap {
  const uint8_t* bits = nullptr;  // first memory row (the bottom display row)
  int32_t width = 0;
  int32_t rows = 0;  // all display rows
  int32_t rowSize = 0;
  int32_t depth = 0;  // 8 (through `grey`), 24 or 32
  const QList<QRgb>* grey = nullptr;
};

// The stretched copy of a bottom-up display bitmap onto a painter, nearest
// neighbour (the colour-on-colour stretch): written straight into the
// painter's raster image when it paints on one (a 32-bit image, a plain
// translation, opaque source-over drawing), within the painter's clip and the
// image. A row is converted once per run of destination rows that show it
// (the others are copies of the first), in runs of pixels: straight at 1:1,
// each pixel repeated at whole zooms, through a column table kept for the
// geometry otherwise. What it keeps between paints (the table, one row of
// converted pixels) is reused, so a paint of unchanged geometry allocates
// nothing. Owned by the image store; no lock (the window's thread).
class PictorBlit {
 public:
  explicit PictorBlit(PictorSimd simd = PictorBestSimd());

  // Copies display rows source.top ... source.bottom - 1 (display rows
  // counted from the top) and columns source.left ... source.right - 1 onto
  // `destination`. False (nothing drawn) when the painter's target does not
  // allow the direct copy.
  bool StretchDirect(QPainter& painter, const PictorBitmap& bitmap, const PictorRect& destination,
                     const PictorRect& source);

 private:
  // How destination columns take source columns.
  enum class Columns { Straight, Repeat, Table };
  void PlanColumns(int32_t sourceWidth, int32_t destinationWidth);
  // Destination columns first ... last (box relative) of one row, from the
  // memory row `row` whose column 0 is source column `left`.
  void DrawRow(const PictorBitmap& bitmap, const uint8_t* row, int32_t left, int32_t first, int32_t last,
               uint32_t* out);
  // Source columns `from` ... `from + count - 1` of a memory row as pixels.
  void Convert(const PictorBitmap& bitmap, const uint8_t* row, int32_t from, int32_t count, uint32_t* out) const;

  const PictorRowKernels& m_kernels;
  Columns m_columns = Columns::Straight;
  int32_t m_repeat = 1;
  int32_t m_planSource = -1, m_planDestination = -1;
  // Table: the source column (from the source's left) of each destination
  // column of the box.
  std::vector<int32_t> m_table;
  std::vector<uint32_t> m_row;
  // Of the current paint: the grey table is the grey ramp.
  bool m_greyRamp = false;
  // Of the current paint: 24-bit rows go out with streaming stores (a 1:1
  // copy of 4 MiB or more, which reads none of its rows back).
  bool m_stream = false;
};
