#include "MovieWriter.h"

#include <sys/resource.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "CompressorList.h"
#include "EncoderSetup.h"
#include "FileOutput.h"

namespace qv::avi {

namespace {

// What the index and the trailer may still need beyond the frames: the muxer
// keeps 16 bytes per frame for "idx1" and 8 for the OpenDML "ix00" chunks,
// plus the headers of new RIFFs and of the index chunks.
constexpr int64_t kIndexBytesPerFrame = 24;
constexpr int64_t kTrailerReserve = 64 * 1024;

AVPixelFormat RawPixelFormat(int bits) {
  switch (bits) {
    case 8: return AV_PIX_FMT_PAL8;
    case 24: return AV_PIX_FMT_BGR24;
    case 32: return AV_PIX_FMT_BGRA;
    default: return AV_PIX_FMT_NONE;
  }
}

int64_t DibRowBytes(int32_t width, int bits) { return ((static_cast<int64_t>(width) * bits + 31) / 32) * 4; }

bool ValidFormat(const MovieFormat& format) {
  return format.width > 0 && format.height > 0 && format.width <= 32767 && format.height <= 32767 &&
         (format.bitsPerPixel == 8 || format.bitsPerPixel == 24 || format.bitsPerPixel == 32) && format.rate > 0 &&
         format.scale > 0 && DibRowBytes(format.width, format.bitsPerPixel) * format.height < (int64_t{1} << 30);
}

AVRational TimeBase(const MovieFormat& format) {
  AVRational base{};
  av_reduce(&base.num, &base.den, format.scale, format.rate, INT32_MAX);
  return base;
}

const AVCodec* EncoderOf(const CompressorInfo& info) {
  return info.encoder.empty() ? nullptr : avcodec_find_encoder_by_name(info.encoder.c_str());
}

EncoderParams ParamsOf(const MovieFormat& format, const CompressorInfo& info) {
  EncoderParams params;
  params.width = format.width;
  params.height = format.height;
  params.source = SourcePixelFormat(format.bitsPerPixel);
  params.timeBase = TimeBase(format);
  params.keyFrameEvery = format.keyFrameEvery;
  params.quality = format.quality;
  params.qualityKind = info.quality;
  return params;
}

}  // namespace

struct MovieWriter::State {
  MovieFormat format;
  std::filesystem::path folder;
  AVFormatContext* muxer = nullptr;
  AVStream* stream = nullptr;
  AVCodecContext* encoder = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  FileOutput output;
  std::vector<uint8_t> assembly;  // a frame put together row by row (crop, mirror, row padding)
  int64_t frames = 0;         // frames accepted
  int64_t packetsWritten = 0;
  int64_t largestPacket = 0;
  bool broken = false;        // an encoded packet was refused: the stream ends here
  // The free space the file system last gave (less two blocks), -1 for none
  // yet, and the file's position then.
  int64_t knownFree = -1;
  int64_t positionAsked = 0;
  static constexpr int64_t kAskAgainWithin = 64 << 20;
  static constexpr int64_t kAskAgainAfter = 64 << 20;

  ~State() { Release(); }

  void Release() {
    if (muxer != nullptr) {
      muxer->pb = nullptr;  // the output's own
      avformat_free_context(muxer);
      muxer = nullptr;
      stream = nullptr;
    }
    output.Close();
    avcodec_free_context(&encoder);
    sws_freeContext(scaler);
    scaler = nullptr;
    av_frame_free(&frame);
    av_packet_free(&packet);
  }

  // Room for a frame of `payload` bytes, its index entries and the trailer.
  // The file system is asked for its free space again only where the last
  // answer, less what this file has written since, comes within
  // kAskAgainWithin of what the frame needs, or after kAskAgainAfter bytes:
  // a system call a frame costs more CPU than the frame's bookkeeping, and
  // near the disk's end (a small disk: always) every frame asks.
  bool RoomFor(int64_t payload) {
    avio_flush(muxer->pb);
    if (muxer->pb->error < 0) return false;
    const int64_t position = avio_tell(muxer->pb);
    const int64_t need = 8 + payload + (payload & 1) + kIndexBytesPerFrame * (packetsWritten + 1) + kTrailerReserve;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        position + need > static_cast<int64_t>(limit.rlim_cur))
      return false;
    const int64_t since = position - positionAsked;
    if (knownFree < 0 || knownFree - since - need < kAskAgainWithin || since < 0 || since > kAskAgainAfter) {
      struct statvfs space {};
      if (::statvfs(folder.c_str(), &space) != 0) {
        knownFree = -1;
        return true;
      }
      knownFree = static_cast<int64_t>(space.f_bavail) * static_cast<int64_t>(space.f_frsize) -
                  2 * static_cast<int64_t>(space.f_frsize);
      positionAsked = position;
      return need <= knownFree;
    }
    return need <= knownFree - since;
  }

  int Mux(AVPacket* pkt) {
    pkt->stream_index = 0;
    if (av_write_frame(muxer, pkt) < 0) return kAviWriteFailed;
    ++packetsWritten;
    return kAviOk;
  }

  // Writes the packets the encoder has ready; an encoded packet that does not
  // fit ends the stream.
  int DrainEncoder() {
    for (;;) {
      const int received = avcodec_receive_packet(encoder, packet);
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return kAviOk;
      if (received < 0) return kAviEncodeFailed;
      largestPacket = std::max<int64_t>(largestPacket, packet->size);
      if (broken || !RoomFor(packet->size)) {
        broken = true;
        av_packet_unref(packet);
        return kAviNoRoom;
      }
      av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
      const int muxed = Mux(packet);
      av_packet_unref(packet);
      if (muxed != kAviOk) {
        broken = true;
        return muxed;
      }
    }
  }

  int WriteRaw(const uint8_t* bottomRow, ptrdiff_t stride) {
    const int64_t rowBytes = DibRowBytes(format.width, format.bitsPerPixel);
    const int64_t size = rowBytes * format.height;
    if (!RoomFor(size)) return kAviNoRoom;
    const size_t used = static_cast<size_t>(format.width) * (format.bitsPerPixel / 8);
    // The muxer writes the packet before the call returns and keeps no
    // reference to it: a frame that lies in the caller's memory as the file
    // stores it goes out from there, uncopied. Only a frame whose rows lie
    // apart (a crop, a mirror) or need their padding zeroed is put together.
    const uint8_t* payload = bottomRow;
    if (stride != rowBytes || used != static_cast<size_t>(rowBytes)) {
      assembly.resize(static_cast<size_t>(size));
      for (int32_t row = 0; row < format.height; ++row) {
        uint8_t* out = assembly.data() + row * rowBytes;
        std::memcpy(out, bottomRow + row * stride, used);
        std::memset(out + used, 0, static_cast<size_t>(rowBytes) - used);
      }
      payload = assembly.data();
    }
    packet->data = const_cast<uint8_t*>(payload);
    packet->size = static_cast<int>(size);
    if (frames == 0 && format.bitsPerPixel == 8) {
      uint8_t* palette = av_packet_new_side_data(packet, AV_PKT_DATA_PALETTE, AVPALETTE_SIZE);
      if (palette == nullptr) {
        av_packet_unref(packet);
        return kAviOutOfMemory;
      }
      for (int i = 0; i < 256; ++i) {
        const uint32_t entry = format.hasPalette ? format.palette[i] : (0x010101u * static_cast<uint32_t>(i));
        std::memcpy(palette + 4 * i, &entry, 4);
      }
    }
    packet->pts = packet->dts = frames;
    packet->duration = 1;
    packet->flags |= AV_PKT_FLAG_KEY;
    av_packet_rescale_ts(packet, TimeBase(format), stream->time_base);
    const int muxed = Mux(packet);
    av_packet_unref(packet);
    return muxed;
  }

  int WriteEncoded(const uint8_t* bottomRow, ptrdiff_t stride) {
    if (broken) return kAviNoRoom;
    const int64_t rawSize = DibRowBytes(format.width, format.bitsPerPixel) * format.height;
    if (!RoomFor(std::max(rawSize, largestPacket))) return kAviNoRoom;
    // A frame the encoder still holds (frame threads) is replaced by a new
    // one, not copied: every pixel of it is written below.
    if (!av_frame_is_writable(frame)) {
      const AVPixelFormat pixels = static_cast<AVPixelFormat>(frame->format);
      av_frame_unref(frame);
      frame->format = pixels;
      frame->width = format.width;
      frame->height = format.height;
      if (av_frame_get_buffer(frame, 0) < 0) return kAviOutOfMemory;
    }
    // Bottom-up rows read top down through a negative stride.
    const uint8_t* top = bottomRow + (format.height - 1) * stride;
    const int negative = static_cast<int>(-stride);
    if (scaler == nullptr) {
      av_image_copy_plane(frame->data[0], frame->linesize[0], top, negative,
                          format.width * (format.bitsPerPixel / 8), format.height);
    } else {
      const uint8_t* planes[1] = {top};
      const int strides[1] = {negative};
      sws_scale(scaler, planes, strides, 0, format.height, frame->data, frame->linesize);
    }
    frame->pts = frames;
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    if (encoder->flags & AV_CODEC_FLAG_QSCALE) frame->quality = encoder->global_quality;
    if (avcodec_send_frame(encoder, frame) < 0) return kAviEncodeFailed;
    return DrainEncoder();
  }
};

MovieWriter::MovieWriter() = default;
MovieWriter::~MovieWriter() { Close(); }

int MovieWriter::Check(const MovieFormat& format) {
  if (!ValidFormat(format)) return kAviBadArgument;
  const CompressorInfo* info = FindCompressor(format.handler);
  if (info == nullptr) return kAviNoCompressor;
  if (info->encoder.empty()) return kAviOk;
  AVCodecContext* context = OpenEncoder(EncoderOf(*info), ParamsOf(format, *info));
  if (context == nullptr) return kAviFormatRefused;
  avcodec_free_context(&context);
  return kAviOk;
}

int MovieWriter::Open(const std::filesystem::path& file, const MovieFormat& format) {
  Close();
  if (!ValidFormat(format) || file.empty()) return kAviBadArgument;
  const CompressorInfo* info = FindCompressor(format.handler);
  if (info == nullptr) return kAviNoCompressor;
  auto state = std::make_unique<State>();
  state->format = format;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  state->folder = ec ? std::filesystem::path(".") : absolute.parent_path();
  state->packet = av_packet_alloc();
  if (state->packet == nullptr) return kAviOutOfMemory;
  const AVRational timeBase = TimeBase(format);

  if (!info->encoder.empty()) {
    state->encoder = OpenEncoder(EncoderOf(*info), ParamsOf(format, *info));
    if (state->encoder == nullptr) return kAviFormatRefused;
    const AVPixelFormat source = SourcePixelFormat(format.bitsPerPixel);
    if (state->encoder->pix_fmt != source) {
      state->scaler = sws_getContext(format.width, format.height, source, format.width, format.height,
                                     state->encoder->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
      if (state->scaler == nullptr) return kAviFormatRefused;
    }
    state->frame = av_frame_alloc();
    if (state->frame == nullptr) return kAviOutOfMemory;
    state->frame->format = state->encoder->pix_fmt;
    state->frame->width = format.width;
    state->frame->height = format.height;
    if (av_frame_get_buffer(state->frame, 0) < 0) return kAviOutOfMemory;
  }

  if (avformat_alloc_output_context2(&state->muxer, nullptr, "avi", nullptr) < 0 || state->muxer == nullptr)
    return kAviOutOfMemory;
  state->stream = avformat_new_stream(state->muxer, nullptr);
  if (state->stream == nullptr) return kAviOutOfMemory;
  state->stream->time_base = timeBase;
  state->stream->avg_frame_rate = av_inv_q(timeBase);
  AVCodecParameters* parameters = state->stream->codecpar;
  if (state->encoder != nullptr) {
    if (avcodec_parameters_from_context(parameters, state->encoder) < 0) return kAviOutOfMemory;
    parameters->codec_tag = format.handler;
  } else {
    parameters->codec_type = AVMEDIA_TYPE_VIDEO;
    parameters->codec_id = AV_CODEC_ID_RAWVIDEO;
    parameters->codec_tag = 0;
    parameters->width = format.width;
    parameters->height = format.height;
    parameters->format = RawPixelFormat(format.bitsPerPixel);
    parameters->bits_per_coded_sample = format.bitsPerPixel;
  }
  if (!format.streamName.empty()) av_dict_set(&state->stream->metadata, "title", format.streamName.c_str(), 0);

  // The file opened by its name as it stands (no protocol prefix); a
  // frame's bytes go to it in one write from where they lie.
  if (!state->output.Open(file.string())) return kAviCannotCreate;
  state->muxer->pb = state->output.Context();
  state->muxer->flags |= AVFMT_FLAG_CUSTOM_IO;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "flipped_raw_rgb", "1", 0);
  const int header = avformat_write_header(state->muxer, &options);
  av_dict_free(&options);
  if (header < 0) return kAviWriteFailed;
  m_state = std::move(state);
  return kAviOk;
}

int MovieWriter::Write(const uint8_t* bottomRow, ptrdiff_t stride) {
  if (!m_state) return kAviNotOpen;
  const MovieFormat& format = m_state->format;
  if (bottomRow == nullptr ||
      std::abs(stride) < static_cast<ptrdiff_t>(format.width) * (format.bitsPerPixel / 8))
    return kAviBadArgument;
  const int result =
      m_state->encoder != nullptr ? m_state->WriteEncoded(bottomRow, stride) : m_state->WriteRaw(bottomRow, stride);
  if (result == kAviOk) ++m_state->frames;
  return result;
}

int MovieWriter::Close() {
  if (!m_state) return kAviOk;
  int result = kAviOk;
  State& state = *m_state;
  if (state.encoder != nullptr && !state.broken) {
    if (avcodec_send_frame(state.encoder, nullptr) == 0) {
      const int drained = state.DrainEncoder();
      if (drained != kAviOk && drained != kAviNoRoom) result = drained;
    }
  }
  if (av_write_trailer(state.muxer) < 0) result = kAviWriteFailed;
  state.muxer->pb = nullptr;
  if (state.output.Close() < 0) result = kAviWriteFailed;
  m_state.reset();
  return result;
}

bool MovieWriter::IsOpen() const { return m_state != nullptr; }
int64_t MovieWriter::FramesWritten() const { return m_state ? m_state->frames : 0; }
const MovieFormat& MovieWriter::Format() const {
  static const MovieFormat none;
  return m_state ? m_state->format : none;
}

}  // namespace qv::avi
