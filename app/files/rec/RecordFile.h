#pragma once

#include <cstdint>
#include <string>

// The record-file procedures of the file functions over RecStream's flat
// interface (bound by name at first call): opening a raw sequence file for
// writing with its ring of buffers and empty head area, writing blocks with
// flow control, and the texts of the result codes. RecStream has one writer
// per process. User-interface thread only; the waits let the message loop
// run.
namespace DeclaretionsMod {

constexpr int32_t HEAD_AREA_SIZE = 0x140000;  // 1310720 bytes before frame 1
constexpr int32_t REC_BUFFER_SIZE = 0x40000;

// Opens `name` (any path form) for writing: 400 buffers of 0x40000 bytes
// (200 with "testraw"), halved after each failed open down to 100, then the
// head area of zero bytes. 0, or -1 when no open succeeded or the head area
// was refused (RecStream closed then).
int32_t OpenRSFile(const std::string& name);
// The system's reason ("No such file or directory", "Permission denied")
// why the last OpenRSFile could not make its file; empty when it could.
std::string OpenRSFileReason();

// Writes one block of `length` bytes; returns the frames of RawHeader's
// geometry that still fit into the ring once more than a fifth of it is free
// (waiting 0, 1, 2 ... ms between polls), -11111 after 4000 polls, or
// RecStream's own negative code when the block was refused.
int32_t WriteRS(const void* address, int32_t length);

// The text of a RecStream or record-file result code (language 1 German,
// else English) followed by ", Retcode = " and the code.
std::string RetcodeText(int32_t retcode, int16_t language);

// Lets the message loop run once (the application's wait service).
void YieldToMessageLoop();

}  // namespace DeclaretionsMod
