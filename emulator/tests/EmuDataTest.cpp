// The emulated interface's image streaming, seen from a raw host socket:
// control words and resend requests written out by hand, packets checked
// byte by byte against the data packet and trailer layouts.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "EmuData.h"
#include "EmuDevice.h"
#include "testing/TestLoopbackAddress.h"

namespace {

using Bytes = std::vector<uint8_t>;

class HostSocket {
 public:
  explicit HostSocket(const char* device) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(20202);
    ::inet_pton(AF_INET, device, &to.sin_addr);
    ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  ~HostSocket() { ::close(fd_); }
  void Send(const Bytes& b) { ::send(fd_, b.data(), b.size(), 0); }
  // One datagram, or empty after the wait.
  Bytes Receive(int ms = 1000) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return {};
    Bytes b(70000);
    ssize_t n = ::recv(fd_, b.data(), b.size(), 0);
    b.resize(n > 0 ? n : 0);
    return b;
  }

 private:
  int fd_;
};

uint32_t U32(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24; }
uint16_t U16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

struct EmuDataTest : ::testing::Test {
  // On the address the test names, or, when another run beside this one
  // holds it, on one of 127.0.12.x (used by no test).
  void Start(const char* address, uint32_t imageSize, uint32_t payload) {
    nvi::EmuOptions options;
    options.address = TestLoopbackAddress::Own(address, "127.0.12.", 1, 99);
    device = std::make_unique<nvi::EmuDevice>(options);
    std::string error;
    ASSERT_TRUE(device->Start(&error)) << error;
    device->PokeRegister(nvi::kRegPacketSize, payload);
    channel = std::make_unique<nvi::EmuDataChannel>(*device);
    channel->SetDefaultImageSize(imageSize);
    ASSERT_TRUE(channel->Start(&error)) << error;
    host = std::make_unique<HostSocket>(options.address.c_str());
  }
  void TearDown() override {
    channel.reset();
    if (device) device->Stop();
  }
  std::unique_ptr<nvi::EmuDevice> device;
  std::unique_ptr<nvi::EmuDataChannel> channel;
  std::unique_ptr<HostSocket> host;
};

// Control word 1 (one image): module command, flags 1, id 5, length 4, address 0x1C.
const Bytes kOneImage = {0x09, 0x01, 0x05, 0x00, 0x04, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};

TEST_F(EmuDataTest, ImageIsCutIntoPacketsWithTheTrailerLast) {
  Start("127.0.20.1", 100, 40);
  host->Send(kOneImage);
  Bytes p0 = host->Receive(), p1 = host->Receive(), p2 = host->Receive();
  ASSERT_EQ(p0.size(), 50u);
  // type 1, flags 0, packet 0, length 40, image id 1
  const Bytes head0 = {0x01, 0x00, 0x00, 0x00, 0x28, 0x00, 0x01, 0x00, 0x00, 0x00};
  EXPECT_TRUE(std::equal(head0.begin(), head0.end(), p0.begin()));
  EXPECT_EQ(p0[10], nvi::EmuDataChannel::PatternByte(1, 0));
  ASSERT_EQ(p1.size(), 50u);
  EXPECT_EQ(U16(p1, 2), 1);
  EXPECT_EQ(p1[10], nvi::EmuDataChannel::PatternByte(1, 40));
  // The last packet: 20 image bytes and the 32-byte trailer, flagged last.
  ASSERT_EQ(p2.size(), 10u + 20 + 32);
  const Bytes head2 = {0x01, 0x02, 0x02, 0x00, 0x34, 0x00, 0x01, 0x00, 0x00, 0x00};
  EXPECT_TRUE(std::equal(head2.begin(), head2.end(), p2.begin()));
  const size_t t = 30;
  EXPECT_EQ(U32(p2, t), 0u);          // image status
  EXPECT_EQ(p2[t + 4], 0);            // subchannel
  EXPECT_EQ(U16(p2, t + 6), 1);       // image id
  EXPECT_EQ(U32(p2, t + 12), 1007u);  // time stamp
  for (int i = 0; i < 4; ++i) EXPECT_EQ(U32(p2, t + 16 + 4 * i), 0xFFFF0000u);
  EXPECT_TRUE(host->Receive(50).empty()) << "one image asked for";
  EXPECT_EQ(channel->ControlWords(), std::vector<uint32_t>{1});
}

TEST(EmuDataPattern, FillPatternWritesEveryBytesPatternAcrossLines) {
  Bytes filled(3 * 1024 + 300, 0xEE);
  nvi::EmuDataChannel::FillPattern(77, filled.data(), static_cast<uint32_t>(filled.size()) - 1);
  for (uint32_t i = 0; i + 1 < filled.size(); ++i)
    ASSERT_EQ(filled[i], nvi::EmuDataChannel::PatternByte(77, i)) << "byte " << i;
  EXPECT_EQ(filled.back(), 0xEE) << "nothing beyond the size";
}

// Images of 8 MiB and more are built ahead, while the one before goes out:
// each still carries its own id and content (read back through resend
// requests from the images kept, after all three were sent).
TEST_F(EmuDataTest, ImagesBuiltAheadCarryTheirOwnIdsAndContent) {
  constexpr uint32_t kSize = (9u << 20) + 100, kPayload = 16000;
  constexpr uint16_t kLast = kSize / kPayload;  // the trailer fits behind the last 100 + 9437184 % 16000 bytes
  Start("127.0.20.13", kSize, kPayload);
  Bytes three = kOneImage;
  three[10] = 3;
  host->Send(three);
  ASSERT_TRUE(channel->WaitForImages(3, 20000));
  while (!host->Receive(50).empty()) {
  }
  for (uint32_t id = 1; id <= 3; ++id) {
    for (uint16_t packet : {uint16_t{0}, uint16_t{300}, kLast}) {
      const uint32_t address = id + packet * kPayload;
      host->Send({0x09, 0x01, 0x07, 0x00, 0x00, 0x00, 0x1D, 0x00, static_cast<uint8_t>(packet),
                  static_cast<uint8_t>(packet >> 8), static_cast<uint8_t>(id), 0x00, 0x00, 0x00,
                  static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8),
                  static_cast<uint8_t>(address >> 16), static_cast<uint8_t>(address >> 24)});
      const Bytes p = host->Receive(2000);
      ASSERT_GT(p.size(), 10u + 32) << "image " << id << " packet " << packet;
      EXPECT_EQ(U16(p, 2), packet);
      EXPECT_EQ(U32(p, 6), id);
      EXPECT_EQ(p[10], nvi::EmuDataChannel::PatternByte(id, packet * kPayload));
      EXPECT_EQ(p[10 + 1500], nvi::EmuDataChannel::PatternByte(id, packet * kPayload + 1500));
      if (packet == kLast) {
        EXPECT_EQ(U16(p, p.size() - 32 + 6), id) << "the trailer's image id";
      }
    }
  }
}

TEST_F(EmuDataTest, AnImageCountsAsSentOnceItsLastPacketIsOut) {
  // 1000 bytes a second: the pause that paces a 62-byte last packet is
  // 62 ms, and the image must already count while it lasts.
  Start("127.0.20.8", 100, 40);
  channel->SetRate(1000);
  host->Send(kOneImage);
  for (int i = 0; i < 3; ++i) ASSERT_FALSE(host->Receive(2000).empty());
  EXPECT_EQ(channel->Stats().imagesSent, 1u);
  EXPECT_EQ(channel->Stats().packetsSent, 3u);
}

TEST_F(EmuDataTest, ResendRequestsAreAnsweredFromTheKeptImage) {
  Start("127.0.20.2", 100, 40);
  channel->AddFault({0, 1, nvi::EmuPacketFault::DROP});
  host->Send(kOneImage);
  Bytes p0 = host->Receive(), p2 = host->Receive();
  EXPECT_EQ(U16(p0, 2), 0);
  EXPECT_EQ(U16(p2, 2), 2) << "packet 1 was dropped";
  // Resend request for packet 1 of image 1: address 0x001D | 1 << 16,
  // image id 1, image id + 1 * 40.
  host->Send(
      {0x09, 0x01, 0x07, 0x00, 0x00, 0x00, 0x1D, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x29, 0x00, 0x00, 0x00});
  Bytes again = host->Receive();
  ASSERT_EQ(again.size(), 50u);
  EXPECT_EQ(U16(again, 2), 1);
  EXPECT_EQ(again[10], nvi::EmuDataChannel::PatternByte(1, 40));
  auto asked = channel->ResendsAsked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (std::pair<uint32_t, uint16_t>{1, 1}));
  // A packet of an image it no longer has is not answered.
  host->Send(
      {0x09, 0x01, 0x08, 0x00, 0x00, 0x00, 0x1D, 0x00, 0x01, 0x00, 0x09, 0x00, 0x00, 0x00, 0x31, 0x00, 0x00, 0x00});
  EXPECT_TRUE(host->Receive(50).empty());
  EXPECT_EQ(channel->Stats().resendsUnknown, 1u);
}

TEST_F(EmuDataTest, ScriptedFaults) {
  Start("127.0.20.3", 100, 40);
  channel->AddFault({0, 0, nvi::EmuPacketFault::ERROR_FLAG});
  channel->AddFault({0, 2, nvi::EmuPacketFault::BAD_TRAILER});
  channel->AddFault({1, 2, nvi::EmuPacketFault::TRAILER_STATUS, 0x11});
  channel->AddFault({1, 1, nvi::EmuPacketFault::WRONG_RESEND, 7});
  host->Send({0x09, 0x01, 0x05, 0x00, 0x04, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00});  // two images
  std::vector<Bytes> got;
  for (int i = 0; i < 6; ++i) got.push_back(host->Receive());
  EXPECT_EQ(got[0][1], 0x01) << "device error flag";
  EXPECT_EQ(U32(got[2], 30 + 16), 0xFFFF0001u) << "bad marker";
  EXPECT_EQ(U32(got[5], 30), 0x11u) << "error bits in the status";
  EXPECT_EQ(U32(got[3], 6), 2u) << "the second image has id 2";
  host->Send(
      {0x09, 0x01, 0x07, 0x00, 0x00, 0x00, 0x1D, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x00});
  Bytes wrong = host->Receive();
  ASSERT_FALSE(wrong.empty());
  EXPECT_EQ(U16(wrong, 2), 7) << "resent with a wrong packet number";
}

TEST_F(EmuDataTest, SeededFaultsAreRepeatable) {
  Start("127.0.20.4", 40 * 200, 40);
  nvi::EmuStreamFaults faults;
  faults.seed = 42;
  faults.dropRate = 0.05;
  faults.duplicateRate = 0.05;
  faults.reorderRate = 0.05;
  channel->SetFaults(faults);
  host->Send(kOneImage);
  std::vector<uint16_t> first;
  for (Bytes b = host->Receive(200); !b.empty(); b = host->Receive(50)) first.push_back(U16(b, 2));
  EXPECT_LT(first.size(), 210u);
  EXPECT_GT(first.size(), 180u);
  bool outOfOrder = false;
  for (size_t i = 1; i < first.size(); ++i) outOfOrder |= first[i] < first[i - 1];
  EXPECT_TRUE(outOfOrder);
  // The same seed gives the same packets.
  channel->SetFaults(faults);
  host->Send(kOneImage);
  std::vector<uint16_t> second;
  for (Bytes b = host->Receive(200); !b.empty(); b = host->Receive(50)) second.push_back(U16(b, 2));
  EXPECT_EQ(first, second);
}

TEST_F(EmuDataTest, ContinuousRunStopsOnTheStopWord) {
  Start("127.0.20.5", 400, 200);
  channel->SetRate(2e6);
  host->Send({0x09, 0x01, 0x05, 0x00, 0x04, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80});
  ASSERT_TRUE(channel->WaitForImages(5, 2000));
  host->Send({0x09, 0x01, 0x06, 0x00, 0x04, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
  EXPECT_TRUE(channel->WaitIdle(1000));
  uint64_t sent = channel->Stats().imagesSent;
  usleep(50000);
  EXPECT_LE(channel->Stats().imagesSent, sent + 1);
}

// The pacing schedule at 1 byte per microsecond, step by step: a sender on
// time waits for each packet's due time; one that fell behind catches up by
// at most 2 ms of the schedule, so that after a long stall it never sends
// faster than the rate for longer than that.
TEST(EmuPacerTest, CatchesUpAtMostTwoMillisecondsAfterAStall) {
  using us = std::chrono::microseconds;
  const auto t0 = nvi::EmuPacer::Clock::time_point{} + std::chrono::seconds(1);
  struct Step {
    int64_t now;  // when the packet has been sent
    uint64_t bytes;
    int64_t due;  // when the schedule lets the next one go
  };
  const Step steps[] = {
      {0, 1000, 1000},                             // on time: wait 1 ms
      {1500, 1000, 2000},                          // still ahead of the schedule
      {4500, 1000, 3000},                          // 1.5 ms behind: all of it caught up
      {54000, 1000, 52000},                        // 50 ms behind: 2 ms caught up, 48 ms lost
      {54000, 1000, 53000},                        // the burst after the stall ...
      {54000, 1000, 54000}, {54000, 1000, 55000},  // ... ends after 2 ms of the schedule
      {55000, 1000, 56000},                        // and the rate holds again
  };
  nvi::EmuPacer pacer;
  pacer.Restart(t0);
  for (const Step& s : steps) {
    const auto due = pacer.Sent(s.bytes, 1e6, t0 + us(s.now));
    EXPECT_EQ(std::chrono::duration_cast<us>(due - t0).count(), s.due) << "sent at " << s.now << " us";
  }
}

}  // namespace

TEST_F(EmuDataTest, ASilentChannelLogsItsControlWordsAndSendsNothing) {
  Start("127.0.20.9", 100, 40);
  channel->SetSilent(true);
  host->Send(kOneImage);
  ASSERT_TRUE(channel->WaitForControlWords(1, 1000));
  EXPECT_TRUE(host->Receive(150).empty());
  EXPECT_EQ(channel->Stats().imagesSent, 0u);
  channel->SetSilent(false);
  host->Send(kOneImage);
  const Bytes p0 = host->Receive();
  ASSERT_EQ(p0.size(), 50u);
  EXPECT_EQ(U16(p0, 6), 2) << "the silent image used id 1";
}

// A source without a frame (an idle camera): the image asked for is not sent
// and is asked of the source again; the first frame the source has goes out
// as that image, under the id it would have had.
TEST_F(EmuDataTest, AnImageWaitsForTheSourcesFirstFrame) {
  Start("127.0.20.12", 100, 40);
  std::mutex mutex;
  std::condition_variable asked;
  int calls = 0;
  std::atomic<bool> ready{false};
  channel->SetImageSource([&](uint32_t, uint8_t* data, uint32_t size) {
    {
      std::lock_guard<std::mutex> hold(mutex);
      ++calls;
    }
    asked.notify_all();
    if (!ready) return false;
    for (uint32_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(200 + i % 7);
    return true;
  });
  host->Send(kOneImage);
  {
    std::unique_lock<std::mutex> hold(mutex);
    ASSERT_TRUE(asked.wait_for(hold, std::chrono::seconds(10), [&] { return calls >= 3; }));
  }
  EXPECT_TRUE(host->Receive(0).empty()) << "no frame, no packet";
  EXPECT_EQ(channel->Stats().imagesSent, 0u);
  ready = true;
  const Bytes p0 = host->Receive(5000);
  ASSERT_EQ(p0.size(), 50u);
  EXPECT_EQ(U32(p0, 6), 1u) << "the id of the image asked for";
  EXPECT_EQ(p0[10], 200);
  EXPECT_EQ(p0[17], 200);
  ASSERT_EQ(host->Receive().size(), 50u);
  ASSERT_EQ(host->Receive().size(), 62u);
  EXPECT_TRUE(host->Receive(50).empty()) << "one image asked for";
}

// Recording into the interface's memory: images kept while the recording word
// is in force, none sent; played back in order with their recorded ids.
TEST_F(EmuDataTest, ARecordingKeepsItsImagesAndPlaysThemBackInOrder) {
  Start("127.0.20.10", 100, 200);
  channel->SetRate(100 * 200.0);  // 200 images a second
  channel->SetRecordingCapacity(5);
  // Playing back an empty recording sends nothing.
  host->Send({0x09, 0x01, 0x05, 0x00, 0x04, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x02, 0x20, 0x00, 0x00});
  EXPECT_TRUE(host->Receive(150).empty());
  EXPECT_TRUE(channel->WaitIdle(1000));
  // Start recording: 0x80009000 (continuous, flush, recording).
  host->Send({0x09, 0x01, 0x06, 0x00, 0x04, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x00, 0x90, 0x00, 0x80});
  ASSERT_TRUE(channel->WaitForControlWords(2, 1000));
  const auto start = std::chrono::steady_clock::now();
  while (channel->RecordedIds().size() < 5 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    usleep(5000);
  }
  EXPECT_TRUE(channel->IsRecording());
  EXPECT_TRUE(host->Receive(50).empty()) << "a recording sends nothing";
  // Stop recording: 0x1000. The memory holds the last five images.
  host->Send({0x09, 0x01, 0x07, 0x00, 0x04, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00});
  ASSERT_TRUE(channel->WaitForControlWords(3, 1000));
  usleep(30000);
  EXPECT_FALSE(channel->IsRecording());
  const std::vector<uint32_t> recorded = channel->RecordedIds();
  ASSERT_EQ(recorded.size(), 5u);
  for (size_t i = 1; i < recorded.size(); ++i) EXPECT_EQ(recorded[i], recorded[i - 1] + 1);
  EXPECT_GT(recorded.front(), 1u) << "the oldest were dropped";
  // Two images from the recording (0x2002): the first two recorded ids.
  host->Send({0x09, 0x01, 0x08, 0x00, 0x04, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x02, 0x20, 0x00, 0x00});
  const Bytes first = host->Receive();
  const Bytes second = host->Receive();
  ASSERT_EQ(first.size(), 10u + 100 + 32);
  ASSERT_EQ(second.size(), 10u + 100 + 32);
  EXPECT_EQ(U16(first, 6), recorded[0]);
  EXPECT_EQ(U16(second, 6), recorded[1]);
  EXPECT_EQ(first[10], nvi::EmuDataChannel::PatternByte(recorded[0], 0));
  EXPECT_TRUE(host->Receive(100).empty());
  // Ten more: the rest of the recording, then the run ends; the next run
  // starts from the first image again.
  host->Send({0x09, 0x01, 0x09, 0x00, 0x04, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x0A, 0x20, 0x00, 0x00});
  for (size_t i = 2; i < 5; ++i) EXPECT_EQ(U16(host->Receive(), 6), recorded[i]);
  EXPECT_TRUE(host->Receive(100).empty());
  EXPECT_TRUE(channel->WaitIdle(1000));
  host->Send({0x09, 0x01, 0x0A, 0x00, 0x04, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x01, 0x20, 0x00, 0x00});
  EXPECT_EQ(U16(host->Receive(), 6), recorded[0]);
}

// The interface's line capture: each image row is the start of its own
// camera line (at the window's left offset and from its top line); the
// rest of a longer camera line is lost, not carried into the next row; a
// camera line or frame too short leaves zeros. The window comes from the
// geometry registers: 0x10 width and left, 0x14 height and top (pixels of
// size / (width x height) bytes).
TEST(EmuDataWindow, EachRowIsTheStartOfItsOwnCameraLine) {
  // Three camera lines of 8 bytes: line n holds 10n .. 10n + 7.
  std::vector<uint8_t> camera;
  for (uint8_t line = 0; line < 3; ++line)
    for (uint8_t x = 0; x < 8; ++x) camera.push_back(static_cast<uint8_t>(10 * line + x));
  struct Case {
    nvi::EmuDataChannel::Window window;
    uint32_t cameraLine;
    std::vector<uint8_t> image;
  } cases[] = {
      {{4, 3, 0, 0}, 8, {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23}},
      {{4, 2, 2, 1}, 8, {12, 13, 14, 15, 22, 23, 24, 25}},
      {{4, 3, 6, 0}, 8, {6, 7, 0, 0, 16, 17, 0, 0, 26, 27, 0, 0}},
      {{4, 3, 0, 2}, 8, {20, 21, 22, 23, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> image(c.image.size(), 0xEE);
    nvi::EmuDataChannel::TakeWindow(camera, c.cameraLine, c.window, image.data(), static_cast<uint32_t>(image.size()));
    EXPECT_EQ(image, c.image) << c.window.left << ", " << c.window.top;
  }
  nvi::EmuOptions options;
  options.address = "127.0.151.77";
  nvi::EmuDevice device(options);
  nvi::EmuDataChannel channel(device);
  device.PokeRegister(0x10, 640 | 32u << 16);
  device.PokeRegister(0x14, 480 | 2u << 16);
  const nvi::EmuDataChannel::Window window = channel.ImageWindow(640 * 480);
  EXPECT_EQ(window.lineBytes, 640u);
  EXPECT_EQ(window.lines, 480u);
  EXPECT_EQ(window.left, 32u);
  EXPECT_EQ(window.top, 2u);
  EXPECT_EQ(channel.ImageWindow(2 * 640 * 480).lineBytes, 1280u) << "two bytes a pixel";
  EXPECT_EQ(channel.ImageWindow(640 * 480 + 1).lineBytes, 0u) << "no such image";
}
