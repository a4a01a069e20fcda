// Device discovery over UDP (through the redirected broadcast target, to
// emulated interfaces and scripted peers on loopback) and through the fake
// driver, the BOOTP reply of the IP assignment, the device names file and the
// device information file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DiscoveryRecords.h"
#include "DiscoveryTestSupport.h"
#include "EmuDevice.h"
#include "EmuDiscovery.h"
#include "FakeDriver.h"
#include "LinkDrv.h"
#include "QvDevice.h"
#include "QvDeviceFinder.h"
#include "QvDeviceList.h"
#include "QvErrorInfo.h"
#include "QvResultCode.h"
#include "testing/TestLoopbackAddress.h"

using Entry = QvDeviceFinder::DeviceEntry;
using testsupport::LoopbackAdapter;
using testsupport::RedirectBroadcasts;
using testsupport::ScriptedPeer;
using testsupport::UseAdapters;

namespace {

// A software root of this test program's own, set before the library forms
// its file paths.
const std::string& Root() {
  // The lambda runs once, on the first call; later calls return the same folder, so all tests of
  // the program share its files.
  static const std::string root = [] {
    // An array rather than a literal, because mkdtemp writes the chosen name over the six X
    // characters.
    char pattern[] = "/tmp/qv-discovery-XXXXXX";
    std::string folder = ::mkdtemp(pattern);
    ::mkdir((folder + "/Binaries").c_str(), 0755);
    ::setenv("DRAVENOR_ROOT", folder.c_str(), 1);
    // The exit handler is registered while root is still being initialized. The destructor of root
    // is registered after that and therefore runs before the handler, which is why the handler
    // needs a copy of the path that is not destroyed.
    static const char* removed = ::strdup(folder.c_str());  // outlives the statics
    std::atexit([] {
      // The overload with an error code keeps a failed removal from throwing inside the exit
      // handler.
      std::error_code ignored;
      std::filesystem::remove_all(removed, ignored);
    });
    return folder;
  }();
  return root;
}
// Calling Root here creates the folder and sets the environment variable during static
// initialization, before main starts any test.
const bool kRootReady = !Root().empty();

std::string NamesFile() { return Root() + "/Binaries/device_names.xml"; }

// A file that cannot be opened reads as an empty string, so a check that some text is absent also
// passes for a missing file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The loopback address a test names: that one unless a run beside this one
// holds it (127.0.54.x: used by no other test). The same for the same name
// throughout the program.
const char* A(const char* named) {
  // Map nodes do not move when others are added, so the pointers handed out below stay valid while
  // the map lives, even after many more addresses were taken.
  static std::map<std::string, std::string> taken;
  static std::mutex lock;
  std::lock_guard<std::mutex> hold(lock);
  auto it = taken.find(named);
  if (it == taken.end()) it = taken.emplace(named, TestLoopbackAddress::Own(named, "127.0.54.", 1, 99)).first;
  return it->second.c_str();
}
std::string Bracketed(const char* address) { return std::string("[") + address + "]"; }

// The two adapters differ in the last byte alone; the tests use them to tell through which adapter
// or driver instance an entry was found.
const QvAdapterID kAdapterA(0x02, 0x00, 0x00, 0x00, 0x50, 0x01);
const QvAdapterID kAdapterB(0x02, 0x00, 0x00, 0x00, 0x50, 0x02);

nvi::EmuOptions Emulated(const char* address, uint8_t major, uint8_t minor, uint8_t lastMac) {
  nvi::EmuOptions o;
  o.address = address;
  o.interruptPort = false;
  o.identity.deviceId = 1;
  o.identity.moduleId = 4;
  o.identity.subModuleId = 2;
  o.identity.vendorId = 23;
  o.identity.versionMajor = major;
  o.identity.versionMinor = minor;
  const uint8_t mac[6] = {0x00, 0x50, 0xC2, 0x10, 0x00, lastMac};
  std::copy(mac, mac + 6, o.identity.mac);
  o.identity.multicast[0] = 1;
  o.identity.multicast[1] = 2;
  return o;
}

// The caller owns the emulator, so its scope decides how long the device answers. A failed start
// is reported with its error text but does not stop the test at this point.
std::unique_ptr<nvi::EmuDevice> StartEmulator(const nvi::EmuOptions& options) {
  auto e = std::make_unique<nvi::EmuDevice>(options);
  std::string error;
  EXPECT_TRUE(e->Start(&error)) << error;
  return e;
}

// An identity answer written out byte by byte: header (command 9, flags,
// id 1, length), then the payload.
std::vector<uint8_t> Answer(uint16_t length, uint16_t id = 1, uint8_t command = 9) {
  // The id is written low byte first: id 1 gives 0x01, 0x00. Of the length just the low byte is
  // written, which is enough for the lengths used here.
  std::vector<uint8_t> a = {command,
                            0x00,
                            static_cast<uint8_t>(id),
                            static_cast<uint8_t>(id >> 8),
                            static_cast<uint8_t>(length),
                            0x00,
                            0x00,
                            0x00,
                            0x00,
                            0x00};
  // device 1, module 4, sub 2, vendor 23, minor 4, major 1, MAC, IP 0.0.0.0
  const std::vector<uint8_t> payload = {0x01, 0x04, 0x02, 0x17, 0x04, 0x01, 0x00, 0x50, 0xC2, 0xAB,
                                        0xCD, 0xEF, 0x00, 0x00, 0x00, 0x00, 0x07, 0x09, 0x00, 0x00};
  // The length also decides how much payload follows: 16 stops right after the IP address, 18
  // takes in the multicast bytes 7 and 9, and 20 adds the two closing zeros. A length above 20
  // would stay in the header while the payload ends at 20 bytes.
  a.insert(a.end(), payload.begin(), payload.begin() + std::min<size_t>(length, payload.size()));
  return a;
}

// Context for Collect: records what the filter was shown and holds the value it returns, so a test
// can let a search run on or stop it at the first entry.
struct Collected {
  std::vector<Entry> entries;
  bool answer = true;
};

// Has the plain function shape of the finder's Filter, so its state has to come through the
// context pointer, which must point to a Collected.
bool Collect(const Entry& entry, void* context) {
  auto* c = static_cast<Collected*>(context);
  c->entries.push_back(entry);
  return c->answer;
}

struct DiscoveryTest : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(kRootReady); }
  // The adapter source, the broadcast redirect and the driver back-end are set through static or
  // free functions and would outlast the test. Without this reset the next test would search
  // through the adapters or the driver of this one.
  void TearDown() override {
    LinkUDP::SetHostAdapterSource(nullptr);
    LinkUDP::ResetBroadcastRedirect();
    SetDriverBackend(nullptr);
  }
  // The framework builds a new fixture for each test, so error information stored in one finder is
  // not seen by another test.
  QvDeviceFinder finder;
};

// The pointer refers into the list and is valid as long as its element stays there; null means
// that no entry has this MAC text. With several matches the first one is returned.
const Entry* ByMac(const std::list<Entry>& list, const std::string& mac) {
  for (const Entry& e : list)
    if (e.macAddress == mac) return &e;
  return nullptr;
}

}  // namespace

// ---- records ----

TEST(DiscoveryRecords, QueryAndBootpReplyBytes) {
  const std::array<uint8_t, 10> query = {0x09, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(discovery::IdentityQuery(), query);

  const uint8_t mac[6] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
  const uint8_t ip[4] = {192, 168, 1, 20};
  // inet_addr gives network byte order, so the address bytes lie in memory as written and are
  // expected as 127, 0, 50, 1 at offsets 20 to 23.
  const uint32_t server = inet_addr("127.0.50.1");
  // Starts as all zeros, and the whole array is compared: a stray value in any of the bytes not
  // set below fails the test too.
  std::array<uint8_t, 300> expected{};
  expected[0] = 0x02;  // op
  expected[1] = 0x01;  // htype
  expected[2] = 0x06;  // hlen
  expected[4] = 0x56;  // xid: MAC bytes 2 to 5
  expected[5] = 0x78;
  expected[6] = 0x9A;
  expected[7] = 0xBC;
  expected[16] = 192;  // yiaddr
  expected[17] = 168;
  expected[18] = 1;
  expected[19] = 20;
  expected[20] = 127;  // siaddr
  expected[21] = 0;
  expected[22] = 50;
  expected[23] = 1;
  expected[28] = 0x12;  // chaddr
  expected[29] = 0x34;
  expected[30] = 0x56;
  expected[31] = 0x78;
  expected[32] = 0x9A;
  expected[33] = 0xBC;
  EXPECT_EQ(discovery::BootpReply(mac, ip, server), expected);
}

TEST(DiscoveryRecords, AnswerChecks) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool accepted;
  };
  std::vector<uint8_t> flagged = Answer(20);
  flagged[1] = 0x41;  // flags are not looked at
  std::vector<uint8_t> highAddress = Answer(20);
  highAddress[8] = 0x12;  // the address field's high half is not looked at
  std::vector<uint8_t> lowAddress = Answer(20);
  lowAddress[6] = 0x01;
  std::vector<uint8_t> cut = Answer(20);
  cut.resize(28);  // says 20 payload bytes, holds 18
  // Lengths 16 and 20 pass while 18 between them fails, so the length has to match one of the
  // known sizes and not merely lie in a range. The refused cases include a wrong id, a wrong
  // command and data that ends too early.
  const Case cases[] = {
      {"20-byte answer", Answer(20), true},
      {"16-byte answer", Answer(16), true},
      {"flags set", flagged, true},
      {"address high half", highAddress, true},
      {"18-byte answer", Answer(18), false},
      {"request id 2", Answer(20, 2), false},
      {"command 4", Answer(20, 1, 4), false},
      {"address low half", lowAddress, false},
      {"shorter than its length field", cut, false},
      {"header only", std::vector<uint8_t>(flagged.begin(), flagged.begin() + 10), false},
      {"nine bytes", std::vector<uint8_t>(9, 0), false},
  };
  for (const Case& c : cases) {
    discovery::IdentityAnswer a;
    EXPECT_EQ(discovery::ReadIdentityAnswer(c.bytes.data(), c.bytes.size(), a), c.accepted) << c.what;
  }
}

TEST(DiscoveryRecords, EntryTexts) {
  discovery::IdentityAnswer a;
  // 30 is the full datagram: 10 header bytes and 20 payload bytes. The temporary vector lives
  // until the call has returned.
  ASSERT_TRUE(discovery::ReadIdentityAnswer(Answer(20).data(), 30, a));
  EXPECT_EQ(discovery::MacText(a.mac), "00-50-C2-AB-CD-EF");
  EXPECT_EQ(discovery::IpText(a.ip), "");
  const uint8_t ip[4] = {10, 0, 200, 7};
  EXPECT_EQ(discovery::IpText(ip), "[10.0.200.7]");
  struct Case {
    uint8_t major, minor;
    bool wide;
    uint8_t x, y;
    const char* text;
  };
  // The rule as written: major above 1, or minor above 3.
  const Case cases[] = {
      {1, 3, true, 1, 2, ""},
      {1, 4, true, 1, 2, "[224.64.1.2]"},
      {2, 0, true, 1, 2, "[224.64.1.2]"},
      {0, 4, true, 1, 2, "[224.64.1.2]"},
      {1, 4, true, 0, 0, ""},
      {1, 4, false, 1, 2, ""},
      {3, 0, true, 0, 255, "[224.64.0.255]"},
  };
  // The answer read above is reused; each round overwrites all the fields the cases vary, so no
  // case depends on the one before.
  for (const Case& c : cases) {
    a.versionMajor = c.major;
    a.versionMinor = c.minor;
    a.hasMulticast = c.wide;
    a.multicast[0] = c.x;
    a.multicast[1] = c.y;
    EXPECT_EQ(discovery::MulticastText(a), c.text) << int(c.major) << "." << int(c.minor);
  }
}

// ---- UDP discovery ----

TEST_F(DiscoveryTest, TwoEmulatorsFoundThroughOneTargetList) {
  // The two versions lie on both sides of the multicast rule: 1.3 must give an empty multicast
  // address and 1.4 a filled one.
  auto old = StartEmulator(Emulated(A("127.0.50.2"), 1, 3, 0x21));
  auto fresh = StartEmulator(Emulated(A("127.0.50.3"), 1, 4, 0x22));
  UseAdapters({LoopbackAdapter(kAdapterA, A("127.0.50.1"))});
  // One broadcast now goes to both addresses, so a single query on one adapter has to bring two
  // answers.
  RedirectBroadcasts({A("127.0.50.2"), A("127.0.50.3")});

  std::list<Entry> list;
  ASSERT_EQ(finder.Find(QvConfig::MODE_UDP, list, 200, true, nullptr, nullptr), QV_RESULT_OK);
  ASSERT_EQ(list.size(), 2u);
  // Looked up by MAC address because the order in which two devices answer is not fixed.
  const Entry* a = ByMac(list, "00-50-C2-10-00-21");
  const Entry* b = ByMac(list, "00-50-C2-10-00-22");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->accessMode, QvConfig::MODE_UDP);
  EXPECT_EQ(a->adapterID, kAdapterA);
  EXPECT_EQ(a->ipAddress, Bracketed(A("127.0.50.2")));
  EXPECT_EQ(b->ipAddress, Bracketed(A("127.0.50.3")));
  EXPECT_EQ(a->deviceID, 1);
  EXPECT_EQ(a->moduleID, 4);
  EXPECT_EQ(a->subModuleID, 2);
  EXPECT_EQ(a->vendorID, 23);
  EXPECT_EQ(a->versionMajor, 1);
  EXPECT_EQ(a->versionMinor, 3);
  EXPECT_EQ(b->versionMinor, 4);
  EXPECT_EQ(a->multicastAddress, "");
  EXPECT_EQ(b->multicastAddress, "[224.64.1.2]");
  EXPECT_EQ(a->name, "");
  // Each emulator got exactly the 10-byte query.
  const std::vector<uint8_t> query = {0x09, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  // One adapter means one query: a repeated send would raise this count.
  ASSERT_EQ(old->Received(20200).size(), 1u);
  EXPECT_EQ(old->Received(20200)[0].bytes, query);
  EXPECT_EQ(fresh->Received(20200)[0].bytes, query);
}

TEST_F(DiscoveryTest, DuplicateListedOnceAndBadAnswersDropped) {
  std::vector<uint8_t> cut = Answer(20);
  cut.resize(28);
  // All six datagrams answer the one query. The first four each fail a different check: length 18,
  // request id 2, command 4, and fewer bytes than the length field says. Because the good answer
  // comes after them, the test also shows that a refused answer does not end the listening. The
  // sixth repeats the fifth.
  ScriptedPeer peer(A("127.0.50.5"), 20200, [&](const std::vector<uint8_t>&) {
    return std::vector<std::vector<uint8_t>>{Answer(18), Answer(20, 2), Answer(20, 1, 4), cut, Answer(20), Answer(20)};
  });
  ASSERT_TRUE(peer.Bound());
  UseAdapters({LoopbackAdapter(kAdapterA, A("127.0.50.4"))});
  RedirectBroadcasts({A("127.0.50.5")});
  std::list<Entry> list;
  Collected seen;
  ASSERT_EQ(finder.Find(QvConfig::MODE_UDP, list, 150, true, Collect, &seen), QV_RESULT_OK);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(seen.entries.size(), 1u);  // the filter sees new entries only
  const Entry& e = list.front();
  EXPECT_EQ(e.macAddress, "00-50-C2-AB-CD-EF");
  EXPECT_EQ(e.ipAddress, "");                     // 0.0.0.0
  EXPECT_EQ(e.multicastAddress, "[224.64.7.9]");  // version 1.4
}

TEST_F(DiscoveryTest, AnEmptyDatagramIsADroppedAnswerAndTheSearchGoesOn) {
  // The first host asked answers with an empty datagram (twice, then a real
  // answer); the device asked after it must still be found.
  ScriptedPeer empty(A("127.0.16.11"), 20200, [&](const std::vector<uint8_t>&) {
    return std::vector<std::vector<uint8_t>>{{}, {}, Answer(20)};
  });
  ASSERT_TRUE(empty.Bound());
  auto device = StartEmulator(Emulated(A("127.0.16.12"), 1, 4, 0x31));
  UseAdapters({LoopbackAdapter(kAdapterA, A("127.0.16.10"))});
  // The peer with the empty datagrams comes first in the target list, so its answers are likely to
  // be taken before the emulator's. A search that stopped at them would lose both the peer's real
  // answer and the emulator.
  RedirectBroadcasts({A("127.0.16.11"), A("127.0.16.12")});
  std::list<Entry> list;
  ASSERT_EQ(finder.Find(QvConfig::MODE_UDP, list, 200, true, nullptr, nullptr), QV_RESULT_OK);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_NE(ByMac(list, "00-50-C2-AB-CD-EF"), nullptr);
  EXPECT_NE(ByMac(list, "00-50-C2-10-00-31"), nullptr);
}

TEST_F(DiscoveryTest, ClearFlagAndResultWithoutAnswers) {
  UseAdapters({LoopbackAdapter(kAdapterA, A("127.0.50.6"))});
  RedirectBroadcasts({A("127.0.50.7")});
  std::list<Entry> list;
  {
    // The emulator lives in this block only. After the closing brace nobody answers at the
    // address, while the list keeps what was found.
    auto e = StartEmulator(Emulated(A("127.0.50.7"), 1, 4, 0x31));
    ASSERT_EQ(finder.Find(QvConfig::MODE_UDP, list, 150, true, nullptr, nullptr), QV_RESULT_OK);
    ASSERT_EQ(finder.Find(QvConfig::MODE_UDP, list, 150, false, nullptr, nullptr), QV_RESULT_OK);
    // The second search got an answer equal in every field, so it was taken for a duplicate
    // although it came from a separate call.
    EXPECT_EQ(list.size(), 1u);  // the unchanged device is not added again
  }
  // Nobody answers now: the earlier entry keeps the result at 0.
  EXPECT_EQ(finder.Find(QvConfig::MODE_UDP, list, 100, false, nullptr, nullptr), QV_RESULT_OK);
  EXPECT_EQ(list.size(), 1u);
  // Clearing removes the earlier entry before the search, so the same silence now gives the code
  // for no data.
  EXPECT_EQ(finder.Find(QvConfig::MODE_UDP, list, 100, true, nullptr, nullptr), QV_RESULT_NO_AVAILABLE_DATA);
  EXPECT_TRUE(list.empty());
  // The two calls cover a named mode that discovery does not serve and a plain number cast to the
  // type; the finder refuses both before it opens a link.
  EXPECT_EQ(finder.Find(QvConfig::MODE_TCP, list, 100, true, nullptr, nullptr), QV_RESULT_NOT_SUPPORTED);
  EXPECT_EQ(finder.Find(static_cast<QvConfig::AccessMode>(7), list, 100, true, nullptr, nullptr),
            QV_RESULT_NOT_SUPPORTED);
}

// The search waits for an answer as long as it is given; the filter ends an
// adapter's search at once. Each adapter's search here ends by its filter,
// and the time given is one a busy machine does not reach.
TEST_F(DiscoveryTest, EveryAdapterIsAskedAndTheFilterEndsOnlyItsAdapter) {
  // In milliseconds, and it applies to each wait. If the filter did not end the listening, each
  // adapter would wait a further 20 seconds after its last answer.
  constexpr unsigned kLongerThanAnyAnswer = 20000;
  auto one = StartEmulator(Emulated(A("127.0.50.10"), 1, 4, 0x41));
  auto two = StartEmulator(Emulated(A("127.0.50.11"), 1, 4, 0x42));
  // Both emulators answer on both adapters. Entries that differ in the adapter alone are not
  // equal, so four entries are expected, not two.
  UseAdapters({LoopbackAdapter(kAdapterA, A("127.0.50.8")), LoopbackAdapter(kAdapterB, A("127.0.50.9"))});
  RedirectBroadcasts({A("127.0.50.10"), A("127.0.50.11")});

  // Each adapter's search ends with its second device.
  struct PerAdapter {
    std::vector<Entry> entries;
    // A static member function converts to the plain function pointer that Filter asks for; the
    // object itself comes in through the context.
    static bool UpToTwo(const Entry& entry, void* context) {
      auto& seen = static_cast<PerAdapter*>(context)->entries;
      seen.push_back(entry);
      // The count includes the entry just added. The first device of an adapter gives 1 and the
      // listening goes on; the second gives 2 and ends it. Entries of the other adapter are not
      // counted, so the second adapter starts from zero again.
      return std::count_if(seen.begin(), seen.end(), [&](const Entry& e) { return e.adapterID == entry.adapterID; }) < 2;
    }
  } both;
  std::list<Entry> list;
  ASSERT_EQ(finder.Find(QvConfig::MODE_UDP, list, kLongerThanAnyAnswer, true, PerAdapter::UpToTwo, &both),
            QV_RESULT_OK);
  ASSERT_EQ(list.size(), 4u);  // each device once per adapter
  for (const QvAdapterID& adapter : {kAdapterA, kAdapterB}) {
    std::vector<std::string> macs;
    for (const Entry& e : list)
      if (e.adapterID == adapter) macs.push_back(e.macAddress);
    // Sorted because the answers may arrive in either order on each adapter.
    std::sort(macs.begin(), macs.end());
    EXPECT_EQ(macs, (std::vector<std::string>{"00-50-C2-10-00-41", "00-50-C2-10-00-42"}));
  }

  Collected stop;
  stop.answer = false;
  ASSERT_EQ(finder.Find(QvConfig::MODE_UDP, list, kLongerThanAnyAnswer, true, Collect, &stop), QV_RESULT_OK);
  ASSERT_EQ(list.size(), 2u);  // the first answer of each adapter, listed though refused
  // Adapters are asked one after another in table order, so the entry of adapter A precedes that
  // of adapter B whichever device answered first.
  EXPECT_EQ(list.front().adapterID, kAdapterA);
  EXPECT_EQ(list.back().adapterID, kAdapterB);
  EXPECT_EQ(stop.entries.size(), 2u);
}

TEST_F(DiscoveryTest, UnknownAdapterEndsTheSearchQuietly) {
  // An adapter that cannot be opened (its address is not local) ends the UDP
  // discovery with the rule of the result list.
  UseAdapters({LoopbackAdapter(kAdapterA, "192.0.2.1")});
  RedirectBroadcasts({A("127.0.50.12")});
  std::list<Entry> list;
  // Connecting fails with the network error code, which Find takes as the end of the adapters and
  // not as a failure. The list is empty, so the result says that there is no data.
  EXPECT_EQ(finder.Find(QvConfig::MODE_UDP, list, 100, true, nullptr, nullptr), QV_RESULT_NO_AVAILABLE_DATA);
}

// ---- IP assignment ----

TEST_F(DiscoveryTest, SetIPSendsTheBootpReplyToTheRedirectedPort) {
  // Port 0 lets the system pick a free port, so the test does not need to bind the BOOTP client
  // port 68 itself; the redirect below leads there.
  ScriptedPeer device(A("127.0.50.14"), 0, nullptr);
  ASSERT_TRUE(device.Bound());
  UseAdapters({LoopbackAdapter(kAdapterA, A("127.0.50.13"))});
  RedirectBroadcasts({A("127.0.50.14")});
  LinkUDP::SetBroadcastPort(68, device.Port());

  EXPECT_EQ(finder.SetIP(QvConfig::MODE_UDP, kAdapterA, "12-34-56-78-9A-BC", "[192.168.1.20]"), QV_RESULT_OK);
  ASSERT_TRUE(device.WaitFor(1, 2000));
  std::vector<uint8_t> expected(300, 0);
  // Offsets 20 to 23 hold the address the adapter is named after. A may have handed out another
  // one, so these four bytes are overwritten below with the address really in use.
  const std::vector<std::pair<size_t, uint8_t>> set = {
      {0, 0x02}, {1, 0x01},  {2, 0x06},  {4, 0x56},  {5, 0x78},  {6, 0x9A},  {7, 0xBC},
      {16, 192}, {17, 168},  {18, 1},    {19, 20},   {20, 127},  {21, 0},    {22, 50},
      {23, 13},  {28, 0x12}, {29, 0x34}, {30, 0x56}, {31, 0x78}, {32, 0x9A}, {33, 0xBC}};
  for (auto [offset, value] : set) expected[offset] = value;
  // The server field: the adapter's address taken.
  const std::vector<uint8_t> server = TestLoopbackAddress::Octets(A("127.0.50.13"));
  std::copy(server.begin(), server.end(), expected.begin() + 20);
  EXPECT_EQ(device.Received()[0], expected);

  // The ":" form is read too. An adapter that is not in the table cannot
  // open its link: the link's code.
  EXPECT_EQ(finder.SetIP(QvConfig::MODE_UDP, kAdapterA, "12:34:56:78:9A:BC", "[10.1.2.3]"), QV_RESULT_OK);
  ASSERT_TRUE(device.WaitFor(2, 2000));
  EXPECT_EQ(device.Received()[1][16], 10);
  // The address lookup does not find this adapter, which by itself just leaves the server address
  // at 0. It is the connect that fails and supplies the code.
  EXPECT_EQ(finder.SetIP(QvConfig::MODE_UDP, kAdapterB, "12-34-56-78-9A-BC", "[10.1.2.3]"), QV_RESULT_NETWORK_ERROR);

  // Refused texts and modes send nothing and store nothing.
  struct Case {
    QvConfig::AccessMode mode;
    const char* mac;
    const char* ip;
  };
  // In order: a MAC text without separators, one with five groups, an IP text with three parts, an
  // empty IP text, and valid texts with a mode that SetIP does not serve.
  const Case refused[] = {{QvConfig::MODE_UDP, "123456789ABC", "[192.168.1.20]"},
                          {QvConfig::MODE_UDP, "12-34-56-78-9A", "[192.168.1.20]"},
                          {QvConfig::MODE_UDP, "12-34-56-78-9A-BC", "[192.168.1]"},
                          {QvConfig::MODE_UDP, "12-34-56-78-9A-BC", ""},
                          {QvConfig::MODE_TCP, "12-34-56-78-9A-BC", "[192.168.1.20]"}};
  for (const Case& c : refused) EXPECT_EQ(finder.SetIP(c.mode, kAdapterA, c.mac, c.ip), QV_RESULT_INVALID_ARGUMENT);
  ::usleep(50000);
  // The pause gives a wrongly sent datagram time to arrive. The count must still be the two from
  // the successful calls.
  EXPECT_EQ(device.Received().size(), 2u);
  QvErrorInfo info;
  // SetIP returns its codes without storing them, so not even the failed call on the second
  // adapter left error information in the finder.
  EXPECT_EQ(finder.GetErrorInfo(&info), QV_RESULT_OK);
}

TEST_F(DiscoveryTest, EmulatorTakesTheAssignedAddressAndReportsIt) {
  auto e = StartEmulator(Emulated(A("127.0.50.16"), 1, 4, 0x51));
  // The emulator's BOOTP side listens on a high port, and the redirect of port 68 below has to
  // name the same number.
  nvi::EmuDiscovery bootp(*e, 20168);
  std::string error;
  ASSERT_TRUE(bootp.Start(&error)) << error;
  UseAdapters({LoopbackAdapter(kAdapterA, A("127.0.50.15"))});
  RedirectBroadcasts({A("127.0.50.16")});
  LinkUDP::SetBroadcastPort(68, 20168);

  // A reply for another MAC address leaves the device alone.
  ASSERT_EQ(finder.SetIP(QvConfig::MODE_UDP, kAdapterA, "00-50-C2-10-00-52", "[192.168.7.7]"), QV_RESULT_OK);
  ASSERT_EQ(finder.SetIP(QvConfig::MODE_UDP, kAdapterA, "00-50-C2-10-00-51", "[192.168.7.8]"), QV_RESULT_OK);
  // Waiting for both replies matters: the search below would otherwise race against the
  // assignment, and the reply with the wrong MAC address might not have been handled yet.
  ASSERT_TRUE(bootp.WaitForBootp(2, 2000));
  std::list<Entry> list;
  ASSERT_EQ(finder.Find(QvConfig::MODE_UDP, list, 150, true, nullptr, nullptr), QV_RESULT_OK);
  ASSERT_EQ(list.size(), 1u);
  // The address comes from the payload of the identity answer, not from the sender of the
  // datagram: the emulator still answers at its loopback address but reports the assigned one.
  EXPECT_EQ(list.front().ipAddress, "[192.168.7.8]");
}

// ---- driver discovery ----

namespace {

// Frames of a driver: 42 bytes of Ethernet, IPv4 and UDP headers, then the
// answer.
std::vector<uint8_t> Frame(const std::vector<uint8_t>& answer) {
  // 42 is 14 Ethernet, 20 IPv4 and 8 UDP bytes. The filler 0xEE does not form a valid answer, so a
  // finder that read from the wrong offset would list nothing.
  std::vector<uint8_t> f(42, 0xEE);
  f.insert(f.end(), answer.begin(), answer.end());
  return f;
}

// Shared by a test and the handler of its driver. The position is common to all instances and goes
// back to the start with each query.
struct DriverScript {
  std::vector<std::vector<uint8_t>> frames;
  size_t next = 0;
};

std::shared_ptr<FakeDriver> DriverWith(std::shared_ptr<DriverScript> script) {
  auto driver = std::make_shared<FakeDriver>();
  // The handler holds its own reference to the script, which therefore lives as long as the driver
  // needs it.
  driver->SetHandler([script](const FakeDriverRequest& r, uint8_t* out, uint32_t& returned, bool&) -> uint32_t {
    if (r.code == IOCTL_GET_FOUND_DEVICES || r.code == IOCTL_SET_IP) return 0;
    // Input marks the query, as opposed to a fetch with the same code. Rewinding here makes each
    // instance play all the frames again.
    if (r.code == IOCTL_FIND_DEVICES && !r.input.empty()) {
      script->next = 0;
      return 0;
    }
    // A request without input fetches the next frame, one per call, and moves the position on.
    if (r.code == IOCTL_FIND_DEVICES && script->next < script->frames.size()) {
      const auto& f = script->frames[script->next++];
      std::copy(f.begin(), f.end(), out);
      returned = static_cast<uint32_t>(f.size());
      return 0;
    }
    // Once the frames are used up this status ends the finder's fetch loop; the tests expect the
    // search to succeed all the same. Unknown request codes get it as well.
    return DRIVER_STATUS_TIMEOUT;
  });
  return driver;
}

}  // namespace

TEST_F(DiscoveryTest, DriverInstancesAreAskedInTurn) {
  auto script = std::make_shared<DriverScript>();
  std::vector<uint8_t> withIp = Answer(20);
  // The payload starts after 10 header bytes and its IP address at payload offset 12, hence bytes
  // 22 to 25. The result is 10.0.0.9.
  withIp[22] = 10, withIp[23] = 0, withIp[24] = 0, withIp[25] = 9;
  // Four frames make two entries: the first is new, the second has a refused length, the third
  // repeats the first, and the fourth has the same MAC address but another IP address, which makes
  // it a new entry.
  script->frames = {Frame(Answer(20)), Frame(Answer(18)), Frame(Answer(20)), Frame(withIp)};
  auto driver = DriverWith(script);
  // The first argument is false for the instances MODE_DRV enumerates and true for those
  // MODE_FILTER finds by name. Adapter B has one of each kind.
  driver->AddInstance(false, kAdapterA, inet_addr("10.0.0.1"));
  driver->AddInstance(false, kAdapterB, inet_addr("10.0.1.1"));
  driver->AddInstance(true, kAdapterB, inet_addr("10.0.1.1"));
  SetDriverBackend(driver);

  std::list<Entry> list;
  ASSERT_EQ(finder.Find(QvConfig::MODE_DRV, list, 10, true, nullptr, nullptr), QV_RESULT_OK);
  ASSERT_EQ(list.size(), 4u);  // two devices on each instance
  auto it = list.begin();
  EXPECT_EQ(it->accessMode, QvConfig::MODE_DRV);
  EXPECT_EQ(it->adapterID, kAdapterA);
  EXPECT_EQ(it->ipAddress, "");
  ++it;
  EXPECT_EQ(it->ipAddress, "[10.0.0.9]");
  // The iterator stands on the second entry, so the next one is the third: the first device found
  // through the second instance.
  EXPECT_EQ(std::next(it)->adapterID, kAdapterB);
  // The query went out through each instance as the 10-byte record.
  std::vector<FakeDriverRequest> sends;
  // Queries and fetches share one request code; those with input are the queries.
  for (const auto& r : driver->Requests(IOCTL_FIND_DEVICES))
    if (!r.input.empty()) sends.push_back(r);
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_EQ(sends[0].input, std::vector<uint8_t>({0x09, 0x01, 0x01, 0, 0, 0, 0, 0, 0, 0}));
  // One such request per instance, sent before its query.
  EXPECT_EQ(driver->Requests(IOCTL_GET_FOUND_DEVICES).size(), 2u);

  ASSERT_EQ(finder.Find(QvConfig::MODE_FILTER, list, 10, true, nullptr, nullptr), QV_RESULT_OK);
  // Only the instance added with true is asked in this mode, so its two devices are the whole
  // list; the entries of the MODE_DRV search were cleared.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.front().accessMode, QvConfig::MODE_FILTER);
}

TEST_F(DiscoveryTest, DriverFailures) {
  auto script = std::make_shared<DriverScript>();
  script->frames = {Frame(Answer(20))};
  auto driver = DriverWith(script);
  driver->AddInstance(false, kAdapterA, inet_addr("10.0.0.1"));
  driver->AddInstance(false, kAdapterB, inet_addr("10.0.1.1"));
  SetDriverBackend(driver);
  std::list<Entry> list;
  // No instance at all: nothing found, no error stored.
  EXPECT_EQ(finder.Find(QvConfig::MODE_FILTER, list, 10, true, nullptr, nullptr), QV_RESULT_NO_AVAILABLE_DATA);
  // A query that cannot be sent skips its instance.
  driver->FailNext(IOCTL_FIND_DEVICES, 0xE8010005);
  // The injected failure hits the next request with this code, which is the query on adapter A.
  // The query on adapter B succeeds, so the search as a whole does too.
  ASSERT_EQ(finder.Find(QvConfig::MODE_DRV, list, 10, true, nullptr, nullptr), QV_RESULT_OK);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.front().adapterID, kAdapterB);
  // A failed request for the found devices is stored and returned.
  finder.ClearErrorInfo();
  driver->FailNext(IOCTL_GET_FOUND_DEVICES, 0xE8010005);
  const uint32_t r = finder.Find(QvConfig::MODE_DRV, list, 10, true, nullptr, nullptr);
  // The exact code is left open. What counts is that the failure is not reported as success or as
  // an empty search, and that the stored code equals the returned one.
  EXPECT_NE(r, QV_RESULT_OK);
  EXPECT_NE(r, QV_RESULT_NO_AVAILABLE_DATA);
  QvErrorInfo info;
  EXPECT_EQ(finder.GetErrorInfo(&info), r);
  // Without any driver back-end instance the driver search finds nothing.
  SetDriverBackend(nullptr);
  EXPECT_EQ(finder.Find(QvConfig::MODE_DRV, list, 10, true, nullptr, nullptr), QV_RESULT_NO_AVAILABLE_DATA);
}

TEST_F(DiscoveryTest, SetIPThroughTheDriver) {
  // The script has no frames because SetIP fetches nothing; the handler accepts IOCTL_SET_IP
  // without looking at it.
  auto driver = DriverWith(std::make_shared<DriverScript>());
  driver->AddInstance(false, kAdapterA, inet_addr("10.0.0.1"));
  SetDriverBackend(driver);
  ASSERT_EQ(finder.SetIP(QvConfig::MODE_DRV, kAdapterA, "12-34-56-78-9A-BC", "[192.168.1.20]"), QV_RESULT_OK);
  const auto sent = driver->Requests(IOCTL_SET_IP);
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].input.size(), 300u);
  const std::vector<uint8_t> head(sent[0].input.begin(), sent[0].input.begin() + 34);
  const std::vector<uint8_t> expected = {0x02, 0x01, 0x06, 0x00, 0x56, 0x78, 0x9A, 0xBC, 0,    0,   0, 0,
                                         0,    0,    0,    0,    192,  168,  1,    20,   10,   0,   0, 1,
                                         0,    0,    0,    0,    0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
  EXPECT_EQ(head, expected);
  // An adapter no instance serves: the driver's failure code.
  EXPECT_NE(finder.SetIP(QvConfig::MODE_DRV, kAdapterB, "12-34-56-78-9A-BC", "[192.168.1.20]"), QV_RESULT_OK);
}

// ---- device names ----

TEST_F(DiscoveryTest, NamesAreSetReadAndRemoved) {
  // The names file is shared by all tests in the program, so an earlier one may have left it
  // behind; the first check needs it to be missing.
  std::remove(NamesFile().c_str());
  std::string name = "unchanged";
  EXPECT_EQ(finder.GetName("00-50-C2-10-00-61", name), QV_RESULT_CANNOT_OPEN_FILE);
  EXPECT_EQ(name, "unchanged");
  ASSERT_EQ(finder.SetName("00-50-C2-10-00-61", "High-speed left"), QV_RESULT_OK);
  ASSERT_EQ(finder.SetName("00-50-C2-10-00-62", "Right"), QV_RESULT_OK);
  // The second name for the same MAC address must replace the first one. The entry for the other
  // device was stored in between and has to survive the replacement.
  ASSERT_EQ(finder.SetName("00-50-C2-10-00-61", "Left"), QV_RESULT_OK);
  EXPECT_EQ(finder.GetName("00-50-C2-10-00-61", name), QV_RESULT_OK);
  EXPECT_EQ(name, "Left");
  // Twice for one MAC leaves one element; the MAC is kept as given.
  const std::string text = ReadFile(NamesFile());
  size_t count = 0;
  // Each search starts one character after the last match, so every occurrence is counted once and
  // the loop ends when none is left.
  for (size_t at = text.find("MAC=\"00-50-C2-10-00-61\""); at != std::string::npos;
       at = text.find("MAC=\"00-50-C2-10-00-61\"", at + 1))
    ++count;
  EXPECT_EQ(count, 1u);
  EXPECT_NE(text.find("<Devices"), std::string::npos);
  // The MAC text is compared as given: another spelling has no name.
  EXPECT_EQ(finder.GetName("00:50:C2:10:00:61", name), QV_RESULT_NOT_FOUND);

  // An empty name removes the element. Reading then gives "not found" instead of an empty name,
  // and the caller's text is left alone.
  ASSERT_EQ(finder.SetName("00-50-C2-10-00-61", ""), QV_RESULT_OK);
  name = "unchanged";
  EXPECT_EQ(finder.GetName("00-50-C2-10-00-61", name), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(name, "unchanged");
  EXPECT_EQ(ReadFile(NamesFile()).find("00-50-C2-10-00-61"), std::string::npos);
  // Shows that the file is still there and readable, since the check before it would also pass on
  // a missing file.
  EXPECT_EQ(finder.GetName("00-50-C2-10-00-62", name), QV_RESULT_OK);
  EXPECT_EQ(name, "Right");
}

TEST_F(DiscoveryTest, EntriesCarryTheirStoredName) {
  // Stored before the search, because the name is read when the answer is taken. The MAC text must
  // be spelled as the finder writes it, with dashes and capital letters.
  ASSERT_EQ(finder.SetName("00-50-C2-10-00-71", "Bench camera"), QV_RESULT_OK);
  auto e = StartEmulator(Emulated(A("127.0.50.18"), 3, 0, 0x71));
  UseAdapters({LoopbackAdapter(kAdapterA, A("127.0.50.17"))});
  RedirectBroadcasts({A("127.0.50.18")});
  std::list<Entry> list;
  ASSERT_EQ(finder.Find(QvConfig::MODE_UDP, list, 150, true, nullptr, nullptr), QV_RESULT_OK);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.front().name, "Bench camera");
}

TEST_F(DiscoveryTest, ReadOnlyNamesFileIsNotWritten) {
  std::remove(NamesFile().c_str());
  ASSERT_EQ(finder.SetName("00-50-C2-10-00-81", "Kept"), QV_RESULT_OK);
  ::chmod(NamesFile().c_str(), 0444);
  // The change fails at the write, so the file keeps the old name, which the lines below read
  // back. The mode is restored right after, as later tests write the same file.
  EXPECT_EQ(finder.SetName("00-50-C2-10-00-81", "Other"), QV_RESULT_FILE_ERROR);
  ::chmod(NamesFile().c_str(), 0644);
  std::string name;
  EXPECT_EQ(finder.GetName("00-50-C2-10-00-81", name), QV_RESULT_OK);
  EXPECT_EQ(name, "Kept");
}

// ---- devices.xml ----

TEST_F(DiscoveryTest, InformationFromTheDevicesFile) {
  const std::string path = Root() + "/Binaries/devices.xml";
  // Filled beforehand so that the checks can tell a text that was emptied from one that was not
  // touched.
  std::string d = "x", m = "x", s = "x";
  std::remove(path.c_str());
  EXPECT_EQ(QvDeviceList::GetInformation(1, 4, 0, d, m, s), QV_RESULT_NOT_FOUND);
  // The sum is empty only if all three texts are: a lookup without the file clears its outputs
  // although it fails.
  EXPECT_EQ(d + m + s, "");
  {
    std::ofstream out(path);
    // The two devices carry their names at different depths, one inside an info element and one
    // directly below the device; both must be found.
    out << "<?xml version=\"1.0\"?>\n"
           "<catalog>\n"
           "  <device id=\"1\"><info><name>Network video interface</name></info></device>\n"
           "  <device id=\"2\"><name>Other</name></device>\n"
           "  <module id=\"4\">\n"
           "    <name>Camera Link module</name>\n"
           "    <sub id=\"0\"><name>Base</name></sub>\n"
           "    <sub id=\"2\"><name>Full</name></sub>\n"
           "  </module>\n"
           "</catalog>\n";
  }
  EXPECT_EQ(QvDeviceList::GetInformation(1, 4, 2, d, m, s), QV_RESULT_OK);
  EXPECT_EQ(d, "Network video interface");
  EXPECT_EQ(m, "Camera Link module");
  EXPECT_EQ(s, "Full");
  // Submodule 9 is not in the file. Device and module are enough for success, and the submodule
  // text is emptied instead of keeping "Full" from the call before.
  EXPECT_EQ(QvDeviceList::GetInformation(2, 4, 9, d, m, s), QV_RESULT_OK);
  EXPECT_EQ(d, "Other");
  EXPECT_EQ(m, "Camera Link module");
  EXPECT_EQ(s, "");
  // A missing module does make the result "not found", yet the device name is still delivered.
  EXPECT_EQ(QvDeviceList::GetInformation(1, 5, 0, d, m, s), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(d, "Network video interface");
  EXPECT_EQ(m, "");
  EXPECT_EQ(QvDeviceList::GetInformation(3, 4, 0, d, m, s), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(d, "");
}

TEST_F(DiscoveryTest, EntryCopyAndEquality) {
  Entry a;
  EXPECT_EQ(a.accessMode, QvConfig::MODE_DRV);
  EXPECT_EQ(a.adapterID, QvAdapterID());
  // The fields are unsigned and are added as int, so the sum is 0 only when each of them is 0.
  EXPECT_EQ(a.deviceID + a.moduleID + a.subModuleID + a.vendorID + a.versionMajor + a.versionMinor, 0);
  a.macAddress = "00-50-C2-10-00-01";
  a.name = "x";
  Entry b(a);
  EXPECT_TRUE(b == a);
  Entry c;
  c = a;
  EXPECT_TRUE(c == a);
  // One change for each field of the entry. A new field needs a line here, or a comparison that
  // leaves it out would go unnoticed.
  const std::vector<std::function<void(Entry&)>> changes = {[](Entry& e) { e.accessMode = QvConfig::MODE_UDP; },
                                                            [](Entry& e) { e.adapterID = kAdapterA; },
                                                            [](Entry& e) { e.ipAddress = "[1.2.3.4]"; },
                                                            [](Entry& e) { e.macAddress = "00-50-C2-10-00-02"; },
                                                            [](Entry& e) { e.deviceID = 1; },
                                                            [](Entry& e) { e.moduleID = 1; },
                                                            [](Entry& e) { e.subModuleID = 1; },
                                                            [](Entry& e) { e.vendorID = 1; },
                                                            [](Entry& e) { e.versionMajor = 1; },
                                                            [](Entry& e) { e.versionMinor = 1; },
                                                            [](Entry& e) { e.multicastAddress = "[224.64.1.2]"; },
                                                            [](Entry& e) { e.name = "y"; }};
  for (const auto& change : changes) {
    // A new copy per round, so each inequality comes from one changed field alone.
    Entry d(a);
    change(d);
    EXPECT_FALSE(d == a);
  }
}

TEST_F(DiscoveryTest, SelectDeviceWithoutADialogLeavesTheEntry) {
  Entry e;
  e.name = "mine";
  // No dialog is available to this program, so the call takes the path where nothing was chosen.
  EXPECT_EQ(finder.SelectDevice(e, nullptr), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(e.name, "mine");
}

// ---- the device's IP assignment on connect ----

TEST_F(DiscoveryTest, ConnectWithSetIPSendsTheBootpReplyFirst) {
  // A static setting that outlasts the device, so the test sets another value again in its last
  // line.
  QvDevice::SetFallbackPause(50);
  nvi::EmuOptions o = Emulated(A("127.0.50.20"), 3, 0, 0x01);
  o.interruptPort = true;
  auto e = StartEmulator(o);
  nvi::EmuDiscovery bootp(*e, 20169);
  std::string error;
  ASSERT_TRUE(bootp.Start(&error)) << error;
  RedirectBroadcasts({A("127.0.50.20")});
  LinkUDP::SetBroadcastPort(68, 20169);

  QvConfig config;
  config.AddDevice();
  config.SetAddress(Bracketed(A("127.0.50.20")).c_str());
  config.SetAnswerTimeOut(100);
  // Has to match the emulator, whose last MAC byte was given as 0x01 above; a reply that names
  // another MAC address leaves it alone.
  config.SetMACAddress("00-50-C2-10-00-01");
  {
    QvDevice device;
    ASSERT_EQ(device.Connect(config, QvDevice::FLAG_COMMAND_ONLY | QvDevice::FLAG_SET_IP_ON_CONNECT), QV_RESULT_OK);
    ASSERT_TRUE(bootp.WaitForBootp(1, 2000));
    const std::vector<uint8_t> reply = bootp.BootpDatagrams()[0];
    ASSERT_EQ(reply.size(), 300u);
    // Offsets 16 to 19 hold the assigned address, which must be the one the configuration connects
    // to.
    EXPECT_EQ(std::vector<uint8_t>(reply.begin() + 16, reply.begin() + 20),
              TestLoopbackAddress::Octets(A("127.0.50.20")));
    EXPECT_TRUE(bootp.Assigned());
    // The reply came before any command.
    const auto received = e->Received();
    ASSERT_FALSE(received.empty());
    // The emulator logs datagrams of its ports in one list, and the first one carries the BOOTP
    // port. A command sent earlier would stand in front of it.
    EXPECT_EQ(received.front().port, 20169);
    device.Disconnect();
  }
  QvDevice::SetFallbackPause(4000);
}

// ---- the device list ----

TEST(DeviceListTest, DevicesMadeAndDestroyedOnSeveralThreads) {
  // The list is shared by the whole process, so the test compares with this starting count and
  // does not assume an empty list.
  const uint16_t before = QvDeviceList::GetDeviceCount();
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done) {
      const uint16_t n = QvDeviceList::GetDeviceCount();
      // Four threads hold at most three devices each, so the count never exceeds the starting
      // value by more than 12.
      EXPECT_LE(n, before + 4 * 3);
    }
  });
  std::vector<std::thread> makers;
  for (int t = 0; t < 4; ++t)
    makers.emplace_back([] {
      for (int i = 0; i < 10; ++i) {
        // Declared inside the loop, so the three devices are destroyed at the end of each round
        // and the thread starts the next with none.
        std::vector<std::unique_ptr<QvDevice>> devices;
        for (int k = 0; k < 3; ++k) devices.push_back(std::make_unique<QvDevice>());
        for (auto& d : devices) {
          uint16_t index = 0;
          // Just the result is checked: the other threads add and remove devices meanwhile, so the
          // index may no longer be right a moment later.
          EXPECT_EQ(QvDeviceList::FindDevice(*d, index), QV_RESULT_OK);
        }
      }
    });
  // The makers are joined before the flag is set, so the reader keeps counting during the whole
  // time in which devices come and go.
  for (auto& m : makers) m.join();
  done = true;
  reader.join();
  EXPECT_EQ(QvDeviceList::GetDeviceCount(), before);
  QvDevice extra;
  uint16_t index = 0;
  // The other threads have ended, so here the index stays valid between the two calls and can be
  // checked against the object.
  ASSERT_EQ(QvDeviceList::FindDevice(extra, index), QV_RESULT_OK);
  EXPECT_EQ(&QvDeviceList::GetDevice(index), &extra);
  // Constructing the device already put it in the list, so adding it again is refused.
  EXPECT_EQ(QvDeviceList::AddDevice(&extra), QV_RESULT_INVALID_ARGUMENT);
}
