#pragma once

#include <QList>
#include <QRgb>
#include <cstdint>

#include "PictorRect.h"

class QPainter;

// The stretched copy of a bottom-up display bitmap onto a painter, nearest
// neighbour (the colour-on-colour stretch): written straight into the
// painter's raster image when it paints on one (a 32-bit image, a plain
// translation, opaque source-over drawing), within the painter's clip and the
// image. Pure functions; the caller holds the bitmap steady.
struct PictorBitmap {
  const uint8_t* bits = nullptr;  // first memory row (the bottom display row)
  int32_t width = 0;
  int32_t rows = 0;  // all display rows
  int32_t rowSize = 0;
  int32_t depth = 0;  // 8 (through `grey`), 24 or 32
  const QList<QRgb>* grey = nullptr;
};

// Copies display rows source.top ... source.bottom - 1 (display rows counted
// from the top) and columns source.left ... source.right - 1 onto
// `destination`. False (nothing drawn) when the painter's target does not
// allow the direct copy.
bool StretchDirect(QPainter& painter, const PictorBitmap& bitmap, const PictorRect& destination,
                   const PictorRect& source);
