/*
 * Writes images into an AVI file through the AviCalls functions, and lets a compressor be chosen
 * and named. Open needs the choice and the path set beforehand; it builds the file, a raw stream
 * in it and a compressed stream over that one. CompressImage turns each image upside down in
 * m_buffer and writes it as the next sample, and Close releases everything. m_open becomes true
 * only at the end of a successful Open, and CompressImage refuses to work without it.
 */
#include "QvVideoCompressor.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "AviCalls.h"
#include "CompressorList.h"
#include "QvResultCode.h"

namespace tavrel {

using namespace qv::avi;

namespace {

// Used for both directions of the header's resolution: 10000 pixels per metre is a pixel pitch of
// 0.1 mm.
constexpr int32_t kPixelsPerMetre = 10000;
constexpr uint32_t kKeyFrameEvery = 15;
constexpr double kFallbackFrameRate = 25.0;

// Describes one uncompressed frame; 3 bytes per pixel give a bit count of 24. The positive height
// means that the rows are stored bottom up, which is why CompressImage reverses them.
BITMAPINFOHEADER FrameHeader(uint16_t width, uint16_t height, uint16_t bytesPerPixel, uint32_t imageSize) {
  BITMAPINFOHEADER header;
  header.biSize = 40;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<uint16_t>(bytesPerPixel * 8);
  header.biCompression = BI_RGB;
  header.biSizeImage = imageSize;
  header.biXPelsPerMeter = kPixelsPerMetre;
  header.biYPelsPerMeter = kPixelsPerMetre;
  return header;
}

// The stream's rate over scale 100: the frame rate x 100 truncated; a rate
// no reader could play (0, negative, not a number) is written as 25 frames/s.
uint32_t StreamRate(double frameRate) {
  // 12.5 frames/s gives 1250, read over scale 100. 0.005 gives 0.5, which is below 1 and falls
  // back to 2500. The upper bound is 2^32, because converting a larger double to uint32_t is
  // undefined.
  const double hundredths = frameRate * 100.0;
  if (std::isfinite(hundredths) && hundredths >= 1.0 && hundredths < 4294967296.0) {
    return static_cast<uint32_t>(hundredths);
  }
  std::fprintf(stderr, "Movie frame rate %g frames/s is not usable; the movie is written at %g frames/s\n", frameRate,
               kFallbackFrameRate);
  return static_cast<uint32_t>(kFallbackFrameRate * 100.0);
}

// Serves the static functions, which have no object to store an error in; the caller may pass null
// and use the result code alone.
uint32_t Report(QvErrorInfo* error, const char* message, int line) {
  if (error != nullptr) *error = QvErrorInfo(message, QV_RESULT_UNEXPECTED_EXCEPTION, __FILE__, line, 0);
  return QV_RESULT_UNEXPECTED_EXCEPTION;
}

}  // namespace

// The result is constant and exists so that the initialiser of a namespace-scope variable can make
// the call. Each call registers one AVIFileExit for its AVIFileInit.
bool InitialiseAviFileLibrary() {
  AVIFileInit();
  std::atexit(&AVIFileExit);
  return true;
}

namespace {
// Among the program's static initialisations.
[[maybe_unused]] const bool g_aviFileLibrary = InitialiseAviFileLibrary();
}  // namespace

QvVideoCompressor::QvVideoCompressor() = default;

QvVideoCompressor::~QvVideoCompressor() {
  // The streams are released before the compressor handle is closed.
  if (m_open) Close();
  m_buffer.reset();
  if (m_choice.hic != nullptr) AviCalls::Current().close(m_choice.hic);
}

void QvVideoCompressor::SetCompressorChoice(const COMPVARS& choice) {
  // Handing back the handle already held must not close it, or the copy stored below would refer
  // to a closed compressor.
  if (m_choice.hic != nullptr && m_choice.hic != choice.hic) AviCalls::Current().close(m_choice.hic);
  m_choice = choice;
}

uint32_t QvVideoCompressor::ChooseCompressor(COMPVARS& choice, QWidget* owner) {
  COMPVARS working = choice;
  working.cbSize = sizeof(COMPVARS);
  if (!AviCalls::Current().choose(owner, ICMF_CHOOSE_ALLCOMPRESSORS, nullptr, nullptr, &working, nullptr)) return 1;
  choice = working;
  return 0;
}

// Uncompressed frames are named from a constant because no compressor is opened for them.
// Otherwise a handle is opened just for the query and closed again on the paths that follow. On an
// error `name` keeps its old value.
uint32_t QvVideoCompressor::GetCompressorName(const COMPVARS& choice, std::string& name, QvErrorInfo* error) {
  if (choice.fccType == 0 || choice.fccHandler == 0) {
    name.clear();
    return QV_RESULT_OK;
  }
  if (choice.fccHandler == kHandlerDIB) {
    name = kUncompressedDescription;
    return QV_RESULT_OK;
  }
  const AviCalls& calls = AviCalls::Current();
  HIC compressor = calls.open(choice.fccType, choice.fccHandler, ICMODE_QUERY);
  if (compressor == nullptr) return Report(error, "Cannot open the video compressor!", __LINE__);
  ICINFO info;
  if (calls.getInfo(compressor, &info, sizeof info) == 0) {
    calls.close(compressor);
    return Report(error, "Cannot get compressor information!", __LINE__);
  }
  if (calls.close(compressor) != ICERR_OK) return Report(error, "Cannot close compressor!", __LINE__);
  std::string text;
  // Stops at the terminator or at the end of the array, whichever comes first, and keeps the low
  // byte of each wide character: 0x0041 becomes 'A'.
  for (size_t i = 0; i < std::size(info.szDescription) && info.szDescription[i] != 0; ++i) {
    text.push_back(static_cast<char>(info.szDescription[i] & 0xFF));
  }
  name = text;
  return QV_RESULT_OK;
}

// The line comes from the caller, since __LINE__ used in here would give the same place for every
// failure.
uint32_t QvVideoCompressor::Fail(const char* message, uint32_t code, int line, int systemError) {
  return SetErrorInfo(message, code, __FILE__, static_cast<uint32_t>(line), static_cast<uint32_t>(systemError));
}

// Releases in the reverse order of creation: the compressed stream lies over the raw one, and that
// one belongs to the file. Clearing the pointers makes a second call harmless, so a failed Open
// and Close can both use it.
void QvVideoCompressor::ReleaseStreams() {
  const AviCalls& calls = AviCalls::Current();
  if (m_compressed != nullptr) calls.releaseStream(m_compressed);
  if (m_raw != nullptr) calls.releaseStream(m_raw);
  if (m_file != nullptr) calls.releaseFile(m_file);
  m_compressed = nullptr;
  m_raw = nullptr;
  m_file = nullptr;
}

uint32_t QvVideoCompressor::Open(uint16_t width, uint16_t height, uint16_t bytesPerPixel, double frameRate) {
  if (m_open) Close();
  const AviCalls& calls = AviCalls::Current();
  const uint32_t imageSize = uint32_t{width} * height * bytesPerPixel;
  // The compressor is asked before the file is opened, because OF_CREATE empties an existing file
  // and a refused format should not cost the operator an old movie. A choice without a handle
  // skips the question.
  if (m_choice.hic != nullptr) {
    // The query takes a header with one palette entry's room.
    BITMAPINFOHEADER query = FrameHeader(width, height, bytesPerPixel, imageSize);
    query.biSize = 44;
    uint8_t format[44] = {};
    std::memcpy(format, &query, sizeof query);
    if (calls.sendMessage(m_choice.hic, ICM_COMPRESS_QUERY, reinterpret_cast<uintptr_t>(format), 0) != ICERR_OK) {
      return Fail("Image format not accepted by compressor!", QV_RESULT_UNEXPECTED_EXCEPTION, __LINE__);
    }
  }
  m_buffer.reset(new (std::nothrow) uint8_t[imageSize > 0 ? imageSize : 1]);
  if (!m_buffer) {
    return Fail("Cannot allocate memory for a temporary buffer!", QV_RESULT_CANNOT_OPEN_FILE, __LINE__, ENOMEM);
  }
  // Cleared so that an open that sets no errno is not reported with an older error. The value is
  // copied before ReleaseStreams, whose calls may change it.
  errno = 0;
  if (calls.fileOpen(&m_file, m_moviePath.c_str(), OF_CREATE | OF_WRITE, nullptr) != AVIERR_OK) {
    const int error = errno;
    ReleaseStreams();
    return Fail("Cannot open movie file for writing!", QV_RESULT_CANNOT_OPEN_FILE, __LINE__, error);
  }
  AVISTREAMINFO info;
  info.fccType = streamtypeVIDEO;
  info.fccHandler = m_choice.fccHandler;
  // Players divide rate by scale: 2500 / 100 is 25 frames/s.
  info.dwScale = 100;
  info.dwRate = StreamRate(frameRate);
  info.dwSuggestedBufferSize = imageSize;
  info.dwQuality = static_cast<uint32_t>(m_choice.lQ);
  info.dwSampleSize = imageSize;
  info.rcFrame = RECT{0, height, width, 0};
  std::snprintf(info.szName, sizeof info.szName, "%s", "Video Stream");
  if (calls.createStream(m_file, &m_raw, &info) != AVIERR_OK) {
    ReleaseStreams();
    return Fail("Cannot create video stream!", QV_RESULT_UNEXPECTED_EXCEPTION, __LINE__);
  }
  BITMAPINFOHEADER format = FrameHeader(width, height, bytesPerPixel, imageSize);
  AVICOMPRESSOPTIONS options;
  options.fccType = streamtypeVIDEO;
  options.fccHandler = m_choice.fccHandler;
  options.dwKeyFrameEvery = kKeyFrameEvery;
  options.dwQuality = static_cast<uint32_t>(m_choice.lQ);
  options.dwBytesPerSecond = 0;
  options.dwFlags = AVICOMPRESSF_KEYFRAMES;
  options.lpFormat = &format;
  options.cbFormat = sizeof format;
  const HRESULT made = calls.makeCompressedStream(&m_compressed, m_raw, &options, nullptr);
  if (made != AVIERR_OK) {
    ReleaseStreams();
    const char* message = made == AVIERR_NOCOMPRESSOR ? "Cannot find a suitable compressor!"
                          : made == AVIERR_MEMORY    ? "Not enough memory to start the compressor!"
                          : made == AVIERR_UNSUPPORTED
                              ? "Compression is not supported for this image buffer!"
                              : "Cannot set stream format. It probably isn't supported by the Codec!";
    return Fail(message, QV_RESULT_UNEXPECTED_EXCEPTION, __LINE__);
  }
  // The stream must know the frame format before the first sample is written.
  if (calls.setFormat(m_compressed, 0, &format, sizeof format) != AVIERR_OK) {
    ReleaseStreams();
    return Fail("Cannot set stream format. It probably isn't supported by the Codec!", QV_RESULT_UNEXPECTED_EXCEPTION,
                __LINE__);
  }
  // Stored only after every step has succeeded; CompressImage takes its row length and sample size
  // from these.
  m_width = width;
  m_height = height;
  m_bytesPerPixel = bytesPerPixel;
  m_imageSize = imageSize;
  m_frameIndex = 0;
  m_open = true;
  return QV_RESULT_OK;
}

uint32_t QvVideoCompressor::CompressImage(const uint8_t* image) {
  if (!m_open || image == nullptr) {
    return Fail("Cannot compress image!", QV_RESULT_UNEXPECTED_EXCEPTION, __LINE__);
  }
  // Copies the top row to the bottom of the buffer and so on: with 480 rows, row 0 goes to row 479
  // and row 479 to row 0. The image must hold width x height x bytes per pixel as given to Open.
  const size_t line = size_t{m_width} * m_bytesPerPixel;
  for (uint16_t y = 0; y < m_height; ++y) {
    std::memcpy(m_buffer.get() + (m_height - 1u - y) * line, image + y * line, line);
  }
  int32_t samples = 0;
  int32_t bytes = 0;
  const HRESULT written = AviCalls::Current().write(m_compressed, static_cast<int32_t>(m_frameIndex), 1,
                                                    m_buffer.get(), static_cast<int32_t>(m_imageSize), 0, &samples,
                                                    &bytes);
  // Success also requires that a sample and some bytes were reported as written.
  if (written != AVIERR_OK || samples < 1 || bytes < 1) {
    return Fail("Cannot compress image!", QV_RESULT_UNEXPECTED_EXCEPTION, __LINE__);
  }
  // Advances only after a successful write, so the image after a failed one takes the same index
  // and the movie gets no gap.
  ++m_frameIndex;
  return QV_RESULT_OK;
}

// Harmless when nothing is open. The frame index is left alone, so the count can still be read
// until the next Open resets it.
uint32_t QvVideoCompressor::Close() {
  m_buffer.reset();
  ReleaseStreams();
  m_open = false;
  return QV_RESULT_OK;
}

}  // namespace tavrel
