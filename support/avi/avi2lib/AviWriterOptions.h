#pragma once

// The options record of the AVI writer library (libAVI2LIB.so): the fields
// the main application fills, at fixed offsets, then the library's compressor
// blocks, of which the application reads the compressor code and quality and
// zeroes lpState and lpFormat before its first options load. Also the image
// descriptor each frame is handed over in. Shared by the library and its
// callers; plain data.

#include <cstddef>
#include <cstdint>

#include "AviTypes.h"

namespace qv::avi {

// A frame as the picture control describes it: width, full height, bytes
// per row and bits per pixel, then the pixels, bottom row first.
struct AviImageDescriptor {
  int32_t kind = 0;
  int32_t width = 0;
  int32_t fullHeight = 0;
  int32_t bytesPerRow = 0;
  int32_t bitsPerPixel = 0;
  uint8_t* pixels = nullptr;
};
static_assert(offsetof(AviImageDescriptor, width) == 4 && offsetof(AviImageDescriptor, fullHeight) == 8 &&
              offsetof(AviImageDescriptor, bytesPerRow) == 12 && offsetof(AviImageDescriptor, bitsPerPixel) == 16 &&
              offsetof(AviImageDescriptor, pixels) == 24 && sizeof(AviImageDescriptor) == 32);

// The compressor chosen: type "vidc", code, quality 0..10000, key-frame
// interval; hWriter is the library's handle of the file open for this record
// (0 none).
struct AviCompressorState {
  int32_t cbSize = 0;
  uint32_t dwFlags = 0;
  uint32_t fccType = 0;
  uint32_t fccHandler = 0;
  int32_t lQ = 0;
  int32_t lKey = 0;
  int32_t hWriter = 0;
  int32_t cbState = 0;
  void* lpState = nullptr;
};

// How the library compresses for this record (the format it last checked).
struct AviCompressionOptions {
  uint32_t fccType = 0;
  uint32_t fccHandler = 0;
  uint32_t dwKeyFrameEvery = 0;
  uint32_t dwQuality = 0;
  uint32_t dwFlags = 0;
  uint32_t cbFormat = 0;
  void* lpFormat = nullptr;
};

struct AviWriterOptions {
  int32_t recordKind = 0;          // 2
  BITMAPINFOHEADER bi;             // the frame written: width, height, bits
  uint32_t palette[256] = {};      // blue | green << 8 | red << 16
  int32_t framesPerSecond = 0;
  int16_t orientation = 0;         // 0: as displayed, -1: mirrored top to bottom
  int16_t cropFlag = 0;            // -1: the crop fields apply
  int32_t cropLeft = 0;            // first column of the region
  int32_t cropRowsBelow = 0;       // rows of the full picture below the region
  int32_t fullWidth = 0;
  int32_t fullHeight = 0;
  int16_t flagA = 0;
  int16_t flagB = 0;
  int16_t flagC = 0;
  AviCompressorState compressor;
  AviCompressionOptions compression;
};
static_assert(offsetof(AviWriterOptions, bi) == 4 && offsetof(AviWriterOptions, palette) == 44 &&
              offsetof(AviWriterOptions, framesPerSecond) == 1068 && offsetof(AviWriterOptions, orientation) == 1072 &&
              offsetof(AviWriterOptions, cropFlag) == 1074 && offsetof(AviWriterOptions, cropLeft) == 1076 &&
              offsetof(AviWriterOptions, cropRowsBelow) == 1080 && offsetof(AviWriterOptions, fullWidth) == 1084 &&
              offsetof(AviWriterOptions, fullHeight) == 1088 && offsetof(AviWriterOptions, flagA) == 1092 &&
              offsetof(AviWriterOptions, flagB) == 1094 && offsetof(AviWriterOptions, flagC) == 1096 &&
              offsetof(AviWriterOptions, compressor) >= 1100);

// The record kind the library expects.
inline constexpr int32_t kAviRecordKind = 2;

}  // namespace qv::avi
