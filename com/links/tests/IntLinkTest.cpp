// The interrupt link against the emulated interface: interrupt packets are
// written out by hand and sent raw from the device's interrupt port.

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CmdLinkDrv.h"
#include "EmuDevice.h"
#include "FakeDriver.h"
#include "IntLink.h"
#include "LinkUDP.h"
#include "QvErrorInfo.h"
#include "testing/TestLoopbackAddress.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks how an interrupt link registers handlers, dispatches packets and stops, over UDP and
// through the driver. Start brings up the emulated device before the link and then registers one
// Recorder for the first kinds. Tests build packets with Interrupt and send them from the device;
// the link's thread calls the recorder, and the test waits on it before comparing calls. Acks then
// shows what the link sent back. The recorder is shared between both threads, so its methods take
// its mutex.
struct Call {
  uint32_t kind;
  Bytes data;
  uint32_t count;
};

// Records the handler calls of one link.
struct Recorder {
  std::mutex m;
  std::condition_variable cv;
  std::vector<Call> calls;
  bool consume = false;
  bool skipKind1 = true;  // kind 1 also comes with every empty receive

  static bool Handler(void* context, uint32_t kind, const void* data, uint32_t count) {
    auto* r = static_cast<Recorder*>(context);
    std::lock_guard<std::mutex> lock(r->m);
    // Calls that only report an empty receive are dropped before recording, since they come at
    // times the tests cannot predict and would shift the indexes into calls.
    if (kind == 1 && data == nullptr && r->skipKind1) return r->consume;
    const auto* b = static_cast<const uint8_t*>(data);
    // Kinds 0 to 4 count 32-bit words and higher kinds count bytes, so a count of 2 means 8 bytes
    // for kind 0 but 2 bytes for kind 5.
    const uint32_t bytes = kind <= 4 ? 4 * count : count;
    // The bytes are copied, so the test can compare them after the handler has returned; null data
    // is recorded as an empty vector.
    r->calls.push_back({kind, b ? Bytes(b, b + bytes) : Bytes{}, count});
    r->cv.notify_all();
    return r->consume;
  }
  // Returns once at least n calls are recorded, at once if they already are. It does not show that
  // no further call follows; tests that need this wait a little longer.
  bool WaitFor(size_t n, int ms = 2000) {
    std::unique_lock<std::mutex> lock(m);
    return cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return calls.size() >= n; });
  }
  // Under the lock: the link's thread may be dispatching the next packet.
  void Clear() {
    std::lock_guard<std::mutex> lock(m);
    calls.clear();
  }
  std::vector<uint32_t> Kinds() {
    std::lock_guard<std::mutex> lock(m);
    std::vector<uint32_t> k;
    for (auto& c : calls) k.push_back(c.kind);
    return k;
  }
};

// Builds a 14-byte header followed by the data, with sequence and cause low byte first. Byte 4
// counts the cause and the data but not the four zero bytes: 5 data bytes give a length of 9 in a
// packet of 19 bytes. As it is a single byte, it can describe at most 251 data bytes.
Bytes Interrupt(uint16_t sequence, uint32_t cause, const Bytes& data, uint8_t flags = 0) {
  Bytes p{0x0A,
          flags,
          static_cast<uint8_t>(sequence),
          static_cast<uint8_t>(sequence >> 8),
          static_cast<uint8_t>(4 + data.size()),
          0x00,
          static_cast<uint8_t>(cause),
          static_cast<uint8_t>(cause >> 8),
          static_cast<uint8_t>(cause >> 16),
          static_cast<uint8_t>(cause >> 24),
          0,
          0,
          0,
          0};
  p.insert(p.end(), data.begin(), data.end());
  return p;
}

struct IntLinkTest : ::testing::Test {
  // The waits are static and so apply to every link; the short ones keep the tests quick, and
  // TearDown sets 1000 and 1000 for whatever runs next.
  void SetUp() override { IntLink::SetWaits(100, 200); }
  void TearDown() override {
    // The link goes first, while the recorder its handlers point to still exists. Left to the
    // members' own order, recorder would be destroyed before link.
    link.reset();
    IntLink::SetWaits(1000, 1000);
    LinkUDP::SetSocketOptionObserver(nullptr);
  }
  // Registers the recorder for kinds 0 to kinds - 1; 0 leaves the link without handlers, for tests
  // that register their own. Unless slave is set, each registration sends one mask request, which
  // tests counting packets must include.
  void Start(const char* address, bool slave = false, uint32_t kinds = 10) {
    nvi::EmuOptions options;
    options.address = TestLoopbackAddress::Own(address, "127.0.12.", 100, 199);  // 127.0.12.x: used by no test
    device = std::make_unique<nvi::EmuDevice>(options);
    ASSERT_TRUE(device->Start());
    link = std::make_unique<IntLinkUDP>(slave);
    link->Start(QvAdapterID(), ("[" + options.address + "]").c_str());
    for (uint32_t k = 0; k < kinds; ++k) link->Register(k, &Recorder::Handler, &recorder);
  }
  std::vector<Bytes> Acks() {
    std::vector<Bytes> out;
    // The device receives mask requests, which start with 0x0A, on the same port as the
    // acknowledgements, which start with 0x0B.
    for (auto& d : device->Received(nvi::kInterruptPort))
      if (d.bytes.size() >= 1 && d.bytes[0] == 0x0B) out.push_back(d.bytes);
    return out;
  }

  std::unique_ptr<nvi::EmuDevice> device;
  std::unique_ptr<IntLink> link;
  Recorder recorder;
};

TEST_F(IntLinkTest, RegistrationsSetTheMaskKindByKind) {
  Start("127.0.10.50");
  EXPECT_TRUE(link->ready);
  // Each registration adds one bit to the mask sent before: kind 0 adds 0x2, kind 1 adds 0x1, kind
  // 2 adds 0x10000, and so on up to 0x1000 for kind 9.
  EXPECT_EQ(device->MaskHistory(),
            (std::vector<uint32_t>{0x2, 0x3, 0x10003, 0x10023, 0x10033, 0x10133, 0x10333, 0x10733, 0x10F33, 0x11F33}));
  auto sent = device->Received(nvi::kInterruptPort);
  EXPECT_EQ(sent.at(0).bytes,
            (Bytes{0x0A, 0x01, 0x01, 0x00, 0x04, 0x00, 0x38, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}));
  // The tenth request: sequence 0x0A in bytes 2-3 and the full mask 0x11F33 in the last four
  // bytes, low byte first.
  EXPECT_EQ(sent.at(9).bytes,
            (Bytes{0x0A, 0x01, 0x0A, 0x00, 0x04, 0x00, 0x38, 0x00, 0x00, 0x00, 0x33, 0x1F, 0x01, 0x00}));
  // Kinds run from 0 to 9, so 10 is the first one refused.
  EXPECT_THROW(link->Register(10, &Recorder::Handler, &recorder), QvErrorInfo);
  link->Stop();  // clears the mask
  EXPECT_EQ(device->MaskHistory().back(), 0u);
}

TEST_F(IntLinkTest, DispatchOrderAndCounts) {
  Start("127.0.10.51");
  // Causes 0x2 and 0x1 with two words: kind 0 before kind 1, count 2 each.
  const Bytes words{0x41, 0x00, 0x01, 0x00, 0x42, 0x00, 0x01, 0x00};
  ASSERT_TRUE(device->SendRawInterrupt(Interrupt(7, 0x3, words)));
  ASSERT_TRUE(recorder.WaitFor(2));
  EXPECT_EQ(recorder.Kinds(), (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(recorder.calls[0].count, 2u);
  EXPECT_EQ(recorder.calls[1].count, 2u);
  EXPECT_EQ(recorder.calls[0].data, words);
  // Every cause at once: 0x10000, 0x2, 0x1, 0x20, 0x10, 0x800, 0x1000, then
  // only the first of 0x100, 0x200, 0x400 (here 0x200: kind 6).
  recorder.Clear();
  // The cause holds both 0x200 and 0x400, and kind 7 must not be called. The five data bytes make
  // one whole word for the kinds that count words, while kind 6 gets all five.
  ASSERT_TRUE(device->SendRawInterrupt(Interrupt(8, 0x11E33, {1, 2, 3, 4, 5})));
  ASSERT_TRUE(recorder.WaitFor(8));
  EXPECT_EQ(recorder.Kinds(), (std::vector<uint32_t>{2, 0, 1, 3, 4, 8, 9, 6}));
  EXPECT_EQ(recorder.calls[0].count, 1u);  // words: (19 - 14) / 4
  EXPECT_EQ(recorder.calls[7].count, 5u);  // bytes
  recorder.Clear();
  // 0x500 is 0x100 and 0x400 together; 0x100 comes first, so kind 5 is called and kind 7 is not.
  ASSERT_TRUE(device->SendRawInterrupt(Interrupt(9, 0x500, {0xAA, 0xBB, 0xCC})));
  ASSERT_TRUE(recorder.WaitFor(1));
  // WaitFor returns at the first call; the pause gives a wrong second call time to show up.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(recorder.Kinds(), (std::vector<uint32_t>{5}));
  EXPECT_EQ(recorder.calls[0].data, (Bytes{0xAA, 0xBB, 0xCC}));
}

TEST_F(IntLinkTest, RepeatedSequenceIsAcknowledgedButNotDispatched) {
  Start("127.0.10.52");
  // The first interrupt after the start is dispatched whatever its number.
  ASSERT_TRUE(device->SendRawInterrupt(Interrupt(0, 0x2, {1, 0, 0, 0})));
  ASSERT_TRUE(recorder.WaitFor(1));
  // Same sequence as the packet before, so it must not reach the handler. The packet after it
  // differs in its data, which shows below that the second recorded call is not the repeat.
  ASSERT_TRUE(device->SendRawInterrupt(Interrupt(0, 0x2, {1, 0, 0, 0})));
  ASSERT_TRUE(device->SendRawInterrupt(Interrupt(1, 0x2, {2, 0, 0, 0})));
  ASSERT_TRUE(recorder.WaitFor(2));
  // Thirteen packets: ten mask requests from Start and three acknowledgements.
  ASSERT_TRUE(device->WaitForReceived(nvi::kInterruptPort, 13, 1000));
  EXPECT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(recorder.calls[1].data, (Bytes{2, 0, 0, 0}));
  const std::vector<Bytes> acks = Acks();
  ASSERT_EQ(acks.size(), 3u);
  // An acknowledgement repeats the interrupt's sequence in bytes 2-3 and its cause in the last
  // four bytes. The repeated interrupt gets exactly the same answer as the first.
  const Bytes ack0{0x0B, 0x01, 0x00, 0x00, 0x04, 0x00, 0x3C, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00};
  EXPECT_EQ(acks[0], ack0);
  EXPECT_EQ(acks[1], ack0);
  EXPECT_EQ(acks[2], (Bytes{0x0B, 0x01, 0x01, 0x00, 0x04, 0x00, 0x3C, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}));
}

// The socket reads an empty datagram as closed; from the network it is
// nothing received, and the interrupts after it still come.
TEST_F(IntLinkTest, AnEmptyDatagramDoesNotEndTheLink) {
  Start("127.0.10.63", false, 1);
  ASSERT_TRUE(device->SendRawInterrupt({}));
  ASSERT_TRUE(device->SendRawInterrupt(Interrupt(7, 0x2, {7, 0, 0, 0})));
  ASSERT_TRUE(recorder.WaitFor(1));
  EXPECT_EQ(recorder.calls[0].data, (Bytes{7, 0, 0, 0}));
  // Sent a second time once interrupts have been dispatched, as the first came before any had.
  ASSERT_TRUE(device->SendRawInterrupt({}));
  ASSERT_TRUE(device->SendRawInterrupt(Interrupt(8, 0x2, {8, 0, 0, 0})));
  ASSERT_TRUE(recorder.WaitFor(2));
  EXPECT_EQ(recorder.calls[1].data, (Bytes{8, 0, 0, 0}));
  EXPECT_TRUE(link->IsStarted());
}

TEST_F(IntLinkTest, ShortOrFlaggedPacketsAreIgnoredAndUnhandledKindsAcknowledged) {
  Start("127.0.10.53", false, 1);  // a handler for kind 0 only
  Bytes shortPacket = Interrupt(3, 0x2, {});
  shortPacket.pop_back();  // 13 bytes
  ASSERT_TRUE(device->SendRawInterrupt(shortPacket));
  // The flag byte 0x01 makes the link pass over this packet without an acknowledgement, although
  // it has the full length.
  ASSERT_TRUE(device->SendRawInterrupt(Interrupt(4, 0x2, {1, 0, 0, 0}, 0x01)));
  ASSERT_TRUE(device->SendRawInterrupt(Interrupt(5, 0x20, {1, 0, 0, 0})));  // kind 3: no handler
  // Sent last as a marker: once it is dispatched, the three packets before it have been dealt
  // with.
  ASSERT_TRUE(device->SendRawInterrupt(Interrupt(6, 0x2, {6, 0, 0, 0})));
  ASSERT_TRUE(recorder.WaitFor(1));
  // The handler runs before its acknowledgement leaves, so the device needs a moment to receive
  // the last one.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].data, (Bytes{6, 0, 0, 0}));
  const std::vector<Bytes> acks = Acks();
  ASSERT_EQ(acks.size(), 2u);
  // Byte 2 is the low byte of the sequence. Only 5 and 6 are answered; 3 was too short and 4 was
  // flagged.
  EXPECT_EQ(acks[0][2], 5);
  EXPECT_EQ(acks[1][2], 6);
}

TEST_F(IntLinkTest, AConsumingHandlerEndsTheListAndEmulatedInterruptsAreAcknowledged) {
  Recorder second;
  Start("127.0.10.54", false, 1);
  recorder.consume = true;
  // Registered after the recorder for the same kind, so it is next in line and is reached only if
  // the recorder returns false.
  link->Register(0, &Recorder::Handler, &second);
  device->RaiseInterruptWords(0x2, {0x00010041});
  ASSERT_TRUE(recorder.WaitFor(1));
  // Consuming the interrupt must not keep the link from acknowledging it.
  EXPECT_TRUE(device->WaitForInterruptsDone(2000));
  EXPECT_TRUE(second.calls.empty());
}

TEST_F(IntLinkTest, SilentChannelReportsKindOneWithoutData) {
  Start("127.0.10.55", false, 2);
  // Nothing is sent in this test: the receive runs out after the 100 ms set in SetUp, and the
  // handlers of kind 1 are called with null data and a count of 0.
  recorder.skipKind1 = false;
  ASSERT_TRUE(recorder.WaitFor(1, 1000));
  EXPECT_EQ(recorder.calls[0].kind, 1u);
  EXPECT_EQ(recorder.calls[0].count, 0u);
  EXPECT_TRUE(recorder.calls[0].data.empty());
}

TEST_F(IntLinkTest, MulticastSlaveSendsNothing) {
  Start("127.0.10.56", true);
  EXPECT_TRUE(device->MaskHistory().empty());
  sockaddr_in host{};
  host.sin_family = AF_INET;
  host.sin_addr.s_addr = inet_addr("127.0.0.1");
  host.sin_port = htons(static_cast<IntLinkUDP*>(link.get())->Socket().GetLocalPort());
  // A slave sends no mask request from which the device could learn its address, so the test names
  // the link's own port as the target.
  device->SetInterruptPeer(host);
  ASSERT_TRUE(device->SendRawInterrupt(Interrupt(1, 0x2, {1, 0, 0, 0})));
  ASSERT_TRUE(recorder.WaitFor(1));
  link->Stop();
  // Neither the dispatched interrupt nor the stop may have sent anything, so there is no
  // acknowledgement and no clearing of the mask.
  EXPECT_TRUE(device->Received(nvi::kInterruptPort).empty());
}

TEST_F(IntLinkTest, UnansweredMaskRequestsEndTheLink) {
  nvi::EmuOptions options;
  options.address = TestLoopbackAddress::Own("127.0.10.57", "127.0.12.", 100, 199);
  device = std::make_unique<nvi::EmuDevice>(options);
  ASSERT_TRUE(device->Start());
  // Set before the first Register, which sends the request. Two dropped answers use up both
  // attempts, and the device still lists the requests in its history.
  device->DropMaskAnswers(2);
  link = std::make_unique<IntLinkUDP>(false);
  link->Start(QvAdapterID(), ("[" + options.address + "]").c_str());
  link->Register(0, &Recorder::Handler, &recorder);
  EXPECT_FALSE(link->ready);
  EXPECT_EQ(device->MaskHistory().size(), 2u);  // two attempts
  link->Register(1, &Recorder::Handler, &recorder);
  EXPECT_EQ(device->MaskHistory().size(), 2u);  // later registrations send nothing
  // The link's thread ends by itself after the failure, without a Stop; the loop gives it up to
  // one second.
  for (int i = 0; i < 50 && link->IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(link->IsRunning());
}

TEST_F(IntLinkTest, MulticastListensOnTheBasePortMinusOne) {
  LinkUDP::SetSocketOptionObserver([](int, int, const void*, socklen_t) { return true; });
  nvi::EmuOptions options;
  options.address = TestLoopbackAddress::Own("127.0.10.58", "127.0.12.", 100, 199);
  device = std::make_unique<nvi::EmuDevice>(options);
  ASSERT_TRUE(device->Start());
  auto udp = std::make_unique<IntLinkUDP>(true);
  // The group's last field sets the port every local address binds: the one
  // named unless a run beside this one holds it.
  const std::string group = TestLoopbackAddress::Own("239.1.5.1", "239.1.5.", 2, 99);
  const int last = std::stoi(group.substr(group.rfind('.') + 1));
  udp->SetMulticast(("[" + group + "]").c_str(), false);
  udp->Start(QvAdapterID(), ("[" + options.address + "]").c_str());
  EXPECT_EQ(udp->Socket().GetLocalPort(), 5 + 256 * last - 1);
  // Handed to the fixture so that TearDown ends it before clearing the observer.
  link = std::move(udp);
}

TEST_F(IntLinkTest, ThroughTheDriver) {
  auto fake = std::make_shared<FakeDriver>();
  const QvAdapterID nic(0x00, 0x50, 0xC2, 0x77, 0x00, 0x02);
  fake->AddInstance(false, nic, inet_addr("127.0.0.1"));
  SetDriverBackend(fake);
  nvi::EmuOptions options;
  options.address = TestLoopbackAddress::Own("127.0.10.59", "127.0.12.", 100, 199);
  device = std::make_unique<nvi::EmuDevice>(options);
  ASSERT_TRUE(device->Start());
  {
    CmdLinkDrv command;
    command.Connect(nic, ("[" + options.address + "]").c_str());
    // Keeps a pointer to command and is declared after it, so it is destroyed first. The block
    // ends both before the back-end is taken out.
    IntLinkDrv drv(&command, false);
    drv.Start(nic, ("[" + options.address + "]").c_str());
    drv.Register(2, &Recorder::Handler, &recorder);
    EXPECT_TRUE(drv.ready);
    // The emulator applies a new mask just after its answer has left: wait
    // for the state, not for the answer.
    for (int i = 0; i < 200 && device->InterruptMask() != 0x10000u; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(device->InterruptMask(), 0x10000u);
    device->RaiseInterruptWords(0x10000, {100, 0x00050000});
    ASSERT_TRUE(recorder.WaitFor(1));
    // The two words arrive low byte first: 100 becomes 100, 0, 0, 0 and 0x00050000 becomes 0, 0,
    // 5, 0.
    EXPECT_EQ(recorder.calls[0].data, (Bytes{100, 0, 0, 0, 0, 0, 5, 0}));
    EXPECT_TRUE(device->WaitForInterruptsDone(2000));
    drv.Stop();
  }
  SetDriverBackend(nullptr);
}

}  // namespace

namespace {

// A handler that stops its own link from inside the call. The counter is atomic because the link's
// thread raises it while the test polls it.
struct SelfStop {
  IntLink* link = nullptr;
  std::atomic<int> calls{0};
  static bool Handler(void* context, uint32_t kind, const void* data, uint32_t) {
    auto* s = static_cast<SelfStop*>(context);
    if (kind != 0 || data == nullptr) return false;
    // Counted before the stop, so the test can tell that the handler ran even while the stop is
    // still in progress.
    ++s->calls;
    s->link->Stop();  // a teardown on the link's own thread
    return true;
  }
};

TEST_F(IntLinkTest, AStopFromTheLinksOwnThreadDoesNotWaitForItself) {
  // No recorder is registered, which leaves SelfStop as the only handler.
  Start("127.0.10.60", false, 0);
  SelfStop stop;
  stop.link = link.get();
  link->Register(0, &SelfStop::Handler, &stop);
  ASSERT_TRUE(device->SendRawInterrupt(Interrupt(1, 0x2, {1, 0, 0, 0})));
  // Waits for both the call and the end of the thread, for up to one second; a stop that waited
  // for its own thread would leave it running.
  for (int i = 0; i < 100 && (stop.calls == 0 || link->IsRunning()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(stop.calls, 1);
  EXPECT_FALSE(link->IsRunning());
  EXPECT_TRUE(Acks().empty());  // nothing is sent once the link stopped
}

// A stop ends the thread's receive at once: with a receive that waits a day
// the stop (and this test) would otherwise not end before it.
TEST_F(IntLinkTest, AStopEndsTheReceiveInProgress) {
  // With the 100 ms from SetUp the receive would soon end by itself and prove nothing. The wait of
  // 86,400,000 ms is set before the link starts, and TearDown takes it back.
  IntLink::SetWaits(24u * 3600 * 1000, 200);
  Start("127.0.10.62", false, 1);
  ASSERT_TRUE(device->SendRawInterrupt(Interrupt(1, 0x2, {1, 0, 0, 0})));
  ASSERT_TRUE(recorder.WaitFor(1));  // dispatched: the thread goes back to its receive
  link->Stop();
  EXPECT_FALSE(link->IsRunning());
  EXPECT_FALSE(link->IsStarted());
}

}  // namespace
