#include "CRecStream.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Clock.h"
#include "RecDebugOutput.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t kTuneRingBytes = 1048576;
constexpr int32_t kTuneTrials = 8;
// The largest single write of consecutive full buffers.
constexpr uint64_t kMaxWriteBytes = 4 * 1024 * 1024;

// The writer makes the ring's pages present a huge page at a time, so that
// a block that comes in meanwhile waits at most for one slice.
constexpr uint64_t kPrepareSlice = 2 * 1024 * 1024;

// Copies from this size on bypass the processor's caches.
constexpr size_t kStreamingCopyBytes = 64 * 1024;

// A write past a file-size limit (EFBIG) ends the recording as a full disk
// does: no more bytes fit into this file.
bool IsDiskFullError(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// Copies a block into the ring. Only the disk reads the ring again, so large
// copies use streaming stores: they neither read every line of the ring
// before overwriting it nor push the caller's data out of the caches.
void CopyToRing(uint8_t* to, const uint8_t* from, size_t length) {
#if defined(__SSE2__)
  if (length >= kStreamingCopyBytes) {
    const size_t head = (16 - (reinterpret_cast<uintptr_t>(to) & 15)) & 15;
    std::memcpy(to, from, head);
    to += head;
    from += head;
    length -= head;
    for (; length >= 64; length -= 64, to += 64, from += 64) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 48));
      _mm_stream_si128(reinterpret_cast<__m128i*>(to), a);
      _mm_stream_si128(reinterpret_cast<__m128i*>(to + 16), b);
      _mm_stream_si128(reinterpret_cast<__m128i*>(to + 32), c);
      _mm_stream_si128(reinterpret_cast<__m128i*>(to + 48), d);
    }
    std::memcpy(to, from, length);
    // Streaming stores are weakly ordered: finish them before the buffer
    // is handed to the writer.
    _mm_sfence();
    return;
  }
#endif
  std::memcpy(to, from, length);
}

}  // namespace

CRecStream::CRecStream() { IniClass(); }

CRecStream::CRecStream(const char* path, uint64_t size) {
  IniClass();
  GetDiskValues(path);
  FormatFile(path, size);
}

CRecStream::~CRecStream() { CloseNow(); }

void CRecStream::IniClass() {
  backend_ = DefaultRecFileBackend();
  readIndex_ = 0;
  writeIndex_ = 0;
  fill_ = 0;
  bufferSize_ = 0;
  bufferCount_ = 0;
  ringSize_ = 0;
}

bool CRecStream::SetBackend(std::shared_ptr<RecFileBackend> backend) {
  if (open_ || !backend) {
    return false;
  }
  backend_ = std::move(backend);
  return true;
}

bool CRecStream::Unbuffered() const { return file_ && file_->Unbuffered(); }

intptr_t CRecStream::GetHandle() const { return file_ ? file_->Handle() : -1; }

int32_t CRecStream::Buffersize(uint32_t size) {
  if (open_) {
    return -5;
  }
  bufferSize_ = size;
  return 0;
}

int32_t CRecStream::Buffers(uint32_t count) {
  if (open_) {
    return -5;
  }
  bufferCount_ = count;
  return 0;
}

uint32_t CRecStream::GetDiskValues(const char* path) {
  std::string p = path != nullptr ? path : "";
  RecDiskInfo info;
  if (!backend_->QueryDisk(p, info)) {
    return 0;
  }
  namespace fs = std::filesystem;
  rootPath_ = fs::path(p).has_parent_path() ? fs::path(p).parent_path().string() : std::string(".");
  disk_ = info;
  clusterSize_ = info.sectorsPerCluster * info.bytesPerSector;
  return clusterSize_;
}

uint64_t CRecStream::GetDiskspace(const char* path) {
  RecDiskInfo info;
  if (!backend_->QueryDisk(path != nullptr ? path : "", info)) {
    return 0;
  }
  return info.freeBytesAvailable;
}

int32_t CRecStream::Open(const char* fileName, int32_t disposition, void* ring, uint32_t ringLength) {
  // The checks come before the writer error is cleared: a refused second
  // Open must not hide the error of the file that is open.
  if (fileName == nullptr || *fileName == '\0') {
    return -2;
  }
  if (open_ || file_) {
    return -5;
  }
  writerError_ = 0;
  fileName_ = fileName;
  if (GetDiskValues(fileName) == 0) {
    return -3;
  }
  if (bufferSize_ == 0) {
    bufferSize_ = clusterSize_;
  }
  diskFull_ = false;
  filePosition_ = 0;
  writtenEnd_ = 0;
  unwrittenFrom_ = -1;

  int32_t disp = disposition > 10 ? disposition - 10 : disposition;
  int error = 0;
  file_ = backend_->Open(fileName_, disp, true, &error);
  if (!file_) {
    return -4;
  }

  const uint64_t bs = bufferSize_;
  if (ring != nullptr && ringLength != 0) {
    uint64_t count = ringLength / bs;
    if (count == 0) {
      file_.reset();
      return -7;
    }
    bufferCount_ = static_cast<uint32_t>(count);
    ring_.UseCallerMemory(ring, count * bs);
    uint32_t align = file_->MemoryAlignment();
    if (align > 1 && reinterpret_cast<uintptr_t>(ring) % align != 0) {
      // Memory that cannot be written directly goes through the page cache.
      file_->MakeBuffered();
    }
  } else {
    uint64_t count = bufferCount_ == 0 ? 4 : bufferCount_;
    if (count * bs > 0xFFFFFFFFu || !ring_.Allocate(count * bs, file_->MemoryAlignment())) {
      file_.reset();
      return -7;
    }
    bufferCount_ = static_cast<uint32_t>(count);
  }
  ringBuffers_ = bufferCount_;
  if (static_cast<uint64_t>(ringBuffers_) * bs > 0xFFFFFFFFu) {
    ReleaseOpenState();
    return -7;
  }
  ringSize_ = ringBuffers_ * bufferSize_;
  if (ring_.CallerOwned()) {
    std::memset(ring_.Data(), 0, ringSize_);  // a ring of our own starts zeroed
  }
  MakeBufferList();
  // The caller's ring was touched above; a ring of our own is made present
  // by the writer in the background.
  prepared_ = ring_.CallerOwned() ? ringSize_ : 0;
  if (ring_.CallerOwned()) {
    ringPrepared_.Set();
  } else {
    ringPrepared_.Reset();
  }

  readIndex_ = 0;
  writeIndex_ = 0;
  fill_ = 0;
  work_.Set();
  run_.Reset();
  open_ = true;
  try {
    writer_ = std::thread(&CRecStream::WriterMain, this);
  } catch (const std::system_error&) {
    ReleaseOpenState();
    return -13;
  }
  run_.Wait();
  return 0;
}

void CRecStream::MakeBufferList() {
  buffers_.assign(ringBuffers_, BufferDescriptor{});
  for (uint32_t i = 0; i < ringBuffers_; ++i) {
    buffers_[i].start = ring_.Data() + static_cast<size_t>(i) * bufferSize_;
    buffers_[i].size = bufferSize_;
  }
}

uint64_t CRecStream::FreeSpace(uint32_t w, uint32_t r, uint64_t& contiguous) const {
  const uint64_t bs = bufferSize_;
  if (r > w) {
    contiguous = (r - w) * bs - fill_;
    return contiguous;
  }
  contiguous = (ringBuffers_ - w) * bs - fill_;
  return contiguous + r * bs;
}

uint32_t CRecStream::CalcFreeBuffer(uint32_t* contiguous1, uint32_t* contiguous2) {
  std::unique_lock<std::mutex> lock(stateMutex_);
  if (!open_) {
    lock.unlock();
    if (contiguous1 != nullptr) *contiguous1 = 0;
    if (contiguous2 != nullptr) *contiguous2 = 0;
    return 0;
  }
  work_.Set();
  uint64_t contiguous = 0;
  uint64_t free = FreeSpace(writeIndex_.load(), readIndex_.load(), contiguous);
  lock.unlock();
  if (contiguous1 != nullptr) *contiguous1 = static_cast<uint32_t>(contiguous);
  if (contiguous2 != nullptr) *contiguous2 = static_cast<uint32_t>(contiguous);
  return static_cast<uint32_t>(free);
}

bool CRecStream::ReqBuffer(uint32_t bytes, bool wait) {
  if (!open_) {
    return false;
  }
  uint64_t contiguous = 0;
  if (bytes < FreeSpace(writeIndex_.load(), readIndex_.load(), contiguous)) {
    return true;
  }
  if (!wait) {
    return false;
  }
  space_.Reset();
  work_.Set();
  if (bytes < FreeSpace(writeIndex_.load(), readIndex_.load(), contiguous)) {
    return true;
  }
  // Bounded: with nothing left to write the writer would never answer.
  space_.WaitFor(100);
  return bytes < FreeSpace(writeIndex_.load(), readIndex_.load(), contiguous);
}

uint32_t CRecStream::DeltaTicks(uint32_t since) { return qv::platform::TickCount() - since; }

int32_t CRecStream::WriterStopCode() const {
  if (writerError_.load() == 0) {
    return 0;
  }
  return diskFull_.load() ? -11 : -100;
}

int32_t CRecStream::Write(const void* block, uint32_t length, uint32_t* freeSpace, int32_t wait1, int32_t wait2,
                          int32_t position) {
  if (length == 0) {
    return 0;
  }
  if (block == nullptr) {
    return -8;
  }
  if (int32_t stopped = WriterStopCode(); stopped != 0) {
    return stopped;
  }
  if (!open_) {
    return -6;
  }
  const uint32_t w = writeIndex_.load();
  uint32_t r = readIndex_.load();
  uint64_t contiguous = 0;
  uint64_t free = FreeSpace(w, r, contiguous);
  int32_t result = 0;
  if (length >= free) {
    if (wait1 == 0 || wait2 == 0) {
      if (freeSpace != nullptr) *freeSpace = static_cast<uint32_t>(free);
      work_.Set();
      return -10;
    }
    // Wait for the writer, buffer by buffer, until the block fits; never
    // copy over buffers that are not yet written.
    result = -10;
    for (;;) {
      space_.Reset();
      r = readIndex_.load();
      free = FreeSpace(w, r, contiguous);
      if (length < free) {
        break;
      }
      if (int32_t stopped = WriterStopCode(); stopped != 0) {
        return stopped;
      }
      if (r == w) {
        // Nothing is left for the writer: the block can never fit.
        if (freeSpace != nullptr) *freeSpace = static_cast<uint32_t>(free);
        return -10;
      }
      work_.Set();
      space_.Wait();
    }
  }
  if (freeSpace != nullptr) *freeSpace = static_cast<uint32_t>(free - length);

  const uint8_t* src = static_cast<const uint8_t*>(block);
  const uint64_t first = std::min<uint64_t>(length, contiguous);
  BufferDescriptor& current = buffers_[w];
  CopyToRing(current.start + fill_, src, first);
  if (current.repositionPosition == -1) {
    current.repositionPosition = position;
    current.repositionOffset = fill_;
  }
  if (length > first) {
    CopyToRing(ring_.Data(), src + first, length - first);
  }
  const uint64_t end = static_cast<uint64_t>(fill_) + length;
  const uint32_t newW = static_cast<uint32_t>((w + end / bufferSize_) % ringBuffers_);
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    fill_ = static_cast<uint32_t>(end % bufferSize_);
    writeIndex_.store(newW);
  }
  work_.Set();
  return result;
}

int CRecStream::WriteAtPosition(const uint8_t* data, uint64_t length, uint64_t& written) {
  std::lock_guard<std::mutex> lock(fileMutex_);
  const uint64_t position = filePosition_.load();
  size_t done = 0;
  int error = file_->WriteAt(position, data, static_cast<size_t>(length), done);
  written = done;
  filePosition_.store(position + (error == 0 ? length : 0));
  if (error == 0 && position + length > writtenEnd_.load()) writtenEnd_.store(position + length);
  return error;
}

int CRecStream::WriteBuffers(uint32_t index, uint32_t count, uint32_t& done) {
  done = 0;
  if (buffers_[index].repositionPosition != -1) {
    int error = WriteRepositioned(index);
    done = error == 0 ? 1 : 0;
    return error;
  }
  // Full buffers that follow each other in the ring go out in one write:
  // fewer, larger requests cost the disk and the processor less.
  uint32_t run = 1;
  while (run < count && index + run < ringBuffers_ && buffers_[index + run].repositionPosition == -1 &&
         static_cast<uint64_t>(run + 1) * bufferSize_ <= kMaxWriteBytes) {
    ++run;
  }
  const uint64_t start = filePosition_.load();
  uint64_t written = 0;
  int error = WriteAtPosition(buffers_[index].start, static_cast<uint64_t>(run) * bufferSize_, written);
  if (error != 0) {
    done = static_cast<uint32_t>(written / bufferSize_);
    if (IsDiskFullError(error)) {
      // Every byte that reached a full disk stays: the frames that fitted
      // whole are the caller's, wherever a buffer ends. Close appends what
      // the disk still takes from here on.
      filePosition_.store(start + written);
      writtenEnd_.store(std::max(writtenEnd_.load(), start + written));
      unwrittenFrom_ = static_cast<int64_t>(static_cast<uint64_t>(index) * bufferSize_ + written);
      return error;
    }
    // Keep the buffers that reached the file whole; the rest counts as
    // unwritten.
    filePosition_.store(start + static_cast<uint64_t>(done) * bufferSize_);
    return error;
  }
  done = run;
  return 0;
}

int CRecStream::WriteRepositioned(uint32_t index) {
  BufferDescriptor& b = buffers_[index];
  uint64_t previous = filePosition_.load();
  RecDebugPrint("Old : %d %d  , %d mit %u Bytes  %d %d....  ", static_cast<int32_t>(previous & 0xFFFFFFFFu),
                static_cast<int32_t>(previous >> 32), static_cast<int32_t>(index), b.size,
                static_cast<int32_t>(b.repositionPosition), b.repositionPosition < 0 ? -1 : 0);
  int error = 0;
  uint64_t written = 0;
  if (b.repositionOffset > 0) {
    error = WriteAtPosition(b.start, b.repositionOffset, written);
  }
  if (error == 0) {
    // The position is a signed 32-bit number, sign-extended; a negative
    // one makes the write fail.
    int64_t target = b.repositionPosition;
    if (target < 0) {
      error = EINVAL;
    } else {
      filePosition_.store(static_cast<uint64_t>(target));
      error = WriteAtPosition(b.start + b.repositionOffset, b.size - b.repositionOffset, written);
    }
  }
  b.repositionPosition = -1;
  return error;
}

void CRecStream::WriterMain() {
  run_.Set();
  uint32_t r = readIndex_.load();
  bool unsynced = false;
  auto fail = [this](int error) {
    // The failed buffer and all after it stay unwritten.
    // The flag first: whoever sees the error sees the flag too.
    diskFull_ = IsDiskFullError(error);
    writerError_ = error;
    run_.Reset();
    space_.Set();
  };
  for (;;) {
    work_.Reset();
    uint32_t w = writeIndex_.load();
    if (r == w) {
      if (unsynced && !file_->Unbuffered()) {
        // Buffered files are brought to the disk after every pass, so that
        // a failing disk shows as a writer error while recording.
        unsynced = false;
        if (int error = file_->Sync(); error != 0) {
          fail(error);
          return;
        }
      }
      if (!run_.IsSet()) {
        // Close publishes its last buffers before it stops the writer, so
        // a stop seen here leaves only what the index shows now.
        if (writeIndex_.load() == r) {
          return;
        }
        continue;
      }
      if (PrepareRingSlice()) {
        continue;
      }
      work_.Wait();
      continue;
    }
    while (r != w) {
      const uint32_t full = w > r ? w - r : ringBuffers_ - r;
      uint32_t done = 0;
      int error = WriteBuffers(r, full, done);
      if (error != 0) {
        fail(error);
        return;
      }
      unsynced = true;
      r = (r + done) % ringBuffers_;
      readIndex_.store(r);
      space_.Set();
      w = writeIndex_.load();
    }
    space_.Set();
  }
}

bool CRecStream::WaitRingPrepared(uint32_t milliseconds) { return ringPrepared_.WaitFor(milliseconds); }

bool CRecStream::PrepareRingSlice() {
  const uint64_t done = prepared_.load();
  if (done >= ringSize_) {
    return false;
  }
  const uint64_t slice = std::min<uint64_t>(kPrepareSlice, ringSize_ - done);
  // Where the system cannot make pages present, the caller's first copy
  // into each page brings it.
  const uint64_t next = ring_.Prepare(done, slice) ? done + slice : ringSize_;
  prepared_.store(next);
  if (next >= ringSize_) {
    ringPrepared_.Set();
  }
  return true;
}

void CRecStream::StopWriter() {
  if (writer_.joinable()) {
    run_.Reset();
    work_.Set();
    writer_.join();
  }
}

void CRecStream::ReleaseOpenState() {
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    open_ = false;
    readIndex_ = 0;
    writeIndex_ = 0;
    fill_ = 0;
    ringSize_ = 0;
    ringBuffers_ = 0;
  }
  file_.reset();
  ring_.Release();
  buffers_.clear();
}

int32_t CRecStream::Close() {
  if (closeSettleMs_ != 0) {
    qv::platform::SleepMilliseconds(closeSettleMs_);
  }
  return CloseNow();
}

int32_t CRecStream::CloseNow() {
  if (!open_) {
    return 0;
  }
  // The writer writes every full buffer and ends; only then is the ring
  // released.
  StopWriter();
  int32_t result = 0;
  const uint64_t written = filePosition_.load();
  // The recording replaces what the file held, from position 0 on: the file
  // ends where the recording ends, and bytes of an earlier, longer content
  // that an open-existing or open-always disposition kept are cut away.
  auto cut = [](RecFile& file, uint64_t end) {
    const int64_t length = file.Length();
    return length >= 0 && static_cast<uint64_t>(length) > end ? file.Truncate(end) : 0;
  };
  // A write that fails for want of room names the full disk, whichever
  // write it was; any other failure of the tail is -14.
  auto tailCode = [](int error) { return IsDiskFullError(error) ? -11 : -14; };
  if (writerError_ != 0 && diskFull_) {
    // The disk ran full: the file keeps every byte that reached it and
    // takes what it still can of the rest, so that every frame that fits
    // is in it.
    result = -11;
    cut(*file_, WriteRestOnFullDisk(std::max(writtenEnd_.load(), written)));
  } else if (writerError_ != 0) {
    // Queued buffers were lost: the file keeps the buffers written in order
    // and nothing behind them, so no data lands at a wrong position.
    result = -100;
    cut(*file_, std::max(writtenEnd_.load(), written));
  } else if (fill_ > 0) {
    file_.reset();
    int error = 0;
    std::unique_ptr<RecFile> tail = backend_->Open(fileName_, kRecOpenExisting, false, &error);
    if (!tail) {
      result = -4;
    } else {
      size_t done = 0;
      error = tail->WriteAt(written, buffers_[writeIndex_.load()].start, fill_, done);
      if (error != 0) {
        // What reached the file stays; nothing of an older content behind it.
        cut(*tail, written + done);
      } else if ((error = cut(*tail, std::max(writtenEnd_.load(), written + fill_))) == 0) {
        error = tail->Sync();
      }
      if (error != 0) result = tailCode(error);
    }
  } else if (int error = cut(*file_, std::max(writtenEnd_.load(), written)); error != 0 || (error = file_->Sync()) != 0) {
    result = tailCode(error);
  }
  ReleaseOpenState();
  return result;
}

uint64_t CRecStream::WriteRestOnFullDisk(uint64_t end) {
  if (unwrittenFrom_ < 0 || file_->MakeBuffered() != 0) {
    return end;
  }
  // The rest lies from the failed write on up to the fill point, wrapping
  // at the ring's end; a repositioned buffer among it ends the rest there.
  const uint64_t from = static_cast<uint64_t>(unwrittenFrom_);
  const uint64_t to = static_cast<uint64_t>(writeIndex_.load()) * bufferSize_ + fill_;
  struct Span {
    uint64_t begin, end;
  };
  Span spans[2] = {{from, to}, {0, 0}};
  if (to < from) {
    spans[0].end = ringSize_;
    spans[1].end = to;
  }
  uint64_t position = filePosition_.load();
  for (const Span& span : spans) {
    for (uint64_t at = span.begin; at < span.end;) {
      const uint32_t index = static_cast<uint32_t>(at / bufferSize_);
      if (buffers_[index].repositionPosition != -1) {
        return std::max(end, position);
      }
      const uint64_t length = std::min<uint64_t>(span.end, (static_cast<uint64_t>(index) + 1) * bufferSize_) - at;
      size_t done = 0;
      const int error = file_->WriteAt(position, ring_.Data() + at, static_cast<size_t>(length), done);
      position += done;
      if (error != 0) {
        return std::max(end, position);
      }
      at += length;
    }
  }
  return std::max(end, position);
}

int32_t CRecStream::SetEndOfFileRS() {
  if (!file_) {
    return EBADF;
  }
  std::lock_guard<std::mutex> lock(fileMutex_);
  return file_->Truncate(filePosition_.load());
}

int32_t CRecStream::StartToWriteAtRecord(int32_t, uint32_t) { return 0; }

int32_t CRecStream::ClearBuffer() {
  // Only an empty ring is cleared: waiting data is never thrown away.
  if (open_ && ring_.Data() != nullptr && fill_ == 0 && readIndex_.load() == writeIndex_.load()) {
    std::memset(ring_.Data(), 0, ringSize_);
  }
  return 0;
}

int32_t CRecStream::FormatFile(const char* path, uint64_t size) {
  if (path == nullptr || *path == '\0') {
    return -3;
  }
  uint32_t cluster = GetDiskValues(path);
  if (cluster == 0) {
    return -1;
  }
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    return -4;
  }
  const uint64_t n = (size + cluster) / cluster;
  int32_t result = 0;
  for (uint64_t i = 0; i < n; ++i) {
    uint8_t number[8];
    for (int b = 0; b < 8; ++b) {
      number[b] = static_cast<uint8_t>(i >> (8 * b));
    }
    if (::write(fd, number, sizeof number) != static_cast<ssize_t>(sizeof number) ||
        ::lseek(fd, static_cast<off_t>(cluster) - 8, SEEK_CUR) < 0) {
      result = -14;
      break;
    }
  }
  ::close(fd);
  return result;
}

int32_t CRecStream::PickTuneResult(const int32_t (&times)[9]) {
  int32_t best = 0;
  for (int32_t k = 8; k >= 0; --k) {
    if (times[k] >= 0 && times[k] < times[best]) {
      best = k;
    }
  }
  return best;
}

int32_t CRecStream::Tune(const char* path) {
  if (path == nullptr || *path == '\0') {
    return 0;
  }
  int32_t times[9];
  std::fill(std::begin(times), std::end(times), -1);
  if (open_) {
    Close();
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path folder = fs::is_directory(path, ec) ? fs::path(path) : fs::path(path).parent_path();
  if (folder.empty()) {
    folder = ".";
  }
  std::string trial = (folder / "RSTXXXXXX").string();
  int fd = ::mkstemp(trial.data());
  if (fd < 0) {
    return -4;
  }
  ::close(fd);

  std::vector<uint8_t> zeros;
  int32_t failure = 0;
  for (int32_t k = 0; k < kTuneTrials && failure == 0; ++k) {
    const uint32_t s = 4096u << k;
    zeros.assign(s, 0);
    ::unlink(trial.c_str());
    bufferSize_ = s;
    bufferCount_ = kTuneRingBytes / s;
    if (Open(trial.c_str(), kRecCreateAlways) != 0) {
      failure = -4;
      break;
    }
    const uint32_t start = qv::platform::TickCount();
    uint64_t written = 0;
    while (written <= tuneTrialBytes_) {
      int32_t rc = Write(zeros.data(), s);
      if (rc == 0) {
        written += s;
      } else if (rc == -10) {
        ReqBuffer(s, true);
      } else {
        // A failing disk ends the trials instead of repeating for ever.
        failure = rc;
        break;
      }
    }
    int32_t closed = Close();
    if (failure == 0 && closed != 0) {
      failure = closed;
    }
    if (failure == 0) {
      times[k] = static_cast<int32_t>(DeltaTicks(start));
    }
  }
  ::unlink(trial.c_str());
  if (failure != 0) {
    return failure;
  }
  return 4096 << PickTuneResult(times);
}
