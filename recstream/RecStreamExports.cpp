/*
 * Maps the flat C interface onto one process-wide writer, reader and repacker. Most calls forward
 * directly; the write calls add retries, counter stamping and short sleeps, and keep the last free
 * space in an atomic. Opening a file restarts the frame counter and turns the disk's free space
 * into the result. The counter, disk values and retry settings are plain variables without a lock,
 * so calls that use them must not overlap.
 */
#include <algorithm>
#include <atomic>
#include <cstring>

#include "CRecStream.h"
#include "Clock.h"
#include "FrameRepacker.h"
#include "RecDebugOutput.h"
#include "RecStream.h"
#include "RecStreamLibrary.h"
#include "RecordReader.h"

namespace {

// 1073741824 / 100 with the fraction dropped.
constexpr uint64_t kHundredthGiB = 10737418;

// Built when the library is loaded; the writer's destructor closes an open
// file when it is unloaded.
CRecStream g_writer;
RecordReader g_reader;
FrameRepacker g_repacker;

int32_t g_frameCounter = 0;
// The free space last seen: WriteN sets it on the writing thread while
// another thread of the caller may poll GetWriteN.
std::atomic<uint32_t> g_lastFreeSpace{0};
RecDiskInfo g_disk;
uint32_t g_retryWaitMs = 10;
uint32_t g_retries = 501;

// Reads the disk values of path into the writer and the library; the total
// free bytes in hundredths of a GiB, or -1 when they cannot be read.
int64_t ReadDiskValues(const char* path) {
  if (g_writer.GetDiskValues(path) == 0) {
    return -1;
  }
  g_disk = g_writer.DiskValues();
  // Capped so that the callers' casts to int32_t cannot turn negative and look like an error. 500
  // GiB free gives 50000.
  return static_cast<int64_t>(std::min<uint64_t>(g_disk.totalFreeBytes / kHundredthGiB, INT32_MAX));
}

// Low byte first on any host, for the trace line in WriteN. Bytes 01 02 alone give 513; a null
// block gives 0.
uint32_t FirstWord(const void* block, uint32_t length) {
  uint32_t word = 0;
  if (block != nullptr) {
    const uint8_t* p = static_cast<const uint8_t*>(block);
    for (uint32_t i = 0; i < std::min<uint32_t>(length, 4); ++i) {
      word |= static_cast<uint32_t>(p[i]) << (8 * i);
    }
  }
  return word;
}

// Queues the block once; free receives the free space the write found,
// which is also kept.
int32_t WriteKeepingFreeSpace(const void* block, uint32_t length, uint32_t& free) {
  // Preloaded so that a write which leaves free alone stores the previous value back instead of
  // zero.
  free = g_lastFreeSpace.load();
  const int32_t result = g_writer.Write(block, length, &free, 0, 0, -1);
  g_lastFreeSpace.store(free);
  return result;
}

}  // namespace

CRecStream& RecStreamWriter() { return g_writer; }
RecordReader& RecStreamReader() { return g_reader; }
FrameRepacker& RecStreamRepacker() { return g_repacker; }

// With 0 retries, WriteN gives up after its first attempt but still lowers the code by 1000.
void SetWriteNRetries(uint32_t waitMilliseconds, uint32_t retries) {
  g_retryWaitMs = waitMilliseconds;
  g_retries = retries;
}

extern "C" {

int32_t GetVersionN(void) { return CRecStream::kVersion; }

int32_t OpenN(const char* fileName, int32_t, int32_t, int32_t disposition) {
  g_frameCounter = 0;
  int32_t result = g_writer.Open(fileName, disposition, nullptr, 0);
  if (result != 0) {
    return result;
  }
  int64_t free = ReadDiskValues(fileName);
  // The file is open at this point, so unreadable disk values give 0; a negative result would read
  // as a failed open.
  return free < 0 ? 0 : static_cast<int32_t>(free);
}

int32_t WriteN(const void* block, uint32_t frameSize, uint32_t length) {
  uint32_t free = 0;
  int32_t result = WriteKeepingFreeSpace(block, length, free);
  // On the first attempt this code skips the retry loop and comes back unchanged, after a fixed
  // pause that g_retryWaitMs does not affect.
  if (result == -11) {
    qv::platform::SleepMilliseconds(10);
    return result;
  }
  if (result >= 0) {
    return result;
  }
  // The first attempt is not counted: 501 retries mean up to 502 writes. Inside the loop every
  // negative code is retried, -11 included.
  for (uint32_t retry = 1; retry <= g_retries; ++retry) {
    qv::platform::SleepMilliseconds(g_retryWaitMs);
    result = WriteKeepingFreeSpace(block, length, free);
    RecDebugPrint("inttimeOut:%d dwFreeBuffer after WriteN  %d  frames:%d  %u frames:%d to write.  retcode:%d\n",
                  static_cast<int32_t>(retry), static_cast<int32_t>(free),
                  frameSize != 0 ? static_cast<int32_t>(free / frameSize) : 0, FirstWord(block, length),
                  frameSize != 0 ? static_cast<int32_t>(length / frameSize) : 0, result);
    if (result >= 0) {
      return result;
    }
  }
  // The offset tells exhausted retries from an immediate return: -10 becomes -1010.
  return result - 1000;
}

int32_t WriteN_GenareteFrameCounter(int32_t, void* block, uint32_t length) {
  // Counted before stamping, so the first block after OpenN carries 1. The count also advances
  // when the write fails, so sending a block again gives it a new number. The stamp is low byte
  // first (258 is stored as 02 01) and wraps to 0 after 65535.
  ++g_frameCounter;
  if (block != nullptr) {
    uint8_t* p = static_cast<uint8_t*>(block);
    // Only bytes that belong to the block are stamped.
    if (length >= 1) p[0] = static_cast<uint8_t>(g_frameCounter & 0xFF);
    if (length >= 2) p[1] = static_cast<uint8_t>((g_frameCounter >> 8) & 0xFF);
  }
  uint32_t free = 0;
  int32_t result = WriteKeepingFreeSpace(block, length, free);
  // Slows the caller while fewer than 100 blocks of this size fit: 1000000 free bytes and
  // 20000-byte blocks give 50, so it sleeps. The length test also prevents a division by zero.
  if (length != 0 && free / length < 100) {
    qv::platform::SleepMilliseconds(1);
  }
  if (result == -10) {
    qv::platform::SleepMilliseconds(1);
  }
  return result;
}

uint32_t GetWriteN(uint32_t milliseconds) {
  if (milliseconds != 0) {
    qv::platform::SleepMilliseconds(milliseconds);
  }
  const uint32_t free = g_writer.CalcFreeBuffer(nullptr, nullptr);
  // Refreshes the value the next write starts from.
  g_lastFreeSpace.store(free);
  return free;
}

int32_t CloseN(void) { return g_writer.Close(); }

int32_t BuffersizeN(uint32_t bufferSize) { return g_writer.Buffersize(bufferSize); }

int32_t BuffersN(uint32_t bufferCount) { return g_writer.Buffers(bufferCount); }

int32_t StartToWriteAtRecordN(int32_t, int32_t) { return 0; }

int32_t SetEndOfFileN(void) {
  int32_t result = g_writer.SetEndOfFileRS();
  RecDebugPrint("SetEndOfFileN  retcode:%d\n", result);
  return result;
}

int32_t GetDiskValuesN(const char* path) {
  int64_t free = ReadDiskValues(path);
  // Unlike OpenN, failure is reported here, because the disk values are all this call is for.
  return free < 0 ? -3 : static_cast<int32_t>(free);
}

void* RecStream_GetRecord(const char* fileName, int32_t record, uint32_t recordSize) {
  return g_reader.GetRecord(fileName, record, recordSize);
}

void* RecStream_GetRecord_Bytes(const char* fileName, int32_t record, uint32_t recordSize, uint32_t byteCount) {
  return g_reader.GetRecordBytes(fileName, record, recordSize, byteCount);
}

int32_t RecStream_SetEOF_AtRecord(const char* fileName, int32_t recordCount, uint32_t recordSize) {
  return RecordReader::SetEofAtRecord(fileName, recordCount, recordSize);
}

int32_t RecStream_FreeRecord(void) { return g_reader.Free(); }

int32_t RecStream_GetLastReadStatus(void) { return g_reader.LastStatus(); }

int32_t SetScaleFactors(int32_t factor1, int32_t factor2, int32_t factor3, int32_t factor4) {
  return g_repacker.SetScaleFactors(factor1, factor2, factor3, factor4);
}

int32_t GetScaleFactors(int32_t* factor1, int32_t* factor2, int32_t* factor3, int32_t* factor4) {
  return g_repacker.GetScaleFactors(factor1, factor2, factor3, factor4);
}

int32_t SetScaleMode(uint32_t mode) { return g_repacker.SetScaleMode(mode); }

int32_t GetScaleMode(void) { return static_cast<int32_t>(g_repacker.GetScaleMode()); }

// Uses the factors and mode set beforehand. The source must be writable and unshared during the
// call, since its guard bytes are temporarily replaced.
int32_t Interpolate(void* source, void* destination, int32_t width, int32_t lines, int32_t guard) {
  return g_repacker.Interpolate(static_cast<uint8_t*>(source), static_cast<uint8_t*>(destination), width, lines, guard);
}

}  // extern "C"
