/*
 * Writes one video stream into a movie file through calls that build on each other: open the file,
 * make its stream, optionally put a compressing stream on top, set the format, then append frames.
 * The MovieWriter sits in the file object and is opened by AVIStreamSetFormat, under the name
 * stored at AVIFileOpen. A raw stream and a compressing one on it therefore share one writer and
 * one frame count. Each stream holds a reference to its file, so the writer lives until the
 * streams and the file handle are all released.
 */
#include "AviFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "CompressorList.h"
#include "MovieWriter.h"

namespace qv::avi {

// One file being written: its name, the stream's description and, once a
// stream has its format, the movie writer.
class AviFileObject {
 public:
  explicit AviFileObject(std::string name) : m_name(std::move(name)) {}
  void AddRef() { ++m_references; }
  uint32_t Release() {
    // The decremented value is read in the same atomic step, so exactly one caller sees zero and
    // deletes.
    const uint32_t left = --m_references;
    if (left == 0) delete this;
    return left;
  }

  std::string m_name;
  bool m_hasStream = false;
  MovieWriter m_writer;

 private:
  std::atomic<uint32_t> m_references{1};
};

// A stream of a file: the raw one (uncompressed frames) or a compressing one
// on top of it.
class AviStreamObject {
 public:
  // The new stream takes its own references, so the caller may release the file and the source
  // handle straight away and still write through this stream.
  AviStreamObject(AviFileObject* file, AviStreamObject* source) : m_file(file), m_source(source) {
    m_file->AddRef();
    if (m_source != nullptr) m_source->AddRef();
  }
  void AddRef() { ++m_references; }
  uint32_t Release() {
    const uint32_t left = --m_references;
    if (left == 0) {
      // The pointers are copied out first because the members are gone after delete this. The
      // source then drops its own reference to the file, and this stream's file reference goes
      // last.
      AviStreamObject* source = m_source;
      AviFileObject* file = m_file;
      delete this;
      if (source != nullptr) source->Release();
      file->Release();
    }
    return left;
  }

  AviFileObject* m_file;
  AviStreamObject* m_source;
  AVISTREAMINFO m_info{};
  FOURCC m_handler = kHandlerDIB;
  int32_t m_quality = -1;
  int32_t m_keyFrameEvery = 0;
  bool m_formatSet = false;

 private:
  std::atomic<uint32_t> m_references{1};
};

namespace {

std::atomic<int> g_initialised{0};

HRESULT FromWriterResult(int result) {
  switch (result) {
    case kAviOk: return AVIERR_OK;
    case kAviNoCompressor: return AVIERR_NOCOMPRESSOR;
    case kAviFormatRefused: return AVIERR_UNSUPPORTED;
    case kAviCannotCreate: return AVIERR_FILEOPEN;
    case kAviNoRoom:
    case kAviWriteFailed: return AVIERR_FILEWRITE;
    case kAviOutOfMemory: return AVIERR_MEMORY;
    case kAviEncodeFailed: return AVIERR_CANTCOMPRESS;
    default: return AVIERR_BADPARAM;
  }
}

// The quality of a record: -1 (or anything outside 0..10000) the default.
int32_t QualityOf(uint32_t quality) {
  // Values above the signed range turn negative here, so 0xFFFFFFFF becomes -1, and 10001 is out
  // of range and becomes -1 too.
  const int32_t value = static_cast<int32_t>(quality);
  return value >= 0 && value <= 10000 ? value : -1;
}

bool ReadHeader(const void* format, int32_t size, BITMAPINFOHEADER& header) {
  // The size is checked before the copy so that nothing is read past the caller's buffer; memcpy
  // also copes with a buffer that is not aligned.
  if (format == nullptr || size < static_cast<int32_t>(sizeof(BITMAPINFOHEADER))) return false;
  std::memcpy(&header, format, sizeof header);
  // The header may be longer than 40 bytes but must lie within the given size, since a palette is
  // looked for right after it. A negative height (rows top down) is refused, which also keeps the
  // later division by the height valid.
  return header.biSize >= sizeof(BITMAPINFOHEADER) && header.biSize <= static_cast<uint32_t>(size) &&
         header.biCompression == BI_RGB && header.biWidth > 0 && header.biHeight > 0;
}

MovieFormat FormatOf(const AviStreamObject& stream, const BITMAPINFOHEADER& header) {
  // Rate, scale and name were given to the raw stream, and a compressing stream's own m_info stays
  // empty. Handler, quality and key frames come from the stream whose format is being set.
  const AviStreamObject& raw = stream.m_source != nullptr ? *stream.m_source : stream;
  MovieFormat format;
  format.width = header.biWidth;
  format.height = header.biHeight;
  format.bitsPerPixel = header.biBitCount;
  format.rate = raw.m_info.dwRate;
  format.scale = raw.m_info.dwScale;
  format.handler = stream.m_handler;
  format.quality = stream.m_quality;
  if (stream.m_keyFrameEvery > 0) format.keyFrameEvery = stream.m_keyFrameEvery;
  // A name that fills all 64 bytes has no terminator, so the length is bounded by the array.
  format.streamName.assign(raw.m_info.szName, strnlen(raw.m_info.szName, sizeof raw.m_info.szName));
  return format;
}

}  // namespace

void AVIFileInit() { ++g_initialised; }

void AVIFileExit() {
  int count = g_initialised.load();
  // A failed exchange reloads count, and the loop stops at zero, so an exit without a matching
  // init cannot push the counter below it.
  while (count > 0 && !g_initialised.compare_exchange_weak(count, count - 1)) {
  }
}

HRESULT AVIFileOpen(PAVIFILE* file, const char* name, uint32_t mode, const void*) {
  if (file == nullptr) return AVIERR_BADPARAM;
  *file = nullptr;
  if (name == nullptr || *name == '\0') return AVIERR_BADPARAM;
  if ((mode & OF_CREATE) == 0 || (mode & OF_WRITE) == 0) return AVIERR_UNSUPPORTED;  // files are only written
  // Creating the file here reports a bad path or missing rights at once. The descriptor is not
  // kept, as the writer is handed the name later.
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return AVIERR_FILEOPEN;
  ::close(fd);
  *file = new AviFileObject(name);
  return AVIERR_OK;
}

HRESULT AVIFileCreateStream(PAVIFILE file, PAVISTREAM* stream, const AVISTREAMINFO* info) {
  if (stream == nullptr) return AVIERR_BADPARAM;
  *stream = nullptr;
  if (file == nullptr || info == nullptr) return AVIERR_BADPARAM;
  // m_hasStream is never cleared, so a file takes no second stream even after its first one was
  // released.
  if (info->fccType != streamtypeVIDEO || file->m_hasStream) return AVIERR_UNSUPPORTED;
  if (info->dwRate == 0 || info->dwScale == 0) return AVIERR_BADPARAM;
  auto* made = new AviStreamObject(file, nullptr);
  made->m_info = *info;
  made->m_quality = QualityOf(info->dwQuality);
  file->m_hasStream = true;
  *stream = made;
  return AVIERR_OK;
}

HRESULT AVIMakeCompressedStream(PAVISTREAM* compressed, PAVISTREAM source, const AVICOMPRESSOPTIONS* options,
                                const void*) {
  if (compressed == nullptr) return AVIERR_BADPARAM;
  *compressed = nullptr;
  // A source that has a source itself is already compressing; streams stack one level deep.
  if (source == nullptr || options == nullptr || source->m_source != nullptr) return AVIERR_BADPARAM;
  if (FindCompressor(options->fccHandler) == nullptr) return AVIERR_NOCOMPRESSOR;
  // The deleter calls Release, so the early returns below also give back the references taken on
  // the file and the source.
  auto made = std::unique_ptr<AviStreamObject, void (*)(AviStreamObject*)>(
      new AviStreamObject(source->m_file, source), [](AviStreamObject* s) { s->Release(); });
  made->m_handler = options->fccHandler;
  made->m_quality = QualityOf(options->dwQuality);
  // An interval of 0 is ignored by FormatOf, which then leaves the key frame default of
  // MovieFormat in place.
  if ((options->dwFlags & AVICOMPRESSF_KEYFRAMES) != 0) made->m_keyFrameEvery = static_cast<int32_t>(options->dwKeyFrameEvery);
  if (options->lpFormat != nullptr) {
    BITMAPINFOHEADER header;
    if (!ReadHeader(options->lpFormat, static_cast<int32_t>(options->cbFormat), header)) return AVIERR_BADFORMAT;
    // Any refusal becomes AVIERR_UNSUPPORTED here, while AVIStreamSetFormat passes on the
    // translated reason.
    if (MovieWriter::Check(FormatOf(*made, header)) != kAviOk) return AVIERR_UNSUPPORTED;
  }
  *compressed = made.release();
  return AVIERR_OK;
}

HRESULT AVIStreamSetFormat(PAVISTREAM stream, int32_t position, const void* format, int32_t size) {
  if (stream == nullptr) return AVIERR_BADPARAM;
  // m_formatSet covers this stream; the writer check covers the other stream of the same file
  // having set its format first.
  if (position != 0 || stream->m_formatSet || stream->m_file->m_writer.IsOpen()) return AVIERR_UNSUPPORTED;
  BITMAPINFOHEADER header;
  if (!ReadHeader(format, size, header)) return AVIERR_BADFORMAT;
  MovieFormat movie = FormatOf(*stream, header);
  // A full palette is 256 entries of 4 bytes, so with a 40-byte header the caller must pass at
  // least 1064 bytes. With fewer the format is still accepted, but without a palette.
  if (header.biBitCount == 8 && size >= static_cast<int32_t>(header.biSize + 1024)) {
    movie.hasPalette = true;
    std::memcpy(movie.palette.data(), static_cast<const uint8_t*>(format) + header.biSize, 1024);
  }
  const int checked = MovieWriter::Check(movie);
  if (checked != kAviOk) return FromWriterResult(checked);
  const int opened = stream->m_file->m_writer.Open(stream->m_file->m_name, movie);
  if (opened != kAviOk) return FromWriterResult(opened);
  // Set after the writer has opened, so a refused format leaves the stream ready for another try.
  stream->m_formatSet = true;
  return AVIERR_OK;
}

HRESULT AVIStreamWrite(PAVISTREAM stream, int32_t start, int32_t samples, const void* buffer, int32_t bytes,
                       uint32_t, int32_t* samplesWritten, int32_t* bytesWritten) {
  if (samplesWritten != nullptr) *samplesWritten = 0;
  if (bytesWritten != nullptr) *bytesWritten = 0;
  if (stream == nullptr || buffer == nullptr || samples <= 0 || bytes <= 0) return AVIERR_BADPARAM;
  MovieWriter& writer = stream->m_file->m_writer;
  if (!stream->m_formatSet || !writer.IsOpen()) return AVIERR_BADHANDLE;
  // Frames can only be appended: after 10 frames start must be 10, with no gaps and no rewriting.
  if (start != writer.FramesWritten() || bytes % samples != 0) return AVIERR_BADPARAM;
  const int32_t frameBytes = bytes / samples;
  const int32_t height = writer.Format().height;
  if (frameBytes % height != 0) return AVIERR_BADSIZE;
  // The row length follows from the sizes: 2 frames in 460800 bytes at height 240 give 230400
  // bytes a frame and a stride of 960, which is 320 pixels of 3 bytes.
  const ptrdiff_t stride = frameBytes / height;
  const auto* data = static_cast<const uint8_t*>(buffer);
  int32_t done = 0;
  for (; done < samples; ++done) {
    const int written = writer.Write(data + static_cast<ptrdiff_t>(done) * frameBytes, stride);
    if (written != kAviOk) {
      // An error on the first frame is returned as such. A later one ends the loop with AVIERR_OK
      // and smaller counts, so callers must compare samplesWritten with what they passed.
      if (done == 0) return FromWriterResult(written);
      break;
    }
  }
  if (samplesWritten != nullptr) *samplesWritten = done;
  if (bytesWritten != nullptr) *bytesWritten = done * frameBytes;
  return AVIERR_OK;
}

uint32_t AVIStreamRelease(PAVISTREAM stream) { return stream != nullptr ? stream->Release() : 0; }

uint32_t AVIFileRelease(PAVIFILE file) { return file != nullptr ? file->Release() : 0; }

}  // namespace qv::avi
