// bench_avi_save: frames of 1280 x 1040 at 8 and 24 bits written through
// libAVI2LIB.so, against the ffmpeg program writing the same raw frames read
// from a pipe: "DIB " plain and with a 640 x 512 crop, mirrored, against
// ffmpeg's rawvideo; MJPEG against ffmpeg's mjpeg encoder at the same
// quantiser. One folder, the paths interleaved, five rounds; every file's
// first and last frames decoded by ffmpeg and compared. Prints frames/s and
// CPU per frame (min/median/max) and the ratio of the medians.
//
//   bench_avi_save [FOLDER] [FRAMES]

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
#include <iterator>
#include <string>
#include <vector>

#include "Avi2Lib.h"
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

struct Stats {
  double min, median, max;
};
Stats Of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2], v.back()};
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "qv-avi-bench";
  const int frames = argc > 2 ? std::max(2, std::atoi(argv[2])) : 100;
  fs::create_directories(folder);
  const Case cases[] = {
      {"DIB  8 bits", 8, "DIB ", false, 0},          {"DIB  24 bits", 24, "DIB ", false, 0},
      {"DIB  8 bits crop+flip", 8, "DIB ", true, 0}, {"DIB  24 bits crop+flip", 24, "DIB ", true, 0},
      {"MJPG 8 bits q4", 8, "MJPG", false, 4},       {"MJPG 24 bits q4", 24, "MJPG", false, 4},
  };
  bool ok = true;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("%d frames of %d x %d per run, %d rounds, in %s\n", frames, kWidth, kHeight, kRounds,
              folder.c_str());
  for (const Case& c : cases) {
    std::vector<Picture> pictures{MakePicture(c.bits, 1), MakePicture(c.bits, 2), MakePicture(c.bits, 3)};
    std::vector<double> oursFps, peerFps, oursCpu, peerCpu;
    const fs::path oursFile = folder / "ours.avi";
    const fs::path peerFile = folder / "peer.avi";
    for (int round = 0; round < kRounds; ++round) {
      const Sample ours = Ours(c, pictures, frames, oursFile);
      const Sample peer = Peer(c, pictures, frames, peerFile);
      if (round == 0 && (!Checked(c, pictures, frames, oursFile, true) || !Checked(c, pictures, frames, peerFile, false))) {
        std::printf("%s: MISMATCH in the decoded frames\n", c.name);
        ok = false;
      }
      oursFps.push_back(ours.framesPerSecond);
      peerFps.push_back(peer.framesPerSecond);
      oursCpu.push_back(ours.cpuMsPerFrame);
      peerCpu.push_back(peer.cpuMsPerFrame);
    }
    const Stats of = Of(oursFps), pf = Of(peerFps), oc = Of(oursCpu), pc = Of(peerCpu);
    std::printf("%-24s ours %7.1f/%7.1f/%7.1f fps %6.2f/%6.2f/%6.2f ms CPU | ffmpeg %7.1f/%7.1f/%7.1f fps "
                "%6.2f/%6.2f/%6.2f ms CPU | fps ratio %.2f x, CPU ratio %.2f x\n",
                c.name, of.min, of.median, of.max, oc.min, oc.median, oc.max, pf.min, pf.median, pf.max, pc.min,
                pc.median, pc.max, of.median / pf.median, oc.median / pc.median);
    fs::remove(oursFile);
    fs::remove(peerFile);
  }
  return ok ? 0 : 1;
}
