/*
 * Checks the camera lock between real processes: who gets it, how long a take waits and whether
 * handles are left open. CameraMutex reaches the mutex library through FlatApis, so a test can put
 * a forwarding function in between that notes waits or makes one operation fail. Other processes
 * are forked before this one takes a lock, and open handles are counted through /proc/self/fd.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "AppState.h"
#include "flat/FlatApis.h"
#include "ini/IniFile.h"
#include "testing/LockPeers.h"
#include "testing/ServicesFixture.h"
#include "vb/VbError.h"

namespace {

// Lock names of their own per test process, so that tests may run at once.
std::string Mac(const char* which) { return std::string("00-50-C2-") + which + "-" + std::to_string(::getpid()); }

// The listing also counts the descriptor that reads the directory. It is there in each count, so
// compare two counts and do not read one as an exact number.
size_t OpenFiles() {
  size_t n = 0;
  for (auto& e : std::filesystem::directory_iterator("/proc/self/fd")) (void)e, ++n;
  return n;
}

using CameraLockTest = ServicesFixture;

using MutexFunction = int32_t (*)(int32_t operation, int32_t handle, const char* name, int32_t milliseconds);
constexpr int32_t kWait = 2;

// The mutex library as it stands, its waits noted: the time each was given
// and what it gave back.
struct NotedWaits {
  struct Wait {
    int32_t milliseconds, result;
  };
  // Static because the library's function is a plain pointer with no object to go with it; two of
  // these at once would share the list.
  static inline MutexFunction real = nullptr;
  static inline std::vector<Wait> waits;
  static int32_t Mutex(int32_t operation, int32_t handle, const char* name, int32_t milliseconds) {
    const int32_t result = real(operation, handle, name, milliseconds);
    if (operation == kWait) waits.push_back({milliseconds, result});
    return result;
  }
  NotedWaits() {
    // Fetched before the override goes in, so that Mutex forwards to the library and not to
    // itself.
    real = reinterpret_cast<MutexFunction>(FlatApis::Bind("DnrMutex", "fnMutex"));
    waits.clear();
    FlatApis::OverrideForTest("DnrMutex", "fnMutex", reinterpret_cast<void*>(Mutex));
  }
  // A null override takes the noting function out again, also when an ASSERT leaves the test
  // early.
  ~NotedWaits() { FlatApis::OverrideForTest("DnrMutex", "fnMutex", nullptr); }
};

// A lock held by another process: the take waits its 50 ms and gives 0.
TEST_F(CameraLockTest, HeldElsewhereGivesZeroAfterTheWait) {
  std::string a = Mac("0A");
  // The constructor returns only after the child has reported, so the lock is already held when
  // the first take below starts.
  OtherProcess holder(a);
  ASSERT_TRUE(holder.taken);
  NotedWaits noted;
  EXPECT_EQ(IniFile::CameraMutex(IniFile::CAMERA_LOCK_TAKE, a), 0);
  ASSERT_EQ(noted.waits.size(), 1u);
  EXPECT_EQ(noted.waits[0].milliseconds, 50);
  EXPECT_EQ(noted.waits[0].result, 0);
  holder.Kill();  // a holder that ends leaves the lock to the next taker
  EXPECT_NE(IniFile::CameraMutex(IniFile::CAMERA_LOCK_TAKE, a), 0);
  ASSERT_EQ(noted.waits.size(), 2u);
  EXPECT_NE(noted.waits[1].result, 0);
  EXPECT_NE(IniFile::CameraMutex(IniFile::CAMERA_LOCK_LET_GO, ""), 0);
}

// The prober lets go after each try, so its answers show who holds the lock without disturbing the
// next step. Taking b while a is held must free a: the prober is refused a before the change and
// gets it afterwards.
TEST_F(CameraLockTest, HolderTakesAgainAtOnceAndAnotherNameFreesTheFirst) {
  std::string a = Mac("1A"), b = Mac("1B");
  Prober other;
  NotedWaits noted;
  int32_t first = IniFile::CameraMutex(IniFile::CAMERA_LOCK_TAKE, a);
  ASSERT_NE(first, 0);
  // Only the difference counts here: the second take of the same name must return the same handle
  // and add no wait.
  const size_t waited = noted.waits.size();
  EXPECT_EQ(IniFile::CameraMutex(IniFile::CAMERA_LOCK_TAKE, a), first);
  EXPECT_EQ(noted.waits.size(), waited) << "the holder takes it again without a wait";
  EXPECT_FALSE(other.Takes(a));
  EXPECT_NE(IniFile::CameraMutex(IniFile::CAMERA_LOCK_TAKE, b), 0);
  EXPECT_TRUE(other.Takes(a));
  EXPECT_FALSE(other.Takes(b));
  EXPECT_NE(IniFile::CameraMutex(IniFile::CAMERA_LOCK_LET_GO, ""), 0);
  EXPECT_TRUE(other.Takes(b));
  EXPECT_EQ(IniFile::CameraMutex(IniFile::CAMERA_LOCK_LET_GO, ""), 0);  // none held
}

// The loop starts with 2B while 2A is held, so each of the 20 takes changes the name. A handle
// left behind at each change would raise the count by 20.
TEST_F(CameraLockTest, CameraChangesKeepOneHandle) {
  size_t before = OpenFiles();
  ASSERT_NE(IniFile::CameraMutex(IniFile::CAMERA_LOCK_TAKE, Mac("2A")), 0);
  size_t one = OpenFiles();
  for (int i = 0; i < 20; ++i) {
    ASSERT_NE(IniFile::CameraMutex(IniFile::CAMERA_LOCK_TAKE, Mac(i % 2 ? "2A" : "2B")), 0);
  }
  EXPECT_EQ(OpenFiles(), one);
  IniFile::CameraMutex(IniFile::CAMERA_LOCK_LET_GO, "");
  EXPECT_EQ(OpenFiles(), before);
}

// The mutex library as it stands, but its open by name always fails.
MutexFunction g_mutex = nullptr;

int32_t MutexThatCannotOpen(int32_t operation, int32_t handle, const char* name, int32_t milliseconds) {
  // Operation 1 is the open by name and gives 0 here; the others go on to the library.
  return operation == 1 ? 0 : g_mutex(operation, handle, name, milliseconds);
}

struct OpenFails {
  OpenFails() {
    // Must come before the override, or the forwarding would have no library function to call.
    g_mutex = reinterpret_cast<MutexFunction>(FlatApis::Bind("DnrMutex", "fnMutex"));
    FlatApis::OverrideForTest("DnrMutex", "fnMutex", reinterpret_cast<void*>(MutexThatCannotOpen));
  }
  ~OpenFails() { FlatApis::OverrideForTest("DnrMutex", "fnMutex", nullptr); }
};

// When the open gives 0, the lock has to work with the handle from its creation. Each round takes
// a, takes it again and changes to b, and from the second round on a is taken while b is held.
// After nine takes and one release the count must be back at its start.
TEST_F(CameraLockTest, AnOpenThatFailsKeepsTheCreationsHandle) {
  size_t before = OpenFiles();
  OpenFails openFails;
  std::string a = Mac("3A"), b = Mac("3B");
  for (int round = 0; round < 3; ++round) {
    EXPECT_NE(IniFile::CameraMutex(IniFile::CAMERA_LOCK_TAKE, a), 0) << round;
    EXPECT_NE(IniFile::CameraMutex(IniFile::CAMERA_LOCK_TAKE, a), 0) << round;
    EXPECT_NE(IniFile::CameraMutex(IniFile::CAMERA_LOCK_TAKE, b), 0) << round;
  }
  EXPECT_NE(IniFile::CameraMutex(IniFile::CAMERA_LOCK_LET_GO, ""), 0);
  EXPECT_EQ(OpenFiles(), before);
}

TEST(FlatApis, MissingLibraryOrExportRaisesItsErrorNamingBoth) {
  try {
    // Bind has to throw here; FAIL is reached only if it returns, and it ends the test without
    // being caught below.
    FlatApis::Bind("NoSuchLibrary", "fnNothing");
    FAIL();
  } catch (const vb::VbError& e) {
    EXPECT_EQ(e.Number(), 48);
    EXPECT_NE(std::string(e.what()).find("libNoSuchLibrary.so"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("fnNothing"), std::string::npos);
  }
  try {
    FlatApis::Bind("DnrMutex", "fnNothing");
    FAIL();
  } catch (const vb::VbError& e) {
    // The library loads but lacks the export, which gives 453, where a library that cannot be
    // loaded gives 48.
    EXPECT_EQ(e.Number(), 453);
    EXPECT_NE(std::string(e.what()).find("libDnrMutex.so"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("fnNothing"), std::string::npos);
  }
}

}  // namespace
