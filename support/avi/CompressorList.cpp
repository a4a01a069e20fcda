#include "CompressorList.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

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
  AVCodecContext* context = OpenEncoder(codec, params);
  if (context == nullptr) return false;
  avcodec_free_context(&context);
  return true;
}

std::vector<CompressorInfo> BuildList() {
  std::vector<CompressorInfo> list;
  list.push_back(CompressorInfo{kHandlerDIB, kUncompressedDescription, "", QualityKind::kNone});
  const AVOutputFormat* avi = av_guess_format("avi", nullptr, nullptr);
  if (avi == nullptr) return list;
  // Codec ids in libavcodec's order; per id its default encoder first.
  std::vector<AVCodecID> ids;
  void* iterator = nullptr;
  while (const AVCodec* codec = av_codec_iterate(&iterator)) {
    if (!av_codec_is_encoder(codec) || codec->type != AVMEDIA_TYPE_VIDEO) continue;
    if (codec->id == AV_CODEC_ID_RAWVIDEO) continue;  // "DIB "
    if (std::find(ids.begin(), ids.end(), codec->id) == ids.end()) ids.push_back(codec->id);
  }
  std::set<FOURCC> taken{kHandlerDIB};
  const AVCodecTag* const* tags = avi->codec_tag;
  for (AVCodecID id : ids) {
    if (avformat_query_codec(avi, id, FF_COMPLIANCE_NORMAL) != 1) continue;
    unsigned int tag = 0;
    if (tags == nullptr || av_codec_get_tag2(tags, id, &tag) == 0 || tag == 0 || taken.count(tag) != 0) continue;
    std::vector<const AVCodec*> candidates;
    if (const AVCodec* preferred = avcodec_find_encoder(id)) candidates.push_back(preferred);
    iterator = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&iterator))
      if (av_codec_is_encoder(codec) && codec->id == id &&
          std::find(candidates.begin(), candidates.end(), codec) == candidates.end())
        candidates.push_back(codec);
    for (const AVCodec* codec : candidates) {
      if ((codec->capabilities & (AV_CODEC_CAP_HARDWARE | AV_CODEC_CAP_EXPERIMENTAL)) != 0) continue;
      if (!OpensForTestPicture(codec)) continue;
      list.push_back(CompressorInfo{tag, codec->long_name != nullptr ? codec->long_name : codec->name, codec->name,
                                    QualityKindOf(codec)});
      taken.insert(tag);
      break;
    }
  }
  return list;
}

}  // namespace

const std::vector<CompressorInfo>& Compressors() {
  static std::once_flag once;
  static std::vector<CompressorInfo> list;
  std::call_once(once, [] {
    // The trial opens of encoders that cannot run here would fill the log;
    // after them the encoders' chatter stays out of the host's output too.
    av_log_set_level(AV_LOG_QUIET);
    list = BuildList();
    av_log_set_level(AV_LOG_ERROR);
  });
  return list;
}

const CompressorInfo* FindCompressor(FOURCC handler) {
  for (const CompressorInfo& entry : Compressors())
    if (entry.handler == handler) return &entry;
  return nullptr;
}

std::string FourCCText(FOURCC code) {
  std::string text(4, '?');
  for (int i = 0; i < 4; ++i) {
    const unsigned char c = static_cast<unsigned char>(code >> (8 * i));
    if (c >= 0x20 && c < 0x7F) text[i] = static_cast<char>(c);
  }
  return text;
}

FOURCC FourCCFromText(const std::string& text) {
  if (text.size() != 4) return 0;
  return MakeFourCC(text[0], text[1], text[2], text[3]);
}

int QuantiserForQuality(int quality) {
  quality = std::clamp(quality, 0, 10000);
  return 31 - static_cast<int>(std::lround(quality * 29.0 / 10000.0));
}

double CrfForQuality(int quality) {
  quality = std::clamp(quality, 0, 10000);
  return 51.0 - quality * 51.0 / 10000.0;
}

}  // namespace qv::avi
