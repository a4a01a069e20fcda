/*
 * Turns calls on a caller's options record into AVI files and compressor settings. The record
 * holds just a number, while its writer lives in a table under one mutex: opening puts the writer
 * in, writing a frame looks it up, and closing or freeing takes it out and finishes the file.
 * Compressor fields come from the choice window or an options file and are read when a file is
 * opened, so a later change does not reach a file already open. Exceptions are turned into result
 * codes before they can reach the C caller.
 */
#include "Avi2Lib.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "AviResult.h"
#include "CompressorChoice.h"
#include "CompressorList.h"
#include "MovieWriter.h"
#include "Profile.h"
#include "TextCodec.h"

using namespace qv::avi;

namespace {

// The options file: one section, the compressor's code in quotes (it may end
// in a blank), its quality and key-frame interval.
constexpr char kOptionsSection[] = "Compressor";
constexpr char kHandlerKey[] = "Handler";
constexpr char kQualityKey[] = "Quality";
constexpr char kKeyFramesKey[] = "KeyFrames";
constexpr int32_t kDefaultKeyFrames = 15;
constexpr int32_t kCancelled = -11;
constexpr int32_t kNoOptions = -12;

// The files open, by the handle kept in their record.
std::mutex g_mutex;
// Callers hold g_mutex while they use the returned table.
std::map<int32_t, std::unique_ptr<MovieWriter>>& Writers() {
  static std::map<int32_t, std::unique_ptr<MovieWriter>> writers;
  return writers;
}
// Starts at 1 because 0 in a record means that no file is open.
int32_t g_nextHandle = 1;

// Takes the record's writer out of the table (null when it has none).
std::unique_ptr<MovieWriter> TakeWriter(AviWriterOptions& opt) {
  // The lock ends with this function. The caller closes the writer it receives afterwards, so
  // finishing a long file does not hold up other records.
  std::lock_guard<std::mutex> lock(g_mutex);
  auto found = Writers().find(opt.compressor.hWriter);
  // Cleared even when nothing is found, so a stale number cannot later match another record's
  // file.
  opt.compressor.hWriter = 0;
  if (found == Writers().end()) return nullptr;
  std::unique_ptr<MovieWriter> writer = std::move(found->second);
  Writers().erase(found);
  return writer;
}

std::string PathText(const char* name) { return qv::platform::Cp1252ToUtf8(name); }

// A record whose code is still zero is treated as uncompressed.
FOURCC HandlerOf(const AviWriterOptions& opt) {
  return opt.compressor.fccHandler != 0 ? opt.compressor.fccHandler : kHandlerDIB;
}

// Runs one body on a record that is not null. The two untyped arguments let bodies with different
// parameters share this one signature; each body casts them back to what its export passed in.
int32_t Guarded(int32_t (*body)(AviWriterOptions&, const void*, const void*), AviWriterOptions* opt,
                const void* a = nullptr, const void* b = nullptr) {
  if (opt == nullptr) return kAviBadArgument;
  try {
    return body(*opt, a, b);
  } catch (const std::bad_alloc&) {
    return kAviOutOfMemory;
  } catch (...) {
    return kAviBadArgument;
  }
}

int32_t OpenFile(AviWriterOptions& opt, const void* nameArgument, const void*) {
  const char* name = static_cast<const char*>(nameArgument);
  // The previous file is finished before the new arguments are checked, so even a refused open
  // leaves the record without an open file.
  if (std::unique_ptr<MovieWriter> previous = TakeWriter(opt)) previous->Close();
  if (name == nullptr || *name == '\0' || opt.recordKind != kAviRecordKind) return kAviBadArgument;
  MovieFormat format;
  format.width = opt.bi.biWidth;
  format.height = opt.bi.biHeight;
  format.bitsPerPixel = opt.bi.biBitCount;
  format.hasPalette = true;
  std::copy(std::begin(opt.palette), std::end(opt.palette), format.palette.begin());
  if (opt.framesPerSecond <= 0) return kAviBadArgument;
  // Whole frame rates only: 25 becomes 25 / 1.
  format.rate = static_cast<uint32_t>(opt.framesPerSecond);
  format.scale = 1;
  format.handler = HandlerOf(opt);
  // A negative quality becomes 0 here and so does not select the encoder's default, which
  // MovieFormat ties to values below 0.
  format.quality = std::clamp(opt.compressor.lQ, 0, 10000);
  format.keyFrameEvery = opt.compressor.lKey > 0 ? opt.compressor.lKey : kDefaultKeyFrames;
  auto writer = std::make_unique<MovieWriter>();
  const int opened = writer->Open(PathText(name), format);
  if (opened != kAviOk) return opened;
  // Locked only after the file is created, so slow file work blocks nobody and a writer that
  // failed to open never enters the table.
  std::lock_guard<std::mutex> lock(g_mutex);
  const int32_t handle = g_nextHandle++;
  if (g_nextHandle <= 0) g_nextHandle = 1;
  Writers()[handle] = std::move(writer);
  opt.compressor.hWriter = handle;
  return kAviOk;
}

int32_t WriteFrame(AviWriterOptions& opt, const void* imageArgument, const void*) {
  const auto* image = static_cast<const AviImageDescriptor*>(imageArgument);
  // Held until the frame is written: another thread cannot take this writer out of the table and
  // destroy it meanwhile. Frames of different records are therefore written one after another.
  std::lock_guard<std::mutex> lock(g_mutex);
  auto found = Writers().find(opt.compressor.hWriter);
  if (found == Writers().end()) return kAviNotOpen;
  MovieWriter& writer = *found->second;
  const MovieFormat& format = writer.Format();
  if (image == nullptr || image->pixels == nullptr || image->bitsPerPixel != format.bitsPerPixel)
    return kAviFrameMismatch;
  const int64_t bytesPerPixel = format.bitsPerPixel / 8;
  // Rows may be longer than their pixels, but not shorter: 3 pixels of 24 bits need 9 bytes, so a
  // row padded to 12 passes and one of 8 is refused.
  if (image->width <= 0 || image->fullHeight <= 0 ||
      static_cast<int64_t>(image->bytesPerRow) < image->width * bytesPerPixel)
    return kAviFrameMismatch;
  // Kept in 64 bits so that the sums below cannot overflow. Without the crop flag the region
  // starts at the bottom left corner.
  int64_t left = 0;
  int64_t below = 0;
  if (opt.cropFlag != 0) {
    left = opt.cropLeft;
    below = opt.cropRowsBelow;
  }
  if (left < 0 || below < 0 || left + format.width > image->width || below + format.height > image->fullHeight)
    return kAviFrameMismatch;
  // For 8-bit rows of 1280 bytes, 17 rows below and column 32 give byte 17 * 1280 + 32 = 21792.
  const uint8_t* first = image->pixels + below * image->bytesPerRow + left * bytesPerPixel;
  ptrdiff_t stride = image->bytesPerRow;
  if (opt.orientation != 0) {
    // Mirrored: the region's top row is written first.
    first += static_cast<ptrdiff_t>(format.height - 1) * stride;
    // With 48 rows the start has moved up 47 rows, and the negative stride leads back down to the
    // region's bottom row.
    stride = -stride;
  }
  return writer.Write(first, stride);
}

// The handle is gone whatever the writer's Close returns, so a second call finds nothing and
// succeeds.
int32_t CloseFile(AviWriterOptions& opt, const void*, const void*) {
  std::unique_ptr<MovieWriter> writer = TakeWriter(opt);
  return writer ? writer->Close() : kAviOk;
}

int32_t SetOptions(AviWriterOptions& opt, const void* window, const void*) {
  // The window works on this copy, so a cancelled choice leaves the record as it was.
  CompressorChoiceContext context;
  context.compressors = &Compressors();
  context.handler = opt.compressor.fccHandler;
  context.quality = std::clamp(opt.compressor.lQ, 0, 10000);
  if (!RunCompressorChoice(context, const_cast<void*>(window))) return kCancelled;
  opt.compressor.fccType = ICTYPE_VIDEO;
  opt.compressor.fccHandler = context.handler;
  opt.compressor.lQ = context.quality;
  if (opt.compressor.lKey <= 0) opt.compressor.lKey = kDefaultKeyFrames;
  return kAviOk;
}

// Checks each value before the first assignment to the record, so a refused file changes nothing
// in it.
int32_t LoadOptions(AviWriterOptions& opt, const void* nameArgument, const void*) {
  const char* name = static_cast<const char*>(nameArgument);
  if (name == nullptr || *name == '\0') return kAviBadArgument;
  const std::string file = PathText(name);
  const FOURCC handler = FourCCFromText(qv::platform::ReadProfileString(file, kOptionsSection, kHandlerKey, ""));
  if (handler == 0) return kNoOptions;
  if (FindCompressor(handler) == nullptr) return kAviNoCompressor;
  const std::string qualityText = qv::platform::ReadProfileString(file, kOptionsSection, kQualityKey, "");
  // Digits only, at most five, keeps std::stoi from throwing: the largest text, 99999, fits and is
  // then refused by the range check.
  if (qualityText.empty() || qualityText.find_first_not_of("0123456789") != std::string::npos ||
      qualityText.size() > 5)
    return kNoOptions;
  const int32_t quality = std::stoi(qualityText);
  if (quality > 10000) return kNoOptions;
  const int32_t keyFrames = qv::platform::ReadProfileInt(file, kOptionsSection, kKeyFramesKey, kDefaultKeyFrames);
  opt.compressor.fccType = ICTYPE_VIDEO;
  opt.compressor.fccHandler = handler;
  opt.compressor.lQ = quality;
  opt.compressor.lKey = keyFrames > 0 ? keyFrames : kDefaultKeyFrames;
  return kAviOk;
}

int32_t SaveOptions(AviWriterOptions& opt, const void* nameArgument, const void*) {
  const char* name = static_cast<const char*>(nameArgument);
  if (name == nullptr || *name == '\0') return kAviBadArgument;
  if (opt.compressor.fccHandler == 0) return kAviNoCompressor;
  const std::string file = PathText(name);
  const std::string handler = "\"" + FourCCText(opt.compressor.fccHandler) + "\"";
  const int32_t keyFrames = opt.compressor.lKey > 0 ? opt.compressor.lKey : kDefaultKeyFrames;
  // Stops at the first key that cannot be written; keys before it stay in the file.
  const bool written =
      qv::platform::WriteProfileString(file, kOptionsSection, kHandlerKey, handler) &&
      qv::platform::WriteProfileString(file, kOptionsSection, kQualityKey,
                                       std::to_string(std::clamp(opt.compressor.lQ, 0, 10000))) &&
      qv::platform::WriteProfileString(file, kOptionsSection, kKeyFramesKey, std::to_string(keyFrames));
  return written ? kAviOk : kAviWriteFailed;
}

// Sets the two block pointers to null without freeing what they point to; that memory stays the
// caller's.
int32_t FreeOptions(AviWriterOptions& opt, const void*, const void*) {
  if (std::unique_ptr<MovieWriter> writer = TakeWriter(opt)) writer->Close();
  opt.compressor.lpState = nullptr;
  opt.compressor.cbState = 0;
  opt.compression.lpFormat = nullptr;
  opt.compression.cbFormat = 0;
  return kAviOk;
}

}  // namespace

extern "C" {

int32_t AVIOpenFile(const char* fileName, AviWriterOptions* opt) { return Guarded(OpenFile, opt, fileName); }
int32_t AVIWriteDIB2(AviWriterOptions* opt, const AviImageDescriptor* image) {
  return Guarded(WriteFrame, opt, image);
}
int32_t AVICloseFile(AviWriterOptions* opt) { return Guarded(CloseFile, opt); }
int32_t AVISetOptions(AviWriterOptions* opt, void* window, int32_t) { return Guarded(SetOptions, opt, window); }
int32_t AVILoadOptionsFile(AviWriterOptions* opt, const char* fileName) {
  return Guarded(LoadOptions, opt, fileName);
}
int32_t AVISaveOptionsFile(AviWriterOptions* opt, const char* fileName) {
  return Guarded(SaveOptions, opt, fileName);
}
int32_t AVIFreeOptions(AviWriterOptions* opt) { return Guarded(FreeOptions, opt); }

int32_t GetCODECLongName(AviWriterOptions* opt, char* buffer, int32_t size) {
  if (opt == nullptr || buffer == nullptr || size <= 0) return kAviBadArgument;
  // Set first, so that an unknown compressor or a failed conversion leaves an empty text.
  buffer[0] = '\0';
  try {
    const CompressorInfo* info = FindCompressor(HandlerOf(*opt));
    if (info == nullptr) return kAviNoCompressor;
    const std::string text = qv::platform::Utf8ToCp1252(info->description);
    // The text has one byte per character by now, so the cut splits none. A size of 5 gives 4
    // characters and the zero; 256 still gives at most 63.
    const size_t length = std::min<size_t>({text.size(), 63, static_cast<size_t>(size) - 1});
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return kAviOk;
  } catch (...) {
    return kAviOutOfMemory;
  }
}

}
