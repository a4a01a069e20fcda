#pragma once

// Bilinear demosaicing of one line: every pixel keeps its own sample for its
// own colour and gets the two missing colours as the means of the neighbours
// of that colour in its 3 x 3 window, counting only neighbours inside the
// image. Made by a converter for one line; keeps nothing between calls.

#include <cstdint>

#include "BayerPixels.h"
#include "QvPixelConverter.h"

class QvBayerInterpolator {
 public:
  // phasePair: phases of even and odd lines; offsets: the converter's 36
  // neighbour offsets in samples; lineCount: the lines the frame conversion
  // converts (the last of them is the bottom line).
  QvBayerInterpolator(const int32_t* phasePair, const int32_t* offsets, uint32_t lineCount,
                      const QvPixelConverter::ConvertState& state, const QvRGBFilter& filter, bayer::Source source);

  // Converts the state's current line (source line at column 0) into n pixels
  // at the start of the destination line. The shift applies to 16-bit words
  // on 8-bit outputs. 0, or QV_RESULT_INVALID_ARGUMENT (nothing written) when
  // the line has fewer than 2 pixels or the conversion fewer than 2 lines.
  uint32_t InterpolateLine(bayer::Output output, const unsigned char* sourceLine, unsigned char* destinationLine,
                           uint32_t n, uint32_t shift) const;

 private:
  const int32_t* m_phasePair;
  const int32_t* m_offsets;
  uint32_t m_lineCount;
  const QvPixelConverter::ConvertState& m_state;
  const QvRGBFilter& m_filter;
  bayer::Source m_source;
};
