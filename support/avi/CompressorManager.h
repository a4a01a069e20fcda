#pragma once

// The compressor manager's calls as the configuration tool makes them, over
// the compressor list: a compressor opened by type and handler code, its
// information, the query whether it takes an input format, and the choice
// window. Handles are checked against the ones open, so a stale or foreign
// handle is refused, never followed. Locked inside (one process-wide table).

#include <cstdint>

#include "AviTypes.h"
#include "QvExport.h"

namespace qv::avi {

// A compressor of the list (type ICTYPE_VIDEO); null for an unknown handler.
QV_EXPORT HIC ICOpen(FOURCC type, FOURCC handler, uint32_t mode);
// ICERR_OK, or ICERR_BADHANDLE for a handle not open.
QV_EXPORT intptr_t ICClose(HIC compressor);
// Fills `info` (at most `size` bytes of it); the bytes filled, 0 for a bad
// handle.
QV_EXPORT intptr_t ICGetInfo(HIC compressor, ICINFO* info, uint32_t size);
// ICM_COMPRESS_QUERY: param1 the input BITMAPINFOHEADER (a size field of 40
// or more), param2 the output format (ignored). ICERR_OK when the
// compressor's encoder takes the format, else ICERR_BADFORMAT; other
// messages ICERR_UNSUPPORTED.
QV_EXPORT intptr_t ICSendMessage(HIC compressor, uint32_t message, uintptr_t param1, uintptr_t param2);
// The compressor choice window, modal over `owner`, starting at `choice`'s
// handler and quality. True when a compressor was chosen: `choice` then
// holds its type, handler, quality and a compressor handle opened for it (a
// handle it held before is closed). False when cancelled, or when no window
// can be shown (no window library, no QApplication); `choice` unchanged.
QV_EXPORT bool ICCompressorChoose(void* owner, uint32_t flags, const void* inputFormat, void* previewData,
                                  COMPVARS* choice, const char* title);

}  // namespace qv::avi
