// The command channel's transports, the serial library's loading and the
// preparation of the identification, against a scripted serial library, a
// scripted frame-grabber function and a pseudo-terminal COM port.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <thread>

#include "AppState.h"
#include "CamState.h"
#include "HostSerialPort.h"
#include "channel/CameraLinkLibrary.h"
#include "channel/SerialTransport.h"
#include "flat/FlatApis.h"
#include "ident/CameraHelpers.h"
#include "ini/IniFile.h"
#include "log/LogFlags.h"
#include "state/CameraAccessLock.h"
#include "testing/CamFixture.h"
#include "testing/FakeSerialBridge.h"
#include "testing/PtyPair.h"
#include "testing/VirtualWaitService.h"

using namespace CamControl;

namespace {

// Exercises the command channel from the string and byte-array calls down to scripted far ends: a
// fake serial library for Camera Link, a plain function for the frame grabber and a
// pseudo-terminal for the COM ports. A test queues an answer, sends or reads, then checks the
// returned text, count and code together with the log and the last-error state. Time-outs mostly
// run on a virtual clock, so they can be compared in milliseconds without real waiting. Function
// overrides and the grabber's byte queue live outside the fixtures, so tests set them up
// themselves.
class Transport : public CamFixture {
 protected:
  void SetUp() override {
    CamFixture::SetUp();
    Cam().gCommandPort = PORT_CAMERA_LINK;
    // Most tests read and write without opening the channel first, so the reference has to be in
    // place already.
    Cam().gSerialRef = bridge.reference;
    App().gLogFlags = LOG_CAMERA;
  }

  // The count goes in as the number wanted and, on the Camera Link port, comes back as the number
  // received. The 7 is the tag that shows up as (007) in the log lines.
  std::string Read(int32_t& count, int32_t& code, int16_t port = PORT_CAMERA_LINK, int16_t mode = READ_COUNT) {
    return ReadSerial(port, mode, count, code, 7);
  }

  FakeSerialBridge bridge;
  VirtualWaitService waits;
};

TEST_F(Transport, CameraLinkReadOfThreeOfEightBytes) {
  // The first byte comes after 10 ms and the others 20 ms apart, so the third is in at 10 + 20 +
  // 20 = 50 ms.
  bridge.Answer("ABC", 10, 20);
  // The code starts at a value other than 0, so that the 0 checked below must have been written by
  // the read.
  int32_t count = 8, code = 5;
  EXPECT_EQ(Read(count, code), "ABC");
  EXPECT_EQ(count, 3);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(bridge.nowMs, 50 + 500);  // the fourth byte was waited for 500 ms
  // The library is asked for one byte at a time: three calls that delivered and a fourth that ran
  // out, each with the same time-out.
  EXPECT_EQ(bridge.readTimeouts, std::vector<uint32_t>(4, 500));
  EXPECT_EQ(Cam().gLastSerialError, 0);
  EXPECT_TRUE(Logged("(007) calling ReadSerial, Count = 8"));
  // The log line shows the 8 bytes asked for, not the 3 that came.
  EXPECT_TRUE(Logged("(007) done ReadSerial, Count = 8 iRc = 0 >ABC<"));
}

TEST_F(Transport, CameraLinkReadOfSilence) {
  // The text sent is remembered, so the silent read that follows can name it in its log line;
  // after that the memory is emptied.
  SendString(PORT_CAMERA_LINK, ":v", 7);
  int32_t count = 8, code = 0;
  EXPECT_EQ(Read(count, code), "");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(bridge.nowMs, 500);  // one byte's time-out, not eight
  EXPECT_EQ(Cam().gLastSerialError, -1);
  EXPECT_TRUE(Logged("done ReadSerial, Count = 8 iRc =-1 >< (vorher gesendet: >:v<) "));
  EXPECT_EQ(Cam().gstrLastSent, "");
}

TEST_F(Transport, ANegativeLibraryCodeReachesTheCallerWithNoBytes) {
  bridge.readResult = -7;
  int32_t count = 4, code = 0;
  EXPECT_EQ(Read(count, code), "");
  EXPECT_EQ(code, -7);
  EXPECT_EQ(count, 0);
  bridge.readResult = 0;
  bridge.emptyReads = true;  // 0 with a count of 0: no byte came
  // The failed read has set the count to 0, so it must be filled again before the next read.
  count = 4;
  EXPECT_EQ(Read(count, code), "");
  EXPECT_EQ(code, -1);
  EXPECT_EQ(count, 0);
}

TEST_F(Transport, AClosedGrabberIsNeitherWrittenNorRead) {
  neighbours->frames.grabberOpen = false;
  EXPECT_EQ(WriteSerial(":v", 3), -2);
  EXPECT_EQ(SendString(PORT_CAMERA_LINK, ":v", 3), -2);
  // The last-error state holds -1 here although the send itself returned -2.
  EXPECT_EQ(Cam().gLastSerialError, -1);
  int32_t count = 4, code = 0;
  EXPECT_EQ(Read(count, code), "");
  EXPECT_EQ(code, -2);
  EXPECT_EQ(count, 0);
  std::vector<uint8_t> bytes;
  // This call returns the number of bytes read, so the failure shows in the code and not in the
  // result.
  EXPECT_EQ(ReadSerialByteArray(bytes, 2, 48, code, 3), 0);
  EXPECT_EQ(code, -2);
  int32_t n = 2;
  std::vector<uint8_t> out = {1, 2};
  EXPECT_EQ(WriteSerialByteArray(out, n, 0x6E), -2);
  EXPECT_TRUE(bridge.writes.empty());
  EXPECT_TRUE(bridge.readTimeouts.empty());
  EXPECT_TRUE(Logged("no action in WriteSerial, hpxgbit not open"));
  EXPECT_TRUE(Logged("no action in ReadSerialByteArray, hpxgbit not open"));
  EXPECT_TRUE(Logged("no action in WriteSerialByteArray, hpxgbit not open"));
}

TEST_F(Transport, WritesCarryTheTextAndLogTheCall) {
  EXPECT_EQ(SendString(PORT_CAMERA_LINK, ":v", 12), 0);
  EXPECT_EQ(bridge.writes, std::vector<std::string>{":v"});
  EXPECT_EQ(bridge.writeTimeouts, std::vector<uint32_t>{200});
  EXPECT_EQ(Cam().gstrLastSent, ":v");
  EXPECT_TRUE(Logged("(012) calling WriteSerial, Count = 2 >:v<"));
  EXPECT_TRUE(Logged("(012) done WriteSerial, Count = 2, iRc = 0"));
  bridge.writeResult = -1;
  EXPECT_EQ(SendString(PORT_CAMERA_LINK, ":AN", 12), -1);
  EXPECT_EQ(Cam().gLastSerialError, -1);
  // The successful send before logged no picture call, so the failure's entry stands alone in the
  // list.
  EXPECT_EQ(neighbours->log.calls, std::vector<std::string>{"cmdConnect.Picture(imgConnectedNot)"});
  bridge.writeResult = 0;
  SendString(PORT_CAMERA_LINK, ":AN", 12);
  // The first success after a failure switches the picture back.
  EXPECT_EQ(neighbours->log.calls.back(), "cmdConnect.Picture(imgConnected)");
}

TEST_F(Transport, LogLinesFollowTheLogFlags) {
  App().gLogFlags = 0;
  SendString(PORT_CAMERA_LINK, ":v", 1);
  EXPECT_TRUE(LogTexts().empty());
  App().gLogFlags = LOG_SERIAL;  // the text alone
  SendString(PORT_CAMERA_LINK, ":V", 1);
  EXPECT_EQ(LogTexts(), std::vector<std::string>{"(001) :V"});
  App().gLogFlags = LOG_ERROR;  // only failures
  bridge.writeResult = -3;
  SendString(PORT_CAMERA_LINK, ":T", 1);
  EXPECT_EQ(LogTexts().back(), "(001) done WriteSerial, Count = 2, iRc =-3");
  // Once a log file is named, the failure line is expected in that file.
  App().gstrLogFile = (root / "qktest.log").string();
  SendString(PORT_CAMERA_LINK, ":L", 1);
  EXPECT_NE(ReadFile(App().gstrLogFile).find("done WriteSerial, Count = 2, iRc =-3"), std::string::npos);
}

TEST_F(Transport, TheEchoCheckComparesWhatCameBack) {
  // With this menu state at -1, a send reads back what the far end returns and compares it with
  // the text sent.
  App().gaServiceMenuState[15] = -1;
  bridge.echo = true;
  EXPECT_EQ(SendString(PORT_CAMERA_LINK, ":q0003E8", 2), 0);
  bridge.echo = false;
  // The answer has the right length and differs only in its last character, so the read succeeds
  // with Rc = 0 and it is the comparison that turns the send into -1.
  bridge.Answer(":q0003E9");  // a wrong byte
  bridge.writes.clear();
  EXPECT_EQ(SendString(PORT_CAMERA_LINK, ":q0003E8", 2), -1);
  EXPECT_TRUE(Logged("an KESTRA gesendet>:q0003E8< angekommen 8 chars: >:q0003E9<, Rc = 0"));
  EXPECT_EQ(Cam().gLastSerialError, -1);
  EXPECT_EQ(SendString(PORT_CAMERA_LINK, ":v", 2), -1);  // nothing came back
  EXPECT_TRUE(Logged("an KESTRA gesendet>:v< angekommen 0 chars: ><, Rc =-1"));
}

TEST_F(Transport, WrongBasePointersAreWarnedAboutAndSentAllTheSame) {
  ExpectBox("try to send wrong basepointer", 1);
  ExpectBox("try to send wrong basepointer", 1);
  ExpectBox("try to send wrong basepointer", 1);
  // In the warned texts the character after :R2 is 1 or 3; in the texts of the second loop it is
  // 0, 4, 5 or missing.
  for (const char* text : {":R2100000000", ":R21", ":R23FFFFFF"}) EXPECT_EQ(SendString(PORT_CAMERA_LINK, text, 0), 0);
  for (const char* text : {":R25", ":R2", ":R2000000001", ":R240000000", ":R24", ":R20"}) {
    EXPECT_EQ(SendString(PORT_CAMERA_LINK, text, 0), 0);
  }
  // All 3 + 6 texts were written, so a warning does not hold back the send.
  EXPECT_EQ(bridge.writes.size(), 9u);
  EXPECT_EQ(bridge.writes[1], ":R21");
}

// The library waits inside each read and write (for a camera that does not
// answer, its time-outs): every exchange of the Camera Link channel goes
// through the wait service's blocking call, which the program runs off the
// window thread. One call per answer read, not per byte.
TEST_F(Transport, CameraLinkExchangesRunAsBlockingCallsOfTheWaitService) {
  // This service is created after the fixture's own and takes its place for the exchanges below,
  // as the counts show.
  struct Counting : VirtualWaitService {
    int calls = 0;
    std::vector<std::string>* writes = nullptr;
    size_t writesInside = 0;
    bool RunBlocking(const std::function<void()>& call, bool abandonable) override {
      ++calls;
      abandonableCalls += abandonable ? 1 : 0;
      // Comparing the number of writes before and after the call credits only those made inside
      // it; a write made outside would leave writesInside too low.
      const size_t before = writes->size();
      call();
      writesInside += writes->size() - before;
      return true;
    }
    int abandonableCalls = 0;
  } counting;
  // RunBlocking reads through this pointer, so it must be set before the first exchange.
  counting.writes = &bridge.writes;
  EXPECT_EQ(SendString(PORT_CAMERA_LINK, ":v", 7), 0);
  EXPECT_EQ(counting.calls, 1);
  EXPECT_EQ(counting.writesInside, 1u) << "the write ran inside the blocking call";
  bridge.Answer("ABC", 10, 20);
  int32_t count = 8, code = 0;
  EXPECT_EQ(Read(count, code), "ABC");
  // Three bytes and the time-out of the fourth add just one blocking call, which takes the total
  // from 1 to 2.
  EXPECT_EQ(counting.calls, 2);
  std::vector<uint8_t> block = {0x3A, 0x6E};
  int32_t blockCount = 2;
  EXPECT_EQ(WriteSerialByteArray(block, blockCount, 0x6E), 0);
  EXPECT_EQ(counting.writesInside, 2u);
  bridge.Answer(std::string("\x01\x80", 2));
  std::vector<uint8_t> bytes;
  EXPECT_EQ(ReadSerialByteArray(bytes, 2, 2, code, 9), 2);
  EXPECT_EQ(counting.calls, 4);
  EXPECT_EQ(counting.abandonableCalls, 4) << "a loop asked to end need not wait for any of them";
}

TEST_F(Transport, ByteArraysBothWays) {
  std::vector<uint8_t> block = {0x3A, 0x6E, 0x00, 0xFF};
  int32_t count = 4;
  EXPECT_EQ(WriteSerialByteArray(block, count, 0x6E), 0);
  EXPECT_EQ(count, 4);
  // The explicit length of 4 is needed because the block contains a zero byte, which would
  // otherwise end the string after two characters.
  EXPECT_EQ(bridge.writes, std::vector<std::string>{std::string("\x3A\x6E\x00\xFF", 4)});
  EXPECT_TRUE(Logged("calling WriteSerialByteArray, Count = 4 >6EH: 3A 6E 00 FF <"));
  bridge.Answer(std::string("\x01\x80\x00", 3));
  std::vector<uint8_t> bytes;
  int32_t code = 0;
  EXPECT_EQ(ReadSerialByteArray(bytes, 2, 5, code, 9), 3);
  EXPECT_EQ(code, 0);
  // Five bytes were asked for and the array has six elements, filled with zeros behind the three
  // received. Since the third received byte is itself 0, only the returned count tells where the
  // data ends.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x01, 0x80, 0x00, 0, 0, 0}));
  EXPECT_TRUE(Logged("(009) done ReadSerialByteArray, Count = 5 iRc = 0 >(hex): 01 80 00 <"));
}

TEST_F(Transport, TheLockedSendHoldsTheGuardOnlyAroundTheSend) {
  bool busyDuringSend = false;
  FlatApis::OverrideForTest("SerBridge", "clSerialWriteStdCall", nullptr);
  // The replacement must convert to a plain function pointer, so its lambda cannot capture
  // anything; this static pointer is its way to the local flag.
  static bool* seen = nullptr;
  seen = &busyDuringSend;
  FlatApis::OverrideForTest("SerBridge", "clSerialWriteStdCall",
                            reinterpret_cast<void*>(+[](void*, char*, uint32_t*, uint32_t) -> int32_t {
                              *seen = CameraAccessLock(LOCK_QUERY, 0) != 0;
                              return 0;
                            }));
  EXPECT_EQ(SendLocked(PORT_CAMERA_LINK, ":T", 0), 0);
  EXPECT_TRUE(busyDuringSend);
  EXPECT_EQ(CameraAccessLock(LOCK_QUERY, 0), 0);
  // Inside a request (owner 1) the locked send neither counts nor releases.
  CameraAccessLock(LOCK_ENTER, LOCK_OWNER_REMOTE_CAMERA);
  SendLocked(PORT_CAMERA_LINK, ":T", 0);
  EXPECT_EQ(Cam().block.lngLockCount, 1);
  CameraAccessLock(LOCK_LEAVE, LOCK_OWNER_REMOTE_CAMERA);
}

// The frame grabber's serial function, scripted: op 3 reports a waiting
// byte, op 1 hands it out.
struct FakeSerComm {
  // The queue and the call list are function-local statics because Call is a plain function
  // without an object. They keep their contents from one test to the next, so each test that uses
  // them fills the queue first.
  static std::deque<char>& Bytes() {
    static std::deque<char> bytes;
    return bytes;
  }
  static std::vector<int32_t>& Calls() {
    static std::vector<int32_t> calls;
    return calls;
  }
  static int32_t Call(int32_t op, int32_t) {
    Calls().push_back(op);
    if (op == 3) return Bytes().empty() ? 0 : 1;
    // On an empty queue op 1 falls through to 0, which a real zero byte would also give; op 3 is
    // what tells the two apart.
    if (op == 1 && !Bytes().empty()) {
      const char c = Bytes().front();
      Bytes().pop_front();
      // Going through unsigned char keeps bytes from 80H upwards positive: 80H gives 128 and not
      // -128 where char is signed.
      return static_cast<unsigned char>(c);
    }
    return 0;
  }
};

TEST_F(Transport, FrameGrabberPortReadsThroughItsSerialFunction) {
  FakeSerComm::Bytes() = {':', 'v'};
  FakeSerComm::Calls().clear();
  FlatApis::OverrideForTest("kgrabd32", "kgrab_SerComm", reinterpret_cast<void*>(&FakeSerComm::Call));
  EXPECT_EQ(OpenSerialPort(PORT_FRAME_GRABBER), 0);
  // Opening the port calls the serial function with op 0 before any other op.
  EXPECT_EQ(FakeSerComm::Calls().front(), 0);
  EXPECT_GE(waits.NowMs(), 100);  // one tick of tmrRX
  int32_t count = 2, code = 9;
  EXPECT_EQ(Read(count, code, PORT_FRAME_GRABBER), ":v");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(count, 2);
  // Silence ends at tmrRX after count x 4 + 100 ms.
  const int64_t start = waits.NowMs();
  EXPECT_EQ(Read(count, code, PORT_FRAME_GRABBER), "");
  // Silence is no error on this port, whereas the Camera Link port reports -1 for it.
  EXPECT_EQ(code, 0);
  // The count is still 2 from the read before, so the limit is 2 x 4 + 100 = 108 ms.
  EXPECT_GE(waits.NowMs() - start, 108);
  // The override would otherwise stay in force, and the test of the port without its library needs
  // the function to be missing.
  FlatApis::OverrideForTest("kgrabd32", "kgrab_SerComm", nullptr);
}

// The answer of the read-mode cases: "AB\r" is there when the read starts;
// `arrive` gets "C" 10 ms (virtual) later and "D" 10 ms after that.
void ArriveLater(VirtualWaitService& waits, std::function<void(const std::string&)> arrive) {
  const int64_t start = waits.NowMs();
  waits.OnClockMoved([=, next = 0](int64_t now) mutable {
    // Each move of the clock delivers at most one character: C once 10 ms have passed, D once 20
    // ms have. The counter lives in the callback itself, which does nothing more after the second
    // character.
    if (next < 2 && now >= start + 10 * (next + 1)) arrive(std::string(1, "CD"[next++]));
  });
}

// Port 3 reads the count whatever the mode; port 4 ends at the line end
// (mode 1), at the count (mode 2), or at tmrRX after count x 4 + 100 ms
// (any other mode).
TEST_F(Transport, EachReadModeOnTheCameraLinkAndFrameGrabberPorts) {
  FlatApis::OverrideForTest("kgrabd32", "kgrab_SerComm", reinterpret_cast<void*>(&FakeSerComm::Call));
  // The count after the read is not the length of the answer on the frame-grabber port: in mode 0
  // a count of 4 returns five characters and stays 4.
  struct Case {
    int16_t port, mode;
    int32_t count;
    std::string answer;
    int32_t countAfter;
    bool untilTimeOut;
  } cases[] = {
      {PORT_CAMERA_LINK, READ_UNTIL_LINE_END, 5, "AB\rCD", 5, false},
      {PORT_CAMERA_LINK, READ_COUNT, 5, "AB\rCD", 5, false},
      {PORT_CAMERA_LINK, 0, 5, "AB\rCD", 5, false},
      {PORT_FRAME_GRABBER, READ_UNTIL_LINE_END, 4, "AB\r", 4, false},
      {PORT_FRAME_GRABBER, READ_COUNT, 4, "AB\rC", 4, false},
      {PORT_FRAME_GRABBER, 0, 4, "AB\rCD", 4, true},
      {PORT_FRAME_GRABBER, 5, 4, "AB\rCD", 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "port " << c.port << " mode " << c.mode);
    const int64_t start = waits.NowMs();
    // The bridge runs on its own clock, so its delays are queued in advance; the grabber's bytes
    // are tied to the wait service's clock instead.
    if (c.port == PORT_CAMERA_LINK) {
      bridge.Answer("AB\r");
      bridge.Answer("C", 10);
      bridge.Answer("D", 20);
    } else {
      FakeSerComm::Bytes() = {'A', 'B', '\r'};
      ArriveLater(waits, [](const std::string& text) { FakeSerComm::Bytes().push_back(text[0]); });
    }
    int32_t count = c.count, code = 9;
    EXPECT_EQ(Read(count, code, c.port, c.mode), c.answer);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(count, c.countAfter);
    if (c.port == PORT_FRAME_GRABBER) {
      // For a count of 4 the time-out lies at 4 x 4 + 100 = 116 ms, while C arrives at about 10
      // ms, so the two ways of ending are clearly apart.
      EXPECT_EQ(waits.NowMs() - start >= c.count * 4 + 100, c.untilTimeOut);
    }
    // A read that ended at the line end leaves C and D undelivered; without this the old callback
    // could push them into the next case's answer.
    waits.OnClockMoved({});
  }
  FlatApis::OverrideForTest("kgrabd32", "kgrab_SerComm", nullptr);
}

TEST_F(Transport, FrameGrabberPortWithoutItsLibraryReadsNothing) {
  int32_t count = 2, code = 0;
  EXPECT_EQ(Read(count, code, PORT_FRAME_GRABBER), "");
  EXPECT_EQ(code, -1);
  // Opening still gives 0 without the library, so the lack of it shows only when reading.
  EXPECT_EQ(OpenSerialPort(PORT_FRAME_GRABBER), 0);
}

TEST_F(Transport, TheLibraryLoadsOnceUnlessForced) {
  // The device number is what the loading stores as the serial board.
  App().gDeviceNumber = 5;
  LoadCameraLinkLibrary(0);
  LoadCameraLinkLibrary(0);
  ASSERT_EQ(bridge.loads, std::vector<std::string>{"HpxGBit.DLL"});
  EXPECT_EQ(Cam().gSerialBoard, 5);
  EXPECT_EQ(Cam().gstrSerialDll, "HpxGBit.DLL");
  // An argument of -1 forces a second load although the library is already there.
  LoadCameraLinkLibrary(-1);
  EXPECT_EQ(bridge.loads.size(), 2u);
}

TEST_F(Transport, AMissingLibraryIsShownAndEndsTheApplication) {
  bridge.loadResult = -1;
  int exits = 0;
  // The hook stands in for ending the program, so the test can go on and count the exit.
  SetExitHookForTest([&exits] { ++exits; });
  App().gstrMsgTitle = "Tachyra";
  ExpectBox("ERROR: Couldn't load  HpxGBit.DLL", 1);
  LoadCameraLinkLibrary(0);
  EXPECT_EQ(exits, 1);
  // The library is freed once even though loading it failed, and the loaded flag stays 0.
  EXPECT_EQ(bridge.frees, 1);
  EXPECT_EQ(Cam().block.bolSerialLibLoaded, 0);
  ASSERT_FALSE(ui.Boxes().empty());
  // The mask picks the icon bits out of the message box style, leaving out the button bits below
  // them.
  EXPECT_EQ(ui.Boxes().back().style & 0xF0u, 16u);  // the critical icon
  // The hook refers to a local variable, so it must be gone before that variable is.
  SetExitHookForTest({});
}

TEST_F(Transport, TheChannelOpensAndClosesOnCameraLinkPortsOnly) {
  App().gLogFlags = LOG_GRAB;
  Cam().gSerialBoard = 3;
  Cam().gSerialRef = nullptr;
  // Ports 1 and 2 are COM ports: neither the opening nor the closing may touch the library or
  // write a log line.
  InitCameraLinkSerial(1);
  CloseCameraLinkSerial(2);
  EXPECT_TRUE(bridge.inits.empty());
  EXPECT_TRUE(LogTexts().empty());
  InitCameraLinkSerial(3);
  EXPECT_EQ(bridge.inits, std::vector<uint32_t>{3});
  EXPECT_EQ(Cam().gSerialRef, bridge.reference);
  EXPECT_TRUE(Logged("done now clSerialInit (...), lngRC = 0"));
  // The close works on the one stored reference, so port 4 closes what port 3 has opened.
  CloseCameraLinkSerial(4);
  EXPECT_EQ(bridge.closes, std::vector<void*>{bridge.reference});
  EXPECT_TRUE(Logged("done now clSerialClose(...)"));
  // After a positive kgrab_open result the channel is left alone.
  neighbours->frames.openResultOk = false;
  InitCameraLinkSerial(3);
  CloseCameraLinkSerial(3);
  EXPECT_EQ(bridge.inits.size(), 1u);
  EXPECT_EQ(bridge.closes.size(), 1u);
  EXPECT_TRUE(Logged("no action in clSerialInit, hpxgbit not open"));
  EXPECT_TRUE(Logged("no action in clSerialClose, hpxgbit not open"));
}

TEST_F(Transport, ATestSettingNamesTheSerialLibrary) {
  SetSerialLibraryForTest("libclseremu.so");
  LoadCameraLinkLibrary(-1);
  EXPECT_EQ(bridge.loads, std::vector<std::string>{"libclseremu.so"});
  SetSerialLibraryForTest("");
}

TEST_F(Transport, PrepareIdentifySendsZ1OncePerCamera) {
  IniFile::WriteCameraMAC("00-50-C2-11-22-33");
  // Eight characters and the acknowledge 06H, nine in all, make the answer that counts as a
  // success.
  bridge.Answer("0A123401\x06");
  EXPECT_EQ(PrepareIdentify(0), -1);
  EXPECT_EQ(bridge.writes, std::vector<std::string>{":z1"});
  EXPECT_EQ(PrepareIdentify(0), 0);  // the same camera
  EXPECT_EQ(bridge.writes.size(), 1u);
  // The camera is told apart by its MAC address, so a new address makes the next call send again.
  IniFile::WriteCameraMAC("00-50-C2-11-22-44");
  bridge.Answer("0A123401");  // no acknowledge
  EXPECT_EQ(PrepareIdentify(0), 0);
  EXPECT_EQ(bridge.writes.size(), 2u);
  IniFile::WriteCameraMAC("00-50-C2-11-22-55");
  bridge.Answer("0A12340\x06");  // 8 characters
  EXPECT_EQ(PrepareIdentify(0), 0);
  EXPECT_EQ(PrepareIdentify(1), 0);
  // Three addresses give three sends: the call with 1 adds none, even though the try before it had
  // failed for the same camera.
  EXPECT_EQ(bridge.writes.size(), 3u);
}

// The COM ports on pseudo-terminals, on the steady clock.
class ComPort : public CamFixture {
 protected:
  using Pty = qv::platform::testing::PtyPair;
};

// On the virtual clock: the far end's bytes are on the port's line before
// each read starts.
TEST_F(ComPort, ReadsEndAtALineEndOrTheCountOrTheTimeOut) {
  // The pseudo-terminal stands in for COM1's device, so it must exist before the port is opened.
  Pty pty(1);
  VirtualWaitService waits;
  auto send = [&pty](const std::string& text) {
    pty.WriteMaster(text);
    // The bytes cross the pseudo-terminal in real time while the read's time-out is virtual.
    // Waiting until the port's side is readable keeps the read from running out before they
    // arrive.
    pollfd p{pty.slave, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 60000), 1);
  };
  ASSERT_EQ(OpenSerialPort(PORT_COM1), 0);
  EXPECT_EQ(neighbours->main.CommandComm().Settings(), "19200,N,8,1");
  EXPECT_EQ(SendString(PORT_COM1, ":v", 0), 0);
  EXPECT_EQ(pty.ReadMaster(2), ":v");

  send("V12345\rrest");
  int32_t count = 34, code = 9;
  int64_t start = waits.NowMs();
  // Only the seven characters up to the line end are compared, which leaves open whether the text
  // behind it comes along; the next read must not begin with that text.
  EXPECT_EQ(ReadSerial(PORT_COM1, READ_UNTIL_LINE_END, count, code, 0).substr(0, 7), "V12345\r");
  EXPECT_LT(waits.NowMs() - start, 34 * 4 + 100) << "ended at the line end, not at the time-out";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(count, 34);  // unchanged

  send("0A123401");
  count = 8;
  EXPECT_EQ(ReadSerial(PORT_COM1, READ_COUNT, count, code, 0), "0A123401");

  count = 5;  // silence: what came within 5 x 4 + 100 ms, no error
  start = waits.NowMs();
  EXPECT_EQ(ReadSerial(PORT_COM1, READ_COUNT, count, code, 0), "");
  EXPECT_GE(waits.NowMs() - start, 5 * 4 + 100);
  EXPECT_EQ(code, 0);
  // The count does not show how much came on a COM port, so a caller has to go by the length of
  // the text.
  EXPECT_EQ(count, 5);
}

// As on port 4, 4 characters asked for; the count stays and no time-out is
// reported.
TEST_F(ComPort, EachReadModeOnBothComPorts) {
  struct Case {
    int16_t mode;
    std::string answer;
    bool untilTimeOut;
  } cases[] = {
      {READ_UNTIL_LINE_END, "AB\r", false},
      {READ_COUNT, "AB\rC", false},
      {0, "AB\rCD", true},
      {3, "AB\rCD", true},
  };
  for (int16_t port : {PORT_COM1, PORT_COM2}) {
    Pty pty(port);
    VirtualWaitService waits;
    // The far end's bytes reach the port's line before the read goes on.
    auto send = [&pty](const std::string& text) {
      pty.WriteMaster(text);
      pollfd p{pty.slave, POLLIN, 0};
      ASSERT_EQ(::poll(&p, 1, 5000), 1);
    };
    ASSERT_EQ(OpenSerialPort(port), 0);
    auto& comm = neighbours->main.CommandComm();
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "COM" << port << " mode " << c.mode);
      send("AB\r");
      const int64_t start = waits.NowMs();
      // The callback is set after the first three characters are on the line and the start time is
      // taken, so C and D are timed from the start of the read.
      ArriveLater(waits, send);
      int32_t count = 4, code = 9;
      EXPECT_EQ(ReadSerial(port, c.mode, count, code, 0), c.answer);
      EXPECT_EQ(code, 0);
      EXPECT_EQ(count, 4);
      EXPECT_EQ(waits.NowMs() - start >= 4 * 4 + 100, c.untilTimeOut);
      // The line-end case finishes before C and D are due, and a callback left in place would send
      // them into the next case.
      waits.OnClockMoved({});
    }
    // Both ports are served by the same control, so it is closed before the loop opens it for the
    // other one.
    comm.SetPortOpen(false);
  }
}

TEST_F(ComPort, AFixedLengthReadLeavesWhatFollowsForTheNextRead) {
  Pty pty(1);
  ASSERT_EQ(OpenSerialPort(PORT_COM1), 0);
  pty.WriteMaster("V123453000-B1.21-V1.89-F2.70--1.78");  // all of it at once
  // No virtual clock is used here, so the pause gives the bytes real time to reach the port.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The 34 waiting characters are read as 7 + 27; a first read that took in everything would leave
  // the second one with nothing.
  int32_t count = 7, code = 9;
  EXPECT_EQ(ReadSerial(PORT_COM1, READ_COUNT, count, code, 0), "V123453");
  count = 27;
  EXPECT_EQ(ReadSerial(PORT_COM1, READ_COUNT, count, code, 0), "000-B1.21-V1.89-F2.70--1.78");
  EXPECT_EQ(neighbours->main.CommandComm().InputLen(), 0);
}

TEST_F(ComPort, OpeningAnOpenPortAgainKeepsItsLine) {
  Pty pty(1);
  ASSERT_EQ(OpenSerialPort(PORT_COM1), 0);
  // These bytes are waiting when the port is opened again; an opening that reset the line would
  // lose them and the read at the end would come back empty.
  pty.WriteMaster("0A");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(OpenSerialPort(PORT_COM1), 0);  // no box
  EXPECT_TRUE(ui.Boxes().empty());
  int32_t count = 2, code = 0;
  EXPECT_EQ(ReadSerial(PORT_COM1, READ_COUNT, count, code, 0), "0A");
}

TEST_F(ComPort, AMissingComPortIsShownAndGivesMinusOne) {
  qv::platform::HostSerialPort::SetDevicePath(2, "/nonexistent/ttyQV2");
  App().gaLangText[0][13] = "Camera";
  // The message is made up of the port, the device path and the system's text for the failed
  // opening.
  ExpectBox("Com2: /nonexistent/ttyQV2: No such file or directory", 1);
  EXPECT_EQ(OpenSerialPort(PORT_COM2), -1);
  ASSERT_FALSE(ui.Boxes().empty());
  EXPECT_EQ(ui.Boxes().back().style & 0xF0u, 48u);  // the exclamation icon
  // A reverse search limited to position 0 finds the text only at the very start, so this checks
  // that the title begins with it.
  EXPECT_EQ(ui.Boxes().back().title.toStdString().rfind("Camera", 0), 0u);
  qv::platform::HostSerialPort::SetDevicePath(2, "");
}

}  // namespace
