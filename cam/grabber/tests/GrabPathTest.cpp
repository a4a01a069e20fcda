// The acquisition requests, the grab core and the grabbing thread against
// the emulated interface streaming synthetic images.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DriverSharedMemory.h"
#include "EmuData.h"
#include "EmulatedInterface.h"
#include "QvErrorInfo.h"
#include "QvGrabber.h"
#include "QvImageBuffer.h"
#include "QvResultCode.h"
#include "QvResultEvent.h"
#include "QvSimpleBuffer.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr uint16_t kWidth = 256;
constexpr uint16_t kHeight = 64;
constexpr uint32_t kImageSize = kWidth * kHeight;  // grey 8
constexpr uint32_t kGrey8 = 0x10001;

bool MatchesPattern(const uint8_t* image, uint32_t size, uint32_t id) {
  for (uint32_t i = 0; i < size; ++i) {
    if (image[i] != nvi::EmuDataChannel::PatternByte(id, i)) return false;
  }
  return true;
}

struct GrabPath : EmulatedInterface {
  // The emulated interface with its data channel, and a grabber connected to
  // it with its settings written (so that the interface streams kImageSize).
  void Connect(const char* address, uint32_t connectFlags = QvGrabber::FLAG_REUSE_SETTINGS,
               uint32_t firstPacketTimeout = 1000, uint32_t requestTimeout = 10000) {
    Start(address);
    channel = std::make_unique<nvi::EmuDataChannel>(*emulator);
    std::string error;
    ASSERT_TRUE(channel->Start(&error)) << error;
    // Paced, so that the socket never overflows: 1000 images a second.
    channel->SetRate(kImageSize * 1000.0);
    grabber.SetSizeX(kWidth);
    grabber.SetSizeY(kHeight);
    QvConfig config = Config(address);
    config.SetFirstPacketTimeOut(firstPacketTimeout);
    // Generous, so that a loaded machine's pauses time nothing out.
    config.SetPacketTimeOut(1000);
    config.SetRequestTimeOut(requestTimeout);
    ASSERT_EQ(grabber.Connect(config, connectFlags), 0u) << Message(grabber);
  }
  // An image buffer that outlives the grabber's threads.
  QvImageBuffer& MakeBuffer(unsigned int width = kWidth, unsigned int height = kHeight) {
    imageBuffer = std::make_unique<QvImageBuffer>(width, height, kGrey8);
    return *imageBuffer;
  }
  void TearDown() override {
    grabberOwner.reset();
    imageBuffer.reset();
    channel.reset();
    EmulatedInterface::TearDown();
  }
  std::vector<uint32_t> Words() const { return channel->ControlWords(); }
  // The stop request is the last word to arrive (it may still be on its way).
  bool WaitForStopWord() const {
    const auto guard = Clock::now() + 60s;  // against a hang only
    while (Clock::now() < guard) {
      const std::vector<uint32_t> words = Words();
      if (!words.empty() && words.back() == 0) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
  // Reads `count` images from the buffer, each matching the pattern of its
  // id; `failures` failed images are let pass on the way.
  void ReadImages(QvImageBuffer& buffer, int count, int failures = 0) {
    for (int i = 0; i < count; ++i) {
      void* data = nullptr;
      uint32_t size = 0;
      const uint32_t r = buffer.LockForRead(&data, &size, 0);
      if (r != 0 && failures-- > 0) {
        --i;
        continue;
      }
      ASSERT_EQ(r, 0u) << Message(buffer);
      EXPECT_EQ(size, kImageSize);
      EXPECT_TRUE(MatchesPattern(static_cast<uint8_t*>(data), size, buffer.GetReadImageID()))
          << "image " << buffer.GetReadImageID();
      buffer.SignalReadEnd();
    }
  }

  const QvChannel zero{0, ""};
  std::unique_ptr<QvGrabber> grabberOwner = std::make_unique<QvGrabber>();
  QvGrabber& grabber = *grabberOwner;
  std::unique_ptr<nvi::EmuDataChannel> channel;
  std::unique_ptr<QvImageBuffer> imageBuffer;
};

TEST_F(GrabPath, TheTriggerRequestHasTheHandWrittenBytes) {
  Connect("127.0.105.1");
  const uint16_t before = grabber.GetDevice().GetNextRequestID();
  ASSERT_EQ(grabber.Trigger(zero, 0, 1), 0u) << Message(grabber);
  ASSERT_TRUE(emulator->WaitForReceived(nvi::kDataPortBase, 1, 1000));
  const uint16_t id = static_cast<uint16_t>(before + 1);
  const Bytes expected = {0x09,
                          0x01,
                          static_cast<uint8_t>(id),
                          static_cast<uint8_t>(id >> 8),
                          0x04,
                          0x00,
                          0x1C,
                          0x00,
                          0x00,
                          0x00,
                          0x01,
                          0x80,
                          0x00,
                          0x40};
  EXPECT_EQ(emulator->Received(nvi::kDataPortBase).at(0).bytes, expected);
}

TEST_F(GrabPath, EverySenderBuildsItsWord) {
  Connect("127.0.105.2");
  EXPECT_EQ(grabber.Trigger(zero, 0, 0), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(grabber), "Trigger quantity must be between 1 and 255.");
  ASSERT_EQ(grabber.Trigger(zero, QvGrabber::FLAG_NO_FLUSH, 1), 0u);
  ASSERT_EQ(grabber.Trigger(zero, QvGrabber::FLAG_GRAB_RECORDING, 1), 0u);
  ASSERT_TRUE(channel->WaitForControlWords(2, 1000));
  // The second plays back the interface's recording, which is empty: only
  // the first brings an image.
  ASSERT_TRUE(channel->WaitForImages(1, 1000));
  ASSERT_TRUE(channel->WaitIdle(1000));
  const uint64_t sent = channel->Stats().imagesSent;
  ASSERT_EQ(grabber.StartRecording(zero, QvGrabber::FLAG_GRAB_RECORDING), 0u);
  EXPECT_TRUE(grabber.IsRecording(zero));
  ASSERT_TRUE(channel->WaitForControlWords(3, 1000));
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(channel->IsStreaming()) << "a recording word starts no stream";
  EXPECT_EQ(channel->Stats().imagesSent, sent);
  EXPECT_EQ(grabber.StartRecording(zero, 0), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(Message(grabber), "Recording is already started!");
  ASSERT_EQ(grabber.StopRecording(zero), 0u);
  EXPECT_FALSE(grabber.IsRecording(zero));
  EXPECT_EQ(grabber.StopRecording(zero), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(Message(grabber), "Recording is not started!");
  ASSERT_EQ(grabber.SetFrameSkip(3, zero), 0u);
  ASSERT_EQ(grabber.StartContinuous(zero, true, 0), 0u);
  ASSERT_EQ(grabber.StopContinuous(zero), 0u);
  ASSERT_EQ(grabber.SetFrameSkip(0, zero), 0u);
  // HpxGBit's single grab.
  std::vector<uint8_t> image(kImageSize);
  QvResultEvent done(false, false);
  ASSERT_EQ(grabber.Grab(zero, image.data(), kImageSize, &done, nullptr, QvGrabber::FLAG_NO_WAIT), 0u);
  EXPECT_EQ(done.WaitUntilSignaled(3000), 0u);
  ASSERT_TRUE(channel->WaitForControlWords(7, 1000));
  EXPECT_EQ(Words(), (std::vector<uint32_t>{0x40000001, 0x40002001, 0x80009000, 0x1000, 0xC0038000, 0, 0x00008001}));
}

// The channel's frame skip (bits 16-27, every bit of its 12 used) and its
// GPIO trigger (bit 28) on the wire, as the bytes of the requests: a trigger
// of 2 images (flush, pipe count 2) and a recording (no pipe count).
TEST_F(GrabPath, TheFrameSkipAndTheGpioTriggerOnTheWire) {
  Connect("127.0.105.16");
  ASSERT_EQ(grabber.SetFrameSkip(0xA5C, zero), 0u);
  ASSERT_EQ(grabber.SetGPIOTrigger(true, zero), 0u);
  ASSERT_EQ(grabber.Trigger(zero, 0, 2), 0u);
  ASSERT_EQ(grabber.SetFrameSkip(4095, zero), 0u);
  ASSERT_EQ(grabber.SetGPIOTrigger(false, zero), 0u);
  ASSERT_EQ(grabber.Trigger(zero, 0, 1), 0u);
  ASSERT_EQ(grabber.SetFrameSkip(0xA5C, zero), 0u);
  ASSERT_EQ(grabber.SetGPIOTrigger(true, zero), 0u);
  ASSERT_EQ(grabber.StartRecording(zero, 0), 0u);
  ASSERT_TRUE(emulator->WaitForReceived(nvi::kDataPortBase, 3, 1000));
  const auto received = emulator->Received(nvi::kDataPortBase);
  ASSERT_GE(received.size(), 3u);
  // 0x02 | 0x8000 | 0xA5C << 16 | 1 << 28 | 2 << 29 = 0x5A5C8002
  // 0x01 | 0x8000 | 0xFFF << 16 | 2 << 29 = 0x4FFF8001
  // 0x80001000 | 0x8000 | 0xA5C << 16 | 1 << 28 = 0x9A5C9000
  const Bytes words[] = {{0x02, 0x80, 0x5C, 0x5A}, {0x01, 0x80, 0xFF, 0x4F}, {0x00, 0x90, 0x5C, 0x9A}};
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(received[i].bytes.size(), 14u);
    EXPECT_EQ(Bytes(received[i].bytes.begin() + 10, received[i].bytes.end()), words[i]) << "request " << i;
  }
}

TEST_F(GrabPath, AMulticastSlaveSendsNothing) {
  Start("127.0.105.3");
  emulator->SetResetFlag(false);
  channel = std::make_unique<nvi::EmuDataChannel>(*emulator);
  ASSERT_TRUE(channel->Start());
  ASSERT_EQ(grabber.Connect(SlaveConfig("127.0.105.3"), QvDevice::FLAG_MULTICAST_NO_DATA), 0u);
  EXPECT_EQ(grabber.Trigger(zero, 0, 1), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(Message(grabber), "Cannot trigger grabber in multicast slave mode");
  EXPECT_EQ(grabber.StartRecording(zero, 0), 0u);
  EXPECT_FALSE(grabber.IsRecording(zero));
  EXPECT_EQ(grabber.StartContinuous(zero, true, 0), 0u);
  EXPECT_EQ(grabber.StopContinuous(zero), 0u);
  std::vector<uint8_t> image(100);
  QvResultEvent done(false, false);
  ASSERT_EQ(grabber.Grab(zero, image.data(), 100, &done, nullptr, QvGrabber::FLAG_NO_WAIT), 0u);
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(emulator->Received(nvi::kDataPortBase).empty());
  EXPECT_EQ(grabber.GetDevice().AbortReceiveData(zero), 0u);
}

TEST_F(GrabPath, TheCoreRefusesBadArgumentsWithTheEventReset) {
  Connect("127.0.105.4");
  std::vector<uint8_t> image(kImageSize);
  QvResultEvent done(false, false);
  struct Case {
    uint8_t* buffer;
    uint32_t size;
    QvResultEvent* event;
    const char* message;
  };
  const Case cases[] = {
      {image.data(), 0, &done, "Buffer must be larger that 0 bytes!"},
      {nullptr, kImageSize, &done, "Buffer cannot be NULL!"},
      {image.data(), kImageSize, nullptr, "Event cannot be NULL!"},
  };
  for (const Case& c : cases) {
    done.Signal(0);
    EXPECT_EQ(grabber.Grab(zero, c.buffer, c.size, c.event, nullptr, 0), QV_RESULT_INVALID_ARGUMENT) << c.message;
    EXPECT_EQ(Message(grabber), c.message);
    if (c.event) {
      EXPECT_EQ(done.GetResult(), QV_RESULT_INTERNAL_ERROR) << "reset first";
      EXPECT_FALSE(done.IsSignaled());
    }
  }
  EXPECT_EQ(grabber.Grab(QvChannel(1, ""), image.data(), kImageSize, &done, nullptr, 0), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(grabber), "Invalid channel");
  std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(emulator->Received(nvi::kDataPortBase).empty());
}

TEST_F(GrabPath, WithoutWaitingTheEventCarriesTheOutcome) {
  Connect("127.0.105.5", QvGrabber::FLAG_REUSE_SETTINGS, 100);
  channel->SetRate(kImageSize / 0.3);  // one image takes 300 ms
  std::vector<uint8_t> image(kImageSize);
  QvResultEvent done(false, false);
  DriverSharedMemory record{};
  ASSERT_EQ(grabber.Grab(zero, image.data(), kImageSize, &done, &record, QvGrabber::FLAG_NO_WAIT), 0u);
  EXPECT_FALSE(done.IsSignaled()) << "returned before the image";
  ASSERT_EQ(done.WaitUntilSignaled(3000), 0u);
  EXPECT_TRUE(MatchesPattern(image.data(), kImageSize, record.imageId));
  // A withheld image: the reception's first-packet time-out.
  channel->SetRate(kImageSize * 1000.0);
  channel->WithholdImages(1, 1);
  ASSERT_EQ(grabber.Grab(zero, image.data(), kImageSize, &done, &record, QvGrabber::FLAG_NO_WAIT), 0u);
  EXPECT_EQ(done.WaitUntilSignaled(3000), QV_RESULT_TIMEOUT);
  // Waiting in the grab: the failure is the grab's, counted once.
  const uint32_t bad = grabber.GetPerformanceMonitor(zero).GetBadImageCount();
  channel->WithholdImages(2, 1);
  EXPECT_EQ(grabber.Grab(zero, image.data(), kImageSize, &done, &record, 0), QV_RESULT_TIMEOUT);
  EXPECT_EQ(Message(grabber), "Error while grabbing image");
  EXPECT_EQ(grabber.GetPerformanceMonitor(zero).GetBadImageCount(), bad + 1);
  // The simple-buffer form.
  QvSimpleBuffer simple(image.data(), kImageSize, 1);
  ASSERT_EQ(grabber.Grab(zero, simple, 0), 0u) << Message(grabber);
  EXPECT_TRUE(MatchesPattern(image.data(), kImageSize, simple.GetSharedMemory().GetImageID()));
}

TEST_F(GrabPath, AFailedFlushSignalsTheEventWithItsCode) {
  Connect("127.0.105.6");
  ASSERT_EQ(grabber.Disconnect(), 0u);
  // Commands only, with the channel of the earlier connection.
  ASSERT_EQ(grabber.Connect(Config("127.0.105.6"), QvDevice::FLAG_COMMAND_ONLY), 0u) << Message(grabber);
  std::vector<uint8_t> image(kImageSize);
  QvResultEvent done(false, false);
  EXPECT_EQ(grabber.Grab(zero, image.data(), kImageSize, &done, nullptr, QvGrabber::FLAG_NO_WAIT),
            QV_RESULT_STATE_ERROR);
  EXPECT_EQ(Message(grabber), "This mode does not support data operation");
  EXPECT_EQ(done.WaitUntilSignaled(0), QV_RESULT_STATE_ERROR);
}

// No data channel on the emulated interface: a datagram to its data port
// comes back as "port unreachable", and the data link's next send fails.
struct UnreachableDataPort : GrabPath {
  void Connect(const char* address) {
    Start(address);
    QvConfig config = Config(address);
    config.SetFirstPacketTimeOut(100);
    ASSERT_EQ(device->Connect(config, 0), 0u);
    subject = Grabber();
  }
  // A grabber on the device whose resets write kImageSize images.
  std::unique_ptr<QvGrabber> Grabber() {
    auto g = std::make_unique<QvGrabber>(*device);
    g->SetSizeX(kWidth);
    g->SetSizeY(kHeight);
    g->SetUndefinedSizeX(false);
    g->SetUndefinedSizeY(false);
    return g;
  }
  void TearDown() override {
    subject.reset();
    other.reset();
    GrabPath::TearDown();
    device.reset();
  }
  // Leaves exactly one such report waiting on the data link's socket, with
  // no reception armed (a send fails while one waits, and takes it).
  void PrepareFailingSend() {
    device->AbortReceiveData(zero);
    for (int i = 0; i < 2; ++i) {
      std::this_thread::sleep_for(20ms);
      if (device->SendData(zero, "x", 1) == QV_RESULT_OK) break;
    }
    std::this_thread::sleep_for(20ms);
  }
  // Grabs until the control word cannot be sent (the reception thread may
  // take the report first, and the word then goes out).
  uint32_t GrabWithFailingSend(QvResultEvent& done, bool continuous) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (continuous) {
        subject->StopContinuous(zero);
        subject->StartContinuous(zero);
      }
      PrepareFailingSend();
      const uint32_t r = subject->Grab(zero, image.data(), kImageSize, &done, nullptr, QvGrabber::FLAG_NO_WAIT);
      if (r != QV_RESULT_OK) return r;
    }
    ADD_FAILURE() << "no send failed in 100 tries";
    return QV_RESULT_OK;
  }
  std::unique_ptr<QvDevice> device = std::make_unique<QvDevice>();
  std::unique_ptr<QvGrabber> subject;
  std::unique_ptr<QvGrabber> other;
  std::vector<uint8_t> image = std::vector<uint8_t>(kImageSize);
};

TEST_F(UnreachableDataPort, AControlWordThatCannotBeSentSignalsTheEventOnce) {
  Connect("127.0.105.7");
  QvResultEvent done(false, false);
  const uint32_t r = GrabWithFailingSend(done, false);
  ASSERT_NE(r, 0u);
  EXPECT_EQ(done.WaitUntilSignaled(0), r) << "signalled with the failure";
  // No reception is left behind to signal it again at its time-out.
  EXPECT_EQ(done.WaitUntilSignaled(400), QV_RESULT_TIMEOUT);
  EXPECT_EQ(done.GetResult(), r);
}

TEST_F(UnreachableDataPort, AFailedContinuousArmingIsNotTakenForASentRequest) {
  Connect("127.0.105.14");
  // A second grabber on the device takes its reset callback: the reset after
  // the failed send does not clear the first one's channel state.
  other = Grabber();
  QvResultEvent done(false, false);
  ASSERT_NE(GrabWithFailingSend(done, true), 0u);
  // The data port opens: the next grab must arm the channel with its word.
  channel = std::make_unique<nvi::EmuDataChannel>(*emulator);
  ASSERT_TRUE(channel->Start());
  channel->SetRate(kImageSize * 1000.0);
  ASSERT_EQ(subject->Grab(zero, image.data(), kImageSize, &done, nullptr, QvGrabber::FLAG_NO_WAIT), 0u);
  EXPECT_TRUE(channel->WaitForControlWords(1, 1000)) << "the grab waits for images never asked for";
  EXPECT_EQ(done.WaitUntilSignaled(3000), 0u);
}

TEST_F(GrabPath, TheGrabbingThreadFillsTheBufferFromOneContinuousWord) {
  Connect("127.0.105.8");
  QvImageBuffer& buffer = MakeBuffer();
  ASSERT_EQ(grabber.StartGrabbing(zero, buffer), 0u) << Message(grabber);
  EXPECT_TRUE(grabber.IsStarted(zero));
  ReadImages(buffer, 20);
  EXPECT_EQ(Words(), (std::vector<uint32_t>{0xC0008000})) << "one word, then nothing while images flow";
  std::vector<uint8_t> image(kImageSize);
  QvResultEvent done(false, false);
  // The grabbing thread's own grabs store into the grabber's error record
  // too (each begins by clearing it): a refusal's message is read back from
  // a call after which the thread did not get in first.
  auto refused = [&](uint32_t code, const std::string& expected, const std::function<uint32_t()>& call) {
    std::string message;
    for (int i = 0; i < 1000 && message != expected; ++i) {
      EXPECT_EQ(call(), code);
      message = Message(grabber);
    }
    EXPECT_EQ(message, expected);
  };
  refused(QV_RESULT_THREAD_ERROR, "Cannot call Grab while worker thread is running",
          [&] { return grabber.Grab(zero, image.data(), kImageSize, &done, nullptr, 0); });
  EXPECT_EQ(grabber.Grab(zero, buffer, 0), QV_RESULT_THREAD_ERROR);
  EXPECT_EQ(grabber.Trigger(zero, 0, 1), QV_RESULT_THREAD_ERROR);
  refused(QV_RESULT_STATE_ERROR, "Cannot record while an acquisition is running!",
          [&] { return grabber.StartRecording(zero, 0); });
  refused(QV_RESULT_STATE_ERROR, "The acquisition is running", [&] { return grabber.StartGrabbing(zero, buffer); });
  ASSERT_EQ(grabber.StopGrabbing(zero), 0u);
  EXPECT_TRUE(grabber.IsStopped(zero));
  EXPECT_EQ(grabber.StopGrabbing(zero), QV_RESULT_STATE_ERROR);
  EXPECT_EQ(Message(grabber), "The acquisition is already stopped");
  EXPECT_TRUE(grabber.IsStopped(QvChannel(5, "")));
  EXPECT_EQ(Message(grabber), "Invalid channel");
  EXPECT_TRUE(WaitForStopWord());
  // A second start works on the same channel.
  ASSERT_EQ(grabber.StartGrabbing(zero, buffer), 0u) << Message(grabber);
  ReadImages(buffer, 3);
}

// The performance monitor says which way the images come in: the packet
// ring where the process may open one, else the UDP socket.
TEST_F(GrabPath, ThePerformanceMonitorSaysWhichWayTheImagesComeIn) {
  const int probe = ::socket(AF_PACKET, SOCK_RAW, 0);
  const bool ring = probe >= 0;
  if (ring) ::close(probe);
  Connect("127.0.105.17");
  EXPECT_EQ(grabber.GetPerformanceMonitor(zero).GetReceptionPath(), "");
  std::vector<uint8_t> image(kImageSize);
  QvResultEvent done(false, false);
  ASSERT_EQ(grabber.Grab(zero, image.data(), kImageSize, &done, nullptr, 0), 0u) << Message(grabber);
  const std::string path = grabber.GetPerformanceMonitor(zero).GetReceptionPath();
  EXPECT_EQ(path.rfind(ring ? "Data link of channel 0: image data from the packet ring on lo"
                            : "Data link of channel 0: image data from the UDP socket",
                       0),
            0u)
      << path;
}

TEST_F(GrabPath, ForcedSingleShotsAskForOneImageEach) {
  Connect("127.0.105.9");
  ASSERT_EQ(grabber.SetForceSingleShot(true, zero), 0u);
  QvImageBuffer& buffer = MakeBuffer();
  ASSERT_EQ(grabber.StartGrabbing(zero, buffer), 0u);
  ReadImages(buffer, 5);
  ASSERT_EQ(grabber.StopGrabbing(zero), 0u);
  ASSERT_TRUE(WaitForStopWord());
  const std::vector<uint32_t> words = Words();
  ASSERT_GE(words.size(), 6u);
  EXPECT_EQ(words[0], 0x00008001u);
  for (size_t i = 1; i + 1 < words.size(); ++i) EXPECT_EQ(words[i], 0x00000001u) << i;
}

TEST_F(GrabPath, AWithheldImageRestartsTheContinuousAcquisition) {
  Connect("127.0.105.10", QvGrabber::FLAG_REUSE_SETTINGS, 100);
  channel->SetRate(kImageSize * 100.0);  // 100 images a second
  channel->WithholdImages(10, 30);       // a gap of 300 ms, past the first-packet time-out
  QvImageBuffer& buffer = MakeBuffer();
  ASSERT_EQ(grabber.StartGrabbing(zero, buffer), 0u);
  ASSERT_TRUE(channel->WaitForControlWords(3, 5000)) << "no restart";
  const std::vector<nvi::EmuControlWord> log = channel->ControlWordLog();
  EXPECT_EQ(log[0].word, 0xC0008000u);
  EXPECT_EQ(log[1].word, 0u);
  EXPECT_EQ(log[2].word, 0xC0008000u) << "armed anew, with the flush bit";
  EXPECT_GE(log[1].arrived - log[0].arrived, 200ms);
  const uint64_t sent = channel->Stats().imagesSent;
  ASSERT_TRUE(channel->WaitForImages(sent + 10, 5000));
  ReadImages(buffer, 3, 10);
}

TEST_F(GrabPath, AnInterfaceResetMakesTheNextGrabSendItsWordAgain) {
  Connect("127.0.105.11");
  std::vector<uint8_t> image(kImageSize);
  QvResultEvent done(false, false);
  ASSERT_EQ(grabber.Trigger(zero, 0, 2), 0u);
  ASSERT_EQ(grabber.Grab(zero, image.data(), kImageSize, &done, nullptr, 0), 0u) << "only receives";
  ASSERT_EQ(Words().size(), 1u);
  emulator->SetResetFlag(true);
  uint32_t value = 0;
  EXPECT_EQ(grabber.GetDevice().ReadRegisters(0x20, &value, 1, 0), QV_RESULT_DEVICE_RESET);
  ASSERT_TRUE(grabber.IsConnected());
  ASSERT_EQ(grabber.Grab(zero, image.data(), kImageSize, &done, nullptr, 0), 0u) << Message(grabber);
  EXPECT_EQ(Words(), (std::vector<uint32_t>{0x40008002, 0x00008001}));
}

// The grab waits for its image for an hour: a stop that did not end the
// wait would not return before the test's time-out.
TEST_F(GrabPath, StoppingEndsAThreadThatWaitsInsideAGrab) {
  constexpr uint32_t kAnHour = 3600 * 1000;
  Connect("127.0.105.12", QvGrabber::FLAG_REUSE_SETTINGS, kAnHour, kAnHour);
  channel->WithholdImages(0, 1000000);
  QvImageBuffer& buffer = MakeBuffer();
  ASSERT_EQ(grabber.StartGrabbing(zero, buffer), 0u);
  // Inside its grab once the interface has the request.
  ASSERT_TRUE(channel->WaitForControlWords(1, 60000));
  ASSERT_EQ(grabber.StopGrabbing(zero), 0u);
  const size_t words = channel->ControlWordLog().size();
  ASSERT_EQ(grabber.StartGrabbing(zero, buffer), 0u);
  ASSERT_TRUE(channel->WaitForControlWords(words + 1, 60000));
  ASSERT_EQ(grabber.Disconnect(), 0u);
  EXPECT_TRUE(grabber.IsStopped(zero));
  // The destructor stops a running thread as well.
  ASSERT_EQ(grabber.Connect(Config("127.0.105.12")), 0u);
  ASSERT_EQ(grabber.StartGrabbing(zero, buffer), 0u);
  grabberOwner.reset();
}

// A grabber whose grabbing thread ends at once on its own.
struct EndingGrabber : QvGrabber {
  using QvGrabber::StartContinuous;
  uint32_t StartContinuous(const QvChannel&) override {
    throw QvErrorInfo("the thread ends", QV_RESULT_UNEXPECTED_EXCEPTION, "test", 1, 0);
  }
};

TEST_F(GrabPath, AThreadThatEndedOnItsOwnIsDeletedByTheNextStart) {
  grabberOwner = std::make_unique<EndingGrabber>();
  Start("127.0.105.15");
  QvGrabber& ending = *grabberOwner;
  ASSERT_EQ(ending.Connect(Config("127.0.105.15")), 0u);
  QvImageBuffer& buffer = MakeBuffer();
  for (int start = 0; start < 2; ++start) {
    ASSERT_EQ(ending.StartGrabbing(zero, buffer), 0u) << Message(ending);
    const auto guard = Clock::now() + 60s;  // against a hang only
    while (ending.IsStarted(zero) && Clock::now() < guard) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(ending.IsStopped(zero));
    EXPECT_EQ(ending.StopGrabbing(zero), QV_RESULT_STATE_ERROR);
  }
  // The leak checker finds the first thread object if the second start
  // dropped it.
}

TEST_F(GrabPath, ASlotBelowTheImageSizeReceivesWhatFits) {
  Connect("127.0.105.13");
  // Tavrel's block-based capacity: 332 bytes for an image of 334.
  grabber.SetSizeX(334);
  grabber.SetSizeY(1);
  ASSERT_EQ(grabber.SaveConfig(), 0u);
  QvImageBuffer& buffer = MakeBuffer(332, 1);
  ASSERT_EQ(grabber.Grab(zero, buffer, 0), 0u) << Message(grabber);
  void* data = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(buffer.LockForRead(&data, &size, 0), 0u);
  EXPECT_EQ(size, 332u);
  EXPECT_TRUE(MatchesPattern(static_cast<uint8_t*>(data), 332, buffer.GetReadImageID()));
  buffer.SignalReadEnd();
}

}  // namespace
