#pragma once

// The way to the compressor choice window: libQvAviDialogs.so, loaded by
// name beside this library on first use (never without Qt's widgets in the
// process), and its entry called with the compressor list.

#include <cstdint>
#include <vector>

#include "AviTypes.h"
#include "CompressorList.h"
#include "QvExport.h"

namespace qv::avi {

// What the window starts from and what it leaves on acceptance.
struct CompressorChoiceContext {
  const std::vector<CompressorInfo>* compressors = nullptr;
  FOURCC handler = 0;     // in: the current choice (0 none); out: the chosen one
  int32_t quality = 0;    // in and out: 0..10000
  const char* title = nullptr;  // UTF-8; null for the window's own title
};

// The window's entry: 0 when a compressor was chosen, else non-zero.
using CompressorChoiceEntry = int (*)(CompressorChoiceContext& context, void* owner);
inline constexpr const char kCompressorChoiceLibrary[] = "libQvAviDialogs.so";
inline constexpr const char kCompressorChoiceEntryName[] = "QvAviDialogsChooseCompressor";

// Runs the window; false when it was cancelled or cannot be shown.
QV_EXPORT bool RunCompressorChoice(CompressorChoiceContext& context, void* owner);

}  // namespace qv::avi
