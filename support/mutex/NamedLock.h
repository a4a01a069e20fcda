#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// A named mutex shared by every process of the user, with the semantics of a
// system mutex: owned by a thread, taken again by its owner, and "abandoned"
// when its owner ends (thread or process) without releasing it, in which case
// the next waiter gets it.
//
// Across processes it is an flock on a lock file in the user's runtime
// folder (the kernel drops the lock when the holder dies); the owner writes
// its process id into the file and clears it on release, so a waiter that
// finds an id there knows the mutex was abandoned. Inside a process one
// NamedLock per name keeps the owning thread and its re-entry count, under
// its own mutex. A second file, held with a shared lock by every process that
// has the mutex open, tells whether the mutex exists at all.
//
// The files are opened without following symbolic links and must be regular
// files of the user. A process forked from one that has the mutex open
// shares the parent's open files, and with them its lock: the child notices
// its new process id, opens the files anew and starts as a process that owns
// nothing.
class NamedLock : public std::enable_shared_from_this<NamedLock> {
 public:
  enum class WaitResult { kAcquired, kAbandoned, kTimeout, kFailed };
  static constexpr uint32_t kInfinite = 0xFFFFFFFFu;

  // The process's lock of that name, made (create) or only opened when some
  // process has it open already (!create). Null on failure. An empty name
  // makes a lock of its own that no other process can reach.
  static std::shared_ptr<NamedLock> Open(const std::string& name, bool create);

  // The file name a mutex name maps to: no separators, no "..".
  static std::string FileNameFor(const std::string& name);

  ~NamedLock();
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;

  WaitResult Wait(uint32_t milliseconds);
  bool Release();  // false when the calling thread does not own it

  // Called when a thread that owns locks ends.
  void AbandonBy(std::thread::id thread);

 private:
  NamedLock(std::string name, std::string lockPath, std::string refPath, int lockFd, int refFd);
  bool TakeFile(std::chrono::steady_clock::time_point deadline, bool infinite, WaitResult& result);
  void DropFile();
  // In a forked process: the parent's files are let go and opened anew, and
  // nothing is owned. False when they cannot be opened again. Under mutex_.
  bool FollowFork();

  const std::string name_;
  const std::string lockPath_;
  const std::string refPath_;
  int lockFd_;  // -1 for an unnamed lock
  int refFd_;
  pid_t pid_;          // the process that opened the files
  bool lost_ = false;  // a forked process could not open the files again
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread::id owner_;
  uint32_t count_ = 0;
  bool acquiring_ = false;  // a thread of this process is waiting for the file lock
  bool abandoned_ = false;  // an owning thread of this process ended without releasing
};
