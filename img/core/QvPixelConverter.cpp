/*
 * Runs a frame conversion as a series of line conversions. The frame call takes the gate, settles
 * the filter and the Bayer phase, writes line sizes and plane offsets into the shared state,
 * clamps the region, and then makes virtual line calls that read the state back. The state
 * therefore has to be complete before the first line call. The overload with a filter places it in
 * the state and enters the same path.
 */
#include "QvPixelConverter.h"

#include <algorithm>

#include "QvDefaultFilters.h"
#include "QvGateHold.h"
#include "QvResultCode.h"

namespace {

// Clears the state's filter on every way out of a conversion.
class FilterClear {
 public:
  explicit FilterClear(QvPixelConverter::ConvertState& state) : m_state(state) {}
  ~FilterClear() { m_state.filter = nullptr; }
  FilterClear(const FilterClear&) = delete;
  FilterClear& operator=(const FilterClear&) = delete;

 private:
  QvPixelConverter::ConvertState& m_state;
};

}  // namespace

// The braces zero the state, so the filter starts null and a line conversion called before any
// frame conversion finds defined values.
QvPixelConverter::QvPixelConverter(const QvPixelTypeID& source, const QvPixelTypeID& destination,
                                   uint32_t sourceBytesPerPixel, uint32_t destinationBytesPerPixel,
                                   uint32_t pipeliningSize, uint32_t linesPerConvert)
    : m_state(new ConvertState{}),
      m_sourceType(source),
      m_destinationType(destination),
      m_sourceBytesPerPixel(sourceBytesPerPixel),
      m_destinationBytesPerPixel(destinationBytesPerPixel),
      m_pipeliningSize(pipeliningSize),
      m_linesPerConvert(linesPerConvert) {}

QvPixelConverter::~QvPixelConverter() { delete m_state; }

const QvPixelTypeID& QvPixelConverter::GetSourceType() const { return m_sourceType; }

const QvPixelTypeID& QvPixelConverter::GetDestinationType() const { return m_destinationType; }

uint32_t QvPixelConverter::GetSourceByteSize(uint32_t pixelCount) const { return m_sourceBytesPerPixel * pixelCount; }

uint32_t QvPixelConverter::GetSourceByteSize() const { return m_sourceBytesPerPixel; }

uint32_t QvPixelConverter::GetDestinationByteSize(uint32_t pixelCount) const {
  return m_destinationBytesPerPixel * pixelCount;
}

uint32_t QvPixelConverter::GetDestinationByteSize() const { return m_destinationBytesPerPixel; }

uint32_t QvPixelConverter::GetPipeliningSize() const { return m_pipeliningSize; }

uint32_t QvPixelConverter::GetLinesPerConvert() const { return m_linesPerConvert; }

// Picks the default by source pixel size, as the frame loop does: one byte per pixel takes the
// 8-bit filter, anything larger the 16-bit one.
const QvRGBFilter& QvPixelConverter::FilterInForce() const {
  if (m_state->filter != nullptr) {
    return *m_state->filter;
  }
  return GetSourceByteSize() == 1 ? QvDefaultFilter8() : QvDefaultFilter16();
}

uint32_t QvPixelConverter::Convert(const unsigned char* source, uint32_t sourceWidth, uint32_t sourceHeight,
                                   unsigned char* destination, uint32_t destinationWidth, uint32_t destinationHeight,
                                   uint32_t width, uint32_t height, uint32_t flags, uint32_t destinationPadding) const {
  // The hold is declared before the clear, so destruction runs in reverse: the filter is reset
  // while the gate is still held, and the next conversion cannot see it.
  QvGateHold hold(m_gate);
  ConvertState& state = *m_state;
  FilterClear clear(state);
  // Non-null here only when the overload with a filter has set it under the same gate.
  if (state.filter == nullptr) {
    state.filter = GetSourceByteSize() == 1 ? &QvDefaultFilter8() : &QvDefaultFilter16();
  }
  // Phase flags given by the caller are kept as they are; the default is added only when all four
  // bits are clear.
  if ((flags & (FLAG_BAYER_GRBG | FLAG_BAYER_GBRG | FLAG_BAYER_RGGB | FLAG_BAYER_BGGR)) == 0) {
    flags |= FLAG_BAYER_GRBG;
  }
  state.sourceLineSize = GetSourceByteSize(sourceWidth);
  state.destinationLineSize = GetDestinationByteSize(destinationWidth) + destinationPadding;
  state.sourceHeight = sourceHeight;
  state.destinationHeight = destinationHeight;
  state.flags = flags;

  const bool planar = GetDestinationType().HasAny(PIXEL_TYPE_PLANAR) && !GetSourceType().HasAny(PIXEL_TYPE_PLANAR);
  if (planar) {
    // Plane offsets follow the destination frame: 640 x 480 gives 0, 307200 and 614400.
    const uint32_t planeSize = destinationWidth * destinationHeight;
    state.planeOffset[0] = 0;
    state.planeOffset[1] = planeSize;
    state.planeOffset[2] = 2 * planeSize;
    state.destinationLineSize = sourceWidth;
  }

  // The region never reaches outside either frame.
  width = std::min({width, sourceWidth, destinationWidth});
  height = std::min({height, sourceHeight, destinationHeight});
  if (planar && height > 0 && width > 0) {
    // Lines of a plane are one source width apart: keep the last one inside its plane.
    const uint64_t planeSize = uint64_t{destinationWidth} * destinationHeight;
    // The last line starts at (lines - 1) x source width and needs width more bytes. With a 4 x 4
    // plane, source width 6 and width 4, (16 - 4) / 6 + 1 gives 3 lines, the last covering bytes
    // 12 to 15. A positive width implies a positive source width, so the division is defined.
    const uint64_t fitting = planeSize < width ? 0 : (planeSize - width) / sourceWidth + 1;
    height = static_cast<uint32_t>(std::min<uint64_t>(height, fitting));
  }

  // Held as size_t so that the line offsets below are computed in pointer width.
  const size_t sourceLine = state.sourceLineSize;
  const size_t destinationLine = state.destinationLineSize;
  if (GetSourceType().HasAny(PIXEL_TYPE_INTERLACED)) {
    const unsigned char* firstHalf = source;
    const unsigned char* secondHalf = source + sourceLine * (sourceHeight / 2);
    if ((flags & FLAG_INVERT_DEINTERLACER) != 0) {
      std::swap(firstHalf, secondHalf);
    }
    // Even destination lines from one field, odd ones from the other; the
    // second pass stops before a line beyond the region.
    for (uint32_t line = 0; line < height; line += 2) {
      state.currentLine = line;
      Convert(firstHalf + sourceLine * (line / 2), destination + destinationLine * line, width);
    }
    for (uint32_t line = 0; line + 1 < height; line += 2) {
      state.currentLine = line;
      Convert(secondHalf + sourceLine * (line / 2), destination + destinationLine * (line + 1), width);
    }
  } else {
    // Whole steps only: a converter that consumes several lines per call
    // never reads or writes a line beyond the region.
    const uint32_t step = std::max<uint32_t>(GetLinesPerConvert(), 1);
    for (uint32_t line = 0; line < height && height - line >= step; line += step) {
      state.currentLine = line;
      Convert(source + sourceLine * line, destination + destinationLine * line, width);
    }
  }
  return QV_RESULT_OK;
}

uint32_t QvPixelConverter::Convert(const unsigned char*, unsigned char*, uint32_t) const {
  return QV_RESULT_NOT_SUPPORTED;
}

uint32_t QvPixelConverter::Convert(const unsigned char*, unsigned char*) const { return QV_RESULT_NOT_SUPPORTED; }

uint32_t QvPixelConverter::Convert(const QvRGBFilter& filter, const unsigned char* source, uint32_t sourceWidth,
                                   uint32_t sourceHeight, unsigned char* destination, uint32_t destinationWidth,
                                   uint32_t destinationHeight, uint32_t width, uint32_t height, uint32_t flags,
                                   uint32_t destinationPadding) const {
  // The base frame conversion takes this gate again, which works because it is re-entrant. Holding
  // it from here keeps another thread from converting between the filter being set and being used.
  QvGateHold hold(m_gate);
  // Also covers a subclass's frame conversion that returns or throws without reaching the base
  // loop and its own clear.
  FilterClear clear(*m_state);
  m_state->filter = &filter;
  return Convert(source, sourceWidth, sourceHeight, destination, destinationWidth, destinationHeight, width, height,
                 flags, destinationPadding);
}
