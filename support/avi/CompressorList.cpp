/*
 * Works out which video compressors can be offered, from what the installed libavcodec encodes and
 * the AVI muxer has a code for, and converts codes and qualities. A scan gathers candidates
 * without opening an encoder. Resolving a code then opens its encoders in turn on a small test
 * picture until one succeeds, and keeps the answer. Find resolves a single code, while List
 * resolves them all and keeps the finished list. Both take the catalogue's lock, which the methods
 * ending in Locked expect to be held.
 */
#include "CompressorList.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "EncoderSetup.h"

namespace qv::avi {

const char kUncompressedDescription[] = "Full Frames (Uncompressed)";

namespace {

// The test picture every listed encoder must open for.
constexpr int kTestWidth = 320;
constexpr int kTestHeight = 240;

bool OpensForTestPicture(const AVCodec* codec) {
  EncoderParams params;
  params.width = kTestWidth;
  params.height = kTestHeight;
  params.source = AV_PIX_FMT_BGR24;
  params.qualityKind = QualityKindOf(codec);
  params.quality = 5000;
  params.threads = false;
  // Encoders that cannot run here would fill the log with their refusals.
  av_log_set_level(AV_LOG_QUIET);
  AVCodecContext* context = OpenEncoder(codec, params);
  // The log level is global to the process, so it goes back to the level the catalogue's
  // constructor chose.
  av_log_set_level(AV_LOG_ERROR);
  if (context == nullptr) return false;
  avcodec_free_context(&context);
  return true;
}

}  // namespace

CompressorCatalogue::CompressorCatalogue() {
  // The encoders' and the muxer's chatter stays out of the host's output.
  av_log_set_level(AV_LOG_ERROR);
  m_uncompressed = CompressorInfo{kHandlerDIB, kUncompressedDescription, "", QualityKind::kNone};
}

CompressorCatalogue::~CompressorCatalogue() = default;

void CompressorCatalogue::ScanLocked() {
  if (m_scanned) return;
  // Set before the work, so a libavformat without an AVI muxer leaves the candidates empty for
  // good instead of being asked again.
  m_scanned = true;
  const AVOutputFormat* avi = av_guess_format("avi", nullptr, nullptr);
  if (avi == nullptr || avi->codec_tag == nullptr) return;
  // Codec ids in libavcodec's order; per id its default encoder first.
  std::vector<AVCodecID> ids;
  void* iterator = nullptr;
  while (const AVCodec* codec = av_codec_iterate(&iterator)) {
    if (!av_codec_is_encoder(codec) || codec->type != AVMEDIA_TYPE_VIDEO) continue;
    if (codec->id == AV_CODEC_ID_RAWVIDEO) continue;  // "DIB "
    if (std::find(ids.begin(), ids.end(), codec->id) == ids.end()) ids.push_back(codec->id);
  }
  for (size_t order = 0; order < ids.size(); ++order) {
    const AVCodecID id = ids[order];
    // The query can also answer with a negative value for "not known"; comparing with 1 drops
    // those codecs as well.
    if (avformat_query_codec(avi, id, FF_COMPLIANCE_NORMAL) != 1) continue;
    unsigned int tag = 0;
    if (av_codec_get_tag2(avi->codec_tag, id, &tag) == 0 || tag == 0 || tag == kHandlerDIB) continue;
    Candidate candidate;
    candidate.tag = tag;
    candidate.order = order;
    // The default encoder goes in first and is therefore tried first; the search below keeps it
    // from being added twice.
    if (const AVCodec* preferred = avcodec_find_encoder(id)) candidate.encoders.push_back(preferred);
    iterator = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&iterator))
      if (av_codec_is_encoder(codec) && codec->id == id &&
          std::find(candidate.encoders.begin(), candidate.encoders.end(), codec) == candidate.encoders.end())
        candidate.encoders.push_back(codec);
    m_candidates.push_back(std::move(candidate));
  }
}

// The entry of a code: the first codec of that code, in libavcodec's order,
// with an encoder that opens for the test picture.
const CompressorCatalogue::Resolved& CompressorCatalogue::ResolveLocked(FOURCC tag) {
  // The slot is filled even when nothing opens, so an unknown code costs its trial opens once.
  // Resolved entries sit on the heap and are never erased, which keeps the pointers given out by
  // Find valid.
  std::unique_ptr<Resolved>& slot = m_resolved[tag];
  if (slot) return *slot;
  slot = std::make_unique<Resolved>();
  ScanLocked();
  for (const Candidate& candidate : m_candidates) {
    if (candidate.tag != tag) continue;
    for (const AVCodec* codec : candidate.encoders) {
      // These are passed over before the counter, so they do not show up in TrialOpens.
      if ((codec->capabilities & (AV_CODEC_CAP_HARDWARE | AV_CODEC_CAP_EXPERIMENTAL)) != 0) continue;
      ++m_trialOpens;
      if (!OpensForTestPicture(codec)) continue;
      slot->entry = CompressorInfo{tag, codec->long_name != nullptr ? codec->long_name : codec->name, codec->name,
                                   QualityKindOf(codec)};
      slot->order = candidate.order;
      return *slot;
    }
  }
  return *slot;
}

const std::vector<CompressorInfo>& CompressorCatalogue::List() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_list) return *m_list;
  ScanLocked();
  std::vector<const Resolved*> found;
  std::vector<FOURCC> seen;
  for (const Candidate& candidate : m_candidates) {
    // Several codecs can share one code, but a code gets a single entry.
    if (std::find(seen.begin(), seen.end(), candidate.tag) != seen.end()) continue;
    seen.push_back(candidate.tag);
    const Resolved& resolved = ResolveLocked(candidate.tag);
    if (resolved.entry) found.push_back(&resolved);
  }
  // A code may resolve to a later codec than the one that introduced it. If code A stands at
  // places 0 and 7 and opens only at 7, while B opens at 3, B must come before A.
  std::stable_sort(found.begin(), found.end(),
                   [](const Resolved* a, const Resolved* b) { return a->order < b->order; });
  auto list = std::make_unique<std::vector<CompressorInfo>>();
  list->push_back(m_uncompressed);
  for (const Resolved* resolved : found) list->push_back(*resolved->entry);
  m_list = std::move(list);
  return *m_list;
}

const CompressorInfo* CompressorCatalogue::Find(FOURCC handler) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Once the list exists the answer points into it, before that into m_resolved. Both stay valid,
  // but the same code can yield two addresses, so compare handlers and not pointers.
  if (m_list) {
    for (const CompressorInfo& entry : *m_list)
      if (entry.handler == handler) return &entry;
    return nullptr;
  }
  if (handler == kHandlerDIB) return &m_uncompressed;
  const Resolved& resolved = ResolveLocked(handler);
  return resolved.entry ? &*resolved.entry : nullptr;
}

int CompressorCatalogue::TrialOpens() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_trialOpens;
}

namespace {

CompressorCatalogue& ProcessCatalogue() {
  static CompressorCatalogue catalogue;
  return catalogue;
}

}  // namespace

const std::vector<CompressorInfo>& Compressors() { return ProcessCatalogue().List(); }

const CompressorInfo* FindCompressor(FOURCC handler) { return ProcessCatalogue().Find(handler); }

std::string FourCCText(FOURCC code) {
  std::string text(4, '?');
  for (int i = 0; i < 4; ++i) {
    // The lowest byte is the first character: 0x47504A4D gives 4D, 4A, 50, 47, which reads "MJPG".
    const unsigned char c = static_cast<unsigned char>(code >> (8 * i));
    if (c >= 0x20 && c < 0x7F) text[i] = static_cast<char>(c);
  }
  return text;
}

FOURCC FourCCFromText(const std::string& text) {
  // Short codes need their padding: "DIB" gives 0, "DIB " its code.
  if (text.size() != 4) return 0;
  return MakeFourCC(text[0], text[1], text[2], text[3]);
}

int QuantiserForQuality(int quality) {
  quality = std::clamp(quality, 0, 10000);
  // A higher quality means a lower scale. Quality 5000 gives 14.5, which lround takes to 15, so
  // the result is 16.
  return 31 - static_cast<int>(std::lround(quality * 29.0 / 10000.0));
}

double CrfForQuality(int quality) {
  quality = std::clamp(quality, 0, 10000);
  // Linear and not rounded: quality 5000 gives 25.5.
  return 51.0 - quality * 51.0 / 10000.0;
}

}  // namespace qv::avi
