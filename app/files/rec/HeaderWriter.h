#pragma once

#include <cstdint>
#include <string>

#include "rec/RecStreamState.h"

// Writing a raw sequence file's head area once RecStream has closed it: the
// state record at byte 4158 and the text header from byte 0, 32-byte records
// of key=value items in Windows-1252 that read as an ini file.
// User-interface thread only.
namespace DeclaretionsMod {

constexpr int32_t HEADER_RECORD_LENGTH = 32;

// Writes the state record and the text header of RawHeader (and of the
// camera's state) into the file; failures are logged.
void WriteHeader_struct(const RecStreamState& state, const std::string& fileName);

// Writes one item of `recordsPerItem` records at `record` (counted from 1)
// of the open file `fd` and advances `record` past it. 0, or -1 when the
// value has no Windows-1252 form or the file refused a record (logged;
// `record` is then back at the item's first record).
int32_t WriteNextAsciiHeaderParameter(const std::string& key, const std::string& value, int fd, int32_t& record,
                                      int32_t recordsPerItem);

// A number as the text header writes it: whole numbers as plain decimal
// text, others as their shortest decimal text with "." as the separator.
std::string HeaderNumber(double value);

}  // namespace DeclaretionsMod
