// bench_avi_save: frames of 1280 x 1040 at 8 and 24 bits written through
// libAVI2LIB.so, interleaved round by round with a peer writing the same
// frames, five rounds; every file's first and last frames decoded by ffmpeg
// and compared with the pictures.
// - "DIB " plain, and with a 640 x 512 crop mirrored: against libavformat's
//   AVI muxer used directly in this process (a packet on the frame's memory,
//   the crop put together row by row, the file through avio_open); CPU per
//   frame, goal ours <= 1.1 x.
// - MJPEG: against libavcodec's encoder in this process (libswscale's
//   conversion to the encoder's format, as the ffmpeg program picks it, the
//   frame's rows read in place, bottom row last; the AVI muxer through
//   avio_open), the strong peer of the CPU per frame, and against the
//   ffmpeg program at the same quantiser fed the same frames through a pipe;
//   the file sizes, goal ours <= 1.05 x; the CPU per frame over the cheaper
//   peer of each round is the headline.
// - The first open of a movie in a fresh process (the compressor lookup, the
//   encoder, the header), "DIB " and MJPEG, against libavformat opening the
//   same file directly in a fresh process; CPU ms, goal ours <= 20 ms.
// The order alternates round by round. Prints min/median/max of each and of
// the ratios, taken round by round.
//
//   bench_avi_save [FOLDER] [FRAMES] [CASE]   (CASE: only the rows whose name
//                                             begins so, e.g. "DIB  8")

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "Avi2Lib.h"
#include "BenchHarness.h"
#include "CompressorList.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280;
constexpr int kHeight = 1040;
constexpr int kRounds = 5;

struct Sample {
  double framesPerSecond;
  double cpuMsPerFrame;
};

double CpuSeconds(int who) {
  struct rusage usage {};
  ::getrusage(who, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Picture {
  int bits;
  int rowBytes;
  std::vector<uint8_t> pixels;  // bottom row first
};

Picture MakePicture(int bits, int seed) {
  Picture p{bits, ((kWidth * bits + 31) / 32) * 4, {}};
  p.pixels.resize(static_cast<size_t>(p.rowBytes) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < p.rowBytes; ++x)
      p.pixels[static_cast<size_t>(y) * p.rowBytes + x] =
          static_cast<uint8_t>(128 + 80 * std::sin((x + seed * 9) / 37.0) * std::cos((y + seed) / 41.0));
  return p;
}

// The rows a decoder shows, top down, of the region.
std::vector<uint8_t> TopDown(const Picture& p, int left, int below, int width, int height, bool mirrored) {
  const int bytes = p.bits / 8;
  std::vector<uint8_t> out;
  for (int r = 0; r < height; ++r) {
    const int fromBottom = mirrored ? r : height - 1 - r;
    const uint8_t* row = p.pixels.data() + static_cast<size_t>(below + fromBottom) * p.rowBytes;
    out.insert(out.end(), row + left * bytes, row + (left + width) * bytes);
  }
  return out;
}

std::vector<uint8_t> ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Case {
  const char* name;
  int bits;
  const char* handler;  // "DIB " or "MJPG"
  bool crop;            // 640 x 512 from (320, 264), mirrored
  int quantiser;        // MJPEG
};

// Ours: the frames through the writer library.
Sample Ours(const Case& c, const std::vector<Picture>& pictures, int frames, const fs::path& file) {
  qv::avi::AviWriterOptions opt;
  opt.recordKind = qv::avi::kAviRecordKind;
  opt.bi.biWidth = c.crop ? 640 : kWidth;
  opt.bi.biHeight = c.crop ? 512 : kHeight;
  opt.bi.biBitCount = static_cast<uint16_t>(c.bits);
  for (uint32_t i = 0; i < 256; ++i) opt.palette[i] = i * 0x010101u;
  opt.framesPerSecond = 25;
  opt.compressor.fccHandler = qv::avi::FourCCFromText(c.handler);
  // Quantiser q from the quality: 31 - round(lQ * 29 / 10000).
  opt.compressor.lQ = 10000;
  if (c.quantiser >= 2)
    while (opt.compressor.lQ > 0 && qv::avi::QuantiserForQuality(opt.compressor.lQ - 1) <= c.quantiser)
      --opt.compressor.lQ;
  if (c.crop) {
    opt.cropFlag = -1;
    opt.cropLeft = 320;
    opt.cropRowsBelow = 264;
    opt.orientation = -1;
  }
  const double cpu0 = CpuSeconds(RUSAGE_SELF);
  const auto t0 = Clock::now();
  if (AVIOpenFile(file.c_str(), &opt) != 0) return {0, 0};
  for (int n = 0; n < frames; ++n) {
    const Picture& p = pictures[n % pictures.size()];
    qv::avi::AviImageDescriptor d;
    d.width = kWidth;
    d.fullHeight = kHeight;
    d.bytesPerRow = p.rowBytes;
    d.bitsPerPixel = p.bits;
    d.pixels = const_cast<uint8_t*>(p.pixels.data());
    if (AVIWriteDIB2(&opt, &d) != 0) return {0, 0};
  }
  AVICloseFile(&opt);
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  return {frames / seconds, (CpuSeconds(RUSAGE_SELF) - cpu0) * 1000 / frames};
}

// The peer: ffmpeg reads the same frames, top row first as a pipe carries
// them (the crop cut and turned by the feeder), and writes the AVI.
Sample Peer(const Case& c, const std::vector<Picture>& pictures, int frames, const fs::path& file) {
  const int width = c.crop ? 640 : kWidth;
  const int height = c.crop ? 512 : kHeight;
  std::vector<std::vector<uint8_t>> fed;
  std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt " + std::string(c.bits == 8 ? "gray" : "bgr24") +
                        " -s " + std::to_string(width) + "x" + std::to_string(height) + " -r 25 -i - ";
  command += std::string(c.handler) == "MJPG" ? "-c:v mjpeg -q:v " + std::to_string(c.quantiser) : "-c:v rawvideo";
  command += " '" + file.string() + "'";
  const double cpu0 = CpuSeconds(RUSAGE_SELF) + CpuSeconds(RUSAGE_CHILDREN);
  const auto t0 = Clock::now();
  FILE* pipe = ::popen(command.c_str(), "w");
  if (pipe == nullptr) return {0, 0};
  std::vector<uint8_t> frame;
  for (int n = 0; n < frames; ++n) {
    const Picture& p = pictures[n % pictures.size()];
    frame = c.crop ? TopDown(p, 320, 264, 640, 512, true) : TopDown(p, 0, 0, kWidth, kHeight, false);
    std::fwrite(frame.data(), 1, frame.size(), pipe);
  }
  if (::pclose(pipe) != 0) return {0, 0};
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  return {frames / seconds, (CpuSeconds(RUSAGE_SELF) + CpuSeconds(RUSAGE_CHILDREN) - cpu0) * 1000 / frames};
}

// libavformat used directly: the AVI muxer with one raw stream as the
// library writes it (8 bits paletted with the grey ramp, 24 bits BGR,
// bottom-up rows), each frame a packet on the picture's memory, a crop put
// together row by row into one buffer; the file through avio_open.
struct DirectMovie {
  AVFormatContext* muxer = nullptr;
  AVPacket* packet = nullptr;
  std::vector<uint8_t> assembly;
  int width = 0, height = 0, bits = 0, frames = 0;

  bool Open(const fs::path& file, int w, int h, int b) {
    width = w;
    height = h;
    bits = b;
    if (avformat_alloc_output_context2(&muxer, nullptr, "avi", nullptr) < 0) return false;
    AVStream* stream = avformat_new_stream(muxer, nullptr);
    if (stream == nullptr) return false;
    stream->time_base = AVRational{1, 25};
    stream->avg_frame_rate = AVRational{25, 1};
    AVCodecParameters* p = stream->codecpar;
    p->codec_type = AVMEDIA_TYPE_VIDEO;
    p->codec_id = AV_CODEC_ID_RAWVIDEO;
    p->width = w;
    p->height = h;
    p->format = b == 8 ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_BGR24;
    p->bits_per_coded_sample = b;
    if (avio_open(&muxer->pb, ("file:" + file.string()).c_str(), AVIO_FLAG_WRITE) < 0) return false;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "flipped_raw_rgb", "1", 0);
    const int header = avformat_write_header(muxer, &options);
    av_dict_free(&options);
    packet = av_packet_alloc();
    return header >= 0 && packet != nullptr;
  }
  // `rows` rows of the picture from `first` on, `stride` apart.
  bool Write(const uint8_t* first, ptrdiff_t stride) {
    const int rowBytes = ((width * bits + 31) / 32) * 4;
    const uint8_t* payload = first;
    if (stride != rowBytes) {
      assembly.resize(static_cast<size_t>(rowBytes) * height);
      for (int r = 0; r < height; ++r)
        std::memcpy(assembly.data() + static_cast<size_t>(r) * rowBytes, first + r * stride, rowBytes);
      payload = assembly.data();
    }
    packet->data = const_cast<uint8_t*>(payload);
    packet->size = rowBytes * height;
    if (frames == 0 && bits == 8) {
      uint8_t* palette = av_packet_new_side_data(packet, AV_PKT_DATA_PALETTE, AVPALETTE_SIZE);
      for (uint32_t i = 0; i < 256; ++i) {
        const uint32_t entry = i * 0x010101u;
        std::memcpy(palette + 4 * i, &entry, 4);
      }
    }
    packet->pts = packet->dts = frames++;
    packet->duration = 1;
    packet->flags |= AV_PKT_FLAG_KEY;
    packet->stream_index = 0;
    av_packet_rescale_ts(packet, AVRational{1, 25}, muxer->streams[0]->time_base);
    const int written = av_write_frame(muxer, packet);
    av_packet_unref(packet);
    return written >= 0;
  }
  bool Close() {
    bool ok = muxer != nullptr && av_write_trailer(muxer) >= 0;
    if (muxer != nullptr && avio_closep(&muxer->pb) < 0) ok = false;
    avformat_free_context(muxer);
    av_packet_free(&packet);
    muxer = nullptr;
    return ok;
  }
};

Sample Direct(const Case& c, const std::vector<Picture>& pictures, int frames, const fs::path& file) {
  const int width = c.crop ? 640 : kWidth;
  const int height = c.crop ? 512 : kHeight;
  const double cpu0 = CpuSeconds(RUSAGE_SELF);
  const auto t0 = Clock::now();
  DirectMovie movie;
  if (!movie.Open(file, width, height, c.bits)) return {0, 0};
  for (int n = 0; n < frames; ++n) {
    const Picture& p = pictures[n % pictures.size()];
    const int bytes = c.bits / 8;
    const uint8_t* first = p.pixels.data();
    ptrdiff_t stride = p.rowBytes;
    if (c.crop) {
      // The region's top row first (mirrored), as the library writes it.
      first += static_cast<ptrdiff_t>(264 + height - 1) * p.rowBytes + 320 * bytes;
      stride = -stride;
    }
    if (!movie.Write(first, stride)) return {0, 0};
  }
  if (!movie.Close()) return {0, 0};
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  return {frames / seconds, (CpuSeconds(RUSAGE_SELF) - cpu0) * 1000 / frames};
}

// The first and last frames ffmpeg decodes from the file, against the
// pictures (byte for byte uncompressed, by PSNR for MJPEG).
bool Checked(const Case& c, const std::vector<Picture>& pictures, int frames, const fs::path& file, bool ours) {
  const fs::path out = file.string() + ".raw";
  // Our 8-bit uncompressed frames are paletted: indices, then the palette.
  const bool paletted = ours && c.bits == 8 && std::string(c.handler) == "DIB ";
  const std::string format = paletted ? "pal8" : c.bits == 8 ? "gray" : "bgr24";
  if (Shell("ffmpeg -v error -y -i '" + file.string() + "' -f rawvideo -pix_fmt " + format + " '" + out.string() +
            "'") != 0)
    return false;
  const std::vector<uint8_t> decoded = ReadAll(out);
  fs::remove(out);
  const int width = c.crop ? 640 : kWidth;
  const int height = c.crop ? 512 : kHeight;
  const size_t frameBytes = static_cast<size_t>(width) * height * (c.bits / 8);
  const size_t stored = frameBytes + (paletted ? 1024 : 0);
  if (decoded.size() != stored * frames) return false;
  for (int n : {0, frames - 1}) {
    const Picture& p = pictures[n % pictures.size()];
    const std::vector<uint8_t> expected =
        c.crop ? TopDown(p, 320, 264, 640, 512, true) : TopDown(p, 0, 0, kWidth, kHeight, false);
    const uint8_t* got = decoded.data() + n * stored;
    if (std::string(c.handler) == "DIB ") {
      if (std::memcmp(got, expected.data(), frameBytes) != 0) return false;
    } else {
      double sum = 0;
      for (size_t i = 0; i < frameBytes; ++i) sum += (got[i] - expected[i]) * double(got[i] - expected[i]);
      if (10 * std::log10(255.0 * 255.0 / std::max(sum / frameBytes, 1e-9)) < 30) return false;
    }
  }
  return true;
}

// In a fresh process: the CPU milliseconds of a movie's first open and
// close (-1 when it fails), ours or libavformat's directly; for ours also
// those of the compressor lookup alone, the first thing the open does.
double FirstOpen(bool ours, const std::string& handler, const fs::path& file, double* lookupMs) {
  const double cpu0 = CpuSeconds(RUSAGE_SELF);
  *lookupMs = 0;
  if (ours) {
    if (qv::avi::FindCompressor(qv::avi::FourCCFromText(handler)) == nullptr) return -1;
    *lookupMs = (CpuSeconds(RUSAGE_SELF) - cpu0) * 1000;
    qv::avi::AviWriterOptions opt;
    opt.recordKind = qv::avi::kAviRecordKind;
    opt.bi.biWidth = kWidth;
    opt.bi.biHeight = kHeight;
    opt.bi.biBitCount = 24;
    for (uint32_t i = 0; i < 256; ++i) opt.palette[i] = i * 0x010101u;
    opt.framesPerSecond = 25;
    opt.compressor.fccHandler = qv::avi::FourCCFromText(handler);
    opt.compressor.lQ = 7000;
    if (AVIOpenFile(file.c_str(), &opt) != 0 || AVICloseFile(&opt) != 0) return -1;
  } else if (handler == "DIB ") {
    DirectMovie movie;
    if (!movie.Open(file, kWidth, kHeight, 24) || !movie.Close()) return -1;
  } else {
    // The encoder opened as a direct user opens it, then the muxer.
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* encoder = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    if (encoder == nullptr) return -1;
    encoder->width = kWidth;
    encoder->height = kHeight;
    encoder->pix_fmt = AV_PIX_FMT_YUVJ444P;
    encoder->time_base = AVRational{1, 25};
    encoder->flags |= AV_CODEC_FLAG_QSCALE;
    encoder->global_quality = 4 * FF_QP2LAMBDA;
    AVFormatContext* muxer = nullptr;
    bool ok = avcodec_open2(encoder, codec, nullptr) >= 0 &&
              avformat_alloc_output_context2(&muxer, nullptr, "avi", nullptr) >= 0;
    AVStream* stream = ok ? avformat_new_stream(muxer, nullptr) : nullptr;
    ok = ok && stream != nullptr && avcodec_parameters_from_context(stream->codecpar, encoder) >= 0;
    if (ok) stream->time_base = AVRational{1, 25};
    ok = ok && avio_open(&muxer->pb, ("file:" + file.string()).c_str(), AVIO_FLAG_WRITE) >= 0 &&
         avformat_write_header(muxer, nullptr) >= 0 && av_write_trailer(muxer) >= 0;
    if (muxer != nullptr) avio_closep(&muxer->pb);
    avformat_free_context(muxer);
    avcodec_free_context(&encoder);
    if (!ok) return -1;
  }
  return (CpuSeconds(RUSAGE_SELF) - cpu0) * 1000;
}

// Runs FirstOpen in a fresh process of this program.
double FirstOpenInChild(bool ours, const std::string& handler, const fs::path& file, double* lookupMs) {
  std::string self(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length <= 0) return -1;
  self.resize(static_cast<size_t>(length));
  const std::string command = "'" + self + "' --first-open " + (ours ? "ours" : "direct") + " '" + handler +
                              "' '" + file.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char line[128] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  if (::pclose(pipe) != 0 || !read) return -1;
  double whole = -1;
  if (std::sscanf(line, "%lf %lf", &whole, lookupMs) != 2) return -1;
  return whole;
}

}  // namespace

// libavcodec's MJPEG encoder in this process at the case's quantiser: each
// picture converted by libswscale (bicubic, as the ffmpeg program does) from
// its rows in place, top row first by a negative stride, into the encoder's
// first pixel format; the packets muxed into an AVI through avio_open.
Sample DirectMjpeg(const Case& c, const std::vector<Picture>& pictures, int frames, const fs::path& file) {
  const double cpu0 = CpuSeconds(RUSAGE_SELF);
  const auto t0 = Clock::now();
  const AVPixelFormat source = c.bits == 8 ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_BGR24;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  if (codec == nullptr) return {0, 0};
  AVCodecContext* encoder = avcodec_alloc_context3(codec);
  AVFormatContext* muxer = nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  SwsContext* scaler = nullptr;
  bool ok = encoder != nullptr && frame != nullptr && packet != nullptr;
  if (ok) {
    encoder->width = kWidth;
    encoder->height = kHeight;
    encoder->time_base = AVRational{1, 25};
    encoder->pix_fmt = avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, source, 0, nullptr);
    encoder->color_range = AVCOL_RANGE_JPEG;
    encoder->flags |= AV_CODEC_FLAG_QSCALE;
    encoder->global_quality = c.quantiser * FF_QP2LAMBDA;
    ok = avformat_alloc_output_context2(&muxer, nullptr, "avi", nullptr) >= 0;
    if (ok && (muxer->oformat->flags & AVFMT_GLOBALHEADER) != 0) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ok = ok && avcodec_open2(encoder, codec, nullptr) >= 0;
  }
  AVStream* stream = ok ? avformat_new_stream(muxer, nullptr) : nullptr;
  ok = ok && stream != nullptr && avcodec_parameters_from_context(stream->codecpar, encoder) >= 0;
  if (ok) {
    stream->time_base = encoder->time_base;
    ok = avio_open(&muxer->pb, ("file:" + file.string()).c_str(), AVIO_FLAG_WRITE) >= 0 &&
         avformat_write_header(muxer, nullptr) >= 0;
  }
  if (ok) {
    scaler = sws_getContext(kWidth, kHeight, source, kWidth, kHeight, encoder->pix_fmt, SWS_BICUBIC, nullptr,
                            nullptr, nullptr);
    frame->format = encoder->pix_fmt;
    frame->width = kWidth;
    frame->height = kHeight;
    ok = scaler != nullptr && av_frame_get_buffer(frame, 0) >= 0;
  }
  auto drain = [&] {
    int got = 0;
    while ((got = avcodec_receive_packet(encoder, packet)) >= 0) {
      av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
      packet->stream_index = 0;
      if (av_interleaved_write_frame(muxer, packet) < 0) return false;
    }
    return got == AVERROR(EAGAIN) || got == AVERROR_EOF;
  };
  for (int n = 0; ok && n < frames; ++n) {
    const Picture& p = pictures[n % pictures.size()];
    const uint8_t* planes[] = {p.pixels.data() + static_cast<size_t>(kHeight - 1) * p.rowBytes, nullptr, nullptr,
                               nullptr};
    const int strides[] = {-p.rowBytes, 0, 0, 0};
    ok = av_frame_make_writable(frame) >= 0 &&
         sws_scale(scaler, planes, strides, 0, kHeight, frame->data, frame->linesize) == kHeight;
    frame->pts = n;
    frame->quality = encoder->global_quality;
    ok = ok && avcodec_send_frame(encoder, frame) >= 0 && drain();
  }
  ok = ok && avcodec_send_frame(encoder, nullptr) >= 0 && drain() && av_write_trailer(muxer) >= 0;
  if (muxer != nullptr && muxer->pb != nullptr && avio_closep(&muxer->pb) < 0) ok = false;
  sws_freeContext(scaler);
  avformat_free_context(muxer);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&encoder);
  if (!ok) return {0, 0};
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  return {frames / seconds, (CpuSeconds(RUSAGE_SELF) - cpu0) * 1000 / frames};
}

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--first-open") {
    double lookup = 0;
    const double whole = FirstOpen(std::string(argv[2]) == "ours", argv[3], argv[4], &lookup);
    std::printf("%.3f %.3f\n", whole, lookup);
    return 0;
  }
  const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "qv-avi-bench";
  const int frames = argc > 2 ? std::max(2, std::atoi(argv[2])) : 100;
  fs::create_directories(folder);
  struct Row {
    Case c;
    bool direct;  // the peer: libavformat directly, else the ffmpeg program
  };
  const Row rows[] = {
      {{"DIB  8 bits", 8, "DIB ", false, 0}, true},          {{"DIB  24 bits", 24, "DIB ", false, 0}, true},
      {{"DIB  8 bits crop+flip", 8, "DIB ", true, 0}, true}, {{"DIB  24 bits crop+flip", 24, "DIB ", true, 0}, true},
      {{"MJPG 8 bits q4", 8, "MJPG", false, 4}, false},      {{"MJPG 24 bits q4", 24, "MJPG", false, 4}, false},
  };
  bool ok = true;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("%d frames of %d x %d per run, %d rounds, in %s\n", frames, kWidth, kHeight, kRounds, folder.c_str());
  const std::string only = argc > 3 ? argv[3] : "";
  for (const Row& row : rows) {
    const Case& c = row.c;
    if (std::string(c.name).rfind(only, 0) != 0) continue;
    std::vector<Picture> pictures{MakePicture(c.bits, 1), MakePicture(c.bits, 2), MakePicture(c.bits, 3)};
    const fs::path oursFile = folder / "ours.avi";
    const fs::path peerFile = folder / "peer.avi";
    const fs::path codecFile = folder / "libavcodec.avi";
    const char* peerName = row.direct ? "libavformat" : "ffmpeg";
    // A run's frames/s, CPU per frame and file size per frame.
    auto side = [&](std::function<Sample()> write, const fs::path& file) {
      return [write = std::move(write), &file, frames](bench::Sample& sample) {
        const Sample s = write();
        if (s.framesPerSecond <= 0) return false;
        sample.Set("frames/s", s.framesPerSecond);
        sample.Set("CPU ms/frame", s.cpuMsPerFrame);
        sample.Set("KB/frame", static_cast<double>(fs::file_size(file)) / frames / 1000);
        return true;
      };
    };
    bench::Rounds r(kRounds);
    const size_t ours = r.Side("ours", side([&] { return Ours(c, pictures, frames, oursFile); }, oursFile));
    const size_t peer = r.Side(peerName, side(
                                             [&] {
                                               return row.direct ? Direct(c, pictures, frames, peerFile)
                                                                 : Peer(c, pictures, frames, peerFile);
                                             },
                                             peerFile));
    // MJPEG: libavcodec in this process beside the ffmpeg program.
    const size_t codecPeer =
        row.direct ? peer
                   : r.Side("libavcodec", side([&] { return DirectMjpeg(c, pictures, frames, codecFile); }, codecFile));
    // The files of the first round decoded and compared.
    r.Check([&](int round) {
      if (round != 0) return true;
      const bool oursRight = Checked(c, pictures, frames, oursFile, true);
      const bool peerRight = Checked(c, pictures, frames, peerFile, row.direct);
      const bool codecRight = row.direct || Checked(c, pictures, frames, codecFile, false);
      if (!oursRight || !peerRight || !codecRight)
        std::printf("%s: MISMATCH in the decoded frames of %s\n", c.name,
                    !oursRight ? "ours" : !peerRight ? (row.direct ? "libavformat's" : "ffmpeg's") : "libavcodec's");
      return oursRight && peerRight && codecRight;
    });
    if (!r.Go()) {
      std::printf("%s: a writer failed or its frames are wrong\n", c.name);
      ok = false;
    }
    bench::Heading("%s (goal: %s)", c.name, row.direct ? "CPU ms/frame ratio <= 1.1" : "KB/frame ratio <= 1.05");
    r.PrintSides();
    r.PrintRatio(ours, peer, "frames/s");
    r.PrintRatio(ours, peer, "CPU ms/frame");
    if (!row.direct) {
      r.PrintRatio(ours, peer, "KB/frame");
      r.PrintRatio(ours, codecPeer, "frames/s");
      r.PrintRatio(ours, codecPeer, "CPU ms/frame");
      r.PrintRatio(ours, codecPeer, "KB/frame");
      r.PrintRatioToBest(ours, {peer, codecPeer}, "CPU ms/frame", false);
    }
    fs::remove(oursFile);
    fs::remove(peerFile);
    fs::remove(codecFile);
  }
  // The first open, each measurement in a process of its own, interleaved.
  for (const char* handler : {"DIB ", "MJPG"}) {
    if (!only.empty() && std::string("first open ").rfind(only, 0) != 0) continue;
    const fs::path file = folder / "first.avi";
    bench::Rounds r(kRounds);
    const size_t ours = r.Side("ours", [&](bench::Sample& sample) {
      double lookup = 0;
      const double whole = FirstOpenInChild(true, handler, file, &lookup);
      sample.Set("CPU ms", whole);
      sample.Set("CPU ms of the compressor lookup", lookup);
      return whole >= 0;
    });
    const size_t direct = r.Side("libavformat", [&](bench::Sample& sample) {
      double lookup = 0;
      const double whole = FirstOpenInChild(false, handler, file, &lookup);
      sample.Set("CPU ms", whole);
      return whole >= 0;
    });
    const bool ran = r.Go();
    fs::remove(file);
    if (!ran) {
      std::printf("first open %s: a process failed\n", handler);
      ok = false;
      continue;
    }
    bench::Heading("first open %s (goal: ours <= 20 ms)", handler);
    r.PrintSides();
    r.PrintRatio(ours, direct, "CPU ms");
  }
  return ok ? 0 : 1;
}
