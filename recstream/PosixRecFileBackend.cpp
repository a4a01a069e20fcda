#include "PosixRecFileBackend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>

namespace {

class PosixRecFile : public RecFile {
 public:
  PosixRecFile(int fd, bool unbuffered, uint32_t memAlign) : fd_(fd), unbuffered_(unbuffered), memAlign_(memAlign) {}
  ~PosixRecFile() override { ::close(fd_); }

  int WriteAt(uint64_t offset, const void* data, size_t length, size_t& written) override {
    const char* p = static_cast<const char*>(data);
    written = 0;
    while (length > 0) {
      if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) {
        return EINVAL;
      }
      ssize_t done = ::pwrite(fd_, p, length, static_cast<off_t>(offset));
      if (done < 0) {
        if (errno == EINTR) {
          continue;
        }
        return errno;
      }
      if (done == 0) {
        return ENOSPC;
      }
      p += done;
      written += static_cast<size_t>(done);
      offset += static_cast<uint64_t>(done);
      length -= static_cast<size_t>(done);
    }
    return 0;
  }

  int Sync() override { return ::fdatasync(fd_) == 0 ? 0 : errno; }

  int Truncate(uint64_t length) override {
    if (length > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) {
      return EINVAL;
    }
    return ::ftruncate(fd_, static_cast<off_t>(length)) == 0 ? 0 : errno;
  }

  int64_t Length() override {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
  }

  bool Unbuffered() const override { return unbuffered_; }
  uint32_t MemoryAlignment() const override { return unbuffered_ ? memAlign_ : 1; }

  int MakeBuffered() override {
    if (!unbuffered_) {
      return 0;
    }
    int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_DIRECT) < 0) {
      return errno;
    }
    unbuffered_ = false;
    return 0;
  }

  int Handle() const override { return fd_; }

 private:
  int fd_;
  bool unbuffered_;
  uint32_t memAlign_;
};

int OpenFlags(int32_t disposition) {
  switch (disposition) {
    case kRecCreateNew:
      return O_CREAT | O_EXCL;
    case kRecCreateAlways:
      return O_CREAT | O_TRUNC;
    case kRecOpenExisting:
      return 0;
    case kRecOpenAlways:
      return O_CREAT;
    case kRecTruncateExisting:
      return O_TRUNC;
    default:
      return -1;
  }
}

// The direct-I/O alignment of an open file: 0 when it has none.
bool DirectAlignment(int fd, uint32_t& memAlign, uint32_t& offsetAlign) {
  struct statx sx {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_DIOALIGN, &sx) != 0 || !(sx.stx_mask & STATX_DIOALIGN)) {
    return false;
  }
  memAlign = sx.stx_dio_mem_align;
  offsetAlign = sx.stx_dio_offset_align;
  return memAlign != 0 && offsetAlign != 0;
}

}  // namespace

std::unique_ptr<RecFile> PosixRecFileBackend::Open(const std::string& name, int32_t disposition, bool unbuffered,
                                                   int* error) {
  int flags = OpenFlags(disposition);
  if (flags < 0) {
    *error = EINVAL;
    return nullptr;
  }
  flags |= O_WRONLY | O_CLOEXEC;
  // Opened once, then switched to direct I/O: a file system that refuses
  // direct I/O refuses it only after an open has created the file, so a
  // second open would fail on the file the first one left (create new) and
  // leave it behind.
  int fd = ::open(name.c_str(), flags, 0644);
  if (fd < 0) {
    *error = errno;
    return nullptr;
  }
  bool direct = unbuffered && allowDirect_;
  if (direct) {
    int fl = ::fcntl(fd, F_GETFL);
    direct = fl >= 0 && ::fcntl(fd, F_SETFL, fl | O_DIRECT) == 0;
  }
  uint32_t memAlign = 1;
  uint32_t offsetAlign = 1;
  if (direct && !DirectAlignment(fd, memAlign, offsetAlign)) {
    // Opened, but the file system reports no direct-I/O alignment: it would
    // refuse the writes, so write through the page cache instead.
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) {
      ::fcntl(fd, F_SETFL, fl & ~O_DIRECT);
    }
    direct = false;
    memAlign = 1;
  }
  *error = 0;
  return std::make_unique<PosixRecFile>(fd, direct, memAlign);
}

bool PosixRecFileBackend::QueryDisk(const std::string& path, RecDiskInfo& info) {
  namespace fs = std::filesystem;
  fs::path p = path.empty() ? fs::path(".") : fs::path(path);
  struct statvfs vfs {};
  // The file itself may not exist yet: ask its nearest existing folder.
  for (;;) {
    if (::statvfs(p.c_str(), &vfs) == 0) {
      break;
    }
    if (errno != ENOENT && errno != ENOTDIR) {
      return false;
    }
    fs::path parent = p.has_parent_path() ? p.parent_path() : fs::path(".");
    if (parent == p) {
      return false;
    }
    p = parent;
  }
  uint64_t cluster = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
  if (cluster == 0 || cluster > std::numeric_limits<uint32_t>::max()) {
    return false;
  }
  // The logical sector size is not reported for folders; direct I/O on
  // the local disks needs 512-byte alignment of offsets and lengths.
  uint32_t sector = static_cast<uint32_t>(std::min<uint64_t>(512, cluster));
  auto clamp32 = [](uint64_t v) { return static_cast<uint32_t>(std::min<uint64_t>(v, 0xFFFFFFFFu)); };
  info.bytesPerSector = sector;
  info.sectorsPerCluster = static_cast<uint32_t>(cluster / sector);
  info.freeClusters = clamp32(vfs.f_bavail);
  info.totalClusters = clamp32(vfs.f_blocks);
  info.freeBytesAvailable = static_cast<uint64_t>(vfs.f_bavail) * cluster;
  info.totalFreeBytes = static_cast<uint64_t>(vfs.f_bfree) * cluster;
  return true;
}

std::shared_ptr<RecFileBackend> DefaultRecFileBackend() {
  static std::shared_ptr<RecFileBackend> backend = std::make_shared<PosixRecFileBackend>();
  return backend;
}
