// HpxGBit loaded by name while the program runs, as the main application
// binds it: with dlopen, and through SerBridge as "HpxGBit.DLL". Loading
// starts no thread; the loaded library opens the camera on an emulated
// interface, grabs frames, talks to the camera's UART, closes and unloads.
// The program links the device library only (for the faked host network),
// never HpxGBit. Emulated interfaces on 127.0.0.58 and 127.0.0.59, which no
// other test uses (tests run side by side, and two emulators bound to one
// address take each other's datagrams). A hang fails the test through its
// alarm.

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "GbitTestPeers.h"
#include "HpxGBit.h"
#include "QvComTestEquipment.h"
#include "QvDevice.h"
#include "SerBridge.h"

namespace gbittest {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kFrame = 64 * 16;  // x.cam
constexpr unsigned kTimeLimitSeconds = 60;

// The threads of this process, from /proc/self/task.
int ThreadCount() {
  int count = 0;
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  while (const dirent* entry = ::readdir(tasks))
    if (entry->d_name[0] != '.') ++count;
  ::closedir(tasks);
  return count;
}

// The exports the test calls, looked up in the loaded library.
struct Exports {
  decltype(&kgrab_open) open = nullptr;
  decltype(&kgrab_grab) grab = nullptr;
  decltype(&kgrab_getbufptr) bufptr = nullptr;
  decltype(&kgrab_close) close = nullptr;
  decltype(&clSerialInit) serialInit = nullptr;
  decltype(&clSerialWrite) serialWrite = nullptr;
  decltype(&clSerialRead) serialRead = nullptr;
  decltype(&clSerialClose) serialClose = nullptr;

  bool Bind(void* library) {
    open = reinterpret_cast<decltype(open)>(::dlsym(library, "kgrab_open"));
    grab = reinterpret_cast<decltype(grab)>(::dlsym(library, "kgrab_grab"));
    bufptr = reinterpret_cast<decltype(bufptr)>(::dlsym(library, "kgrab_getbufptr"));
    close = reinterpret_cast<decltype(close)>(::dlsym(library, "kgrab_close"));
    serialInit = reinterpret_cast<decltype(serialInit)>(::dlsym(library, "clSerialInit"));
    serialWrite = reinterpret_cast<decltype(serialWrite)>(::dlsym(library, "clSerialWrite"));
    serialRead = reinterpret_cast<decltype(serialRead)>(::dlsym(library, "clSerialRead"));
    serialClose = reinterpret_cast<decltype(serialClose)>(::dlsym(library, "clSerialClose"));
    return open && grab && bufptr && close && serialInit && serialWrite && serialRead && serialClose;
  }
};

// True when the frame is the emulator's image `id` byte for byte.
bool IsImage(const void* frame, uint32_t id) {
  const auto* bytes = static_cast<const uint8_t*>(frame);
  for (uint32_t i = 0; i < kFrame; ++i)
    if (bytes[i] != nvi::EmuDataChannel::PatternByte(id, i)) return false;
  return true;
}

struct LoadByName : CallerTest {
  void SetUp() override {
    ::alarm(kTimeLimitSeconds);
    CallerTest::SetUp();
    Write("x.cam", "[cam/mode]\r\nLinelen=64\r\nNumlin=16\r\n");
  }
  void TearDown() override {
    CallerTest::TearDown();
    ::alarm(0);
  }

  // Open, two frames, a command and its answer on the UART, close.
  void UseCamera(const Exports& e) {
    camera->peer->OnBytes({':', 'v'}, {'o', 'k'});
    ASSERT_EQ(e.open(OpenText().c_str(), 0), 0);
    ASSERT_EQ(e.grab(GRAB_NOWAIT, 0), 0);
    ASSERT_EQ(e.grab(GET_STATUS_WAIT, 0), 0);
    ASSERT_NE(e.bufptr(0), nullptr);
    uint32_t first = 0;
    for (uint32_t id = 1; id < 8 && first == 0; ++id)
      if (IsImage(e.bufptr(0), id)) first = id;
    EXPECT_NE(first, 0u) << "the frame byte for byte";
    ASSERT_EQ(e.grab(GRAB_WAIT, 0), 0);
    EXPECT_TRUE(IsImage(e.bufptr(0), first + 1));

    void* ref = nullptr;
    ASSERT_EQ(e.serialInit(0, &ref), 0);
    char command[] = ":v";
    uint32_t count = 2;
    ASSERT_EQ(e.serialWrite(ref, command, &count, 100), 0);
    ASSERT_TRUE(camera->serial->WaitTransmitted(0, 2, 2000));
    EXPECT_EQ(camera->serial->Transmitted(0), Bytes({0x3A, 0x76}));
    char answer[4] = {};
    count = 2;
    ASSERT_EQ(e.serialRead(ref, answer, &count, 1000), 0);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(std::string(answer), "ok");
    e.serialClose(ref);
    EXPECT_EQ(e.close(0), 0);
  }
};

TEST_F(LoadByName, DlopenStartsNoThreadAndTheLibraryWorks) {
  Start("127.0.0.58");
  // The emulator's own threads run already; the count is taken after them.
  const int before = ThreadCount();
  const std::string file = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libHpxGBit.so").string();
  void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  EXPECT_EQ(ThreadCount(), before) << "loading starts no thread";
  Exports e;
  ASSERT_TRUE(e.Bind(library));
  UseCamera(e);
  EXPECT_EQ(::dlclose(library), 0) << ::dlerror();
}

TEST_F(LoadByName, SerBridgeLoadsItAsHpxGBitDll) {
  Start("127.0.0.59");
  const int before = ThreadCount();
  ASSERT_EQ(LoadCLLibrary("HpxGBit.DLL"), 0);
  EXPECT_EQ(ThreadCount(), before) << "loading starts no thread";
  // The library SerBridge loaded, found without loading it again.
  void* library = ::dlopen("libHpxGBit.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr) << "SerBridge loaded libHpxGBit.so";
  Exports e;
  ASSERT_TRUE(e.Bind(library));
  ::dlclose(library);
  UseCamera(e);
  // The same channel through SerBridge's own calls once the camera is open
  // again; the program's open and the bridge share one device table.
  ASSERT_EQ(e.open(OpenText().c_str(), 0), 0);
  void* ref = nullptr;
  ASSERT_EQ(clSerialInitStdCall(0, &ref), 0);
  char command[] = ":v";
  uint32_t count = 2;
  ASSERT_EQ(clSerialWriteStdCall(ref, command, &count, 100), 0);
  char answer[4] = {};
  count = 2;
  ASSERT_EQ(clSerialReadStdCall(ref, answer, &count, 1000), 0);
  EXPECT_EQ(std::string(answer), "ok");
  EXPECT_EQ(clSerialCloseStdCall(ref), 0);
  EXPECT_EQ(e.close(0), 0);
  EXPECT_NE(FreeCLLibrary(), 0) << "SerBridge unloads it";
}

}  // namespace
}  // namespace gbittest
