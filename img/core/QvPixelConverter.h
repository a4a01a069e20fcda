#pragma once

// Base of every converter from one pixel type to another. It keeps the two
// identifiers, the bytes per pixel on each side, and runs the frame loop: a
// frame is walked line by line (an interlaced source is taken apart into its
// two fields, a planar destination is served plane by plane), and each step of
// lines is handed to the subclass's line conversion together with the per-call
// state below. One frame at a time runs on a converter object: the frame loop
// holds the converter's gate for the whole frame.

#include <cstdint>
#include <memory>

#include "QvExport.h"
#include "QvGate.h"
#include "QvPixelTypeID.h"

class QvRGBFilter;

class QV_EXPORT QvPixelConverter {
 public:
  // Conversion flags.
  // For an interlaced source: the second half of the buffer holds the field of
  // the even destination lines, the first half that of the odd ones.
  static constexpr uint32_t FLAG_INVERT_DEINTERLACER = 0x1;
  // Bayer mosaic phases; FLAG_BAYER_GRBG is added when none is given.
  static constexpr uint32_t FLAG_BAYER_GRBG = 0x10;
  static constexpr uint32_t FLAG_BAYER_GBRG = 0x20;
  static constexpr uint32_t FLAG_BAYER_RGGB = 0x40;
  static constexpr uint32_t FLAG_BAYER_BGGR = 0x80;
  static constexpr uint32_t FLAG_BAYER_PHASE_MASK = 0xF0;
  // Demosaic by neighbour interpolation instead of 2 x 2 replication.
  static constexpr uint32_t FLAG_BAYER_INTERPOLATE = 0x100;

  // Written by the frame loop before it calls the line conversion, read by the
  // line conversions.
  struct ConvertState {
    uint32_t sourceLineSize;       // bytes of one source line
    uint32_t sourceHeight;         // as given to the frame conversion
    uint32_t destinationLineSize;  // bytes from one destination line to the next, padding included
                                   // (for a planar destination fed from a non-planar source: the
                                   // source width, one byte per pixel and plane)
    uint32_t destinationHeight;    // as given
    uint32_t planeOffset[3];       // offsets of the red, green and blue planes (planar destination)
    uint32_t flags;                // the call's flags, with the default Bayer phase added
    const QvRGBFilter* filter;     // the filter in force for this call; null between calls
    uint32_t currentLine;          // the frame loop's line counter at the current line call
  };

  virtual ~QvPixelConverter();
  QvPixelConverter(const QvPixelConverter&) = delete;
  QvPixelConverter& operator=(const QvPixelConverter&) = delete;

  virtual const QvPixelTypeID& GetSourceType() const;
  virtual const QvPixelTypeID& GetDestinationType() const;
  // Bytes of the given number of pixels, and bytes per pixel.
  virtual uint32_t GetSourceByteSize(uint32_t pixelCount) const;
  virtual uint32_t GetSourceByteSize() const;
  virtual uint32_t GetDestinationByteSize(uint32_t pixelCount) const;
  virtual uint32_t GetDestinationByteSize() const;

 protected:
  // Pixels handled in one unrolled step of a line conversion.
  virtual uint32_t GetPipeliningSize() const;
  // Source lines that one line conversion consumes.
  virtual uint32_t GetLinesPerConvert() const;

 public:
  // Converts the region width x height from the top-left corners of both frames
  // (widths in pixels, heights in lines). The padding is the number of bytes
  // after each destination line; they are never written. The region is clamped
  // to both frames, and no line outside them is read or written.
  virtual uint32_t Convert(const unsigned char* source, uint32_t sourceWidth, uint32_t sourceHeight,
                           unsigned char* destination, uint32_t destinationWidth, uint32_t destinationHeight,
                           uint32_t width, uint32_t height, uint32_t flags, uint32_t destinationPadding) const;
  // Converts GetLinesPerConvert() lines of pixelCount pixels from the given
  // positions, using the state. The base does not convert lines: 26.
  virtual uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const;
  // Converts one pixel. The base: 26.
  virtual uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const;

  // The frame conversion with the given filter in force. An exception raised
  // by the conversion reaches the caller; the filter is cleared first.
  uint32_t Convert(const QvRGBFilter& filter, const unsigned char* source, uint32_t sourceWidth, uint32_t sourceHeight,
                   unsigned char* destination, uint32_t destinationWidth, uint32_t destinationHeight, uint32_t width,
                   uint32_t height, uint32_t flags, uint32_t destinationPadding) const;

 protected:
  QvPixelConverter(const QvPixelTypeID& source, const QvPixelTypeID& destination, uint32_t sourceBytesPerPixel,
                   uint32_t destinationBytesPerPixel, uint32_t pipeliningSize, uint32_t linesPerConvert);

  // The gate that serialises conversions on this object; re-entrant. A
  // subclass whose frame conversion prepares state of its own holds it across
  // that preparation and the base frame loop.
  QvGate& GetGate() const { return m_gate; }
  // The filter of the call, or the library's identity filter that fits the
  // source when there is none (a line conversion called directly).
  const QvRGBFilter& FilterInForce() const;

  // Allocated and zeroed at construction; the conversions write it through
  // this pointer while they hold the gate.
  ConvertState* const m_state;

 private:
  friend class QvComplexConverter;

  QvPixelTypeID m_sourceType;
  QvPixelTypeID m_destinationType;
  uint32_t m_sourceBytesPerPixel;
  uint32_t m_destinationBytesPerPixel;
  uint32_t m_pipeliningSize;
  uint32_t m_linesPerConvert;
  mutable QvGate m_gate;
};
