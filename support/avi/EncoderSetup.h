#pragma once

// How the library opens a libavcodec encoder for movie frames: the pixel
// format nearest the source's, the time base of the frame rate, the key-frame
// interval, the quality mapped as the compressor's kind says, and no
// reordering (no B-frames, no look-ahead); slice threads, or frame threads
// for an encoder that makes its tables per picture. Used by the compressor
// list's trial open and by the movie writer; no state of its own.

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "CompressorList.h"

namespace qv::avi {

struct EncoderParams {
  int width = 0;
  int height = 0;
  AVPixelFormat source = AV_PIX_FMT_BGR24;
  AVRational timeBase{1, 25};  // seconds per frame
  int keyFrameEvery = 15;      // 0: the encoder's default
  int quality = -1;            // 0..10000; below 0 the encoder's default
  QualityKind qualityKind = QualityKind::kNone;
  bool lowLatency = true;
  // False: one thread, for a trial open that only asks whether the encoder
  // opens (threads cost more to start than such an open).
  bool threads = true;
};

// The quality kind of an encoder: none for lossless codecs, the rate factor
// where the encoder has one, else the quantiser scale.
QualityKind QualityKindOf(const AVCodec* codec);

// An opened encoder context (freed with avcodec_free_context), or null when
// the encoder does not open for these parameters.
AVCodecContext* OpenEncoder(const AVCodec* codec, const EncoderParams& params);

// The libavcodec pixel format of a source depth: 8 grey, 24 BGR, 32 BGR
// with an unused fourth byte; AV_PIX_FMT_NONE for other depths.
AVPixelFormat SourcePixelFormat(int bitsPerPixel);

}  // namespace qv::avi
