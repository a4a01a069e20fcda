#include "NamedLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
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
thread_local OwnedByThread owned;

void Remember(const std::shared_ptr<NamedLock>& lock) {
  for (auto& weak : owned.locks) {
    if (weak.lock() == lock) return;
  }
  owned.locks.push_back(lock);
}

std::string PathOf(const std::string& fileName, const char* suffix) {
  return (qv::platform::RuntimeFolder() / (fileName + suffix)).string();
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
    return std::shared_ptr<NamedLock>(new NamedLock(name, -1, -1));
  }
  std::lock_guard<std::mutex> hold(TableLock());
  if (auto existing = Table()[name].lock()) return existing;

  const std::string file = FileNameFor(name);
  const std::string refPath = PathOf(file, ".ref");
  int refFd = ::open(refPath.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
  if (refFd < 0) return nullptr;
  if (!create && ::flock(refFd, LOCK_EX | LOCK_NB) == 0) {
    ::close(refFd);  // nobody has it open: no such mutex
    return nullptr;
  }
  int lockFd = ::open(PathOf(file, ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd < 0 || ::flock(refFd, LOCK_SH) != 0) {
    if (lockFd >= 0) ::close(lockFd);
    ::close(refFd);
    return nullptr;
  }
  std::shared_ptr<NamedLock> lock(new NamedLock(name, lockFd, refFd));
  Table()[name] = lock;
  return lock;
}

NamedLock::NamedLock(std::string name, int lockFd, int refFd)
    : name_(std::move(name)), lockFd_(lockFd), refFd_(refFd) {}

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
  if (lockFd_ < 0) return true;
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
    if (owner_ != thread) return;
    owner_ = std::thread::id();
    count_ = 0;
    abandoned_ = true;
    if (lockFd_ >= 0) ::flock(lockFd_, LOCK_UN);  // the id stays in the file
  }
  changed_.notify_all();
}
