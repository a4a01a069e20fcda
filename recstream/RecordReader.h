#pragma once

#include <cstdint>

// Reads single records of a closed record file into one cached buffer that
// the reader owns. Record 1 is the start of the head area; record N >= 2
// starts at kHeadAreaBytes + (N - 2) x record size (record 2 is the first
// frame). The buffer only grows until Free and stays valid until the next
// read.
//
// Whatever could not be read (missing file, a record beyond the end, a
// short file) is zero-filled, and LastStatus tells the caller why.
class RecordReader {
 public:
  static constexpr uint64_t kHeadAreaBytes = 0x140000;
  // Results of LastStatus.
  static constexpr int32_t kComplete = 0;
  static constexpr int32_t kCannotOpen = -4;
  static constexpr int32_t kNoMemory = -7;
  static constexpr int32_t kIncomplete = -9;
  // SetEofAtRecord's refusal of a negative count (the writer's wrong
  // parameter code).
  static constexpr int32_t kWrongParameter = -2;

  RecordReader() = default;
  ~RecordReader();
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  // The record's size bytes; null only when no buffer could be allocated.
  void* GetRecord(const char* fileName, int32_t record, uint32_t size);
  // count bytes from the record's position (the last record address kept).
  void* GetRecordBytes(const char* fileName, int32_t record, uint32_t size, uint32_t count);
  // Cuts the file behind count frames (count 0: the whole file); 0, also
  // when the file cannot be opened. A negative count is refused with
  // kWrongParameter and the file is left as it is.
  static int32_t SetEofAtRecord(const char* fileName, int32_t count, uint32_t size);
  int32_t Free();

  int32_t LastStatus() const { return status_; }
  uint32_t Capacity() const { return capacity_; }
  uint32_t Requested() const { return requested_; }
  void* LastRecord() const { return lastRecord_; }

 private:
  bool Reserve(uint32_t bytes);
  void ReadInto(const char* fileName, int32_t record, uint32_t size, uint32_t count);

  uint8_t* buffer_ = nullptr;   // m_pFrameBuffer
  uint32_t capacity_ = 0;       // m_dwBuffersizeOLD
  uint32_t requested_ = 0;      // m_dwBuffersize
  void* lastRecord_ = nullptr;  // puffer_lzr
  int32_t status_ = kComplete;
};
