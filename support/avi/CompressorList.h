#pragma once

// The compressors a movie can be written with, one per four-character code:
// "DIB " (uncompressed frames) first, then every encoder of the installed
// libavcodec whose codec the AVI muxer carries and that opens for a test
// picture (so wrappers of hardware this host lacks drop out). The codes and
// their encoders are found without opening any (cheap); an encoder is opened
// for the test picture only when its code is asked for, once per process, so
// that a movie's first open tries the encoders of its own code alone and only
// the whole list (the choice window) tries them all. Under a lock; entries
// once found stay where they are for the life of the process.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "AviTypes.h"
#include "QvExport.h"

struct AVCodec;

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

// The catalogue behind the functions below; tests make their own to count
// the encoders it opens.
class QV_EXPORT CompressorCatalogue {
 public:
  CompressorCatalogue();
  ~CompressorCatalogue();
  CompressorCatalogue(const CompressorCatalogue&) = delete;
  CompressorCatalogue& operator=(const CompressorCatalogue&) = delete;

  // The whole list, "DIB " first, in libavcodec's order of the codecs.
  const std::vector<CompressorInfo>& List();
  // The entry of a code (the same as the list's), or null when it has none.
  const CompressorInfo* Find(FOURCC handler);
  // Encoders opened for the test picture so far.
  int TrialOpens() const;

 private:
  // A codec the AVI muxer carries: its code, its place in libavcodec's
  // order and its encoders, the default one first.
  struct Candidate {
    FOURCC tag = 0;
    size_t order = 0;
    std::vector<const AVCodec*> encoders;
  };
  struct Resolved {
    std::optional<CompressorInfo> entry;
    size_t order = 0;
  };

  void ScanLocked();
  const Resolved& ResolveLocked(FOURCC tag);

  mutable std::mutex m_mutex;
  bool m_scanned = false;
  std::vector<Candidate> m_candidates;
  std::map<FOURCC, std::unique_ptr<Resolved>> m_resolved;
  std::unique_ptr<std::vector<CompressorInfo>> m_list;
  CompressorInfo m_uncompressed;
  int m_trialOpens = 0;
};

// The process's catalogue: its list, "DIB " first.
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
