#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "DnrMutex.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each test gets a mutex name of its own, so tests may run at once.
std::string UniqueName(const char* what) { return std::string("00-50-C2:") + what + ":" + std::to_string(::getpid()); }

// A second process that takes the mutex and holds it until it is killed or
// until it reads a byte from its pipe, at which point it releases and exits.
struct Holder {
  pid_t pid = -1;
  int toChild = -1;

  explicit Holder(const std::string& name) {
    int ready[2], command[2];
    EXPECT_EQ(::pipe(ready), 0);
    EXPECT_EQ(::pipe(command), 0);
    pid = ::fork();
    if (pid == 0) {
      int32_t h = fnMutex(0, 0, name.c_str(), 0);
      char ok = (h != 0 && fnMutex(2, h, nullptr, 1000) == h) ? 'y' : 'n';
      (void)!::write(ready[1], &ok, 1);
      char c;
      if (::read(command[0], &c, 1) == 1) fnMutex(3, h, nullptr, 0);
      ::_exit(0);
    }
    char ok = 0;
    EXPECT_EQ(::read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    ::close(ready[0]), ::close(ready[1]), ::close(command[0]);
    toChild = command[1];
  }
  void Kill() {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
  void ReleaseAndExit() {
    (void)!::write(toChild, "r", 1);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~Holder() {
    if (pid > 0) Kill();
    ::close(toChild);
  }
};

TEST(DnrMutex, AWaitForAMutexAnotherProcessHoldsTimesOutWithZero) {
  const std::string name = UniqueName("held");
  Holder other(name);
  int32_t h = fnMutex(0, 0, name.c_str(), 0);
  ASSERT_NE(h, 0);
  auto start = Clock::now();
  EXPECT_EQ(fnMutex(2, h, nullptr, 50), 0);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(45));
  other.ReleaseAndExit();
  EXPECT_EQ(fnMutex(2, h, nullptr, 1000), h);
  EXPECT_EQ(fnMutex(3, h, nullptr, 0), h);
  EXPECT_NE(fnMutex(4, h, nullptr, 0), 0);
}

TEST(DnrMutex, AKilledHoldersMutexIsTakenOverByTheNextWait) {
  const std::string name = UniqueName("killed");
  Holder other(name);
  int32_t h = fnMutex(0, 0, name.c_str(), 0);
  EXPECT_EQ(fnMutex(2, h, nullptr, 20), 0);
  other.Kill();
  EXPECT_EQ(fnMutex(2, h, nullptr, 1000), h);
  EXPECT_EQ(fnMutex(3, h, nullptr, 0), h);
  fnMutex(4, h, nullptr, 0);
}

TEST(DnrMutex, TheOwnerTakesItAgainAndReleasesOnceForEachWait) {
  const std::string name = UniqueName("reentry");
  int32_t h = fnMutex(0, 0, name.c_str(), 0);
  int32_t second = fnMutex(0, 0, name.c_str(), 0);
  ASSERT_NE(h, 0);
  ASSERT_NE(second, h);
  EXPECT_EQ(fnMutex(2, h, nullptr, 0), h);
  EXPECT_EQ(fnMutex(2, second, nullptr, 0), second);  // same mutex, same owner
  EXPECT_EQ(fnMutex(3, h, nullptr, 0), h);
  int32_t fromThread = -1;
  std::thread([&] { fromThread = fnMutex(2, h, nullptr, 30); }).join();
  EXPECT_EQ(fromThread, 0);  // still held once
  EXPECT_EQ(fnMutex(3, second, nullptr, 0), second);
  EXPECT_EQ(fnMutex(3, h, nullptr, 0), 0);  // not owned any more
  std::thread([&] {
    fromThread = fnMutex(2, h, nullptr, 30);
    fnMutex(3, h, nullptr, 0);
  }).join();
  EXPECT_EQ(fromThread, h);
  fnMutex(4, h, nullptr, 0);
  fnMutex(4, second, nullptr, 0);
}

TEST(DnrMutex, ReleaseByAThreadThatDoesNotOwnItIsRefused) {
  const std::string name = UniqueName("nonowner");
  int32_t h = fnMutex(0, 0, name.c_str(), 0);
  ASSERT_EQ(fnMutex(2, h, nullptr, 0), h);
  int32_t released = -1;
  std::thread([&] { released = fnMutex(3, h, nullptr, 0); }).join();
  EXPECT_EQ(released, 0);
  EXPECT_EQ(fnMutex(3, h, nullptr, 0), h);
  fnMutex(4, h, nullptr, 0);
}

TEST(DnrMutex, AThreadThatEndsOwningItAbandonsItToTheNextWaiter) {
  const std::string name = UniqueName("abandoned");
  int32_t h = fnMutex(0, 0, name.c_str(), 0);
  std::thread([&] { EXPECT_EQ(fnMutex(2, h, nullptr, 0), h); }).join();
  EXPECT_EQ(fnMutex(2, h, nullptr, 100), h);
  EXPECT_EQ(fnMutex(3, h, nullptr, 0), h);
  fnMutex(4, h, nullptr, 0);
}

TEST(DnrMutex, OpenFindsOnlyAMutexSomeProcessHasOpen) {
  const std::string name = UniqueName("open");
  EXPECT_EQ(fnMutex(1, 0, name.c_str(), 0), 0);
  {
    Holder other(name);
    int32_t h = fnMutex(1, 0, name.c_str(), 0);
    EXPECT_NE(h, 0);
    EXPECT_NE(fnMutex(4, h, nullptr, 0), 0);
  }
  EXPECT_EQ(fnMutex(1, 0, name.c_str(), 0), 0);
}

TEST(DnrMutex, OtherOperationsAndUnknownHandlesDoNothing) {
  EXPECT_EQ(fnMutex(5, 0, "x", 0), 0);
  EXPECT_EQ(fnMutex(-1, 0, "x", 0), 0);
  EXPECT_EQ(fnMutex(2, 12345, nullptr, 0), 0);
  EXPECT_EQ(fnMutex(3, 12345, nullptr, 0), 0);
  EXPECT_EQ(fnMutex(4, 12345, nullptr, 0), 0);
}

TEST(DnrMutex, NamesFromIniFilesCannotReachOtherPaths) {
  const std::string name = "../../etc/evil" + std::to_string(::getpid());
  int32_t h = fnMutex(0, 0, name.c_str(), 0);
  ASSERT_NE(h, 0);
  EXPECT_EQ(fnMutex(2, h, nullptr, 0), h);
  EXPECT_FALSE(std::filesystem::exists("/etc/evil" + std::to_string(::getpid()) + ".lock"));
  fnMutex(3, h, nullptr, 0);
  fnMutex(4, h, nullptr, 0);
}

}  // namespace
