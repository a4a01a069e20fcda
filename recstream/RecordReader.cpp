/*
 * Serves fixed-size records from a file by turning a record number into a byte offset and filling
 * one owned buffer with positioned reads. Both getters run Reserve and then ReadInto, which opens
 * and closes the file on each call, zero-fills what it could not read and leaves the outcome in
 * status_. The pointer handed out is the shared buffer itself, so a later getter call overwrites
 * or frees it.
 */
#include "RecordReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "RecDebugOutput.h"

namespace {

// File position of a record: -1 for record numbers below 1.
int64_t RecordPosition(int32_t record, uint32_t size) {
  if (record < 1) {
    return -1;
  }
  if (record == 1) {
    return 0;
  }
  // Record 4 of size 1000 lies at 1310720 + 2 x 1000 = 1312720. The widening casts come before the
  // multiplication, so offsets beyond 4 GiB do not wrap.
  return static_cast<int64_t>(RecordReader::kHeadAreaBytes) + static_cast<int64_t>(record - 2) * size;
}

}  // namespace

RecordReader::~RecordReader() { std::free(buffer_); }

bool RecordReader::Reserve(uint32_t bytes) {
  if (buffer_ != nullptr && capacity_ >= bytes) {
    return true;
  }
  // The old bytes need no copying, because ReadInto rewrites the requested range completely.
  std::free(buffer_);
  // malloc(0) may return null, which would look like a lack of memory, so at least one byte is
  // requested.
  buffer_ = static_cast<uint8_t*>(std::malloc(bytes != 0 ? bytes : 1));
  capacity_ = buffer_ != nullptr ? bytes : 0;
  return buffer_ != nullptr;
}

void RecordReader::ReadInto(const char* fileName, int32_t record, uint32_t size, uint32_t count) {
  size_t done = 0;
  int64_t position = RecordPosition(record, size);
  int fd = fileName != nullptr ? ::open(fileName, O_RDONLY | O_CLOEXEC) : -1;
  if (fd < 0) {
    status_ = kCannotOpen;
  } else {
    // A negative position skips the loop: record 0 yields zeros and, for a nonzero count,
    // kIncomplete.
    while (position >= 0 && done < count) {
      ssize_t got = ::pread(fd, buffer_ + done, count - done, static_cast<off_t>(position + done));
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got <= 0) {
        break;
      }
      done += static_cast<size_t>(got);
    }
    ::close(fd);
    status_ = done == count ? kComplete : kIncomplete;
  }
  if (done < count) {
    std::memset(buffer_ + done, 0, count - done);
  }
}

void* RecordReader::GetRecord(const char* fileName, int32_t record, uint32_t size) {
  requested_ = size;
  if (!Reserve(size)) {
    status_ = kNoMemory;
    lastRecord_ = nullptr;
    return nullptr;
  }
  ReadInto(fileName, record, size, size);
  lastRecord_ = buffer_;
  return buffer_;
}

void* RecordReader::GetRecordBytes(const char* fileName, int32_t record, uint32_t size, uint32_t count) {
  requested_ = count;
  if (!Reserve(count)) {
    status_ = kNoMemory;
    return nullptr;
  }
  ReadInto(fileName, record, size, count);
  return buffer_;
}

int32_t RecordReader::SetEofAtRecord(const char* fileName, int32_t count, uint32_t size) {
  if (count < 0) return kWrongParameter;
  if (fileName == nullptr) {
    return 0;
  }
  // Three records of 1000 bytes keep 1310720 + 3000 bytes, which is the head area and records 2 to
  // 4.
  int64_t position = count == 0 ? 0 : static_cast<int64_t>(kHeadAreaBytes) + static_cast<int64_t>(count) * size;
  int fd = ::open(fileName, O_WRONLY | O_CLOEXEC);
  if (fd >= 0) {
    if (position >= 0) {
      (void)::ftruncate(fd, static_cast<off_t>(position));
    }
    ::close(fd);
  }
  return 0;
}

int32_t RecordReader::Free() {
  RecDebugPrint("puffer_lzr    =%x RecStream_FreeRecord  m_dwBuffersizeOLD:%d m_dwBuffersize %d\n",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(lastRecord_)), static_cast<int32_t>(capacity_),
                static_cast<int32_t>(requested_));
  RecDebugPrint("m_pFrameBuffer=%x RecStream_FreeRecord  m_dwBuffersizeOLD:%d m_dwBuffersize %d\n",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(buffer_)), static_cast<int32_t>(capacity_),
                static_cast<int32_t>(requested_));
  std::free(buffer_);
  buffer_ = nullptr;
  lastRecord_ = nullptr;
  capacity_ = 0;
  requested_ = 0;
  return 0;
}
