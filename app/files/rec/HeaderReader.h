#pragma once

#include <cstdint>
#include <string>

#include "rec/RawHeader.h"

// Reading a raw sequence file's header: the text header through a copy in
// the data folder ("RecDataHeader.tmp", left there), read as an ini file
// with the defaults of each key; the binary header of older files; the
// choice between the two. Header values come from outside files and are
// bounded before they size anything. User-interface thread only; the copy
// lets the message loop run after each record.
namespace DeclaretionsMod {

constexpr const char* HEADER_COPY_FILE = "RecDataHeader.tmp";
constexpr int32_t MAX_HEADER_RECORDS = 10000;

// Reads the text header into gudtRawHeaderRead: 0, -10 (record 1 holds no
// "RAWHEADER": nothing copied, every key takes its default) or -20 (no "End
// of header" within 10000 records). Sets the gamma of the .rec frame source.
int32_t ReadRecHeader(const std::string& fileName);

// The binary header of an older file, checked: result 0, or -1 with an
// empty header (no sequences, geometry and frame rate 0).
RawHeader ReadBinaryRecHeader(const std::string& fileName, int32_t& result);

// Chooses the header of a file opened for reading: the text header when it
// was read (0 or -20) and is of version 1.0001 or later, else the binary
// one when that is usable; RawHeader keeps its contents when neither is.
// Returns the result of the header taken; `framesInFile` is the sum of the
// text header's sequences when it was read, else 0 (0 too for a sum below
// 1). A sum past the 32-bit frame count is a damaged header: its geometry
// and sequence count become 0 (the reader's road for a header without a
// frame geometry), `framesInFile` is 0, and when it is the header taken the
// result is -1.
int32_t ChooseRecHeader(const std::string& fileName, int32_t& framesInFile);

}  // namespace DeclaretionsMod
