/*
 * Keeps the files as byte vectors in one map, guarded by the backend's mutex, so a test can read
 * them while a writer thread is still writing. Open applies the disposition and returns a small
 * handle that holds the file's name and a reference to the backend, which must therefore outlive
 * it. The handle's writes go to DoWrite, which waits at the gate, applies the set failures and
 * then copies the bytes. Gate changes and finished copies signal the same condition variable,
 * which wakes both held writes and WaitForBytes.
 */
#include "FakeRecFileBackend.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

class FakeRecFile : public RecFile {
 public:
  FakeRecFile(FakeRecFileBackend& owner, std::string name, bool unbuffered)
      : owner_(owner), name_(std::move(name)), unbuffered_(unbuffered) {}
  int WriteAt(uint64_t offset, const void* data, size_t length, size_t& written) override {
    // No lock is taken here because DoWrite takes the mutex itself, and std::mutex cannot be
    // locked twice by one thread.
    return owner_.DoWrite(name_, offset, data, length, unbuffered_, written);
  }
  int Sync() override { return 0; }
  int Truncate(uint64_t length) override {
    std::lock_guard<std::mutex> lock(owner_.mutex_);
    owner_.files_[name_].resize(length);
    return 0;
  }
  int64_t Length() override {
    std::lock_guard<std::mutex> lock(owner_.mutex_);
    return static_cast<int64_t>(owner_.files_[name_].size());
  }
  bool Unbuffered() const override { return unbuffered_; }
  uint32_t MemoryAlignment() const override { return unbuffered_ ? 4096 : 1; }
  int MakeBuffered() override {
    unbuffered_ = false;
    return 0;
  }
  int Handle() const override { return 42; }

 private:
  FakeRecFileBackend& owner_;
  std::string name_;
  bool unbuffered_;
};

std::unique_ptr<RecFile> FakeRecFileBackend::Open(const std::string& name, int32_t disposition, bool unbuffered,
                                                  int* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  bool exists = files_.count(name) != 0;
  *error = 0;
  switch (disposition) {
    case kRecCreateNew:
      if (exists) *error = EEXIST;
      break;
    case kRecCreateAlways:
      files_[name].clear();
      break;
    case kRecOpenExisting:
      if (!exists) *error = ENOENT;
      break;
    case kRecOpenAlways:
      break;
    case kRecTruncateExisting:
      if (!exists)
        *error = ENOENT;
      else
        files_[name].clear();
      break;
    default:
      *error = EINVAL;
  }
  if (!unbuffered && refuseReopen) {
    *error = EACCES;
  }
  if (*error != 0) {
    return nullptr;
  }
  // Indexing the map creates an empty file if there is none and leaves existing contents alone.
  files_[name];
  return std::make_unique<FakeRecFile>(*this, name, unbuffered && unbufferedFiles);
}

bool FakeRecFileBackend::QueryDisk(const std::string&, RecDiskInfo& info) {
  if (!diskReadable) {
    return false;
  }
  info = disk;
  return true;
}

int FakeRecFileBackend::DoWrite(const std::string& name, uint64_t offset, const void* data, size_t length,
                                bool unbuffered, size_t& written) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The wait releases the mutex, so other threads can still open the gate or read the files while
  // a write is held.
  changed_.wait(lock, [this] { return gateOpen_ || gateSteps_ > 0; });
  // A step is used up only while the gate is closed; steps left over when it opens stay for the
  // next closing.
  if (!gateOpen_) --gateSteps_;
  written = 0;
  if (!unbuffered && failBufferedWrites != 0) {
    return failBufferedWrites;
  }
  std::vector<uint8_t>& file = files_[name];
  int result = 0;
  size_t fits = length;
  // Both fill what fits, like a disk that fails in the middle of a write.
  if (offset + length > failAtOffset) {
    // With failAtOffset 100, a write of 4096 bytes at offset 0 stores 100 bytes and returns
    // failError; one that starts at 100 or later stores none.
    fits = offset < failAtOffset ? static_cast<size_t>(failAtOffset - offset) : 0;
    result = failError;
  }
  // Tests the length already cut above, so ENOSPC replaces failError only if the shortened write
  // still passes the capacity.
  if (offset + fits > capacity) {
    fits = offset < capacity && !(unbuffered && wholeUnbufferedWrites) ? static_cast<size_t>(capacity - offset) : 0;
    result = ENOSPC;
  }
  if (file.size() < offset + fits) {
    file.resize(offset + fits);
  }
  if (fits != 0) {
    std::memcpy(file.data() + offset, data, fits);
  }
  written = fits;
  bytesWritten_ += fits;
  if (result == 0) {
    // Only complete writes are listed, while bytesWritten_ also counts the part stored by a failed
    // one.
    writes_.push_back({name, offset, length, unbuffered});
  }
  changed_.notify_all();
  return result;
}

void FakeRecFileBackend::CloseGate() {
  std::lock_guard<std::mutex> lock(mutex_);
  gateOpen_ = false;
}

void FakeRecFileBackend::StepGate(int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  gateSteps_ += count;
  changed_.notify_all();
}

void FakeRecFileBackend::OpenGate() {
  std::lock_guard<std::mutex> lock(mutex_);
  gateOpen_ = true;
  changed_.notify_all();
}

bool FakeRecFileBackend::WaitForBytes(uint64_t n, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return bytesWritten_ >= n; });
}

std::vector<uint8_t> FakeRecFileBackend::Contents(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  return files_[name];
}

std::vector<FakeRecFileBackend::WriteOp> FakeRecFileBackend::Writes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return writes_;
}
