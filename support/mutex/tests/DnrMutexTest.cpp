#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "DnrMutex.h"
#include "Environment.h"
#include "NamedLock.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The lock files of this test program go to a folder of its own, removed at
// exit; the processes it forks inherit the setting.
const fs::path& TestRuntime() {
  static const fs::path folder = [] {
    char pattern[] = "/tmp/qv-dnrmutex-XXXXXX";
    const fs::path made = ::mkdtemp(pattern);
    ::setenv("XDG_RUNTIME_DIR", made.c_str(), 1);
    static const std::string removed = made.string();
    static const pid_t owner = ::getpid();
    std::atexit([] {
      if (::getpid() != owner) return;  // a forked child that returned from main
      std::error_code ignored;
      fs::remove_all(removed, ignored);
    });
    return made;
  }();
  return folder;
}
const bool kRuntimeReady = !TestRuntime().empty();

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

// Runs body in a forked process and gives its exit code (-1 when it did not
// exit normally).
template <typename Body>
int InChild(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DnrMutex, AFailedWaitGivesZeroNotTheHandle) {
  ASSERT_TRUE(kRuntimeReady);
  const std::string name = UniqueName("failedwait");
  // In a child that may not grow a file, taking the free mutex cannot write
  // the owner's process id into the lock file: the wait fails.
  const int code = InChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_FSIZE, &none) != 0) return 3;
    const int32_t h = fnMutex(0, 0, name.c_str(), 0);
    if (h == 0) return 2;
    return fnMutex(2, h, nullptr, 100) == 0 ? 0 : 1;
  });
  EXPECT_EQ(code, 0);
  // The failed wait left the mutex free.
  int32_t h = fnMutex(0, 0, name.c_str(), 0);
  EXPECT_EQ(fnMutex(2, h, nullptr, 0), h);
  fnMutex(3, h, nullptr, 0);
  fnMutex(4, h, nullptr, 0);
}

TEST(DnrMutex, AForkedProcessNeitherHoldsNorReleasesItsParentsMutex) {
  ASSERT_TRUE(kRuntimeReady);
  const std::string name = UniqueName("fork");
  int32_t h = fnMutex(0, 0, name.c_str(), 0);
  ASSERT_EQ(fnMutex(2, h, nullptr, 0), h);
  // The child, forked by the owning thread, owns nothing: its wait times
  // out, its release is refused, and the parent still holds the mutex.
  EXPECT_EQ(InChild([&] {
              if (fnMutex(2, h, nullptr, 30) != 0) return 1;
              if (fnMutex(3, h, nullptr, 0) != 0) return 2;
              return 0;
            }),
            0);
  EXPECT_EQ(InChild([&] {
              const int32_t other = fnMutex(1, 0, name.c_str(), 0);
              return other != 0 && fnMutex(2, other, nullptr, 30) == 0 ? 0 : 1;
            }),
            0);
  // Once the parent releases, a child takes it.
  EXPECT_EQ(fnMutex(3, h, nullptr, 0), h);
  EXPECT_EQ(InChild([&] { return fnMutex(2, h, nullptr, 1000) == h && fnMutex(3, h, nullptr, 0) == h ? 0 : 1; }), 0);
  EXPECT_EQ(fnMutex(2, h, nullptr, 1000), h);
  fnMutex(3, h, nullptr, 0);
  fnMutex(4, h, nullptr, 0);
}

// Without a runtime folder of the session, the lock files go to a folder of
// the user's own, and files planted there are refused.
struct NoSessionFolder : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(kRuntimeReady);
    ::unsetenv("XDG_RUNTIME_DIR");
    static int count = 0;
    base = TestRuntime() / ("base-" + std::to_string(++count));
    fs::create_directories(base);
    qv::platform::SetRuntimeFolderBase(base);
    folder = base / ("dravenor-" + std::to_string(::geteuid()));
  }
  void TearDown() override {
    qv::platform::SetRuntimeFolderBase({});
    ::setenv("XDG_RUNTIME_DIR", TestRuntime().c_str(), 1);
  }
  fs::path LockFile(const std::string& name) const { return folder / (NamedLock::FileNameFor(name) + ".lock"); }
  fs::path base, folder;
};

TEST_F(NoSessionFolder, LockFilesGoToAFolderOfTheUsersOwn) {
  const std::string name = UniqueName("private");
  int32_t h = fnMutex(0, 0, name.c_str(), 0);
  ASSERT_NE(h, 0);
  EXPECT_EQ(fnMutex(2, h, nullptr, 0), h);
  struct stat st {};
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(fs::is_regular_file(LockFile(name)));
  // Nothing lands in the shared folder itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(base), fs::directory_iterator()), 1);
  fnMutex(3, h, nullptr, 0);
  fnMutex(4, h, nullptr, 0);
}

TEST_F(NoSessionFolder, PlantedFilesAreRefusedAndTheirTargetsLeftAlone) {
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
  const fs::path victim = TestRuntime() / "victim";
  std::ofstream(victim) << "precious";
  const std::string linked = UniqueName("linked");
  fs::create_symlink(victim, LockFile(linked));
  EXPECT_EQ(fnMutex(0, 0, linked.c_str(), 0), 0);
  const std::string dangling = UniqueName("dangling");
  fs::create_symlink(TestRuntime() / "made-through-a-link", LockFile(dangling));
  EXPECT_EQ(fnMutex(0, 0, dangling.c_str(), 0), 0);
  EXPECT_FALSE(fs::exists(TestRuntime() / "made-through-a-link"));
  const std::string pipe = UniqueName("pipe");
  ASSERT_EQ(::mkfifo(LockFile(pipe).c_str(), 0600), 0);
  EXPECT_EQ(fnMutex(0, 0, pipe.c_str(), 0), 0);
  if (::geteuid() == 0) {
    // A file of another user (only root can make one here).
    const std::string foreign = UniqueName("foreign");
    std::ofstream(LockFile(foreign)) << "";
    ASSERT_EQ(::chown(LockFile(foreign).c_str(), 65534, 65534), 0);
    EXPECT_EQ(fnMutex(0, 0, foreign.c_str(), 0), 0);
  }
  std::ifstream in(victim);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "precious");
}

TEST_F(NoSessionFolder, AFolderThatIsNotTheUsersOwnIsRefused) {
  const std::string name = UniqueName("notours");
  // A symbolic link in its place, to a folder open to all.
  const fs::path elsewhere = TestRuntime() / "elsewhere";
  fs::create_directories(elsewhere);
  fs::permissions(elsewhere, fs::perms::all, fs::perm_options::replace);
  fs::create_directory_symlink(elsewhere, folder);
  EXPECT_EQ(fnMutex(0, 0, name.c_str(), 0), 0);
  EXPECT_TRUE(fs::is_empty(elsewhere));
  fs::remove(folder);
  // A real folder that others may write to.
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::all, fs::perm_options::replace);
  EXPECT_EQ(fnMutex(0, 0, name.c_str(), 0), 0);
  EXPECT_TRUE(fs::is_empty(folder));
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
