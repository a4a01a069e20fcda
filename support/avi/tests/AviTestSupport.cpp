/*
 * Reads finished AVI files through outside programs and builds the pictures their contents are
 * compared with. Probe, Decode and Walk each assemble a shell command for Run; the first and last
 * parse its output as JSON, while Decode reads back a temporary raw file. MakePicture stores rows
 * bottom first, and ExpectedTopDown turns a region of such a picture into the decoder's order, so
 * the two must agree on the row layout.
 */
#include "AviTestSupport.h"

#include <QByteArray>
#include <QJsonDocument>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

#include "CompressorList.h"

namespace avitest {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and not
  // a string literal.
  char pattern[] = "/tmp/qv-avi-XXXXXX";
  path = ::mkdtemp(pattern);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

std::string Run(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  // pclose waits for the command and returns a wait status, from which the exit code is taken; a
  // command ended by a signal gives -1. If popen fails, status is left untouched.
  const int result = ::pclose(pipe);
  if (status != nullptr) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

namespace {
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }
// Text that is not JSON gives an empty object. Lookups in it give empty values, so a failed tool
// shows as a failed expectation in the test.
QJsonObject Json(const std::string& text) { return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object(); }
}  // namespace

QJsonObject Probe(const fs::path& file) {
  return Json(Run("ffprobe -v error -count_frames -show_streams -show_format -of json " + Quoted(file)));
}

QJsonObject FirstStream(const QJsonObject& probe) { return probe["streams"].toArray().at(0).toObject(); }

std::vector<uint8_t> Decode(const fs::path& file, const std::string& pixelFormat) {
  const std::string out = file.string() + ".decoded";
  int status = 0;
  Run("ffmpeg -v error -y -i " + Quoted(file) + " -f rawvideo -pix_fmt " + pixelFormat + " " + Quoted(out), &status);
  std::vector<uint8_t> bytes = status == 0 ? ReadAll(out) : std::vector<uint8_t>{};
  std::error_code ignored;
  fs::remove(out, ignored);
  return bytes;
}

QJsonObject Walk(const fs::path& file, int dumpFrame, const fs::path& dumpFile) {
  // AVI_WALK_SCRIPT must be a string literal defined by the build, as it is joined to its
  // neighbours at compile time.
  std::string command = "python3 " AVI_WALK_SCRIPT " " + Quoted(file);
  if (dumpFrame >= 0) command += " --dump " + std::to_string(dumpFrame) + " " + Quoted(dumpFile);
  return Json(Run(command));
}

std::vector<uint8_t> ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

qv::avi::AviImageDescriptor Picture::Descriptor() {
  qv::avi::AviImageDescriptor d;
  d.width = width;
  d.fullHeight = fullHeight;
  d.bytesPerRow = rowBytes;
  d.bitsPerPixel = bits;
  // The descriptor points into this picture's own buffer, so the picture must outlive it and its
  // pixels must not be resized meanwhile.
  d.pixels = pixels.data();
  return d;
}

Picture MakePicture(int32_t width, int32_t fullHeight, int32_t bits, int seed, bool smooth) {
  Picture p;
  p.width = width;
  p.fullHeight = fullHeight;
  p.bits = bits;
  // Rounds the row up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, which gives 16
  // bytes, one of them padding.
  p.rowBytes = ((width * bits + 31) / 32) * 4;
  p.pixels.assign(static_cast<size_t>(p.rowBytes) * fullHeight, 0xEE);  // padding marked
  const int bytes = bits / 8;
  for (int32_t y = 0; y < fullHeight; ++y)
    for (int32_t x = 0; x < width; ++x)
      for (int c = 0; c < bytes; ++c) {
        // The smooth values stay between 18 and 238, so the cast never wraps and causes no sharp
        // edges; the other pattern wraps at 256 on purpose of variety between neighbours.
        uint8_t value;
        if (smooth)
          value = static_cast<uint8_t>(128 + 60 * std::sin((x + 3 * seed) / 23.0 + c) +
                                       50 * std::cos((y + 7 * c) / 31.0));
        else
          value = static_cast<uint8_t>(x * 7 + y * 13 + c * 101 + seed * 31 + (x * y) % 5);
        p.pixels[static_cast<size_t>(y) * p.rowBytes + x * bytes + c] = value;
      }
  return p;
}

std::vector<uint8_t> ExpectedTopDown(const Picture& picture, int32_t left, int32_t rowsBelow, int32_t width,
                                     int32_t height, bool mirrored) {
  const int bytes = picture.bits / 8;
  std::vector<uint8_t> out;
  for (int32_t r = 0; r < height; ++r) {
    // Top down in the decoder: the region's top row is its row height - 1
    // counted from its bottom.
    const int32_t fromBottom = mirrored ? r : height - 1 - r;
    // With height 3 and rowsBelow 2, the first output row is stored row 4, or row 2 when mirrored.
    // Padding is left out of the result.
    const uint8_t* row = picture.pixels.data() + static_cast<size_t>(rowsBelow + fromBottom) * picture.rowBytes;
    out.insert(out.end(), row + left * bytes, row + (left + width) * bytes);
  }
  return out;
}

qv::avi::AviWriterOptions Options(int32_t width, int32_t height, int32_t bits, int32_t fps, const char* handler,
                                  int32_t quality) {
  qv::avi::AviWriterOptions opt;
  opt.recordKind = qv::avi::kAviRecordKind;
  opt.bi.biWidth = width;
  opt.bi.biHeight = height;
  opt.bi.biBitCount = static_cast<uint16_t>(bits);
  opt.bi.biClrUsed = 256;
  // Equal values in the three low bytes make a grey: entry 0x80 becomes 0x808080.
  for (uint32_t i = 0; i < 256; ++i) opt.palette[i] = i | (i << 8) | (i << 16);
  opt.framesPerSecond = fps;
  opt.orientation = 0;
  opt.flagA = -1;
  opt.compressor.fccType = qv::avi::ICTYPE_VIDEO;
  opt.compressor.fccHandler = qv::avi::FourCCFromText(handler);
  opt.compressor.lQ = quality;
  return opt;
}

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // Buffers of unequal size or without data score 0, so a failed decode misses any positive
  // threshold. Identical buffers score 99 in place of infinity, and a mean squared error of 1
  // gives about 48.1.
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const double d = static_cast<double>(a[i]) - b[i];
    sum += d * d;
  }
  const double mse = sum / a.size();
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace avitest
