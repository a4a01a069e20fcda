#include "NamedLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <vector>

#include "Environment.h"

namespace {

std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}
std::map<std::string, std::weak_ptr<NamedLock>>& Table() {
  static std::map<std::string, std::weak_ptr<NamedLock>> table;
  return table;
}

// The locks a thread owns, abandoned when the thread ends.
struct OwnedByThread {
  std::vector<std::weak_ptr<NamedLock>> locks;
  ~OwnedByThread() {
    for (auto& weak : locks) {
      if (auto lock = weak.lock()) lock->AbandonBy(std::this_thread::get_id());
    }
  }
};
// Initial-exec: the library is loaded by name at run time, and a dynamic TLS
// block of such a library is not reliably walked by the leak checker at exit.
thread_local OwnedByThread owned __attribute__((tls_model("initial-exec")));

void Remember(const std::shared_ptr<NamedLock>& lock) {
  for (auto& weak : owned.locks) {
    if (weak.lock() == lock) return;
  }
  owned.locks.push_back(lock);
}

// Opens (or creates) a file of the runtime folder for the lock; -1 when it
// is a symbolic link, not a regular file or not the user's: such a file was
// planted by someone else, and writing to it would change what it points to.
int OpenLockFile(const std::string& path, bool create) {
  const int fd =
      ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | (create ? O_CREAT : 0), 0600);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string NamedLock::FileNameFor(const std::string& name) {
  static const char* hex = "0123456789ABCDEF";
  std::string file = "DnrMutex-";
  for (unsigned char c : name) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      file += static_cast<char>(c);
    } else {
      file += '%';
      file += hex[c >> 4];
      file += hex[c & 15];
    }
  }
  return file;
}

std::shared_ptr<NamedLock> NamedLock::Open(const std::string& name, bool create) {
  if (name.empty()) {
    if (!create) return nullptr;
    return std::shared_ptr<NamedLock>(new NamedLock(name, "", "", -1, -1));
  }
  std::lock_guard<std::mutex> hold(TableLock());
  if (auto existing = Table()[name].lock()) return existing;

  const std::filesystem::path folder = qv::platform::RuntimeFolder();
  if (folder.empty()) return nullptr;
  const std::string file = FileNameFor(name);
  const std::string refPath = (folder / (file + ".ref")).string();
  const std::string lockPath = (folder / (file + ".lock")).string();
  int refFd = OpenLockFile(refPath, create);
  if (refFd < 0) return nullptr;
  if (!create && ::flock(refFd, LOCK_EX | LOCK_NB) == 0) {
    ::close(refFd);  // nobody has it open: no such mutex
    return nullptr;
  }
  int lockFd = OpenLockFile(lockPath, true);
  if (lockFd < 0 || ::flock(refFd, LOCK_SH) != 0) {
    if (lockFd >= 0) ::close(lockFd);
    ::close(refFd);
    return nullptr;
  }
  std::shared_ptr<NamedLock> lock(new NamedLock(name, lockPath, refPath, lockFd, refFd));
  Table()[name] = lock;
  return lock;
}

NamedLock::NamedLock(std::string name, std::string lockPath, std::string refPath, int lockFd, int refFd)
    : name_(std::move(name)),
      lockPath_(std::move(lockPath)),
      refPath_(std::move(refPath)),
      lockFd_(lockFd),
      refFd_(refFd),
      pid_(::getpid()) {}

bool NamedLock::FollowFork() {
  if (pid_ == ::getpid() || lockFd_ < 0) return !lost_;
  pid_ = ::getpid();
  owner_ = std::thread::id();
  count_ = 0;
  acquiring_ = false;
  abandoned_ = false;
  // Closing our copies leaves the parent's locks alone: they go with the
  // last copy of each open file.
  ::close(lockFd_);
  if (refFd_ >= 0) ::close(refFd_);
  lockFd_ = OpenLockFile(lockPath_, true);
  refFd_ = OpenLockFile(refPath_, true);
  if (lockFd_ < 0 || refFd_ < 0 || ::flock(refFd_, LOCK_SH) != 0) {
    lost_ = true;
    if (lockFd_ >= 0) ::close(lockFd_);
    if (refFd_ >= 0) ::close(refFd_);
    lockFd_ = refFd_ = -2;  // neither a file nor an unnamed lock
  }
  return !lost_;
}

NamedLock::~NamedLock() {
  if (lockFd_ >= 0) ::close(lockFd_);  // drops the file lock; an id left in the file marks it abandoned
  if (refFd_ >= 0) ::close(refFd_);
  if (!name_.empty()) {
    std::lock_guard<std::mutex> hold(TableLock());
    auto it = Table().find(name_);
    if (it != Table().end() && it->second.expired()) Table().erase(it);
  }
}

bool NamedLock::TakeFile(std::chrono::steady_clock::time_point deadline, bool infinite, WaitResult& result) {
  if (lockFd_ == -1) return true;
  for (;;) {
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      result = WaitResult::kFailed;
      return false;
    }
    auto now = std::chrono::steady_clock::now();
    if (!infinite && now >= deadline) {
      result = WaitResult::kTimeout;
      return false;
    }
    auto pause = std::chrono::milliseconds(2);
    if (!infinite && deadline - now < pause)
      pause = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    std::this_thread::sleep_for(pause);
  }
  char previous = 0;
  if (::pread(lockFd_, &previous, 1, 0) == 1) result = WaitResult::kAbandoned;
  const std::string pid = std::to_string(::getpid());
  if (::ftruncate(lockFd_, 0) != 0 || ::pwrite(lockFd_, pid.data(), pid.size(), 0) < 0) {
    ::flock(lockFd_, LOCK_UN);
    result = WaitResult::kFailed;
    return false;
  }
  return true;
}

void NamedLock::DropFile() {
  if (lockFd_ < 0) return;
  if (::ftruncate(lockFd_, 0) != 0) {
    // The id stays; the next owner will see the mutex as abandoned.
  }
  ::flock(lockFd_, LOCK_UN);
}

NamedLock::WaitResult NamedLock::Wait(uint32_t milliseconds) {
  const bool infinite = milliseconds == kInfinite;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  const auto me = std::this_thread::get_id();
  std::unique_lock<std::mutex> hold(mutex_);
  if (!FollowFork()) return WaitResult::kFailed;
  if (owner_ == me) {
    ++count_;
    return WaitResult::kAcquired;
  }
  while (owner_ != std::thread::id() || acquiring_) {
    if (infinite) {
      changed_.wait(hold);
    } else if (changed_.wait_until(hold, deadline) == std::cv_status::timeout &&
               (owner_ != std::thread::id() || acquiring_)) {
      return WaitResult::kTimeout;
    }
  }
  acquiring_ = true;
  hold.unlock();
  WaitResult result = WaitResult::kAcquired;
  const bool taken = TakeFile(deadline, infinite, result);
  hold.lock();
  acquiring_ = false;
  if (taken) {
    if (abandoned_) result = WaitResult::kAbandoned;
    abandoned_ = false;
    owner_ = me;
    count_ = 1;
  }
  changed_.notify_all();
  hold.unlock();
  if (taken) Remember(shared_from_this());
  return result;
}

bool NamedLock::Release() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    FollowFork();
    if (owner_ != std::this_thread::get_id() || count_ == 0) return false;
    if (--count_ > 0) return true;
    DropFile();
    owner_ = std::thread::id();
  }
  changed_.notify_all();
  return true;
}

void NamedLock::AbandonBy(std::thread::id thread) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    FollowFork();
    if (owner_ != thread) return;
    owner_ = std::thread::id();
    count_ = 0;
    abandoned_ = true;
    if (lockFd_ >= 0) ::flock(lockFd_, LOCK_UN);  // the id stays in the file
  }
  changed_.notify_all();
}
