#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "AppState.h"
#include "ini/IniFile.h"

// Test equipment: other processes that hold or probe camera locks (forked;
// each child starts from a fresh application state).

// A second process that takes the camera lock and holds it until it is
// killed or told to let go.
struct OtherProcess {
  pid_t pid = -1;
  int toChild = -1;

  explicit OtherProcess(const std::string& name) {
    int ready[2], command[2];
    EXPECT_EQ(::pipe(ready), 0);
    EXPECT_EQ(::pipe(command), 0);
    pid = ::fork();
    if (pid == 0) {
      ResetAppState();
      char ok = IniFile::CameraMutex(IniFile::CAMERA_LOCK_TAKE, name) != 0 ? 'y' : 'n';
      (void)!::write(ready[1], &ok, 1);
      char c;
      if (::read(command[0], &c, 1) == 1) IniFile::CameraMutex(IniFile::CAMERA_LOCK_LET_GO, "");
      ::_exit(0);
    }
    char ok = 0;
    EXPECT_EQ(::read(ready[0], &ok, 1), 1);
    taken = ok == 'y';
    ::close(ready[0]), ::close(ready[1]), ::close(command[0]);
    toChild = command[1];
  }
  ~OtherProcess() {
    if (pid > 0) Kill();
    ::close(toChild);
  }
  void Kill() {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
  bool taken = false;
};

// A process, started before this one takes any lock, that on request tries
// to take a lock, reports whether it got it and lets it go again.
class Prober {
 public:
  Prober() {
    int toChild[2], fromChild[2];
    EXPECT_EQ(::pipe(toChild), 0);
    EXPECT_EQ(::pipe(fromChild), 0);
    m_pid = ::fork();
    if (m_pid == 0) {
      ResetAppState();
      ::close(toChild[1]), ::close(fromChild[0]);
      std::string name;
      char c;
      while (::read(toChild[0], &c, 1) == 1) {
        if (c != '\n') {
          name += c;
          continue;
        }
        char got = IniFile::CameraMutex(IniFile::CAMERA_LOCK_TAKE, name) != 0 ? 'y' : 'n';
        IniFile::CameraMutex(IniFile::CAMERA_LOCK_LET_GO, "");
        (void)!::write(fromChild[1], &got, 1);
        name.clear();
      }
      ::_exit(0);
    }
    ::close(toChild[0]), ::close(fromChild[1]);
    m_to = toChild[1];
    m_from = fromChild[0];
  }
  ~Prober() {
    ::close(m_to);
    ::close(m_from);
    ::waitpid(m_pid, nullptr, 0);
  }
  bool Takes(const std::string& name) {
    std::string line = name + "\n";
    EXPECT_EQ(::write(m_to, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    char got = 0;
    EXPECT_EQ(::read(m_from, &got, 1), 1);
    return got == 'y';
  }

 private:
  pid_t m_pid = -1;
  int m_to = -1;
  int m_from = -1;
};
