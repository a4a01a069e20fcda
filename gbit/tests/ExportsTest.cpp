// HpxGBit as a caller has it: libHpxGBit.so linked by the program and
// loaded again by SerBridge under the name "HpxGBit.DLL", one device table
// for both; and a process that ends with a camera open. Emulated interfaces
// on 127.0.0.53 to 127.0.0.54; the ini file is named by the open text.

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "GbitTestPeers.h"
#include "HpxGBit.h"
#include "QvComTestEquipment.h"
#include "QvDevice.h"
#include "SerBridge.h"

namespace gbittest {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

struct Exports : CallerTest {
  void SetUp() override {
    CallerTest::SetUp();
    Write("x.cam", "[other]\r\nLinelen=64\r\n");
  }
  int32_t Open() { return kgrab_open(OpenText().c_str(), 0); }
};

TEST_F(Exports, SerBridgeReachesTheCameraThatTheProgramOpened) {
  EmulatedCamera& emulated = Start("127.0.0.53");
  emulated.peer->OnBytes({':', 'v'}, {'o', 'k'});
  ASSERT_EQ(Open(), 0);
  ASSERT_EQ(LoadCLLibrary("HpxGBit.DLL"), 0);
  void* ref = nullptr;
  ASSERT_EQ(clSerialInitStdCall(0, &ref), 0) << "the same device table, so device 0 is open";
  ASSERT_NE(ref, nullptr);

  char command[] = ":v";
  uint32_t count = 2;
  ASSERT_EQ(clSerialWriteStdCall(ref, command, &count, 100), 0);
  EXPECT_EQ(count, 2u);
  ASSERT_TRUE(emulated.serial->WaitTransmitted(0, 2, 2000));
  EXPECT_EQ(emulated.serial->Transmitted(0), Bytes({0x3A, 0x76}));

  // Four bytes asked for, two come: a success with the shorter count once
  // the time is up.
  char answer[8] = {};
  count = 4;
  auto start = Clock::now();
  ASSERT_EQ(clSerialReadStdCall(ref, answer, &count, 500), 0);
  EXPECT_GE(Clock::now() - start, 500ms);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(std::string(answer), "ok");

  // Nothing comes: -1 after the time-out, the caller's count as it was.
  count = 1;
  start = Clock::now();
  EXPECT_EQ(clSerialReadStdCall(ref, answer, &count, 300), -1);
  EXPECT_GE(Clock::now() - start, 300ms);
  EXPECT_EQ(count, 1u);

  // An answer not read is gone after the next write.
  count = 2;
  ASSERT_EQ(clSerialWriteStdCall(ref, command, &count, 100), 0);
  std::this_thread::sleep_for(300ms);
  char other[] = "b";
  count = 1;
  ASSERT_EQ(clSerialWriteStdCall(ref, other, &count, 100), 0);
  count = 2;
  EXPECT_EQ(clSerialReadStdCall(ref, answer, &count, 300), -1);

  EXPECT_EQ(clSerialCloseStdCall(ref), 0);
  EXPECT_NE(FreeCLLibrary(), 0);
  EXPECT_EQ(kgrab_close(0), 0);
  EXPECT_EQ(kgrab_grab(GRAB_NOWAIT, 0), -75);
}

TEST_F(Exports, TheProcessEndsWithACameraOpenAndGrabbing) {
  Start("127.0.0.54");
  ASSERT_EQ(Open(), 0);
  ASSERT_EQ(kgrab_grab(GRAB_NOWAIT, 0), 0);
  ASSERT_EQ(kgrab_grab(GET_STATUS_WAIT, 0), 0);
  ASSERT_NE(kgrab_getbufptr(0), nullptr);
  // No kgrab_close: the library closes the record (and ends its grab
  // thread) when the process ends, before the objects it uses go.
}

}  // namespace
}  // namespace gbittest
