#pragma once

// libAVI2LIB.so: the AVI writer library the main application binds by name.
// Eight functions over an AviWriterOptions record; every result is 0 for
// success or a negative code (AviResult.h). File names are zero-terminated
// Windows-1252 texts. A record has at most one file open; the library keeps
// it in a table under a lock, so records of several threads do not meet.

#include <cstdint>

#include "AviWriterOptions.h"
#include "QvExport.h"

extern "C" {

// Creates the AVI with the frame format, palette, frame rate and compressor
// of the record (a file open for the record before is finished first).
QV_EXPORT int32_t AVIOpenFile(const char* fileName, qv::avi::AviWriterOptions* opt);
// Appends the frame described: the crop of the record (left, rows below) or
// else the bottom biHeight rows from column 0, mirrored top to bottom when
// the orientation flag is set.
QV_EXPORT int32_t AVIWriteDIB2(qv::avi::AviWriterOptions* opt, const qv::avi::AviImageDescriptor* image);
// Finishes and closes the record's file; nothing without one.
QV_EXPORT int32_t AVICloseFile(qv::avi::AviWriterOptions* opt);
// The compressor choice window, modal over `window`: 0 when a compressor was
// chosen (its code and quality are then in the record), negative when
// cancelled or when no window can be shown.
QV_EXPORT int32_t AVISetOptions(qv::avi::AviWriterOptions* opt, void* window, int32_t flags);
// The compressor options of a file: 0 only when it names a listed compressor
// with a valid quality (then in the record).
QV_EXPORT int32_t AVILoadOptionsFile(qv::avi::AviWriterOptions* opt, const char* fileName);
QV_EXPORT int32_t AVISaveOptionsFile(qv::avi::AviWriterOptions* opt, const char* fileName);
// Releases what the library holds for the record (a file still open is
// finished).
QV_EXPORT int32_t AVIFreeOptions(qv::avi::AviWriterOptions* opt);
// The chosen compressor's description into `buffer`: at most 63 characters
// (and size - 1) and a zero.
QV_EXPORT int32_t GetCODECLongName(qv::avi::AviWriterOptions* opt, char* buffer, int32_t size);

}
