#pragma once

// The compressors a movie can be written with, one per four-character code:
// "DIB " (uncompressed frames) first, then every encoder of the installed
// libavcodec whose codec the AVI muxer carries and that opens for a test
// picture (so wrappers of hardware this host lacks drop out). Built once per
// process on first use, under a lock; read-only afterwards.

#include <string>
#include <vector>

#include "AviTypes.h"
#include "QvExport.h"

namespace qv::avi {

// How a compressor's quality 0..10000 reaches its encoder.
enum class QualityKind {
  kNone,       // uncompressed or lossless: the quality is ignored
  kQuantiser,  // quantiser scale 31 (quality 0) .. 2 (quality 10000)
  kCrf,        // constant rate factor 51 (quality 0) .. 0 (quality 10000)
};

struct CompressorInfo {
  FOURCC handler = 0;
  std::string description;  // UTF-8
  std::string encoder;      // libavcodec's encoder name; empty for "DIB "
  QualityKind quality = QualityKind::kNone;
};

QV_EXPORT extern const char kUncompressedDescription[];  // "Full Frames (Uncompressed)"

// The list, "DIB " first.
QV_EXPORT const std::vector<CompressorInfo>& Compressors();
// The entry of a handler code, or null when it is not listed.
QV_EXPORT const CompressorInfo* FindCompressor(FOURCC handler);
// A code as its four characters ("MJPG"); bytes outside printable ASCII as '?'.
QV_EXPORT std::string FourCCText(FOURCC code);
// The code of a four-character text; 0 when the text is not four characters.
QV_EXPORT FOURCC FourCCFromText(const std::string& text);

// The encoder settings of a quality: the quantiser scale (kQuantiser) or the
// rate factor (kCrf) of a quality 0..10000 (values outside are clamped).
QV_EXPORT int QuantiserForQuality(int quality);
QV_EXPORT double CrfForQuality(int quality);

}  // namespace qv::avi
