// The Camera Link serial exports on the camera's UART, kgrab_getparam and
// kgrab_setparam, the camera list and the error texts, against emulated
// interfaces on 127.0.0.5 and 127.0.0.40 to 127.0.0.56, with the host
// network scripted.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include "HpxGBitFixture.h"
#include "KgrabError.h"

namespace gbittest {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// True while a thread is attached to the record, even one that has ended but was not joined. The
// lock is held so that the handle is not read while another thread changes it under the same lock.
bool ThreadRuns(KgrabDeviceRecord& record) {
  std::lock_guard<std::mutex> hold(record.threadLock);
  return record.grabThread.joinable();
}

// ---- the serial exports ----

using Serial = HpxGBitFixture;

TEST_F(Serial, InitRefusesWhatIsNoOpenRecord) {
  // The variable's own address serves as a marker: it is neither null nor a record, so any write
  // to the reference would show.
  void* ref = &ref;
  // A number within 0..99 that was never opened gives -3; one outside that range gives -1,
  // including 0xFFFFFFFF, which is -1 seen as unsigned.
  EXPECT_EQ(clSerialInit(5, &ref), -3) << "device 5 never opened";
  EXPECT_EQ(clSerialInit(100, &ref), -1);
  EXPECT_EQ(clSerialInit(0xFFFFFFFFu, &ref), -1);
  EXPECT_EQ(ref, &ref) << "a refusal before the channel leaves the reference alone";

  // The test opens device 5, whose camera is looked up under CameraMAC05.
  WriteIni("", std::string("CameraMAC05=") + kCameraMac + "\r\n");
  StartCamera("127.0.0.40");
  ASSERT_EQ(Open(5), 0);
  EXPECT_EQ(clSerialInit(5, nullptr), -1);
  ASSERT_EQ(clSerialInit(5, &ref), 0);
  EXPECT_EQ(ref, &TheLibrary().records[5]) << "the reference names the record";
  clSerialClose(ref);
  ASSERT_EQ(kgrab_close(5), 0);
  // Not connected any more: the channel cannot be configured.
  TheLibrary().records[5].openFlag = 1;
  EXPECT_EQ(clSerialInit(5, &ref), -1);
  EXPECT_EQ(ref, nullptr);
  // No open stands behind the flag, so it is taken back by hand before the test ends.
  TheLibrary().records[5].openFlag = 0;
}

TEST_F(Serial, AReferenceThatNamesNoRecordIsNeverUsed) {
  WriteIni();
  EmulatedCamera& camera = StartCamera("127.0.0.41");
  ASSERT_EQ(Open(), 0);
  void* ref = nullptr;
  ASSERT_EQ(clSerialInit(0, &ref), 0);
  // A block that looks like no record, and an address inside a record.
  std::vector<char> block(sizeof(KgrabDeviceRecord), '\x5A');
  // Three addresses that must be told from a record: foreign memory of the right size, a place 8
  // bytes into a real record, and the address just past records[99].
  void* const foreign[] = {block.data(), reinterpret_cast<char*>(ref) + 8, &TheLibrary().records[99] + 1};
  char text[] = ":v";
  for (void* other : foreign) {
    // Set anew for each address. A refused call must leave it at 2 and not report a number of
    // bytes moved.
    uint32_t count = 2;
    EXPECT_EQ(clSerialWrite(other, text, &count, 100), -1);
    EXPECT_EQ(clSerialRead(other, text, &count, 100), -1);
    EXPECT_EQ(count, 2u);
    clSerialClose(other);
  }
  // The null reference has to be refused before the count is looked at, since the count pointer is
  // null as well.
  EXPECT_EQ(clSerialWrite(nullptr, text, nullptr, 100), -1);
  uint32_t none = 0;
  EXPECT_EQ(clSerialWrite(ref, text, &none, 100), -1) << "count 0";
  EXPECT_EQ(clSerialWrite(ref, nullptr, &none, 100), -1);
  EXPECT_EQ(clSerialRead(ref, text, &none, 100), -1);
  // Bytes reach the emulator some time after a write returns. Without the wait, the check below
  // could pass before a wrongly sent byte arrived.
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(camera.serial->Transmitted(0).empty());
}

TEST_F(Serial, AWriteDiscardsAnswerBytesNotRead) {
  WriteIni();
  EmulatedCamera& camera = StartCamera("127.0.0.42");
  ASSERT_EQ(Open(), 0);
  void* ref = nullptr;
  ASSERT_EQ(clSerialInit(0, &ref), 0);
  char got[4] = {};
  uint32_t count = 1;
  // A byte the camera sends by itself is there to be read...
  camera.serial->InjectWords(0, {nvi::UartByteWord('y')});
  // Waits up to 1000 ms for the byte, so no sleep is needed after the injection.
  ASSERT_EQ(clSerialRead(ref, got, &count, 1000), 0);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(got[0], 'y');
  // ...but not after a write.
  camera.serial->InjectWords(0, {nvi::UartByteWord('x')});
  // The byte must have reached the host before the write. If it came later, the write would have
  // nothing to discard and the read below would find the byte.
  std::this_thread::sleep_for(300ms);
  char a[] = "a";
  count = 1;
  ASSERT_EQ(clSerialWrite(ref, a, &count, 100), 0);
  count = 1;
  // Clears the 'y' of the first read, so the last check shows that the failed read stored nothing.
  got[0] = 0;
  EXPECT_EQ(clSerialRead(ref, got, &count, 300), -1);
  // A read that runs out of time leaves the count as requested; it does not become 0. The caller
  // has to go by the return value.
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(got[0], 0);
}

TEST_F(Serial, ComDelayPacesTheBytesAndZeroSendsThemAtOnce) {
  const std::string ten = "0123456789";
  // Both delays run against one camera. The ini file is rewritten in each pass and the open that
  // follows has to bring the new delay into the serial template.
  for (const uint32_t delay : {0u, 500u}) {
    SCOPED_TRACE(delay);
    WriteIni("ComDelay=" + std::to_string(delay) + "\r\n");
    // The camera starts in the first pass only; the second takes it from the fixture's list.
    EmulatedCamera& camera = cameras.empty() ? StartCamera("127.0.0.43") : *cameras.back();
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(TheLibrary().SerialTemplate().comDelay, delay);
    void* ref = nullptr;
    ASSERT_EQ(clSerialInit(0, &ref), 0);
    // The emulator keeps what it received in the first pass, so the second compares only what
    // follows: `before` is 0, then 10.
    const size_t before = camera.serial->Transmitted(0).size();
    std::string text = ten;
    uint32_t count = 10;
    const auto start = Clock::now();
    ASSERT_EQ(clSerialWrite(ref, text.data(), &count, 100), 0);
    const auto took = Clock::now() - start;
    EXPECT_EQ(count, 10u);
    if (delay > 0) {
      // Ten bytes at 500 microseconds each make 5 ms. There is only a lower limit, because a sleep
      // may last longer on a busy machine but not shorter.
      EXPECT_GE(took, 5ms) << "500 microseconds after each byte, the last too";
    }
    // The write may return before the emulator has seen the last byte, so the comparison waits for
    // all ten.
    ASSERT_TRUE(camera.serial->WaitTransmitted(0, before + 10, 2000));
    const Bytes sent = camera.serial->Transmitted(0);
    EXPECT_EQ(Bytes(sent.begin() + before, sent.end()), Bytes(ten.begin(), ten.end()));
  }
}

TEST_F(Serial, TheBaudrateIsOneOfFiveAndConfiguresTheUart) {
  WriteIni();
  EmulatedCamera& camera = StartCamera("127.0.0.44");
  ASSERT_EQ(Open(), 0);
  void* ref = nullptr;
  ASSERT_EQ(clSerialInit(0, &ref), 0);
  EXPECT_EQ(camera.serial->UartBaud(0), 19200u) << "the rate of the ini file's template";
  // 14400 is a number but not one of the five rates, and "fast" and the empty text hold no number.
  // All get the bad-value code, and the UART keeps 19200.
  for (const char* bad : {"14400", "0", "-9600", "fast", ""}) EXPECT_EQ(kgrab_setparam("Baudrate", bad, 0), -74) << bad;
  EXPECT_EQ(camera.serial->UartBaud(0), 19200u);
  EXPECT_EQ(kgrab_setparam("Baudrate", "115200", 0), 0);
  EXPECT_EQ(camera.serial->UartBaud(0), 115200u);
  // strtol skips the blank in front and stops at the one before "baud", which leaves 9600. The
  // name is matched in any case.
  EXPECT_EQ(kgrab_setparam("baudrate", " 9600 baud", 0), 0) << "read as strtol reads it";
  EXPECT_EQ(camera.serial->UartBaud(0), 9600u);
  // A close puts the template back into the channel's state; the UART keeps
  // its configuration.
  clSerialClose(ref);
  // After the close the two sides differ: the record says 19200 and the camera still runs at 9600.
  // The rate in the record is thus no proof of the camera's rate.
  EXPECT_EQ(TheLibrary().records[0].serialState.baudRate, 19200u);
  EXPECT_EQ(camera.serial->UartBaud(0), 9600u);
  // A record without a connection cannot configure its channel.
  EXPECT_EQ(kgrab_setparam("Baudrate", "57600", 7), -202);
}

// ---- parameters ----

using Parameters = HpxGBitFixture;

TEST_F(Parameters, TheImageSizeOfAnOpenCamera) {
  WriteIni();
  EmulatedCamera& camera = StartCamera("127.0.0.45");
  ASSERT_EQ(Open(), 0);
  KgrabDeviceRecord& record = TheLibrary().records[0];
  // Kept only to compare addresses, which shows whether the double buffer was replaced.
  const void* before = kgrab_getbufptr(0);
  ASSERT_NE(before, nullptr);

  // Values outside 1..65535, or no number, change nothing.
  for (const char* bad : {"0", "-1", "65536", "4294967360", "wide", ""}) {
    // 4294967360 is 4294967296 + 64. Cut to 32 bits it would become a valid 64, so the range has
    // to be checked on the wider value.
    EXPECT_EQ(kgrab_setparam("Linelen", bad, 0), -74) << bad;
    EXPECT_EQ(kgrab_setparam("Numlin", bad, 0), -74) << bad;
  }
  EXPECT_EQ(record.profile.Linelen, 64);
  EXPECT_EQ(record.profile.Numlin, 16);
  EXPECT_EQ(record.frameBuffers.frameSize, 64u * 16u);
  EXPECT_EQ(kgrab_getbufptr(0), before);

  ASSERT_EQ(kgrab_setparam("LineLen", "512", 0), 0);
  EXPECT_FALSE(ThreadRuns(record)) << "every setparam stops the grab thread";
  EXPECT_EQ(record.frameBuffers.frameSize, 512u * 16u);
  // A pointer taken before a size change no longer names the current buffer; callers have to ask
  // for it again.
  EXPECT_NE(kgrab_getbufptr(0), before) << "new buffers";
  int32_t value = 0;
  EXPECT_EQ(kgrab_getparam("Linelen", &value, 0), 0);
  EXPECT_EQ(value, 512);
  // A leading plus sign is accepted, as is a name in capitals.
  EXPECT_EQ(kgrab_setparam("NUMLIN", "+8", 0), 0);
  EXPECT_EQ(kgrab_getparam("numlin", &value, 0), 0);
  EXPECT_EQ(value, 8);

  // FormatInfo: values 3 to 9 are left alone.
  int32_t info[17];
  // The pattern marks the values the call does not write; zeros could be mistaken for results.
  std::fill(std::begin(info), std::end(info), 0x55555555);
  ASSERT_EQ(kgrab_getparam("FormatInfo", info, 0), 0);
  // Counted from 0, values 11 and 12 are the line length 512 and the 8 lines, and 14 and 15 are
  // the frame size, 512 x 8 = 4096.
  const int32_t expected[17] = {1,          1,          8,          0x55555555, 0x55555555, 0x55555555,
                                0x55555555, 0x55555555, 0x55555555, 0x55555555, 1,          512,
                                8,          512,        4096,       4096,       0};
  EXPECT_TRUE(std::equal(std::begin(info), std::end(info), std::begin(expected)));

  // A grab of the new size; the thread starts again.
  ASSERT_EQ(kgrab_grab(GRAB_NOWAIT, 0), 0);
  EXPECT_EQ(kgrab_grab(GET_STATUS_WAIT, 0), 0);
  EXPECT_TRUE(camera.channel->WaitForImages(1, 5000));
}

// A line length the camera refuses (beyond its widest image, or not a
// multiple of 4) fails as the open fails with it; the size stays as set and
// the buffers are made for it, as the frame read-out reads them.
TEST_F(Parameters, ALineLengthTheCameraRefusesIsAConfigurationError) {
  WriteIni();
  EmulatedCamera& camera = StartCamera("127.0.0.87");
  ASSERT_EQ(Open(), 0);
  KgrabDeviceRecord& record = TheLibrary().records[0];
  // One length for each reason: 66 is no multiple of 4, while 16384 is one but too wide.
  for (int32_t linelen : {66, 16384}) {
    SCOPED_TRACE(linelen);
    // The -404 does not mean that nothing changed. The host side takes the new length, 66 x 16 =
    // 1056 bytes for a frame, while the camera stays at 64. A caller has to set a good length
    // before going on.
    EXPECT_EQ(kgrab_setparam("Linelen", std::to_string(linelen).c_str(), 0), -404);
    int32_t value = 0;
    EXPECT_EQ(kgrab_getparam("Linelen", &value, 0), 0);
    EXPECT_EQ(value, linelen);
    EXPECT_EQ(record.frameBuffers.frameSize, static_cast<uint32_t>(linelen) * 16u);
    EXPECT_NE(kgrab_getbufptr(0), nullptr);
    // The low 14 bits of the register carry the width; the mask drops the bits above them.
    EXPECT_EQ(camera.device.PeekRegister(0x10) & 0x3FFF, 64u) << "the camera keeps its width";
  }
  // 68 is 17 x 4. It is accepted right after the refusals, so the record recovers without being
  // closed and opened.
  EXPECT_EQ(kgrab_setparam("Linelen", "68", 0), 0);
  EXPECT_EQ(camera.device.PeekRegister(0x10) & 0x3FFF, 68u);
  EXPECT_EQ(record.frameBuffers.frameSize, 68u * 16u);
}

TEST_F(Parameters, TheTimeoutBothWays) {
  WriteIni();
  StartCamera("127.0.0.46");
  ASSERT_EQ(Open(), 0);
  int32_t value = 0;
  EXPECT_EQ(kgrab_getparam("Timeout", &value, 0), 0);
  EXPECT_EQ(value, 5000);
  EXPECT_EQ(kgrab_setparam("TimeoutTrigger", "750", 0), 0) << "any name that begins with Timeout";
  EXPECT_EQ(kgrab_getparam("Timeout", &value, 0), 0);
  EXPECT_EQ(value, 750);
  KgrabDeviceRecord& record = TheLibrary().records[0];
  // One value sets both time limits, here in the record's settings.
  EXPECT_EQ(record.networkSettings.AnswerTimeOut, 750u);
  EXPECT_EQ(record.networkSettings.RequestTimeOut, 750u);
  uint32_t answer = 0, request = 0;
  // The live configuration is asked too. Had only the settings changed, the new limit would not
  // hold for the connection already open.
  record.configuration.GetAnswerTimeOut(&answer);
  record.configuration.GetRequestTimeOut(&request);
  EXPECT_EQ(answer, 750u);
  EXPECT_EQ(request, 750u);
  EXPECT_EQ(kgrab_getparam("Timeout", nullptr, 0), -125);
}

TEST_F(Parameters, RefusalsAndWhatAClosedRecordKeeps) {
  int32_t value = 0;
  char mac[18];
  // Filled with 'x' so that the comparison proves all 18 bytes were written: 17 characters and the
  // closing zero.
  std::memset(mac, 'x', sizeof mac);
  EXPECT_EQ(kgrab_getparam("GetMACAddress", mac, 0), 0);
  EXPECT_EQ(std::string(mac, sizeof mac), std::string(18, '\0')) << "empty before any open";
  // FormatInfo fills 17 values when it succeeds. The single integer is enough here only because a
  // closed record is refused before anything is written.
  for (const char* name : {"Linelen", "Numlin", "FormatInfo", "Timeout"})
    EXPECT_EQ(kgrab_getparam(name, &value, 0), -75) << name;
  for (const char* name : {"Linelen", "Numlin", "Timeout"}) EXPECT_EQ(kgrab_setparam(name, "100", 0), -75) << name;
  // A device number outside 0..99 has its own code, -53, which comes before the question whether
  // the record is open.
  for (int32_t device : {-1, 100}) {
    EXPECT_EQ(kgrab_getparam("Linelen", &value, device), -53);
    EXPECT_EQ(kgrab_setparam("Linelen", "100", device), -53);
  }

  WriteIni();
  StartCamera("127.0.0.47");
  ASSERT_EQ(Open(), 0);
  KgrabDeviceRecord& record = TheLibrary().records[0];
  ASSERT_TRUE(ThreadRuns(record));
  EXPECT_EQ(kgrab_setparam("LineLength", "100", 0), 0) << "the start of the name counts";
  // The setparam above stopped the thread. The grab starts it again, so there is a running thread
  // for the refused calls to stop.
  ASSERT_EQ(kgrab_grab(GRAB_NOWAIT, 0), 0);
  ASSERT_TRUE(ThreadRuns(record));
  // A null value gives the same code as an unknown name, although this name would match the
  // Linelen row.
  EXPECT_EQ(kgrab_setparam("Linelenx", nullptr, 0), -72) << "no value";
  EXPECT_EQ(kgrab_setparam("Exposure", "1", 0), -72);
  EXPECT_FALSE(ThreadRuns(record)) << "stopped whatever the name";
  EXPECT_EQ(kgrab_setparam(nullptr, "1", 0), -72);
  EXPECT_EQ(kgrab_getparam(nullptr, &value, 0), -72);
  // The match works one way only: the given name must begin with the whole name of the row, so
  // "LineLength" fits Linelen and "Line" does not.
  EXPECT_EQ(kgrab_getparam("Line", &value, 0), -72) << "shorter than the row's name";
  EXPECT_EQ(kgrab_getparam("Linelen", nullptr, 0), -125);
  EXPECT_EQ(kgrab_getparam("GetMACAddress", nullptr, 0), -125);

  ASSERT_EQ(kgrab_close(0), 0);
  EXPECT_EQ(kgrab_getparam("Linelen", &value, 0), -75);
  EXPECT_EQ(kgrab_getparam("GetMACAddress", mac, 0), 0);
  EXPECT_STREQ(mac, kCameraMac) << "kept across close";
  // The MAC address stays in the record after a close, but the IP address is answered only over a
  // connection.
  EXPECT_EQ(kgrab_getparam("GetIPAddress", mac, 0), -2) << "not connected";
}

TEST_F(Parameters, SetMACAddressClosesAndTheNextOpenLooksForThatCamera) {
  WriteIni();
  StartCamera("127.0.0.48");
  ASSERT_EQ(Open(), 0);
  KgrabDeviceRecord& record = TheLibrary().records[0];
  // The emulator may have had to take another address than the one named, so the test asks which
  // it got.
  ASSERT_EQ(std::string(record.cameraIp), Taken("127.0.0.48"));
  // The value is taken up to its end, at most 17 characters.
  EXPECT_EQ(kgrab_setparam("SetMACAddress", "00-50-C2-10-00-02 and more", 0), 0);
  EXPECT_EQ(record.openFlag, 0);
  // Built with an explicit length, so the zero after the 17 characters is compared as well.
  EXPECT_EQ(std::string(record.cameraMac, 18), std::string("00-50-C2-10-00-02") + '\0');
  // The old IP address has to go with the old MAC address, or the record would still point at the
  // previous camera.
  EXPECT_EQ(std::string(record.cameraIp, 16), std::string(16, '\0'));
  // The emulator is still running, but under the other MAC address, so the search ends with -405.
  EXPECT_EQ(Open(), -405) << "no camera with the new MAC";
  // Only three bytes long with its zero: copying a fixed 17 bytes would read past its end.
  const char shortText[] = "AB";
  EXPECT_EQ(kgrab_setparam("SetMACAddress", shortText, 0), 0);
  // The rest of the field is filled with zeros: "AB" and 16 zeros make 18, and nothing of the
  // longer address before it remains.
  EXPECT_EQ(std::string(record.cameraMac, 18), std::string("AB") + std::string(16, '\0'));
  EXPECT_EQ(kgrab_setparam("SetMACAddress", kCameraMac, 0), 0);
  EXPECT_EQ(Open(), 0);
}

TEST_F(Parameters, GetIPAddressInThreeDigitFields) {
  WriteIni();
  StartCamera("127.0.0.5");
  ASSERT_EQ(Open(), 0);
  // Four fields of three digits and three dots make 15 characters, plus the zero: exactly 16.
  char text[16];
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(kgrab_getparam("GetIPAddress", text, 0), 0);
  // "127.000.000.005" on the address the test names.
  const std::vector<uint8_t> b = TakenBytes("127.0.0.5");
  char expected[16];
  std::snprintf(expected, sizeof expected, "%03u.%03u.%03u.%03u", b[0], b[1], b[2], b[3]);
  // Compares the full 16 bytes, so the closing zero is checked and no 'x' may be left.
  EXPECT_EQ(std::string(text, sizeof text), std::string(expected, sizeof expected));
  EXPECT_EQ(kgrab_getparam("GetIPAddress", nullptr, 0), -125);
}

// Halves of the double buffer handed out before the allocation refuses.
std::atomic<int> g_halvesGiven{0};

// Takes the place of the library's buffer allocation. fetch_sub gives the value before the
// subtraction: with 1 given, the first call sees 1 and succeeds, the second sees 0 and gets null.
// Later calls see negative values and are refused too.
uint8_t* RefuseAfterGiven(uint32_t size) {
  if (g_halvesGiven.fetch_sub(1) <= 0) return nullptr;
  return new (std::nothrow) uint8_t[size];
}

// Limits the refusals to one scope. The allocation hook holds for the whole process, so the
// destructor must remove it even when a check leaves the scope early.
struct Refusals {
  explicit Refusals(int given) {
    // The counter is set before the hook goes in, so no allocation can meet the value left by an
    // earlier scope.
    g_halvesGiven = given;
    KgrabSetBufferAllocation(RefuseAfterGiven);
  }
  ~Refusals() { KgrabSetBufferAllocation(nullptr); }
};

TEST_F(Parameters, BuffersThatCannotBeHadLeaveTheOldSizeAndBuffers) {
  WriteIni();
  EmulatedCamera& camera = StartCamera("127.0.0.56");
  ASSERT_EQ(Open(), 0);
  KgrabDeviceRecord& record = TheLibrary().records[0];
  const void* before = kgrab_getbufptr(0);
  ASSERT_NE(before, nullptr);
  // Neither half, or the first but not the second (which goes again).
  for (const int given : {0, 1}) {
    // Either name changes the frame size and so needs new buffers: 512 x 16 bytes for Linelen, 64
    // x 512 for Numlin.
    for (const char* name : {"Linelen", "Numlin"}) {
      SCOPED_TRACE(std::string(name) + " with halves given: " + std::to_string(given));
      {
        // Lives only for the setparam call; the checks after the block run with the normal
        // allocation.
        Refusals refusals(given);
        EXPECT_EQ(kgrab_setparam(name, "512", 0), -121);
      }
      int32_t value = 0;
      EXPECT_EQ(kgrab_getparam("Linelen", &value, 0), 0);
      EXPECT_EQ(value, 64);
      EXPECT_EQ(kgrab_getparam("Numlin", &value, 0), 0);
      EXPECT_EQ(value, 16);
      EXPECT_EQ(record.frameBuffers.frameSize, 64u * 16u);
      // The same address as before: both new halves must be in hand before the old buffers are
      // given up.
      EXPECT_EQ(kgrab_getbufptr(0), before);
    }
  }
  // The camera keeps working at the old size.
  const uint64_t sent = camera.channel->Stats().imagesSent;
  ASSERT_EQ(kgrab_grab(GRAB_NOWAIT, 0), 0);
  EXPECT_EQ(kgrab_grab(GET_STATUS_WAIT, 0), 0);
  // The emulator counts an image once its sender is done with it, which can
  // be just after the host has it.
  EXPECT_TRUE(camera.channel->WaitForImages(sent + 1, 5000));
}

// ---- the camera list ----

struct CameraList : HpxGBitFixture {
  // The last byte of the MAC address tells the emulated cameras apart in the list. `reported` is
  // the address the camera names in its answer.
  static nvi::EmuOptions WithMac(uint8_t last, const char* reported = "") {
    nvi::EmuOptions options;
    options.identity.mac[5] = last;
    options.identity.address = reported;
    return options;
  }
  // Reads four bytes, lowest first. Each is widened before its shift, so a high bit in the fourth
  // byte does not reach a sign bit.
  static uint32_t U32(const Bytes& b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
  }
  // A list buffer as a caller prepares it: bytes 8 to 11 hold its size, lowest byte first, so 96
  // is written as 96, 0, 0, 0. The rest is 0xEE to show what the call leaves alone. `size` must be
  // at least 12.
  static Bytes Buffer(uint32_t size) {
    Bytes b(size, 0xEE);
    b[8] = static_cast<uint8_t>(size);
    b[9] = static_cast<uint8_t>(size >> 8);
    b[10] = b[11] = 0;
    return b;
  }
};

// An entry as worked out above with the address the emulator named `address`
// took in its 16 bytes (the same entry unless another run held the address).
Bytes At(Bytes entry, const char* address) {
  const std::string taken = HpxGBitFixture::Taken(address);
  // The whole 16-byte field is cleared first; otherwise a shorter address would keep the tail of a
  // longer one. It begins at 22, after 4 bytes of access mode and 18 of MAC address.
  std::fill(entry.begin() + 22, entry.begin() + 38, 0);
  std::copy(taken.begin(), taken.end(), entry.begin() + 22);
  return entry;
}

TEST_F(CameraList, TwoInterfacesInABufferTooSmallThenLargeEnough) {
  WriteIni();
  StartCamera("127.0.0.49", WithMac(0x01));
  StartCamera("127.0.0.50", WithMac(0x02));

  // Just the head, with no room for an entry. The call still reports the size needed, 16 + 2 x 40
  // = 96, with a count of 0, so a caller can come back with a buffer that fits.
  Bytes small = Buffer(16);
  EXPECT_EQ(kgrab_getparam("GetCameraList", small.data(), 0), -78);
  const Bytes smallHead = {0, 0, 0, 0, 1, 0, 0, 0, 96, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(small, smallHead);

  // Exactly the size reported above: the limit itself is enough.
  Bytes list = Buffer(96);
  ASSERT_EQ(kgrab_getparam("GetCameraList", list.data(), 0), 0);
  const Bytes head = {0, 0, 0, 0, 1, 0, 0, 0, 96, 0, 0, 0, 2, 0, 0, 0};
  EXPECT_EQ(Bytes(list.begin(), list.begin() + 16), head);
  // Entry by hand: access mode 1 (UDP), "00-50-C2-10-00-0n" and a zero to
  // 18 bytes, "127.0.0.49" or "127.0.0.50" and zeros to 16 bytes, then two
  // bytes not written.
  const Bytes first = {1,   0,   0,   0,   '0', '0', '-', '5', '0', '-', 'C', '2', '-', '1', '0', '-', '0', '0', '-', '0',
                       '1', 0,   '1', '2', '7', '.', '0', '.', '0', '.', '4', '9', 0,   0,   0,   0,   0,   0,   0xEE, 0xEE};
  const Bytes second = {1,   0,   0,   0,   '0', '0', '-', '5', '0', '-', 'C', '2', '-', '1', '0', '-', '0', '0', '-', '0',
                        '2', 0,   '1', '2', '7', '.', '0', '.', '0', '.', '5', '0', 0,   0,   0,   0,   0,   0,   0xEE, 0xEE};
  const Bytes a(list.begin() + 16, list.begin() + 56), b(list.begin() + 56, list.end());
  // Cameras are listed in the order found, which is not fixed, so both orders are accepted.
  EXPECT_TRUE((a == At(first, "127.0.0.49") && b == At(second, "127.0.0.50")) ||
              (a == At(second, "127.0.0.50") && b == At(first, "127.0.0.49")));
  // Each entry ends in two bytes that stay unwritten: 16 + 38 = 54 in the first, 56 + 38 = 94 in
  // the second.
  EXPECT_EQ(list[54], 0xEE);
  EXPECT_EQ(list[55], 0xEE);
  EXPECT_EQ(list[94], 0xEE);
  EXPECT_EQ(list[95], 0xEE);
}

TEST_F(CameraList, AnEntryWithoutAnAddressGetsAnEmptyField) {
  WriteIni();
  StartCamera("127.0.0.51", WithMac(0x07, "0.0.0.0"));
  Bytes list = Buffer(56);
  ASSERT_EQ(kgrab_getparam("GetCameraList", list.data(), 0), 0);
  EXPECT_EQ(U32(list, 8), 56u);
  EXPECT_EQ(U32(list, 12), 1u);
  // The text begins after the 16 bytes of head and 4 of access mode; the address field checked
  // next begins at 16 + 22 = 38.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&list[20])), "00-50-C2-10-00-07");
  EXPECT_EQ(Bytes(list.begin() + 38, list.begin() + 54), Bytes(16, 0));
}

TEST_F(CameraList, WhatTheListNeedsBeforeDiscovery) {
  Bytes list = Buffer(96);
  // Checked with no ini file in place, so the null pointer must be noticed before the file is
  // looked for.
  EXPECT_EQ(kgrab_getparam("GetCameraList", nullptr, 0), -125);
  EXPECT_EQ(kgrab_getparam("GetCameraList", list.data(), 0), -124) << "no HPXGB.INI";
  // The file exists but names no adapter, which is -408. A MAC address for the camera does not
  // make up for it.
  WriteFile("HPXGB.INI", "[CAMERA_REL]\r\nCameraMAC00=00-50-C2-10-00-01\r\n");
  EXPECT_EQ(kgrab_getparam("GetCameraList", list.data(), 0), -408);
  // The adapter is named, but with colons, which KgrabIsValidMac refuses.
  WriteFile("HPXGB.INI", "[CAMERA_REL]\r\nAdapterMAC=02:00:00:00:00:01\r\n");
  EXPECT_EQ(kgrab_getparam("GetCameraList", list.data(), 0), -407);
  EXPECT_EQ(Buffer(96), list) << "nothing written";
  // Nobody answers (the broadcasts go to an address where nobody listens):
  // count and needed size 0.
  QvComTestEquipment::RedirectBroadcasts({"127.0.0.52"});
  QvComTestEquipment::RedirectBroadcastPort(68, kBootpPort);
  WriteIni();
  // Finding no camera is a success. The needed size is then 0, not the 16 bytes of the head, so a
  // caller has to look at the count before the size.
  ASSERT_EQ(kgrab_getparam("GetCameraList", list.data(), 0), 0);
  EXPECT_EQ(Bytes(list.begin(), list.begin() + 16), Bytes({0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(list[16], 0xEE);
}

TEST_F(CameraList, TheIniFileTheLastOpenNamedIsRead) {
  // Only the open text's third part names an ini file.
  std::filesystem::create_directory(folder / "data");
  const std::string ini = (folder / "data" / "hpxgb.ini").string();
  WriteFile("data/hpxgb.ini", std::string("[CAMERA_REL]\r\nAdapterMAC=") + kAdapterMac + "\r\nCameraMAC00=" +
                                  kCameraMac + "\r\n[TORVIK_PARAMS]\r\nAnswerTimeOut=100\r\n");
  StartCamera("127.0.0.55");
  Bytes list = Buffer(56);
  // Asked before the open, to show that the file in "data" is not found by the normal search.
  EXPECT_EQ(kgrab_getparam("GetCameraList", list.data(), 0), -124) << "none in the program or Windows folder";
  // The three parts between semicolons are the settings file, its section and the ini file.
  ASSERT_EQ(kgrab_open(((folder / "x.cam").string() + ";cam/mode;" + ini).c_str(), 0), 0);
  // The list is asked for on a closed device: the named ini file belongs to the library, not to
  // the connection, and outlasts the close.
  ASSERT_EQ(kgrab_close(0), 0);
  ASSERT_EQ(kgrab_getparam("GetCameraList", list.data(), 0), 0);
  EXPECT_EQ(U32(list, 12), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&list[38])), Taken("127.0.0.55"));
}

TEST_F(CameraList, TheIniFileNamedByParameterIsReadBeforeAnyOpen) {
  std::filesystem::create_directory(folder / "data");
  const std::string ini = (folder / "data" / "hpxgb.ini").string();
  WriteFile("data/hpxgb.ini", std::string("[CAMERA_REL]\r\nAdapterMAC=") + kAdapterMac + "\r\n");
  StartCamera("127.0.0.57", WithMac(0x09));
  Bytes list = Buffer(56);
  EXPECT_EQ(kgrab_getparam("GetCameraList", list.data(), 0), -124) << "none in the program or Windows folder";
  // Three names that must all be refused: a missing file, an empty text and a folder.
  EXPECT_EQ(kgrab_setparam("IniFile", (folder / "data" / "none.ini").c_str(), 0), -124);
  EXPECT_EQ(kgrab_setparam("IniFile", "", 0), -124);
  EXPECT_EQ(kgrab_setparam("IniFile", (folder / "data").c_str(), 0), -124) << "a folder is no file";
  EXPECT_EQ(kgrab_getparam("GetCameraList", list.data(), 0), -124) << "nothing changed";

  // Accepted with no device open, unlike Linelen or Timeout, because the list has to work before
  // the first open.
  ASSERT_EQ(kgrab_setparam("IniFile", ini.c_str(), 0), 0);
  ASSERT_EQ(kgrab_getparam("GetCameraList", list.data(), 0), 0);
  EXPECT_EQ(U32(list, 12), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&list[20])), "00-50-C2-10-00-09");

  // A later name of no file keeps the one named before.
  WriteFile("other.ini", "[CAMERA_REL]\r\n");
  EXPECT_EQ(kgrab_setparam("IniFile", (folder / "gone.ini").c_str(), 0), -124);
  // Made anew so that the count checked below comes from this call and not from the one before.
  list = Buffer(56);
  ASSERT_EQ(kgrab_getparam("GetCameraList", list.data(), 0), 0);
  EXPECT_EQ(U32(list, 12), 1u);
  ASSERT_EQ(kgrab_setparam("IniFile", (folder / "other.ini").c_str(), 0), 0);
  // The changed code is the proof that the new file is in use: it has the section but no
  // AdapterMAC.
  EXPECT_EQ(kgrab_getparam("GetCameraList", list.data(), 0), -408) << "the other file has no adapter";
}

// ---- error texts ----

struct ErrorTexts : ::testing::Test {
  // What one call to the message sink was given, kept for the checks.
  struct Box {
    std::string caption, text;
    bool exclamation;
  };
  void SetUp() override {
    // The sink holds `this`, so TearDown has to remove it before the fixture is destroyed; a later
    // message would otherwise write into a dead object.
    KgrabSetMessageSink([this](const std::string& c, const std::string& t, bool e) { shown.push_back({c, t, e}); });
  }
  void TearDown() override { KgrabSetMessageSink(nullptr); }
  std::vector<Box> shown;
};

TEST_F(ErrorTexts, ABoxForEachNegativeCode) {
  // Zero and positive codes are handed back without a box, so a caller can pass any return value
  // straight through.
  EXPECT_EQ(kgrab_errmessage(0), 0);
  EXPECT_EQ(kgrab_errmessage(5), 5);
  EXPECT_TRUE(shown.empty());

  // The caption repeats the number and ends in two blanks. -9 and -414 have no row and fall back
  // to "Unknown error!", while -100 has a text of its own. The spelling is compared exactly, so
  // tidying a word such as "defekt" in the library would fail here.
  const struct {
    int32_t code;
    const char* caption;
    const char* text;
  } cases[] = {
      {-402, "KGRABD32.DLL - ERROR Nr. -402  ", "Could not connect to camera"},
      {-9, "KGRABD32.DLL - ERROR Nr. -9  ", "Unknown error!"},
      {-10, "KGRABD32.DLL - ERROR Nr. -10  ", "No FDV signal during self test"},
      {-1, "KGRABD32.DLL - ERROR Nr. -1  ", "KGRAB Memory-Error (not found/defekt)"},
      {-200, "KGRABD32.DLL - ERROR Nr. -200  ", "Unknow storage camera error"},
      {-81, "KGRABD32.DLL - ERROR Nr. -81  ", "Frame marker not found"},
      {-100, "KGRABD32.DLL - ERROR Nr. -100  ", "Unknown KGRAB Error"},
      {-414, "KGRABD32.DLL - ERROR Nr. -414  ", "Unknown error!"},
  };
  for (const auto& c : cases) {
    shown.clear();
    EXPECT_EQ(kgrab_errmessage(c.code), c.code);
    // Asserted, not just expected, because the lines below read shown[0].
    ASSERT_EQ(shown.size(), 1u) << c.code;
    EXPECT_EQ(shown[0].caption, c.caption);
    EXPECT_EQ(shown[0].text, c.text);
    EXPECT_TRUE(shown[0].exclamation);
  }
  kgrab_SetLogLevel(3);
}

// Every code of the table with its text, in the table's order (63 codes).
TEST_F(ErrorTexts, EveryCodeShowsItsText) {
  // A text need not be unique: -201 and -302 both say "Stream read error", so only the code tells
  // them apart.
  const struct {
    int32_t code;
    const char* text;
  } table[] = {
      {-1, "KGRAB Memory-Error (not found/defekt)"},
      {-2, "Frame Grabber not found"},
      {-3, "Not enough memory for KGRAB Pagetables"},
      {-4, "Wrong byte order"},
      {-6, "Error switching KGRAB memoryblocks"},
      {-8, "No Clock from self test"},
      {-10, "No FDV signal during self test"},
      {-11, "No line data valid from self test"},
      {-13, "Wrong CPU, CPU >= '486 required"},
      {-14, "No IRQ available"},
      {-15, "FPGA programming error FPGA file not found"},
      {-50, "Time Out in KGRAB function"},
      {-51, "Unknown camera mode"},
      {-52, "Wrong argument"},
      {-53, "KGRAB Devicedriver not found"},
      {-54, "Wrong KGRAB Devicedriver Version (KGRABVXD.386)"},
      {-55, "No clock from camera"},
      {-56, "Wrong KGRABVXD.386 ID"},
      {-57, "Application already connected"},
      {-58, "Application not connected to a HPX-Driver"},
      {-70, "Cameradescriptionfile not found"},
      {-71, "Cameradescription section not found"},
      {-72, "Cameraparameter unknown"},
      {-73, "Invalid Handle"},
      {-74, "Cameraparameter - Bad Value"},
      {-75, "Device not open (Level 1)"},
      {-76, "Camerastringfile not found"},
      {-77, "Communication error via serial interface of Servane"},
      {-78, "Not enough memory"},
      {-80, "Unimode file not found"},
      {-101, "Function not implemented"},
      {-81, "Frame marker not found"},
      {-121, "Out of resources"},
      {-122, "Could not open COM"},
      {-123, "Device not ready"},
      {-124, "Ini-File <HPXGB.INI> not found"},
      {-125, "Null pointer in function call"},
      {-200, "Unknow storage camera error"},
      {-201, "Stream read error"},
      {-202, "Could not open UART"},
      {-203, "Read thread not running"},
      {-204, "Packages lost"},
      {-300, "Unknown FireWire error"},
      {-301, "Could not reset stream"},
      {-302, "Stream read error"},
      {-303, "Wrong read packet size"},
      {-304, "Could not open stream"},
      {-305, "Wrong frame size"},
      {-400, "Unknow Gigabyte error"},
      {-401, "Error reading XML file"},
      {-402, "Could not connect to camera"},
      {-403, "Could not create camera object"},
      {-404, "Configuration error"},
      {-405, "Invalid camera MAC address"},
      {-406, "No camera with given device number"},
      {-407, "Invalid network adapter MAC address"},
      {-408, "No network adapter MAC address defined"},
      {-409, "Camera and host adapter not in same subnet"},
      {-410, "Invalid IP address"},
      {-411, "IP address already in use"},
      {-412, "No camera MAC address defined"},
      {-413, "Could not find free IP address"},
      {-100, "Unknown KGRAB Error"},
  };
  // Guards the test's own table: a row lost in an edit would otherwise go unnoticed, as the loop
  // checks only the rows that are there.
  ASSERT_EQ(sizeof table / sizeof table[0], 63u);
  for (const auto& row : table) {
    shown.clear();
    kgrab_errmessage(row.code);
    ASSERT_EQ(shown.size(), 1u) << row.code;
    EXPECT_EQ(shown[0].text, row.text) << row.code;
  }
}

// Uses no fixture, so no sink is set and the default output is tested. This depends on ErrorTexts
// having removed its sink.
TEST(ErrorTextsDefault, TheBoxIsOneLineOnStandardError) {
  ::testing::internal::CaptureStderr();
  kgrab_errmessage(-402);
  // The text follows the caption directly; the two blanks between them are the end of the caption.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "KGRABD32.DLL - ERROR Nr. -402  Could not connect to camera\n");
}

}  // namespace
}  // namespace gbittest
