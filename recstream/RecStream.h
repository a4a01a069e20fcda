#pragma once

// The flat interface of the record stream library: one writer per process
// (OpenN .. CloseN), a record reader with one cached buffer, and the frame
// repacking of the frame display. Results are 0 or a count on success and
// negative codes on failure; addresses are pointer-sized.

#include <stdint.h>

#include "QvExport.h"

#ifdef __cplusplus
extern "C" {
#endif

QV_EXPORT int32_t GetVersionN(void);
// Returns the file system's free space in hundredths of a GiB (0 when it
// cannot be read) or a negative code. startRecord and recordSize have no effect.
QV_EXPORT int32_t OpenN(const char* fileName, int32_t startRecord, int32_t recordSize, int32_t disposition);
// Queues a copy of the block, retrying every 10 ms for about 5 s while the
// ring is full; after 501 failed retries the last code minus 1000.
QV_EXPORT int32_t WriteN(const void* block, uint32_t frameSize, uint32_t length);
// Stamps the frame counter into the block's first two bytes and queues it once.
QV_EXPORT int32_t WriteN_GenareteFrameCounter(int32_t ignored, void* block, uint32_t length);
// Free bytes of the ring after waiting the given milliseconds.
QV_EXPORT uint32_t GetWriteN(uint32_t milliseconds);
QV_EXPORT int32_t CloseN(void);
QV_EXPORT int32_t BuffersizeN(uint32_t bufferSize);
QV_EXPORT int32_t BuffersN(uint32_t bufferCount);
QV_EXPORT int32_t StartToWriteAtRecordN(int32_t record, int32_t recordSize);
QV_EXPORT int32_t SetEndOfFileN(void);
QV_EXPORT int32_t GetDiskValuesN(const char* path);

// Record 1 is the head area's start, record N >= 2 lies at 0x140000 +
// (N - 2) x recordSize. The buffer stays valid until the next reader call or
// RecStream_FreeRecord.
QV_EXPORT void* RecStream_GetRecord(const char* fileName, int32_t record, uint32_t recordSize);
QV_EXPORT void* RecStream_GetRecord_Bytes(const char* fileName, int32_t record, uint32_t recordSize,
                                          uint32_t byteCount);
// Cuts the file behind recordCount frames (0: the whole file, head
// included); 0, or -2 for a negative count (the file is left as it is).
QV_EXPORT int32_t RecStream_SetEOF_AtRecord(const char* fileName, int32_t recordCount, uint32_t recordSize);
QV_EXPORT int32_t RecStream_FreeRecord(void);
// How the last reader call went: 0 all bytes read; -4 the file could not be
// opened, -9 the record is not wholly in the file, -7 no memory. What could
// not be read is zero-filled.
QV_EXPORT int32_t RecStream_GetLastReadStatus(void);

QV_EXPORT int32_t SetScaleFactors(int32_t factor1, int32_t factor2, int32_t factor3, int32_t factor4);
QV_EXPORT int32_t GetScaleFactors(int32_t* factor1, int32_t* factor2, int32_t* factor3, int32_t* factor4);
QV_EXPORT int32_t SetScaleMode(uint32_t mode);
QV_EXPORT int32_t GetScaleMode(void);
QV_EXPORT int32_t Interpolate(void* source, void* destination, int32_t width, int32_t lines, int32_t guard);

#ifdef __cplusplus
}
#endif
