#pragma once

// The AVI file functions the configuration tool writes its movies with: a
// file made for writing, one video stream in it, a compressing stream on top
// of that, the frame format, then one frame per write; the file is finished
// when its last reference is released. Behind them one MovieWriter per file.
// Files and streams are reference counted; they hold no lock: their owner
// serialises the calls (it opens and closes, one thread writes in between).
// Names are UTF-8 paths. Results: AVIERR_OK or an AVIERR_ code.

#include <cstdint>

#include "AviTypes.h"
#include "QvExport.h"

namespace qv::avi {

class AviFileObject;
class AviStreamObject;
using PAVIFILE = AviFileObject*;
using PAVISTREAM = AviStreamObject*;

// Start and end of the library's use; counted, nothing else to set up.
QV_EXPORT void AVIFileInit();
QV_EXPORT void AVIFileExit();

// Makes the file for writing (mode OF_CREATE | OF_WRITE; an existing file is
// emptied at once). `handler` is ignored (no other file handlers).
QV_EXPORT HRESULT AVIFileOpen(PAVIFILE* file, const char* name, uint32_t mode, const void* handler);
// The file's one video stream ("vids"); its scale, rate and name are taken.
QV_EXPORT HRESULT AVIFileCreateStream(PAVIFILE file, PAVISTREAM* stream, const AVISTREAMINFO* info);
// A compressing stream on `source` with the options' handler, quality and key
// frames (AVICOMPRESSF_KEYFRAMES): AVIERR_NOCOMPRESSOR for a handler not in
// the compressor list, AVIERR_UNSUPPORTED when the options' format is one
// its encoder refuses.
QV_EXPORT HRESULT AVIMakeCompressedStream(PAVISTREAM* compressed, PAVISTREAM source,
                                          const AVICOMPRESSOPTIONS* options, const void* handler);
// The frame format of a stream (a BITMAPINFOHEADER, a palette may follow for
// 8 bits), at position 0 and once; writes the file's header.
QV_EXPORT HRESULT AVIStreamSetFormat(PAVISTREAM stream, int32_t position, const void* format, int32_t size);
// Appends `samples` frames of bytes / samples bytes each, bottom row first,
// at sample `start` (the next one). Reports the frames and the bytes taken;
// nothing on a failure.
QV_EXPORT HRESULT AVIStreamWrite(PAVISTREAM stream, int32_t start, int32_t samples, const void* buffer,
                                 int32_t bytes, uint32_t flags, int32_t* samplesWritten, int32_t* bytesWritten);
// Drop a reference; the count left.
QV_EXPORT uint32_t AVIStreamRelease(PAVISTREAM stream);
QV_EXPORT uint32_t AVIFileRelease(PAVIFILE file);

}  // namespace qv::avi
