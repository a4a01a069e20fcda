#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QvExport.h"
#include "RecEvent.h"
#include "RecFileBackend.h"
#include "RecRing.h"

// Writes a record file at disk speed: the caller copies blocks into a ring
// of equal buffers; a writer thread writes every completely filled buffer
// to the file, bypassing the page cache, in order (consecutive full buffers
// go out in one request of up to 4 MiB). The partial last buffer
// is appended when the file is closed, so the file holds exactly the bytes
// that Write accepted.
//
// Open, Write and Close come from one caller thread; the only other thread
// is the writer. The write index and fill belong to the caller, the read
// index to the writer; each side publishes its index only after it is done
// with the buffers it passes on. CalcFreeBuffer may also be called from a
// second thread while the caller writes: the caller changes the fill, its
// index and the ring's shape under stateMutex_, which CalcFreeBuffer takes.
class QV_EXPORT CRecStream {
 public:
  static constexpr int32_t kVersion = 0x40001;

  CRecStream();
  // Reads the disk values of path and pre-formats a file of size bytes there.
  CRecStream(const char* path, uint64_t size);
  ~CRecStream();
  // The object owns a thread, a file and the ring: it cannot be copied.
  CRecStream(const CRecStream&) = delete;
  CRecStream& operator=(const CRecStream&) = delete;

  // disposition: 1 create new, 2 create always, 3 open existing, 4 open
  // always, 5 truncate existing (values above 10 stand for value - 10).
  // With ring and ringLength the caller's memory is the ring.
  int32_t Open(const char* fileName, int32_t disposition, void* ring = nullptr, uint32_t ringLength = 0);
  int32_t Close();
  // Queues length bytes. With both wait flags set it waits for the writer
  // when the ring is too full (and returns -10 after queuing). position is
  // a file position for the data that follows in the buffer (-1: none).
  int32_t Write(const void* block, uint32_t length, uint32_t* freeSpace = nullptr, int32_t wait1 = 0, int32_t wait2 = 0,
                int32_t position = -1);
  int32_t Buffersize(uint32_t size);
  uint32_t Buffersize() const { return bufferSize_; }
  int32_t Buffers(uint32_t count);
  uint32_t Buffers() const { return bufferCount_; }
  // Free bytes of the ring; both addresses receive the bytes free from the
  // fill point on without a break. Also wakes the writer.
  uint32_t CalcFreeBuffer(uint32_t* contiguous1 = nullptr, uint32_t* contiguous2 = nullptr);
  // Cluster size of the file system holding path, 0 on failure.
  uint32_t GetDiskValues(const char* path);
  // Free bytes available to this process on the file system holding path.
  uint64_t GetDiskspace(const char* path);
  int32_t FormatFile(const char* path, uint64_t size);
  // Fastest buffer size (4 KiB .. 512 KiB) for the file system of path.
  int32_t Tune(const char* path);
  int32_t ClearBuffer();
  int32_t GetLastWriteThreadError() const { return writerError_.load(); }
  int32_t GetVersion() const { return kVersion; }
  uint32_t GetClusterSize() const { return clusterSize_; }
  uint32_t GetSectorSize() const { return disk_.bytesPerSector; }
  intptr_t GetHandle() const;
  // Cuts the open file behind the bytes written so far: 0 or an errno value.
  int32_t SetEndOfFileRS();
  int32_t StartToWriteAtRecord(int32_t record, uint32_t recordSize);
  void Flush() {}
  int32_t Status() { return 0; }

  // The disk values last read (GetDiskValues, Open).
  const RecDiskInfo& DiskValues() const { return disk_; }

  // Seams for tests and tools. The back-end may be changed only while closed.
  bool SetBackend(std::shared_ptr<RecFileBackend> backend);
  // Close first waits this long (100 ms by default).
  void SetCloseSettleMilliseconds(uint32_t milliseconds) { closeSettleMs_ = milliseconds; }
  // Bytes Tune writes per trial (64 MiB by default).
  void SetTuneTrialBytes(uint64_t bytes) { tuneTrialBytes_ = bytes; }
  uint32_t WriteIndex() const { return writeIndex_.load(); }
  uint32_t ReadIndex() const { return readIndex_.load(); }
  uint32_t Fill() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return fill_;
  }
  bool IsOpen() const { return open_.load(); }
  bool RingLocked() const { return ring_.Locked(); }
  // Open maps the ring but touches none of its pages; the writer makes them
  // present while it has nothing to write. Waits (at most milliseconds) until
  // it has gone through the whole ring: false when the time ran out.
  bool WaitRingPrepared(uint32_t milliseconds);
  size_t RingResidentBytes() const { return ring_.ResidentBytes(); }
  bool Unbuffered() const;

  // Index of the best of nine trial times (negative = no result): from the
  // last entry down, an entry replaces the best (entry 0 at first) when it
  // is not negative and strictly smaller.
  static int32_t PickTuneResult(const int32_t (&times)[9]);

 protected:
  // Whether bytes are free; with wait set and too little room, waits once
  // for the writer's next buffer.
  bool ReqBuffer(uint32_t bytes, bool wait);
  static uint32_t DeltaTicks(uint32_t since);
  void MakeBufferList();

 private:
  struct BufferDescriptor {
    uint8_t* start = nullptr;
    uint32_t size = 0;
    uint32_t repositionOffset = 0;
    int32_t repositionPosition = -1;
  };

  void IniClass();
  // Free bytes for the given indices; contiguous gets the part without a break.
  uint64_t FreeSpace(uint32_t w, uint32_t r, uint64_t& contiguous) const;
  int32_t CloseNow();
  // -11 after the disk ran full, -100 after another write error, else 0.
  int32_t WriterStopCode() const;
  void StopWriter();
  void ReleaseOpenState();
  void WriterMain();
  // Makes the next slice of the ring's pages present; false when the whole
  // ring is done.
  bool PrepareRingSlice();
  // Writes the full buffers from index on (at most count); done receives
  // the buffers that reached the file.
  int WriteBuffers(uint32_t index, uint32_t count, uint32_t& done);
  int WriteRepositioned(uint32_t index);
  int WriteAtPosition(const uint8_t* data, uint64_t length, uint64_t& written);
  // After the disk ran full: appends what the ring still holds behind the
  // last byte that reached the file (the rest of the failed write, the
  // buffers queued behind it, the partial last one) with ordinary writes, as
  // far as the disk takes it. Returns the end of what the file holds.
  uint64_t WriteRestOnFullDisk(uint64_t end);

  std::shared_ptr<RecFileBackend> backend_;
  std::thread writer_;
  RecEvent work_{true};
  RecEvent run_{false};
  RecEvent space_{false};
  std::string fileName_;
  std::string rootPath_;
  std::unique_ptr<RecFile> file_;
  std::mutex fileMutex_;  // one file operation of the writer at a time against SetEndOfFileRS
  std::atomic<uint64_t> filePosition_{0};
  // The end of the furthest write of this recording: where the file ends at
  // Close, also over a longer file opened as it stood (dispositions 3, 4).
  std::atomic<uint64_t> writtenEnd_{0};
  // Where the data not yet in the file starts in the ring after the disk
  // ran full (bytes from the ring's start); the file then ends at
  // filePosition_. -1 when the failed write cannot be continued there.
  int64_t unwrittenFrom_ = -1;
  RecDiskInfo disk_;
  uint32_t clusterSize_ = 0;
  std::atomic<uint32_t> readIndex_{0};
  std::atomic<uint32_t> writeIndex_{0};
  // Held by the caller while it changes fill_, writeIndex_ or the ring's
  // shape of an open file, and by CalcFreeBuffer, which may be called from
  // another thread.
  mutable std::mutex stateMutex_;
  uint32_t fill_ = 0;
  uint32_t bufferSize_ = 0;
  uint32_t ringSize_ = 0;
  uint32_t bufferCount_ = 0;
  uint32_t ringBuffers_ = 0;  // buffers of the open ring
  std::atomic<bool> open_{false};
  std::atomic<int32_t> writerError_{0};
  std::atomic<bool> diskFull_{false};
  RecRing ring_;
  std::atomic<uint64_t> prepared_{0};  // bytes of the ring the writer has made present
  RecEvent ringPrepared_{false};
  std::vector<BufferDescriptor> buffers_;
  uint32_t closeSettleMs_ = 100;
  uint64_t tuneTrialBytes_ = 67108864;
};
