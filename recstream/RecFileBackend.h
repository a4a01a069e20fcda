#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// What the writer needs of a file system. The real back-end is
// PosixRecFileBackend; tests put in their own to inject write errors and a
// full disk.

// The disk values of the file system that holds a path.
struct RecDiskInfo {
  uint32_t sectorsPerCluster = 0;
  uint32_t bytesPerSector = 0;
  uint32_t freeClusters = 0;
  uint32_t totalClusters = 0;
  uint64_t freeBytesAvailable = 0;  // to this process (reserved blocks excluded)
  uint64_t totalFreeBytes = 0;      // all free bytes of the file system
};

// One open file. Every call returns 0 or an errno value.
class RecFile {
 public:
  virtual ~RecFile() = default;
  // Writes all length bytes at offset (loops over short writes); written
  // receives the bytes that reached the file, also when the call fails.
  virtual int WriteAt(uint64_t offset, const void* data, size_t length, size_t& written) = 0;
  virtual int Sync() = 0;
  virtual int Truncate(uint64_t length) = 0;
  // Current length of the file, or -1.
  virtual int64_t Length() = 0;
  // True while writes bypass the page cache; such writes must be aligned.
  virtual bool Unbuffered() const = 0;
  // Alignment that buffers given to WriteAt need (1 for buffered files).
  virtual uint32_t MemoryAlignment() const = 0;
  // Stops bypassing the page cache (for buffers that cannot be aligned).
  virtual int MakeBuffered() = 0;
  virtual int Handle() const = 0;
};

// Dispositions of RecFileBackend::Open.
enum RecDisposition : int32_t {
  kRecCreateNew = 1,
  kRecCreateAlways = 2,
  kRecOpenExisting = 3,
  kRecOpenAlways = 4,
  kRecTruncateExisting = 5,
};

class RecFileBackend {
 public:
  virtual ~RecFileBackend() = default;
  // Opens name for writing with one of the dispositions above. With
  // unbuffered set the file bypasses the page cache where the file system
  // allows it and is buffered elsewhere. On failure: null, *error = errno.
  virtual std::unique_ptr<RecFile> Open(const std::string& name, int32_t disposition, bool unbuffered, int* error) = 0;
  // Disk values of the file system holding path (or its nearest existing
  // parent folder). False when they cannot be read.
  virtual bool QueryDisk(const std::string& path, RecDiskInfo& info) = 0;
};

// The process's real file system.
std::shared_ptr<RecFileBackend> DefaultRecFileBackend();
