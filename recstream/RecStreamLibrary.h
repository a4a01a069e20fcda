#pragma once

#include <cstdint>

class CRecStream;
class RecordReader;
class FrameRepacker;

#include "QvExport.h"

// The library's one writer, reader and repacker, which the flat functions
// work on (reachable by white-box tests through the object library; the
// writer also by the recording benchmark, which waits for its ring).
QV_EXPORT CRecStream& RecStreamWriter();
RecordReader& RecStreamReader();
FrameRepacker& RecStreamRepacker();

// WriteN's retries: the wait between two tries (10 ms) and their number (501).
void SetWriteNRetries(uint32_t waitMilliseconds, uint32_t retries);
