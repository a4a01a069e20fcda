#include "EncoderSetup.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace qv::avi {

QualityKind QualityKindOf(const AVCodec* codec) {
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec->id);
  if (descriptor != nullptr && (descriptor->props & AV_CODEC_PROP_LOSSLESS) != 0 &&
      (descriptor->props & AV_CODEC_PROP_LOSSY) == 0)
    return QualityKind::kNone;
  if (codec->priv_class != nullptr) {
    const AVClass* privClass = codec->priv_class;
    if (av_opt_find(&privClass, "crf", nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ) != nullptr) return QualityKind::kCrf;
  }
  return QualityKind::kQuantiser;
}

AVPixelFormat SourcePixelFormat(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8: return AV_PIX_FMT_GRAY8;
    case 24: return AV_PIX_FMT_BGR24;
    case 32: return AV_PIX_FMT_BGR0;
    default: return AV_PIX_FMT_NONE;
  }
}

namespace {

bool HasPrivateOption(AVCodecContext* context, const char* name) {
  return context->priv_data != nullptr &&
         av_opt_find(context->priv_data, name, nullptr, 0, 0) != nullptr;
}

AVPixelFormat EncoderPixelFormat(const AVCodec* codec, AVPixelFormat source) {
  if (codec->pix_fmts == nullptr) return source;
  for (const AVPixelFormat* format = codec->pix_fmts; *format != AV_PIX_FMT_NONE; ++format)
    if (*format == source) return source;
  return avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, source, 0, nullptr);
}

}  // namespace

AVCodecContext* OpenEncoder(const AVCodec* codec, const EncoderParams& params) {
  if (codec == nullptr || params.width <= 0 || params.height <= 0) return nullptr;
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (context == nullptr) return nullptr;
  context->width = params.width;
  context->height = params.height;
  context->pix_fmt = EncoderPixelFormat(codec, params.source);
  context->time_base = params.timeBase;
  context->framerate = av_inv_q(params.timeBase);
  context->sample_aspect_ratio = AVRational{1, 1};
  // Grey and RGB pictures keep their full range of values.
  const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(context->pix_fmt);
  if (layout != nullptr && ((layout->flags & AV_PIX_FMT_FLAG_RGB) != 0 || layout->nb_components == 1))
    context->color_range = AVCOL_RANGE_JPEG;
  if (params.keyFrameEvery > 0) context->gop_size = params.keyFrameEvery;
  context->max_b_frames = 0;
  // Slice threads, which hold no frame back; but an encoder that makes its
  // entropy-coding tables per picture (a "huffman" option) falls back to
  // its default tables when the picture is cut into slices, so it runs on
  // frame threads: each picture whole in one thread, the movie's last
  // pictures drained when it is closed.
  context->thread_type = HasPrivateOption(context, "huffman") ? FF_THREAD_FRAME : FF_THREAD_SLICE;
  context->thread_count = params.threads ? 0 : 1;
  if (params.lowLatency) {
    const AVOption* tune = av_opt_find(context->priv_data, "tune", nullptr, 0, 0);
    if (tune != nullptr && tune->type == AV_OPT_TYPE_STRING) av_opt_set(context->priv_data, "tune", "zerolatency", 0);
    if (HasPrivateOption(context, "rc-lookahead")) av_opt_set_int(context->priv_data, "rc-lookahead", 0, 0);
  }
  if (params.quality >= 0) {
    if (params.qualityKind == QualityKind::kQuantiser) {
      context->flags |= AV_CODEC_FLAG_QSCALE;
      context->global_quality = QuantiserForQuality(params.quality) * FF_QP2LAMBDA;
    } else if (params.qualityKind == QualityKind::kCrf) {
      av_opt_set_double(context->priv_data, "crf", CrfForQuality(params.quality), 0);
    }
  }
  if (context->pix_fmt == AV_PIX_FMT_NONE || avcodec_open2(context, codec, nullptr) < 0) {
    avcodec_free_context(&context);
    return nullptr;
  }
  return context;
}

}  // namespace qv::avi
