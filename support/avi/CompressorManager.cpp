/*
 * Hands out handles for entries of the compressor list and answers queries about them. A handle is
 * the address of a Compressor made by ICOpen and kept in a process-wide set under g_mutex;
 * ICGetInfo and ICSendMessage go through InfoOf, which looks the pointer up there before reading
 * through it. Format queries end in MovieWriter::Check, and ICCompressorChoose swaps the caller's
 * handle by way of ICOpen and ICClose.
 */
#include "CompressorManager.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#include "CompressorChoice.h"
#include "CompressorList.h"
#include "MovieWriter.h"

namespace qv::avi {

// An open compressor: the list entry it stands for.
class Compressor {
 public:
  Compressor(const CompressorInfo& info, uint32_t mode) : m_info(info), m_mode(mode) {}
  // A reference to the list's own entry, which therefore has to outlive the handle.
  const CompressorInfo& m_info;
  uint32_t m_mode;
};

namespace {

std::mutex g_mutex;
std::set<Compressor*>& OpenCompressors() {
  static std::set<Compressor*> open;
  return open;
}

// The list entry of an open handle; null for a handle not open.
const CompressorInfo* InfoOf(HIC compressor) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // The result points at the list's entry, not into the Compressor, so it stays usable after the
  // lock is released even if another thread closes the handle.
  return OpenCompressors().count(compressor) != 0 ? &compressor->m_info : nullptr;
}

void Widen(const std::string& text, char16_t* out, size_t capacity) {
  const size_t length = std::min(text.size(), capacity - 1);
  // The unsigned char step prevents sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
  for (size_t i = 0; i < length; ++i) out[i] = static_cast<unsigned char>(text[i]);
  out[length] = 0;
}

}  // namespace

HIC ICOpen(FOURCC type, FOURCC handler, uint32_t mode) {
  if (type != ICTYPE_VIDEO) return nullptr;
  const CompressorInfo* info = FindCompressor(handler);
  if (info == nullptr) return nullptr;
  auto* compressor = new Compressor(*info, mode);
  std::lock_guard<std::mutex> lock(g_mutex);
  OpenCompressors().insert(compressor);
  return compressor;
}

intptr_t ICClose(HIC compressor) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Erased and deleted under one lock: of two closes of the same handle, one deletes it and the
  // other gets ICERR_BADHANDLE.
  if (OpenCompressors().erase(compressor) == 0) return ICERR_BADHANDLE;
  delete compressor;
  return ICERR_OK;
}

intptr_t ICGetInfo(HIC compressor, ICINFO* info, uint32_t size) {
  const CompressorInfo* entry = InfoOf(compressor);
  if (entry == nullptr || info == nullptr || size == 0) return 0;
  ICINFO filled;
  filled.dwSize = sizeof(ICINFO);
  filled.fccType = ICTYPE_VIDEO;
  filled.fccHandler = entry->handler;
  filled.dwVersion = 1;
  Widen(entry->encoder.empty() ? FourCCText(entry->handler) : entry->encoder, filled.szName, 16);
  Widen(entry->description, filled.szDescription, 128);
  // A smaller size gets just the leading bytes, while dwSize still tells the full length.
  const size_t copied = std::min<size_t>(size, sizeof(ICINFO));
  std::memcpy(info, &filled, copied);
  return static_cast<intptr_t>(copied);
}

intptr_t ICSendMessage(HIC compressor, uint32_t message, uintptr_t param1, uintptr_t) {
  const CompressorInfo* entry = InfoOf(compressor);
  if (entry == nullptr) return ICERR_BADHANDLE;
  if (message != ICM_COMPRESS_QUERY) return ICERR_UNSUPPORTED;
  if (param1 == 0) return ICERR_BADFORMAT;
  BITMAPINFOHEADER header;
  std::memcpy(&header, reinterpret_cast<const void*>(param1), sizeof header);
  // A negative height, which marks a top-down bitmap, is refused too.
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biCompression != BI_RGB ||
      header.biWidth <= 0 || header.biHeight <= 0)
    return ICERR_BADFORMAT;
  MovieFormat format;
  format.width = header.biWidth;
  format.height = header.biHeight;
  format.bitsPerPixel = header.biBitCount;
  format.handler = entry->handler;
  return MovieWriter::Check(format) == kAviOk ? ICERR_OK : ICERR_BADFORMAT;
}

bool ICCompressorChoose(void* owner, uint32_t, const void*, void*, COMPVARS* choice, const char* title) {
  if (choice == nullptr) return false;
  CompressorChoiceContext context;
  context.compressors = &Compressors();
  context.handler = choice->fccHandler;
  context.quality = std::clamp(choice->lQ, 0, 10000);
  context.title = title;
  if (!RunCompressorChoice(context, owner)) return false;
  // Opened before the old handle is closed, so that a failure leaves choice as it was.
  HIC opened = ICOpen(ICTYPE_VIDEO, context.handler, ICMODE_COMPRESS);
  if (opened == nullptr) return false;
  if (choice->hic != nullptr) ICClose(choice->hic);
  choice->hic = opened;
  choice->fccType = ICTYPE_VIDEO;
  choice->fccHandler = context.handler;
  choice->lQ = context.quality;
  choice->dwFlags |= ICMF_COMPVARS_VALID;
  return true;
}

}  // namespace qv::avi
