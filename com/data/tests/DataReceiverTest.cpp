// The data receiver at unit level: scripted datagrams, a clock run by hand,
// and fakes for the owning link's completion and resend interfaces.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DataReceiver.h"
#include "QvResultCode.h"
#include "QvResultEvent.h"
#include "RequestManager.h"
#include "RetryEngine.h"

namespace {

// Shared by all tests in the process and not reset between them, so a test may rely only on
// differences. The start value is 100 seconds in 100-ns units. Time moves only through AdvanceMs,
// so two checks without it in between see the same instant.
uint64_t g_now = 1'000'000'000;  // 100-ns units
uint64_t FakeClock() { return g_now; }
// One millisecond is 10,000 units of 100 ns. The cast comes before the multiplication because the
// product would wrap in 32 bits from 429,497 ms on.
void AdvanceMs(uint32_t ms) { g_now += static_cast<uint64_t>(ms) * 10000; }

// The arguments of one RequestDone call. Their order in Recorder::done is the order of completion,
// which several tests check by index.
struct Done {
  QvResultEvent* event;
  uint32_t result;
  uint32_t size;
};

// Takes both roles at once: the fixture passes the same object as owner in the constructor and
// again through SetRetryEngine. Tests then read completions and resend requests from one place.
class Recorder : public RequestManager, public RetryEngine {
 public:
  void RequestDone(QvResultEvent* event, uint32_t result, uint32_t size) override {
    done.push_back({event, result, size});
  }
  // The array belongs to the caller until it is handed to SendPacket, which frees it. Returning
  // null while refuseMemory is set plays a link that has run out of packet memory.
  uint8_t* AllocatePacket(uint32_t size, uint32_t) override {
    if (refuseMemory) return nullptr;
    return new uint8_t[size];
  }
  void SendPacket(uint8_t* packet, uint32_t size) override {
    // The bytes are copied before the array is freed, so tests can inspect a request long after it
    // was sent.
    sent.emplace_back(packet, packet + size);
    delete[] packet;
  }
  std::vector<Done> done;
  std::vector<std::vector<uint8_t>> sent;
  bool refuseMemory = false;
};

// Low byte first, as in Put32: 0x01020304 becomes 04 03 02 01. Neither helper checks the index, so
// the vector must already reach past the last byte written.
void Put16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
  v[at] = x & 0xFF;
  v[at + 1] = x >> 8;
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// A data packet: the 10-byte header followed by the payload.
std::vector<uint8_t> DataPacket(uint8_t type, uint8_t flags, uint16_t number, uint16_t length, uint32_t imageId,
                                const std::vector<uint8_t>& payload) {
  // Header layout: type at 0, flags at 1, packet number at 2, length at 4, image id at 6, payload
  // from 10. The length is an argument of its own and not taken from the payload, so a test can
  // send a header that contradicts its datagram.
  std::vector<uint8_t> d(10 + payload.size());
  d[0] = type;
  d[1] = flags;
  Put16(d, 2, number);
  Put16(d, 4, length);
  Put32(d, 6, imageId);
  std::copy(payload.begin(), payload.end(), d.begin() + 10);
  return d;
}

// The 32-byte trailer.
std::vector<uint8_t> Trailer(uint32_t status, uint8_t sub, uint16_t id, uint32_t timestamp,
                             uint32_t marker = 0xFFFF0000) {
  // Bytes not set below stay zero: 5 and 8 to 11. The marker is written four times, at 16, 20, 24
  // and 28, and so ends exactly at byte 32.
  std::vector<uint8_t> t(32, 0);
  Put32(t, 0, status);
  t[4] = sub;
  Put16(t, 6, id);
  Put32(t, 12, timestamp);
  for (int i = 0; i < 4; ++i) Put32(t, 16 + 4 * i, marker);
  return t;
}

// Bytes climb by 7 modulo 256: seed 1 gives 1, 8, 15. As 7 is odd, the sequence repeats only after
// 256 bytes, so data shifted by one 20-byte packet shows up. Two different seeds differ at every
// index, which exposes images swapped between buffers.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> v(size);
  for (size_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
  return v;
}

// One image cut into packets of `payload` bytes: type 1 throughout, the last
// one flagged and carrying the trailer behind the rest of the image.
std::vector<std::vector<uint8_t>> ImagePackets(const std::vector<uint8_t>& image, uint32_t payload, uint32_t imageId,
                                               uint32_t status = 0, uint32_t marker = 0xFFFF0000) {
  std::vector<std::vector<uint8_t>> packets;
  // Rounds up: 90 bytes in packets of 20 give (90 + 19) / 20 = 5 packets. The payload size must
  // not be zero, and an empty image gives no packets at all, not even a trailer.
  size_t count = (image.size() + payload - 1) / payload;
  for (size_t n = 0; n < count; ++n) {
    // The cap shortens only the last part: for 90 bytes, packet 4 covers 80 to 90.
    size_t begin = n * payload, end = std::min(image.size(), begin + payload);
    std::vector<uint8_t> body(image.begin() + begin, image.begin() + end);
    if (n + 1 < count) {
      packets.push_back(DataPacket(1, 0, static_cast<uint16_t>(n), static_cast<uint16_t>(body.size()), imageId, body));
    } else {
      // The trailer has 16 bits for the id, so image 0x01020304 carries 0x0304 there. Sub-channel
      // 3 and the timestamp are fixed; InOrderImageCompletesWithTheFlaggedEnd looks for both in
      // the record.
      auto t = Trailer(status, 3, static_cast<uint16_t>(imageId), 0x12345678, marker);
      // The last packet can be longer than the others although it holds less of the image: for 90
      // bytes cut by 20 it carries 10 + 32 = 42 bytes.
      body.insert(body.end(), t.begin(), t.end());
      packets.push_back(
          DataPacket(1, 0x02, static_cast<uint16_t>(n), static_cast<uint16_t>(body.size()), imageId, body));
    }
  }
  return packets;
}

// Gives each test a fresh receiver wired to the recorder and the hand-run clock. Tests that loop
// over cases build their own Recorder and DataReceiver, so that one case leaves nothing behind for
// the next.
class DataReceiverTest : public ::testing::Test {
 protected:
  DataReceiverTest() : receiver(0, &recorder) {
    receiver.SetRetryEngine(&recorder);
    receiver.SetClock(&FakeClock);
  }
  // Hands over the true size of the datagram. A length field that disagrees with it reaches the
  // receiver unchanged.
  void Feed(const std::vector<uint8_t>& d) { receiver.HandlePacket(d.data(), static_cast<uint32_t>(d.size())); }
  // Time-outs come first, so that requests still waiting after them, for instance for want of
  // packet memory, get their try within the same Tick.
  void Tick() {
    receiver.CheckTimeouts();
    receiver.SendPendingRequests();
  }
  // Replaces the default flags instead of adding to them. Setting(FLAG_ACCEPT_GAPS) therefore also
  // switches resends off; to keep the defaults, a caller has to OR in DEFAULT_FLAGS.
  DataReceiverSetting Setting(uint32_t flags) {
    DataReceiverSetting s = DataReceiverSetting::Default(false);
    s.flags = flags;
    return s;
  }

  // Declared before the receiver, because members are built in this order and destroyed in
  // reverse: the receiver keeps using the recorder it was given in the constructor.
  Recorder recorder;
  DataReceiver receiver;
  QvResultEvent event1{true, false}, event2{true, false}, event3{true, false}, event4{true, false}, event5{true, false};
  DriverSharedMemory record1{}, record2{}, record3{};
};

// The 95 bytes travel as four packets of 20 and a last one of 15 plus the 32-byte trailer. Copied
// whole at offset 80, that last payload would reach byte 112 and past the trailer's place beyond
// the 100-byte buffer, so the trailer has to be kept apart.
TEST_F(DataReceiverTest, InOrderImageCompletesWithTheFlaggedEnd) {
  auto image = Pattern(95, 1);
  // The fill value makes a stray write behind byte 94 visible.
  std::vector<uint8_t> buffer(100, 0xEE);
  receiver.AddRequest(&record1, buffer.data(), 100, &event1, false);
  EXPECT_EQ(record1.status, QV_RESULT_OPERATION_PENDING);
  auto packets = ImagePackets(image, 20, 7);
  // Stops before the flagged packet. The record grows with each packet, 20, 40, 60, 80, while the
  // request stays pending.
  for (size_t i = 0; i + 1 < packets.size(); ++i) {
    Feed(packets[i]);
    EXPECT_EQ(record1.size, (i + 1) * 20) << "bytes without a gap after packet " << i;
    EXPECT_EQ(record1.status, QV_RESULT_OPERATION_PENDING);
  }
  // Fatal on purpose: a completion this early would make the index checks below look at the wrong
  // entry.
  ASSERT_TRUE(recorder.done.empty());
  Feed(packets.back());
  ASSERT_EQ(recorder.done.size(), 1u);
  EXPECT_EQ(recorder.done[0].event, &event1);
  EXPECT_EQ(recorder.done[0].result, QV_RESULT_OK);
  EXPECT_EQ(recorder.done[0].size, 95u);
  EXPECT_EQ(record1.size, 95u);
  EXPECT_EQ(record1.status, QV_RESULT_OK);
  EXPECT_EQ(record1.imageId, 7u);
  EXPECT_EQ(record1.subChannelId, 3);
  EXPECT_EQ(record1.timestamp, 0x12345678u);
  EXPECT_EQ(record1.lostPacketCount, 0u);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), buffer.begin()));
  EXPECT_EQ(buffer[95], 0xEE) << "nothing written behind the image";
  EXPECT_TRUE(recorder.sent.empty());
  EXPECT_EQ(receiver.GetActiveCount(), 0u);
}

// Type 0 packets carry no trailer, so the image ends where the flagged packet's data ends: 20 + 20
// = 40. The reported size has to stay within the 30 bytes the caller provided.
TEST_F(DataReceiverTest, FlaggedEndIsCappedAtTheBufferSize) {
  std::vector<uint8_t> buffer(30, 0);
  receiver.AddRequest(&record1, buffer.data(), 30, &event1, false);
  // The length field is 0 although 20 bytes follow: an unflagged packet is measured by its
  // datagram, not by this field.
  Feed(DataPacket(0, 0, 0, 0, 1, Pattern(20, 0)));
  Feed(DataPacket(0, 0x02, 1, 20, 1, Pattern(20, 20)));  // ends at 40
  ASSERT_EQ(recorder.done.size(), 1u);
  EXPECT_EQ(recorder.done[0].result, QV_RESULT_OK);
  EXPECT_EQ(recorder.done[0].size, 30u);
}

// The image id has four different bytes, so a wrong byte order in the resend request cannot pass
// unnoticed.
TEST_F(DataReceiverTest, GapIsAskedForOnceAndTheResendCompletesTheImage) {
  auto image = Pattern(90, 5);
  std::vector<uint8_t> buffer(100, 0);
  receiver.AddRequest(&record1, buffer.data(), 100, &event1, false);
  auto packets = ImagePackets(image, 20, 0x01020304);  // packets 0 .. 4
  Feed(packets[0]);
  Feed(packets[1]);
  // Packet 3 straight after packet 1 reveals the gap. The request goes out within this call,
  // without a Tick.
  Feed(packets[3]);
  // One request for packet 2: module command, flags 1, id stamped by the link,
  // length 0, address 0x001D | packet << 16, image id, image id + 2 * 20.
  ASSERT_EQ(recorder.sent.size(), 1u);
  // The packet number 2 stands in bytes 8 and 9, the upper half of the address field; AskedFor and
  // the `sent[i][8]` checks read it there. The last four bytes are 0x01020304 + 40 = 0x0102032C.
  const std::vector<uint8_t> expected = {0x09, 0x01, 0x00, 0x00, 0x00, 0x00, 0x1D, 0x00, 0x02,
                                         0x00, 0x04, 0x03, 0x02, 0x01, 0x2C, 0x03, 0x02, 0x01};
  EXPECT_EQ(recorder.sent[0], expected);
  EXPECT_EQ(record1.lostPacketCount, 1u);
  EXPECT_EQ(record1.size, 40u) << "the record counts only what came without a gap";
  Feed(packets[4]);
  // The flagged packet has come, but the hole at packet 2 keeps the request open.
  EXPECT_EQ(receiver.GetState(0), DataReceiver::STATE_WAIT_RESEND);
  Tick();
  EXPECT_EQ(recorder.sent.size(), 1u) << "asked for once";
  ASSERT_TRUE(recorder.done.empty());
  Feed(packets[2]);
  ASSERT_EQ(recorder.done.size(), 1u);
  EXPECT_EQ(recorder.done[0].result, QV_RESULT_OK);
  EXPECT_EQ(recorder.done[0].size, 90u);
  // Packet 2 was on the retry list when it came, so it counts as expected. A packet that was not
  // asked for goes into the other counter.
  EXPECT_EQ(record1.expectedResendCount, 1u);
  EXPECT_EQ(record1.unexpectedResendCount, 0u);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), buffer.begin()));
}

// Packet 2 of 0 to 4 is left out and never sent. The flags alone decide whether the image ends at
// the gap or at its last packet.
TEST_F(DataReceiverTest, GapsWithoutResends) {
  struct Case {
    uint32_t flags;
    uint32_t result;
    // Counts positions in `order`, not packet numbers: position 2 is packet 3, which reveals the
    // gap, and position 3 is packet 4, the flagged end.
    size_t completesAfter;  // index into the fed packets
  };
  // Resends off and gaps accepted: complete with one lost packet. Resends off
  // and gaps not accepted: 39 at packet 3.
  const Case cases[] = {{DataReceiverSetting::FLAG_ACCEPT_GAPS, QV_RESULT_OK, 3}, {0, QV_RESULT_MISSING_PACKETS, 2}};
  for (const Case& c : cases) {
    Recorder rec;
    DataReceiver r(0, &rec);
    r.SetRetryEngine(&rec);
    std::vector<uint8_t> buffer(100, 0);
    DriverSharedMemory record{};
    DataReceiverSetting s = Setting(c.flags);
    r.AddRequest(&record, buffer.data(), 100, &event1, &s);
    auto packets = ImagePackets(Pattern(90, 0), 20, 9);
    const size_t order[] = {0, 1, 3, 4};
    // Stops feeding at the completion. A request still open after a packet must be at a position
    // before completesAfter, so finishing too late fails the check.
    for (size_t i = 0; i < 4 && rec.done.empty(); ++i) {
      r.HandlePacket(packets[order[i]].data(), static_cast<uint32_t>(packets[order[i]].size()));
      if (rec.done.empty()) {
        EXPECT_LT(i, c.completesAfter);
      }
    }
    ASSERT_EQ(rec.done.size(), 1u);
    EXPECT_EQ(rec.done[0].result, c.result);
    EXPECT_EQ(record.lostPacketCount, 1u);
    EXPECT_TRUE(rec.sent.empty()) << "no resend request without FLAG_RESEND";
  }
}

// A gap inside the running stream must fit the list as a whole, otherwise the request ends at
// once. This differs from a missing rest at the end of an image, which
// AMissingRestLargerThanTheRetryListIsAskedForAPartAtATime shows being asked for in parts.
TEST_F(DataReceiverTest, RetryListTooSmallGivesMissingPackets) {
  std::vector<uint8_t> buffer(100, 0);
  DataReceiverSetting s = DataReceiverSetting::Default(false);
  s.retryListSize = 2;  // holds one entry
  receiver.AddRequest(&record1, buffer.data(), 100, &event1, &s);
  auto packets = ImagePackets(Pattern(90, 0), 20, 1);
  Feed(packets[0]);
  Feed(packets[3]);  // packets 1 and 2 missing
  ASSERT_EQ(recorder.done.size(), 1u);
  EXPECT_EQ(recorder.done[0].result, QV_RESULT_MISSING_PACKETS);
  EXPECT_EQ(recorder.done[0].size, 20u) << "packet 0 arrived without a gap";
}

// The counterpart of the test above: a list size of 2 gives one usable entry, and one missing
// packet needs no more.
TEST_F(DataReceiverTest, OneMissingPacketFitsARetryListOfTwo) {
  std::vector<uint8_t> buffer(100, 0);
  DataReceiverSetting s = DataReceiverSetting::Default(false);
  s.retryListSize = 2;
  receiver.AddRequest(&record1, buffer.data(), 100, &event1, &s);
  auto packets = ImagePackets(Pattern(90, 0), 20, 1);
  // Packet 1 comes last, behind the flagged end, so it is the resend that completes the image.
  for (size_t i : {0, 2, 3, 4, 1}) Feed(packets[i]);
  ASSERT_EQ(recorder.done.size(), 1u);
  EXPECT_EQ(recorder.done[0].result, QV_RESULT_OK);
}

// The packet numbers of the resend requests sent from `from` on.
std::vector<uint16_t> AskedFor(const Recorder& recorder, size_t from) {
  // Reads the number from bytes 8 and 9 of each request, low byte first. A test passes the count
  // of requests it has already checked as `from` and so sees only the new ones.
  std::vector<uint16_t> numbers;
  for (size_t i = from; i < recorder.sent.size(); ++i)
    numbers.push_back(static_cast<uint16_t>(recorder.sent[i][8] | recorder.sent[i][9] << 8));
  return numbers;
}

TEST_F(DataReceiverTest, AMissingRestLargerThanTheRetryListIsAskedForAPartAtATime) {
  // Packets 2 .. 11 never came before the next image began: ten packets, and
  // the list holds three. The next part is asked for once the answers to the
  // one before have come, or once they have stopped coming (a lost answer).
  using V = std::vector<uint16_t>;
  // 230 bytes make 12 packets, the last with 10 bytes of image. The flagged end has not been seen
  // when the rest is asked for, so its extent comes from the buffer: 240 / 20 = 12 packets,
  // numbers 0 to 11.
  auto image = Pattern(230, 3);
  std::vector<uint8_t> buffer(240, 0), next(240, 0);
  DataReceiverSetting s = DataReceiverSetting::Default(false);
  // One entry fewer than the size is usable, hence three packets per part.
  s.retryListSize = 4;
  receiver.AddRequest(&record1, buffer.data(), 240, &event1, &s);
  receiver.AddRequest(&record2, next.data(), 240, &event2, &s);
  auto packets = ImagePackets(image, 20, 1);  // packets 0 .. 11
  ASSERT_EQ(packets.size(), 12u);
  Feed(packets[0]);
  Feed(packets[1]);
  // One packet of image 2 is enough to show that no more of image 1 will come by itself. The
  // second request takes that packet while the first collects its rest.
  Feed(ImagePackets(Pattern(230, 4), 20, 2)[0]);
  EXPECT_EQ(AskedFor(recorder, 0), (V{2, 3, 4}));
  // All ten missing packets count as lost right away, although only three have been asked for.
  EXPECT_EQ(record1.lostPacketCount, 10u);
  EXPECT_EQ(receiver.GetState(0), DataReceiver::STATE_WAIT_RESEND);
  // The answer for 3 is lost: 4 asks for it again, and the list has room
  // for two more, asked for once the device has been silent a resend wait.
  Feed(packets[2]);
  // Answers come in the order of the requests, so 4 arriving without 3 means that the answer for 3
  // is gone. It is asked for again at once, without waiting for a time-out.
  Feed(packets[4]);
  EXPECT_EQ(AskedFor(recorder, 3), (V{3}));
  Tick();
  EXPECT_EQ(recorder.sent.size(), 4u) << "answers may still come";
  // Silence for the resend wait ends the hope for further answers. Packet 3 still holds one of the
  // three entries, which leaves room for 5 and 6 only.
  AdvanceMs(DataReceiver::RESEND_WAIT);
  Tick();
  EXPECT_EQ(AskedFor(recorder, 4), (V{5, 6}));
  for (size_t i : {3, 5, 6}) Feed(packets[i]);
  // With 3, 5 and 6 in, the list is empty and the next full part goes out within the same call.
  // The part after it is shorter, since only 10 and 11 remain.
  EXPECT_EQ(AskedFor(recorder, 6), (V{7, 8, 9}));
  for (size_t i : {7, 8, 9}) Feed(packets[i]);
  EXPECT_EQ(AskedFor(recorder, 9), (V{10, 11}));
  // Packets 0 to 9 are in without a gap: 10 * 20 = 200 bytes.
  EXPECT_EQ(record1.size, 200u) << "what came without a gap";
  Feed(packets[10]);
  ASSERT_TRUE(recorder.done.empty());
  Feed(packets[11]);
  ASSERT_EQ(recorder.done.size(), 1u);
  EXPECT_EQ(recorder.done[0].result, QV_RESULT_OK);
  EXPECT_EQ(recorder.done[0].size, 230u) << "the flagged end";
  // Packets 2 to 11, each counted once as it arrived. The second request for packet 3 adds
  // nothing.
  EXPECT_EQ(record1.expectedResendCount, 10u);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), buffer.begin()));
}

TEST_F(DataReceiverTest, AStreamThatGoesOnAfterAPacketTimeoutFillsTheRestNotAskedFor) {
  // A device that was silent for a packet time-out and then sends the rest
  // of its image after all: the packets beyond the part asked for are kept
  // as they come, a lost one among them asked for.
  using V = std::vector<uint16_t>;
  receiver.SetPacketTimeout(100);
  auto image = Pattern(230, 6);
  std::vector<uint8_t> buffer(240, 0);
  DataReceiverSetting s = DataReceiverSetting::Default(false);
  s.retryListSize = 4;
  receiver.AddRequest(&record1, buffer.data(), 240, &event1, &s);
  auto packets = ImagePackets(image, 20, 5);
  // Packets 0 and 1 set the packet size and leave 2 to 11 open when the device falls silent.
  Feed(packets[0]);
  Feed(packets[1]);
  AdvanceMs(100);
  Tick();
  EXPECT_EQ(AskedFor(recorder, 0), (V{2, 3, 4}));
  // The stream goes on without packet 3, and without 8.
  for (size_t i : {2, 4, 5, 6, 7, 9, 10, 11}) Feed(packets[i]);
  // Packet 4 skips 3, which is already on the list and is asked for again. Packet 9 skips 8, which
  // lies beyond the part asked for and is requested for the first time.
  EXPECT_EQ(AskedFor(recorder, 3), (V{3, 8}));
  ASSERT_TRUE(recorder.done.empty());
  // The two holes are filled in reverse order; the image is complete only when the last hole is
  // closed, whichever that is.
  Feed(packets[8]);
  Feed(packets[3]);
  ASSERT_EQ(recorder.done.size(), 1u);
  EXPECT_EQ(recorder.done[0].result, QV_RESULT_OK);
  // Packets 5 to 7 and 9 to 11 came without having been asked for, yet they are new data and not
  // repeats, so they do not count as unexpected.
  EXPECT_EQ(record1.unexpectedResendCount, 0u);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), buffer.begin()));
}

TEST_F(DataReceiverTest, ResendsOfPacketsNotAskedForAreCountedAndDropped) {
  std::vector<uint8_t> buffer(100, 0);
  receiver.AddRequest(&record1, buffer.data(), 100, &event1, false);
  auto packets = ImagePackets(Pattern(90, 0), 20, 1);
  Feed(packets[0]);
  Feed(packets[1]);
  auto stale = packets[0];
  // Only the payload is changed; the header still says packet 0. If the repeat were copied, the
  // buffer would start with 0x55 instead of 0.
  std::fill(stale.begin() + 10, stale.end(), 0x55);
  Feed(stale);  // packet 0 again, not asked for
  EXPECT_EQ(record1.unexpectedResendCount, 1u);
  EXPECT_EQ(record1.expectedResendCount, 0u);
  EXPECT_EQ(buffer[0], packets[0][10]) << "the duplicate changes nothing";
  // The rest of the image follows to show that the dropped repeat has not disturbed the reception.
  for (size_t i = 2; i < packets.size(); ++i) Feed(packets[i]);
  ASSERT_EQ(recorder.done.size(), 1u);
  EXPECT_EQ(recorder.done[0].result, QV_RESULT_OK);
}

// The receiver has no earlier image to compare with, so it cannot tell a lost start from joining
// in the middle. It lets the image pass instead of asking for packets 0 to 2.
TEST_F(DataReceiverTest, MissedImageStartWaitsForTheNextImage) {
  std::vector<uint8_t> buffer(100, 0);
  receiver.AddRequest(&record1, buffer.data(), 100, &event1, false);
  auto old = ImagePackets(Pattern(90, 0), 20, 41);
  Feed(old[3]);  // the first packet seen is number 3 of image 41
  EXPECT_EQ(receiver.GetState(0), DataReceiver::STATE_WAIT_IMAGE_START);
  Feed(old[4]);
  // Counts the packets passed over while waiting for a start: numbers 3 and 4 of image 41. None of
  // their bytes reach the buffer.
  EXPECT_EQ(record1.startPacketCount, 2u);
  EXPECT_EQ(record1.size, 0u);
  auto image = Pattern(90, 9);
  auto next = ImagePackets(image, 20, 42);
  // Having seen image 41, the receiver can tell that image 42 is new. A first packet numbered 1
  // now means that packet 0 was lost, so reception starts and packet 0 is requested.
  Feed(next[1]);  // packet 0 of image 42 is lost
  EXPECT_EQ(receiver.GetState(0), DataReceiver::STATE_RECEIVING);
  EXPECT_EQ(record1.lostPacketCount, 1u);
  ASSERT_EQ(recorder.sent.size(), 1u);
  EXPECT_EQ(recorder.sent[0][8], 0);  // asks for packet 0
  // Packet 0 comes last, so the image completes on the resend.
  for (size_t i = 2; i < next.size(); ++i) Feed(next[i]);
  Feed(next[0]);
  ASSERT_EQ(recorder.done.size(), 1u);
  EXPECT_EQ(recorder.done[0].result, QV_RESULT_OK);
  EXPECT_EQ(record1.imageId, 42u);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), buffer.begin()));
}

// The error bits are 0, 1, 3 and 4, together 0x1B; the remaining low bits, 0xE4, and the higher
// bytes do not fail an image. passBad lets a status error through as OK but has no effect on a
// wrong marker.
TEST_F(DataReceiverTest, TrailerChecks) {
  struct Case {
    uint32_t status;
    uint32_t marker;
    bool passBad;
    uint32_t result;
  };
  const Case cases[] = {
      {0x00, 0xFFFF0000, false, QV_RESULT_OK},
      {0x01, 0xFFFF0000, false, QV_RESULT_IMAGE_ERROR},
      {0x01, 0xFFFF0000, true, QV_RESULT_OK},
      {0x02, 0xFFFF0000, false, QV_RESULT_IMAGE_ERROR},
      {0x04, 0xFFFF0000, false, QV_RESULT_OK},  // bit 2 is not an error bit
      {0x08, 0xFFFF0000, false, QV_RESULT_IMAGE_ERROR},
      {0x08, 0xFFFF0000, true, QV_RESULT_OK},
      {0x10, 0xFFFF0000, false, QV_RESULT_IMAGE_ERROR},
      {0xE4, 0xFFFF0000, false, QV_RESULT_OK},    // nor are bits 2, 5, 6 and 7
      {0xFF00, 0xFFFF0000, false, QV_RESULT_OK},  // nor anything above the low byte
      {0x1B, 0xFFFF0000, false, QV_RESULT_IMAGE_ERROR},
      {0x00, 0xFFFF0001, false, QV_RESULT_CORRUPTED_IMAGE},
      {0x00, 0xFFFF0001, true, QV_RESULT_CORRUPTED_IMAGE},
  };
  for (const Case& c : cases) {
    Recorder rec;
    DataReceiver r(0, &rec);
    std::vector<uint8_t> buffer(60, 0);
    DriverSharedMemory record{};
    r.AddRequest(&record, buffer.data(), 60, &event1, c.passBad);
    // No packet is missing: 50 bytes go out as 20, 20 and 10 plus the trailer. The result
    // therefore depends on the trailer alone, and no retry engine is needed.
    for (auto& p : ImagePackets(Pattern(50, 0), 20, 5, c.status, c.marker)) {
      r.HandlePacket(p.data(), static_cast<uint32_t>(p.size()));
    }
    ASSERT_EQ(rec.done.size(), 1u);
    EXPECT_EQ(rec.done[0].result, c.result) << "status " << c.status << " marker " << c.marker;
    // The status is stored as it came, with its harmless bits and also when the image fails.
    EXPECT_EQ(record.imageStatus, c.status);
  }
}

TEST_F(DataReceiverTest, DeviceErrorFlagFailsTheImage) {
  std::vector<uint8_t> buffer(100, 0);
  receiver.AddRequest(&record1, buffer.data(), 100, &event1, false);
  auto packets = ImagePackets(Pattern(90, 0), 20, 1);
  Feed(packets[0]);
  // Sets the error bit in the flags byte of a middle packet. The request ends with this packet;
  // the three after it are not needed.
  packets[1][1] |= 0x01;
  Feed(packets[1]);
  ASSERT_EQ(recorder.done.size(), 1u);
  EXPECT_EQ(recorder.done[0].result, QV_RESULT_IMAGE_ERROR);
}

// Each bad datagram would do lasting harm if taken: a packet size of zero, 200 bytes read from a
// payload of 20, or a trailer read from 8 bytes. None of them may start the image or set the
// packet size.
TEST_F(DataReceiverTest, MalformedDatagramsAreDropped) {
  std::vector<uint8_t> buffer(100, 0);
  receiver.AddRequest(&record1, buffer.data(), 100, &event1, false);
  // 10 bytes: a header without payload would make the packet size zero.
  Feed({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00});
  // A length field beyond the datagram, on a flagged packet.
  Feed(DataPacket(0, 0x02, 0, 200, 1, Pattern(20, 0)));
  // A trailer packet too short for its trailer.
  Feed(DataPacket(1, 0x02, 0, 8, 1, Pattern(8, 0)));
  EXPECT_EQ(receiver.GetState(0), DataReceiver::STATE_WAIT_FIRST_PACKET);
  EXPECT_EQ(receiver.GetPayloadBytesPerPacket(), 0u);
  EXPECT_TRUE(recorder.done.empty());
  // A short non-last packet places only the bytes it carries.
  Feed(DataPacket(0, 0, 0, 0, 1, Pattern(20, 0)));
  // Placed at 1 * 20, the five bytes fill 20 to 24. Byte 24 gets 100 + 4 * 7 = 128 and byte 25
  // keeps its zero.
  Feed(DataPacket(0, 0, 1, 0, 1, Pattern(5, 100)));
  EXPECT_EQ(buffer[24], Pattern(5, 100)[4]);
  EXPECT_EQ(buffer[25], 0);
}

TEST_F(DataReceiverTest, FirstPacketTimeoutRestartsTheOthers) {
  receiver.SetFirstPacketTimeout(300);
  receiver.SetRequestTimeout(5000);
  std::vector<uint8_t> b1(100), b2(100);
  receiver.AddRequest(&record1, b1.data(), 100, &event1, false);
  AdvanceMs(200);
  receiver.AddRequest(&record2, b2.data(), 100, &event2, false);
  // The argument is a position in the queue and the answer is in milliseconds. Request 1 was armed
  // 200 ms ago, so 300 - 200 = 100 remain; request 2 has its full 300.
  EXPECT_EQ(receiver.GetNextDeadline(0), 100u);
  EXPECT_EQ(receiver.GetNextDeadline(1), 300u);
  EXPECT_EQ(receiver.GetNextDeadline(2), 1000u) << "no such request";
  // One millisecond before the limit nothing may happen. Reaching the limit exactly, at 300 ms,
  // counts as expired.
  AdvanceMs(99);
  Tick();
  EXPECT_TRUE(recorder.done.empty());
  AdvanceMs(1);
  Tick();
  ASSERT_EQ(recorder.done.size(), 1u);
  EXPECT_EQ(recorder.done[0].result, QV_RESULT_TIMEOUT);
  EXPECT_EQ(recorder.done[0].size, 0u);
  EXPECT_EQ(record1.status, QV_RESULT_TIMEOUT);
  // The second request's timers started again with the completion.
  EXPECT_EQ(receiver.GetNextDeadline(0), 300u);
  AdvanceMs(299);
  Tick();
  EXPECT_EQ(recorder.done.size(), 1u);
  AdvanceMs(1);
  Tick();
  EXPECT_EQ(recorder.done.size(), 2u);
}

// Four receptions armed at once on a stream whose images each take longer
// than a third of the first-packet time-out: the fourth one's image comes
// only after three others, later than its first-packet and its request
// time-out after it was armed, and promptly once its turn has come. Every
// image arrives whole.
TEST_F(DataReceiverTest, AQueuedRequestsTimeOutsCountFromItsTurn) {
  receiver.SetFirstPacketTimeout(300);
  receiver.SetPacketTimeout(200);
  receiver.SetRequestTimeout(900);
  std::vector<uint8_t> buffers[4];
  QvResultEvent* events[4] = {&event1, &event2, &event3, &event4};
  for (int i = 0; i < 4; ++i) {
    buffers[i].assign(100, 0);
    // A request may come without a record. Results then arrive only through RequestDone.
    receiver.AddRequest(nullptr, buffers[i].data(), 100, events[i], false);
  }
  // Each round takes 50 + 5 * 50 = 300 ms. Image 3 completes at 850 ms, image 4 begins at 950 and
  // completes at 1150. Counted from arming, the fourth request would miss both the 300 ms and the
  // 900 ms limit; counted from its turn, it needs 100 and 300 ms.
  for (uint32_t image = 1; image <= 4; ++image) {
    // A pause between two images, and 250 ms for each image's five packets.
    AdvanceMs(50);
    Tick();
    for (const auto& packet : ImagePackets(Pattern(100, static_cast<uint8_t>(image)), 20, image)) {
      Feed(packet);
      // The 50 ms between packets stay well below the packet time-out of 200 ms, so this limit
      // plays no part.
      AdvanceMs(50);
      Tick();
    }
    ASSERT_EQ(recorder.done.size(), image);
    EXPECT_EQ(recorder.done.back().result, QV_RESULT_OK) << "image " << image;
    EXPECT_EQ(recorder.done.back().event, events[image - 1]);
  }
  // Each image has its own seed, so an image in the wrong request's buffer would fail here.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(buffers[i], Pattern(100, static_cast<uint8_t>(i + 1)));
}

TEST_F(DataReceiverTest, ComputedTimeouts) {
  // Unknown packet size: 16324 bytes per packet. 1 MiB: 64 packets, 164 us each.
  receiver.SetFirstPacketTimeout(0);
  // Zero for these two asks the receiver to derive them from the request time-out and the number
  // of packets. The number comes from whole division, 1,048,576 / 16,324 = 64.
  receiver.SetPacketTimeout(0);
  receiver.SetRequestTimeout(10000);
  std::vector<uint8_t> b(1 << 20);
  receiver.AddRequest(&record1, b.data(), 1 << 20, &event1, false);
  // 64 * 164 / 1000 is 10 in whole milliseconds, the time the image itself needs. The first packet
  // must come that much earlier, after 9,990 ms.
  EXPECT_EQ(receiver.GetNextDeadline(0), 10000u - 64 * 164 / 1000);
  Feed(DataPacket(0, 0, 0, 0, 1, Pattern(1000, 0)));
  // 10,000 / 64 = 156 ms. This request keeps the count of 64 it was armed with, although the
  // packet just fed holds only 1,000 bytes.
  EXPECT_EQ(receiver.GetNextDeadline(0), 10000u / 64) << "packet time-out: request time-out per packet";
  // Learned packet size 1000: 1048 packets, so the packet time-out is held at 20 ms.
  receiver.AbortAll();
  // The packet size learned before AbortAll still applies: 1,048,576 / 1,000 = 1,048 packets. The
  // transfer time is again 10 ms, from 1048 * 10 / 1000.
  receiver.AddRequest(&record1, b.data(), 1 << 20, &event1, false);
  EXPECT_EQ(receiver.GetNextDeadline(0), 10000u - 1048 * 10 / 1000);
  Feed(DataPacket(0, 0, 0, 0, 2, Pattern(1000, 0)));
  // 10,000 / 1,048 would give 9 ms, below the lower bound of 20.
  EXPECT_EQ(receiver.GetNextDeadline(0), 20u);
}

// Each 50-byte image takes three packets. Requests finish in the order they were added even when a
// younger one has its image first, so a caller can match completions to requests by order.
TEST_F(DataReceiverTest, CompletionFollowsTheOrderOfTheRequests) {
  std::vector<uint8_t> b1(60), b2(60), b3(60);
  receiver.AddRequest(&record1, b1.data(), 60, &event1, false);
  receiver.AddRequest(&record2, b2.data(), 60, &event2, false);
  receiver.AddRequest(&record3, b3.data(), 60, &event3, false);
  auto first = ImagePackets(Pattern(50, 0), 20, 10);
  auto second = ImagePackets(Pattern(50, 1), 20, 11);
  auto third = ImagePackets(Pattern(50, 2), 20, 12);
  Feed(first[0]);                  // the oldest starts image 10 and then loses its tail
  for (auto& p : second) Feed(p);  // a newer image: the oldest asks for its rest
  for (auto& p : third) Feed(p);
  EXPECT_TRUE(recorder.done.empty()) << "the younger requests wait for the oldest";
  // A finished younger request keeps its place in the queue and reports nothing yet.
  EXPECT_EQ(receiver.GetState(1), DataReceiver::STATE_DONE);
  EXPECT_EQ(receiver.GetState(2), DataReceiver::STATE_DONE);
  EXPECT_EQ(recorder.sent.size(), 2u) << "packets 1 and 2 of image 10";
  // These go to the oldest request by their image id, although two newer images have arrived
  // since.
  Feed(first[1]);
  Feed(first[2]);
  // All three leave at once, in order.
  ASSERT_EQ(recorder.done.size(), 3u);
  EXPECT_EQ(recorder.done[0].event, &event1);
  EXPECT_EQ(recorder.done[1].event, &event2);
  EXPECT_EQ(recorder.done[2].event, &event3);
  for (const Done& d : recorder.done) EXPECT_EQ(d.result, QV_RESULT_OK);
  EXPECT_EQ(record2.imageId, 11u);
  EXPECT_EQ(record3.imageId, 12u);
  EXPECT_EQ(receiver.GetActiveCount(), 0u);
}

// With FLAG_RESEND alone, a newer image does not make the receiver ask for the rest of the old
// one. The old request ends at once with what it has, 20 bytes, without the clock moving.
TEST_F(DataReceiverTest, NewerImageWithoutResendOnNewImageTimesOutAndMovesOn) {
  std::vector<uint8_t> b1(60), b2(60);
  DataReceiverSetting s = Setting(DataReceiverSetting::FLAG_RESEND);
  receiver.AddRequest(&record1, b1.data(), 60, &event1, &s);
  receiver.AddRequest(&record2, b2.data(), 60, &event2, &s);
  auto first = ImagePackets(Pattern(50, 0), 20, 10);
  auto second = ImagePackets(Pattern(50, 1), 20, 11);
  Feed(first[0]);
  // The same datagram has two effects. It is not fed again, so the second image can only complete
  // because its packet 0 was kept here.
  Feed(second[0]);  // ends the first with 30 and starts the second
  ASSERT_EQ(recorder.done.size(), 1u);
  EXPECT_EQ(recorder.done[0].result, QV_RESULT_TIMEOUT);
  EXPECT_EQ(recorder.done[0].size, 20u);
  // Packet 0 of image 11, counted by the request that could not use it.
  EXPECT_EQ(record1.ignoredPacketCount, 1u);
  Feed(second[1]);
  Feed(second[2]);
  ASSERT_EQ(recorder.done.size(), 2u);
  EXPECT_EQ(recorder.done[1].result, QV_RESULT_OK);
}

TEST_F(DataReceiverTest, ImageIdsWrapAround) {
  // Order follows the shorter way around the 32-bit circle: 0 comes one step after 0xFFFFFFFF and
  // so is newer.
  EXPECT_EQ(DataReceiver::CompareImageIDs(0, 0xFFFFFFFF), 1);
  EXPECT_EQ(DataReceiver::CompareImageIDs(0xFFFFFFFF, 0), -1);
  EXPECT_EQ(DataReceiver::CompareImageIDs(5, 5), 0);
  // Exactly half the circle apart, both ways are equally long. The two calls must still give
  // opposite answers; the sign of a plain 32-bit difference would be the same both ways.
  EXPECT_EQ(DataReceiver::CompareImageIDs(0, 0x80000000), 1);
  EXPECT_EQ(DataReceiver::CompareImageIDs(0x80000000, 0), -1);

  std::vector<uint8_t> b1(60), b2(60);
  receiver.AddRequest(&record1, b1.data(), 60, &event1, false);
  receiver.AddRequest(&record2, b2.data(), 60, &event2, false);
  // The highest id followed by 0. A plain comparison would take image 0 for a late packet of the
  // past and ignore it.
  auto last = ImagePackets(Pattern(50, 0), 20, 0xFFFFFFFF);
  auto wrapped = ImagePackets(Pattern(50, 1), 20, 0);
  Feed(last[0]);
  Feed(last[1]);
  Feed(wrapped[0]);  // id 0 is newer: the oldest asks for its last packet
  EXPECT_EQ(record1.ignoredPacketCount, 1u);
  ASSERT_EQ(recorder.sent.size(), 1u);
  EXPECT_EQ(recorder.sent[0][8], 2);
  Feed(wrapped[1]);
  Feed(wrapped[2]);
  Feed(last[2]);
  ASSERT_EQ(recorder.done.size(), 2u);
  EXPECT_EQ(recorder.done[0].result, QV_RESULT_OK);
  EXPECT_EQ(recorder.done[1].result, QV_RESULT_OK);
  EXPECT_EQ(record2.imageId, 0u);
}

TEST_F(DataReceiverTest, PacketTimeoutAsksForTheRestAndWaitsOneMoreTimeout) {
  receiver.SetPacketTimeout(100);
  std::vector<uint8_t> buffer(100, 0);
  receiver.AddRequest(&record1, buffer.data(), 100, &event1, false);
  auto packets = ImagePackets(Pattern(90, 0), 20, 3);
  Feed(packets[0]);
  Feed(packets[1]);
  // No later packet has shown a gap, so the silence itself has to start the resend. The buffer of
  // 100 bytes holds five packets of 20, which makes 2, 3 and 4 the missing ones.
  AdvanceMs(100);
  Tick();
  EXPECT_EQ(receiver.GetState(0), DataReceiver::STATE_WAIT_RESEND);
  ASSERT_EQ(recorder.sent.size(), 3u) << "packets 2, 3 and 4";
  EXPECT_EQ(record1.lostPacketCount, 3u);
  // Total silence is now 150 ms. The request survives because asking for the rest began a new
  // packet time-out.
  AdvanceMs(50);
  Tick();
  EXPECT_TRUE(recorder.done.empty()) << "the resends have a packet time-out to arrive";
  for (size_t i = 2; i < packets.size(); ++i) Feed(packets[i]);
  ASSERT_EQ(recorder.done.size(), 1u);
  EXPECT_EQ(recorder.done[0].result, QV_RESULT_OK);
  EXPECT_EQ(record1.expectedResendCount, 3u);
}

// Shows two separate waits: the resend wait decides whether a packet is asked for again, the
// packet time-out decides when the image is given up. Only the first depends on
// FLAG_REPEAT_RESEND.
TEST_F(DataReceiverTest, PacketTimeoutWhileWaitingForResends) {
  struct Case {
    uint32_t flags;
    bool repeats;
  };
  const Case cases[] = {{DataReceiverSetting::DEFAULT_FLAGS, false},
                        {DataReceiverSetting::DEFAULT_FLAGS | DataReceiverSetting::FLAG_REPEAT_RESEND, true}};
  for (const Case& c : cases) {
    Recorder rec;
    DataReceiver r(0, &rec);
    r.SetRetryEngine(&rec);
    r.SetClock(&FakeClock);
    r.SetPacketTimeout(100);
    std::vector<uint8_t> buffer(100, 0);
    DriverSharedMemory record{};
    DataReceiverSetting s = Setting(c.flags);
    r.AddRequest(&record, buffer.data(), 100, &event1, &s);
    auto packets = ImagePackets(Pattern(90, 0), 20, 3);
    // Leaves out packet 2. The flagged end is in, so only the one resend is outstanding.
    for (size_t i : {0, 1, 3, 4}) r.HandlePacket(packets[i].data(), static_cast<uint32_t>(packets[i].size()));
    ASSERT_EQ(rec.sent.size(), 1u);
    // The resend wait passes without the packet.
    AdvanceMs(DataReceiver::RESEND_WAIT);
    r.CheckTimeouts();
    // The second call at the same instant must not send another request: asking again starts a new
    // resend wait.
    r.CheckTimeouts();
    EXPECT_EQ(rec.sent.size(), c.repeats ? 2u : 1u) << "packet 2 asked for again once";
    if (c.repeats) {
      EXPECT_EQ(rec.sent.back(), rec.sent.front());
      AdvanceMs(DataReceiver::RESEND_WAIT);
      r.CheckTimeouts();
      EXPECT_EQ(rec.sent.size(), 3u) << "and again after the next wait";
    }
    EXPECT_TRUE(rec.done.empty());
    // A packet time-out without any packet of the image ends it either way.
    AdvanceMs(100);
    r.CheckTimeouts();
    ASSERT_EQ(rec.done.size(), 1u);
    EXPECT_EQ(rec.done[0].result, QV_RESULT_TIMEOUT);
    // Packets 3 and 4 are in the buffer too, but the size stops at the first hole: 2 * 20 = 40.
    EXPECT_EQ(rec.done[0].size, 40u) << "what arrived without a gap";
  }
}

// The plan tells the caller which packets to expect and where their payload belongs, so that data
// can be received straight into the buffer. It is a forecast: the id after 7 is assumed to be 8.
TEST_F(DataReceiverTest, ThePlanIsTheRestOfTheImageThenTheImageAfterIt) {
  std::vector<uint8_t> a(100, 0), b(100, 0);
  receiver.AddRequest(&record1, a.data(), 100, &event1, false);
  receiver.AddRequest(&record2, b.data(), 100, &event2, false);
  DataReceiver::Planned plan[8];
  EXPECT_EQ(receiver.PlanNextPackets(plan, 8), 0u) << "nothing known before the first packet";
  const auto first = ImagePackets(Pattern(100, 1), 20, 7);  // packets 0-4, the last with the trailer
  Feed(first[0]);
  Feed(first[1]);
  // Three packets remain of image 7 and five are expected of image 8, which fills the array of
  // eight exactly.
  ASSERT_EQ(receiver.PlanNextPackets(plan, 8), 8u);
  // Packets 2 and 3 of image 7 in their places, packet 4 (with the trailer)
  // apart; then image 8 from packet 0 in the second request.
  const struct {
    uint32_t image, number;
    // Packet n belongs at n * 20 in its request's buffer. Null marks the packet with the trailer:
    // its 20 + 32 = 52 bytes at offset 80 would run past the 100-byte buffer, so the caller must
    // receive it elsewhere.
    uint8_t* place;
  } expected[8] = {{7, 2, a.data() + 40}, {7, 3, a.data() + 60}, {7, 4, nullptr},       {8, 0, b.data()},
                   {8, 1, b.data() + 20}, {8, 2, b.data() + 40}, {8, 3, b.data() + 60}, {8, 4, nullptr}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(plan[i].imageId, expected[i].image) << i;
    EXPECT_EQ(plan[i].number, expected[i].number) << i;
    EXPECT_EQ(plan[i].place, expected[i].place) << i;
  }
  // A packet handed on in its place is kept without a copy: nothing moves.
  std::vector<uint8_t> payload(first[2].begin() + 10, first[2].end());
  // Plays a caller that has followed the plan: the payload is already at offset 40 when the packet
  // is reported.
  std::copy(payload.begin(), payload.end(), a.begin() + 40);
  // This overload takes header and payload separately and the size of the payload alone, without
  // the ten header bytes.
  receiver.HandlePacket(first[2].data(), a.data() + 40, static_cast<uint32_t>(payload.size()));
  for (size_t i = 3; i < first.size(); ++i) Feed(first[i]);
  ASSERT_EQ(recorder.done.size(), 1u);
  EXPECT_EQ(recorder.done[0].result, QV_RESULT_OK);
  EXPECT_EQ(a, Pattern(100, 1));
  // Between images: the plan starts with the next image's first packet.
  ASSERT_GT(receiver.PlanNextPackets(plan, 8), 0u);
  EXPECT_EQ(plan[0].imageId, 8u);
  EXPECT_EQ(plan[0].number, 0u);
  EXPECT_EQ(plan[0].place, b.data());
}

TEST_F(DataReceiverTest, ALostResendIsAskedAgainWhileTheNextImageArrivesWhole) {
  // The UDP link's setting, the device's packet time-out: packet 2 of the
  // first image is lost, and so is its first resend; the second image
  // arrives in the next slot meanwhile and waits there for the first.
  receiver.SetPacketTimeout(200);
  std::vector<uint8_t> a(100, 0), b(100, 0);
  const DataReceiverSetting s = Setting(DataReceiverSetting::DEFAULT_FLAGS | DataReceiverSetting::FLAG_REPEAT_RESEND);
  receiver.AddRequest(&record1, a.data(), 100, &event1, &s);
  receiver.AddRequest(&record2, b.data(), 100, &event2, &s);
  const auto first = ImagePackets(Pattern(90, 1), 20, 7);
  const auto second = ImagePackets(Pattern(90, 2), 20, 8);
  // Packet 2 is missing and asked for once; the Tick that follows must not ask again, as no time
  // has passed.
  for (size_t i : {0, 1, 3, 4}) Feed(first[i]);
  Tick();
  ASSERT_EQ(recorder.sent.size(), 1u);
  // The newer image goes whole into the second request. The wait of the first one goes on
  // undisturbed, with its one request still open.
  for (const auto& p : second) Feed(p);
  Tick();
  EXPECT_TRUE(recorder.done.empty()) << "the second waits for the first";
  EXPECT_EQ(receiver.GetState(1), DataReceiver::STATE_DONE);
  AdvanceMs(DataReceiver::RESEND_WAIT);
  Tick();
  ASSERT_EQ(recorder.sent.size(), 2u) << "the lost resend is asked for again";
  EXPECT_EQ(recorder.sent[1], recorder.sent[0]);
  Feed(first[2]);
  // The single packet completes the first image, and with it the second, which was only waiting
  // for its turn.
  ASSERT_EQ(recorder.done.size(), 2u);
  EXPECT_EQ(recorder.done[0].event, &event1);
  EXPECT_EQ(recorder.done[0].result, QV_RESULT_OK);
  EXPECT_EQ(recorder.done[1].event, &event2);
  EXPECT_EQ(recorder.done[1].result, QV_RESULT_OK);
  // The buffers are 100 bytes long but the image has 90, so only that part is compared.
  EXPECT_EQ(std::vector<uint8_t>(a.begin(), a.begin() + 90), Pattern(90, 1));
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 90), Pattern(90, 2));
  // Counts resends that arrived, not requests sent: two requests, one arrival.
  EXPECT_EQ(record1.expectedResendCount, 1u);
}

// Four requests can be open at a time. They share one buffer here, which does no harm as no packet
// is fed.
TEST_F(DataReceiverTest, FifthRequestOverflowsAndAbortCompletesAllInOrder) {
  std::vector<uint8_t> b(60);
  QvResultEvent* events[] = {&event1, &event2, &event3, &event4};
  for (QvResultEvent* e : events) receiver.AddRequest(nullptr, b.data(), 60, e, false);
  // Refused at once and reported ahead of the four older requests: it has no place in the queue
  // whose order it would have to follow.
  receiver.AddRequest(nullptr, b.data(), 60, &event5, false);
  ASSERT_EQ(recorder.done.size(), 1u);
  EXPECT_EQ(recorder.done[0].event, &event5);
  EXPECT_EQ(recorder.done[0].result, QV_RESULT_OVERFLOW);
  EXPECT_EQ(receiver.GetActiveCount(), 4u);
  receiver.AbortAll();
  ASSERT_EQ(recorder.done.size(), 5u);
  for (int i = 0; i < 4; ++i) {
    // Entry 0 is the refused fifth request, so the aborted ones start at 1.
    EXPECT_EQ(recorder.done[1 + i].event, events[i]);
    EXPECT_EQ(recorder.done[1 + i].result, QV_RESULT_ABORTED);
  }
}

TEST_F(DataReceiverTest, ResendRequestsWaitForPacketMemory) {
  std::vector<uint8_t> buffer(100, 0);
  receiver.AddRequest(&record1, buffer.data(), 100, &event1, false);
  auto packets = ImagePackets(Pattern(90, 0), 20, 1);
  // The gap is found while no packet can be allocated. The two requests must stay pending instead
  // of being dropped, and the image must not fail because of it.
  recorder.refuseMemory = true;
  Feed(packets[0]);
  Feed(packets[3]);
  EXPECT_TRUE(recorder.sent.empty());
  recorder.refuseMemory = false;
  // Memory is back, and the pending requests go out in the order of their packet numbers.
  Tick();
  ASSERT_EQ(recorder.sent.size(), 2u);
  EXPECT_EQ(recorder.sent[0][8], 1);
  EXPECT_EQ(recorder.sent[1][8], 2);
}

// Differs from MissedImageStartWaitsForTheNextImage in that image 1 has just been received. Image
// 2 starting with packet 1 can then only mean that packet 0 was lost.
TEST_F(DataReceiverTest, LostFirstPacketOfTheNextImageIsAskedFor) {
  std::vector<uint8_t> b1(100), b2(100);
  receiver.AddRequest(&record1, b1.data(), 100, &event1, false);
  receiver.AddRequest(&record2, b2.data(), 100, &event2, false);
  auto first = ImagePackets(Pattern(90, 0), 20, 1);
  auto image = Pattern(90, 4);
  auto second = ImagePackets(image, 20, 2);
  for (auto& p : first) Feed(p);
  ASSERT_EQ(recorder.done.size(), 1u);
  // Packet 0 of image 2 is lost: the second request takes image 2 anyway.
  for (size_t i = 1; i < second.size(); ++i) Feed(second[i]);
  ASSERT_EQ(recorder.sent.size(), 1u);
  EXPECT_EQ(recorder.sent[0][8], 0) << "packet 0 asked for";
  // No packet was passed over while waiting for a start; packets 1 to 4 were all kept.
  EXPECT_EQ(record2.startPacketCount, 0u);
  Feed(second[0]);
  ASSERT_EQ(recorder.done.size(), 2u);
  EXPECT_EQ(recorder.done[1].result, QV_RESULT_OK);
  EXPECT_EQ(record2.imageId, 2u);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), b2.begin()));
}

TEST_F(DataReceiverTest, LatePacketsOfATakenImageStartNoImage) {
  std::vector<uint8_t> b1(100), b2(100);
  receiver.AddRequest(&record1, b1.data(), 100, &event1, false);
  receiver.AddRequest(&record2, b2.data(), 100, &event2, false);
  auto first = ImagePackets(Pattern(90, 0), 20, 7);
  for (auto& p : first) Feed(p);
  // Its id is not newer than that of the image last taken. Packet 0 would otherwise look like a
  // proper start and fill the second buffer with image 7 again.
  Feed(first[0]);  // a late repeat of image 7
  Feed(first[2]);
  EXPECT_EQ(receiver.GetState(0), DataReceiver::STATE_WAIT_FIRST_PACKET);
  EXPECT_EQ(record2.ignoredPacketCount, 2u);
  auto next = ImagePackets(Pattern(90, 1), 20, 8);
  for (auto& p : next) Feed(p);
  ASSERT_EQ(recorder.done.size(), 2u);
  EXPECT_EQ(record2.imageId, 8u);
}

// The packet size decides where each packet goes, so it may not be taken from a last packet, whose
// payload is 10 bytes of image plus the trailer.
TEST_F(DataReceiverTest, ShortLastPacketDoesNotSetThePacketSize) {
  std::vector<uint8_t> b1(100), b2(200);
  receiver.AddRequest(&record1, b1.data(), 100, &event1, false);
  for (auto& p : ImagePackets(Pattern(90, 0), 20, 1)) Feed(p);  // learns 20 bytes per packet
  receiver.AddRequest(&record2, b2.data(), 200, &event2, false);
  auto joined = ImagePackets(Pattern(90, 0), 20, 40);
  // Image 40 does not follow image 1 directly, so packet 3 counts as joining late and not as a
  // start with three lost packets.
  Feed(joined[3]);  // joins image 40 late
  EXPECT_EQ(receiver.GetState(0), DataReceiver::STATE_WAIT_IMAGE_START);
  auto image = Pattern(90, 6);
  auto next = ImagePackets(image, 20, 41);
  // With 20 bytes per packet known from image 1, this one goes to 4 * 20 = 80, and the flagged end
  // is 80 + 10 = 90.
  Feed(next[4]);  // the short last packet of image 41 comes first
  EXPECT_EQ(receiver.GetPayloadBytesPerPacket(), 20u);
  for (size_t i = 0; i < 4; ++i) Feed(next[i]);
  ASSERT_EQ(recorder.done.size(), 2u);
  EXPECT_EQ(recorder.done[1].result, QV_RESULT_OK);
  EXPECT_EQ(recorder.done[1].size, 90u);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), b2.begin()));
}

// --- the copy program ---------------------------------------------------

// The program run over the whole wire stream at once: what the copier must
// produce whatever the packets' sizes.
std::vector<uint8_t> RunWhole(const DataReceiverSetting& s, const std::vector<uint8_t>& wire, size_t outSize) {
  std::vector<uint8_t> out(outSize, 0);
  size_t src = 0;
  // Signed, because steps 4 and 5 move backwards. A position outside the output makes `at` throw
  // instead of writing there.
  int64_t pos = 0;
  // Repeats the program until the wire data is used up. It ends only if a cycle consumes data, so
  // the caller has to check the program with Accepts first; that also ensures that each loop is
  // closed.
  while (src < wire.size()) {
    for (uint32_t i = 0; i < s.copyStepCount && src < wire.size(); ++i) {
      uint32_t op = s.copySteps[i].opcode & 0xFF, count = s.copySteps[i].count;
      if (op == 7) {  // loop
        uint32_t end = i + 1;
        while ((s.copySteps[end].opcode & 0xFF) != 8) ++end;
        for (uint32_t k = 0; k < count; ++k) {
          // The body lies between the loop step and its end. A loop step inside it would be
          // ignored, which fits, since nested loops are not accepted.
          for (uint32_t j = i + 1; j < end && src < wire.size(); ++j) {
            uint32_t o = s.copySteps[j].opcode & 0xFF, c = s.copySteps[j].count;
            if (o <= 3) {
              for (uint32_t n = 0; n < c && src < wire.size(); ++n) out.at(pos++) = wire[src++];
            } else if (o == 4) {
              for (uint32_t n = 0; n < c && src < wire.size(); ++n) out.at(--pos) = wire[src++];
            } else if (o == 5) {
              pos -= c;
            } else if (o == 6) {
              pos += c;
            }
          }
        }
        // The loop's own increment then steps past the end marker.
        i = end;
      } else if (op <= 3) {
        for (uint32_t n = 0; n < count && src < wire.size(); ++n) out.at(pos++) = wire[src++];
      } else if (op == 4) {
        // The position is lowered before each write. After a skip of 4, a count of 4 writes to 3,
        // 2, 1 and 0, which reverses the bytes of a word.
        for (uint32_t n = 0; n < count && src < wire.size(); ++n) out.at(--pos) = wire[src++];
      } else if (op == 5) {
        pos -= count;
      } else if (op == 6) {
        pos += count;
      }
    }
  }
  return out;
}

// The list must fit into copySteps, as the index is not checked here. All other settings are the
// defaults.
DataReceiverSetting Program(std::initializer_list<std::pair<uint32_t, uint32_t>> steps) {
  DataReceiverSetting s = DataReceiverSetting::Default(false);
  s.copyStepCount = static_cast<uint32_t>(steps.size());
  uint32_t i = 0;
  for (auto [op, count] : steps) s.copySteps[i++] = {op, count};
  return s;
}

TEST(DataCopierByteTest, ValidationOfPrograms) {
  struct Case {
    DataReceiverSetting setting;
    bool valid;
    // Wire bytes used and output bytes gained by one run of the program; compared only for valid
    // programs.
    uint32_t source, advance;
  };
  // Loops count with their repeats: three times (copy 2, skip 1) uses 6 bytes and advances 9. For
  // the last two rows the position runs 8, 6, 4, 2, 3, which is fine, against 4, 2, 0, -2, which
  // only the third iteration reveals.
  const Case cases[] = {
      {Program({{6, 4}, {4, 4}, {6, 4}}), true, 4, 4},
      {Program({{0, 3}}), true, 3, 3},
      {Program({{1, 1}, {2, 2}, {3, 4}}), true, 7, 7},
      {Program({{7, 3}, {0, 2}, {6, 1}, {8, 0}}), true, 6, 9},
      {Program({{0x103, 4}}), true, 4, 4},  // only the low byte of the opcode counts
      {Program({{2, 1}}), false, 0, 0},     // a word is two bytes
      {Program({{3, 2}}), false, 0, 0},     // a double word is four
      {Program({{0, 0}}), false, 0, 0},     // copies at least one byte
      {Program({{4, 1}}), false, 0, 0},     // nothing put out yet to reverse over
      {Program({{0, 2}, {5, 3}, {0, 4}}), false, 0, 0},
      {Program({{6, 4}}), false, 0, 0},          // consumes no source
      {Program({{7, 2}, {0, 1}}), false, 0, 0},  // loop left open
      {Program({{8, 0}}), false, 0, 0},          // loop end without a loop
      {Program({{7, 2}, {7, 2}, {8, 0}}), false, 0, 0},
      {Program({{0, 4}, {5, 4}}), false, 0, 0},  // no output advance per cycle
      {Program({{9, 1}}), false, 0, 0},
      {Program({{0, 8}, {7, 3}, {5, 2}, {8, 0}, {0, 1}}), true, 9, 3},
      {Program({{0, 4}, {7, 3}, {5, 2}, {8, 0}, {0, 1}}), false, 0, 0},  // the last iteration goes below 0
  };
  for (const Case& c : cases) {
    DataCopierByte copier;
    EXPECT_EQ(copier.Accepts(c.setting), c.valid) << "program of " << c.setting.copyStepCount << " steps";
    if (c.valid) {
      EXPECT_EQ(copier.GetSourceBytesPerCycle(), c.source);
      EXPECT_EQ(copier.GetOutputAdvancePerCycle(), c.advance);
    }
  }
  DataReceiverSetting tooLong = Program({{0, 1}});
  // Only the count is raised, to 33; the one real step is valid, so the refusal comes from the
  // length.
  tooLong.copyStepCount = 33;
  DataCopierByte copier;
  EXPECT_FALSE(copier.Accepts(tooLong));
}

TEST(DataCopierByteTest, ProgramsGiveTheSameBytesWhateverThePacketSizes) {
  const DataReceiverSetting programs[] = {
      Program({{6, 4}, {4, 4}, {6, 4}}),                  // byte order of every 32-bit word reversed
      Program({{0, 3}, {6, 1}}),                          // 24-bit pixels spread to 32 bits
      Program({{7, 3}, {1, 1}, {6, 1}, {8, 0}, {2, 2}}),  // a loop and a word
      Program({{6, 2}, {4, 2}, {6, 2}, {3, 4}}),          // 16-bit swap, then a copy
  };
  for (const DataReceiverSetting& s : programs) {
    DataCopierByte probe;
    ASSERT_TRUE(probe.Accepts(s));
    // Thirteen whole cycles. The second program uses 3 bytes and advances 4 per cycle, which gives
    // 39 wire bytes and 52 output bytes.
    const uint32_t wireSize = probe.GetSourceBytesPerCycle() * 13;
    const uint32_t outSize = probe.GetOutputAdvancePerCycle() * 13;
    auto wire = Pattern(wireSize, 3);
    auto expected = RunWhole(s, wire, outSize + 8);
    expected.resize(outSize);
    // Sizes that cut through steps and cycles, down to single bytes, and one larger than the whole
    // wire stream.
    for (uint32_t packetSize : {1u, 3u, 5u, 7u, 16u, 1000u}) {
      DataCopierByte copier;
      ASSERT_TRUE(copier.Accepts(s));
      std::vector<uint8_t> out(outSize, 0);
      copier.Setup(out.data(), outSize, outSize, &s);
      EXPECT_EQ(copier.GetWireSize(), wireSize);
      // Packets out of order: odd ones first.
      bool full = false;
      for (int pass = 0; pass < 2; ++pass) {
        // For size 5 the first pass takes offsets 5, 15, 25 and the second 0, 10, 20. The copier
        // must find its place in the program from the offset alone. With size 1000 the first pass
        // has nothing to send.
        for (uint32_t off = pass ? 0 : packetSize; off < wireSize; off += 2 * packetSize) {
          uint32_t len = std::min(packetSize, wireSize - off);
          // Copy stands on the left of `||` so that it runs for each packet. With the operands
          // swapped, a true `full` would skip the remaining copies.
          full = copier.Copy(wire.data() + off, len, off) || full;
        }
      }
      EXPECT_EQ(out, expected) << "packets of " << packetSize;
      EXPECT_TRUE(full);
    }
  }
}

TEST(DataCopierByteTest, WordSwapExample) {
  DataReceiverSetting s = Program({{6, 4}, {4, 4}, {6, 4}});
  DataCopierByte copier;
  ASSERT_TRUE(copier.Accepts(s));
  std::vector<uint8_t> out(8, 0);
  copier.Setup(out.data(), 8, 8, &s);
  const uint8_t wire[] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Cuts the first word after three bytes: 1, 2 and 3 go to positions 3, 2 and 1. The next call,
  // at wire offset 3, must continue in the middle of the reversed step and put 4 at position 0.
  copier.Copy(wire, 3, 0);
  copier.Copy(wire + 3, 5, 3);
  EXPECT_EQ(out, (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5}));
}

TEST_F(DataReceiverTest, ReceptionThroughACopyProgram) {
  DataReceiverSetting s = Program({{6, 4}, {4, 4}, {6, 4}});
  std::vector<uint8_t> buffer(40, 0);
  receiver.AddRequest(&record1, buffer.data(), 40, &event1, &s);
  auto wire = Pattern(40, 0);
  // Four packets: three of 12 bytes and one of 4 plus the trailer, which must not pass through the
  // program.
  auto packets = ImagePackets(wire, 12, 1);
  for (auto& p : packets) Feed(p);
  ASSERT_EQ(recorder.done.size(), 1u);
  EXPECT_EQ(recorder.done[0].result, QV_RESULT_OK);
  for (size_t w = 0; w < 40; w += 4) {
    for (size_t b = 0; b < 4; ++b) EXPECT_EQ(buffer[w + b], wire[w + 3 - b]);
  }
  // An invalid program falls back to the direct copy.
  Recorder rec;
  DataReceiver r(0, &rec);
  // Reverses over output that does not exist yet, so it is refused like {4, 1} in
  // ValidationOfPrograms. The request itself is still accepted.
  DataReceiverSetting bad = Program({{4, 4}});
  // Clears the result of the first reception, so the comparison below sees only what the second
  // one wrote.
  std::fill(buffer.begin(), buffer.end(), 0);
  r.AddRequest(nullptr, buffer.data(), 40, &event2, &bad);
  for (auto& p : packets) r.HandlePacket(p.data(), static_cast<uint32_t>(p.size()));
  ASSERT_EQ(rec.done.size(), 1u);
  EXPECT_TRUE(std::equal(wire.begin(), wire.end(), buffer.begin()));
}

}  // namespace
