// The command link over UDP against the emulated interface. Requests are
// compared with bytes written out by hand from the protocol's tables.

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CmdLinkUDP.h"
#include "EmuDevice.h"
#include "LinkUDP.h"
#include "QvErrorInfo.h"
#include "QvResultCode.h"
#include "testing/TestLoopbackAddress.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Thrown {
  uint32_t code = 0;
  std::string message;
};

template <typename F>
Thrown Catch(F f) {
  try {
    f();
  } catch (const QvErrorInfo& e) {
    return {e.ResultCode, e.Message};
  }
  return {};
}

struct CmdLinkUDPTest : ::testing::Test {
  // The emulator on the address named unless a run beside this one holds it
  // (127.0.12.x: used by no test).
  static std::string Own(const char* address) { return TestLoopbackAddress::Own(address, "127.0.12.", 100, 199); }
  void Start(const char* named) {
    nvi::EmuOptions options;
    options.address = Own(named);
    device = std::make_unique<nvi::EmuDevice>(options);
    std::string error;
    ASSERT_TRUE(device->Start(&error)) << error;
    link.Connect(QvAdapterID(), ("[" + options.address + "]").c_str());
    link.SetAnswerTimeout(60);
  }
  void TearDown() override { LinkUDP::ResetBroadcastRedirect(); }
  Bytes Sent(size_t i) { return device->Received(nvi::kCommandPort).at(i).bytes; }
  size_t SentCount() { return device->Received(nvi::kCommandPort).size(); }

  std::unique_ptr<nvi::EmuDevice> device;
  CmdLinkUDP link;
};

TEST_F(CmdLinkUDPTest, SilentDeviceGetsThreeSendsWithOneIdThenTimeout) {
  Start("127.0.10.30");
  device->SetSilent(true);
  uint32_t value = 0;
  Thrown t = Catch([&] { link.ReadRegisters(0x08, &value, 1, 0); });
  EXPECT_EQ(t.code, QV_RESULT_TIMEOUT);
  EXPECT_EQ(t.message, "The device does not respond");
  ASSERT_EQ(SentCount(), 3u);
  const Bytes request{0x04, 0x01, 0x01, 0x00, 0x04, 0x00, 0x08, 0x00, 0x00, 0x00};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Sent(i), request);
}

TEST_F(CmdLinkUDPTest, StaleAnswersAreDroppedButTheirFlagsCount) {
  Start("127.0.10.31");
  device->SetResetFlag(false);
  uint32_t value = 0;
  device->StaleAnswers(1);
  link.ReadRegisters(0x08, &value, 1, 0);
  EXPECT_EQ(value, 1440u);
  EXPECT_EQ(SentCount(), 1u);  // no second send

  // A late answer to an earlier request that reports an error fails this one.
  device->StaleAnswers(1, 0x01);
  Thrown t = Catch([&] { link.ReadRegisters(0x08, &value, 1, 0); });
  EXPECT_EQ(t.code, QV_RESULT_DEVICE_ERROR);
  EXPECT_EQ(t.message, "The device reported an error");
}

TEST_F(CmdLinkUDPTest, ResetFlagAndErrorFlagChecks) {
  Start("127.0.10.32");  // powered up: answers carry 0x40
  uint32_t value = 0;
  Thrown t = Catch([&] { link.ReadRegisters(0x08, &value, 1, 0); });
  EXPECT_EQ(t.code, QV_RESULT_DEVICE_RESET);
  EXPECT_EQ(t.message, "Device reset");
  link.ReadRegisters(0x08, &value, 1, REQ_FLAG_EXPECT_RESET);
  EXPECT_EQ(value, 1440u);
  device->ErrorAnswers(1);  // flags 0x41
  t = Catch([&] { link.ReadRegisters(0x08, &value, 1, REQ_FLAG_EXPECT_RESET); });
  EXPECT_EQ(t.code, QV_RESULT_DEVICE_ERROR);
  device->ErrorAnswers(1);
  t = Catch([&] { link.ReadRegisters(0x08, &value, 1, 0); });
  EXPECT_EQ(t.code, QV_RESULT_DEVICE_RESET);
}

TEST_F(CmdLinkUDPTest, EitherResetFlagBitFailsTheAnswerAndNoOtherFlagDoes) {
  Start("127.0.16.40");
  device->SetResetFlag(false);
  // The answer to "read register 0x08" with the flags of the case, written
  // out by hand: command 4, flags, the request's id, length 4, address 8,
  // the value 1440.
  std::atomic<uint8_t> flags{0};
  device->OnCommand([&](nvi::EmuPort& port, const nvi::Datagram& d, const nvi::WireHeader& h) {
    if (h.command != 4) return false;
    port.SendTo(d.from, {0x04, flags.load(), d.bytes[2], d.bytes[3], 0x04, 0x00, 0x08, 0x00, 0x00, 0x00, 0xA0, 0x05,
                         0x00, 0x00});
    return true;
  });
  struct Case {
    uint8_t flags;
    uint32_t requestFlags;
    uint32_t code;  // 0: the value is taken
  } cases[] = {
      {0x80, 0, QV_RESULT_DEVICE_RESET},                      // the second reset bit alone
      {0x40, 0, QV_RESULT_DEVICE_RESET},                      // the first
      {0xC0, 0, QV_RESULT_DEVICE_RESET},                      // both
      {0x3E, 0, 0},                                           // every other bit but the error bit
      {0x80, REQ_FLAG_EXPECT_RESET, 0},                       // a reset is expected
      {0xC0, REQ_FLAG_EXPECT_RESET, 0},                       //
      {0x81, REQ_FLAG_EXPECT_RESET, QV_RESULT_DEVICE_ERROR},  // the error bit still counts
  };
  for (const Case& c : cases) {
    flags = c.flags;
    uint32_t value = 0;
    Thrown t = Catch([&] { link.ReadRegisters(0x08, &value, 1, c.requestFlags); });
    EXPECT_EQ(t.code, c.code) << std::hex << int(c.flags);
    if (c.code == 0) {
      EXPECT_EQ(value, 1440u) << std::hex << int(c.flags);
    } else if (c.code == QV_RESULT_DEVICE_RESET) {
      EXPECT_EQ(t.message, "Device reset");
    }
  }
}

TEST_F(CmdLinkUDPTest, TwoThreadsOnOneLinkRunOneTransactionAtATime) {
  Start("127.0.16.41");
  device->SetResetFlag(false);
  device->PokeRegister(0x20, 0x11111111);
  device->PokeRegister(0x24, 0x22222222);
  link.SetAnswerTimeout(500);
  // A slow device: each answer leaves 3 ms after its request. Two exchanges
  // at once would take each other's answers and drop them as stale.
  device->OnRegisterRead([](uint32_t, uint32_t&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    return false;
  });
  std::atomic<int> wrong{0}, failed{0};
  auto reader = [&](uint32_t address, uint32_t expected) {
    for (int i = 0; i < 40; ++i) {
      uint32_t value = 0;
      if (Catch([&] { link.ReadRegisters(address, &value, 1, 0); }).code != 0)
        ++failed;
      else if (value != expected)
        ++wrong;
    }
  };
  std::thread a(reader, 0x20, 0x11111111u);
  std::thread b(reader, 0x24, 0x22222222u);
  a.join();
  b.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(wrong, 0);
  // Every request was answered at the first send.
  EXPECT_EQ(SentCount(), 80u);
}

TEST_F(CmdLinkUDPTest, AnswerSizes) {
  Start("127.0.10.33");
  device->SetResetFlag(false);
  uint32_t value = 0;
  device->ResizeAnswers(1, 5);
  Thrown t = Catch([&] { link.ReadRegisters(0x08, &value, 1, 0); });
  EXPECT_EQ(t.code, QV_RESULT_UNEXPECTED_ERROR);
  EXPECT_EQ(t.message, "Answer too small");
  device->ResizeAnswers(1, 8);
  t = Catch([&] { link.WriteRegister(0x20, 5, 0); });
  EXPECT_EQ(t.code, QV_RESULT_UNEXPECTED_ERROR);
  EXPECT_EQ(t.message, "Bad answer size");
  device->ResizeAnswers(1, 20);  // longer than awaited: cut and accepted
  link.ReadRegisters(0x08, &value, 1, 0);
  EXPECT_EQ(value, 1440u);
  // More than 8 registers, or more than 64 written, is refused before sending.
  uint32_t many[65] = {};
  EXPECT_EQ(Catch([&] { link.ReadRegisters(0x00, many, 9, 0); }).code, QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Catch([&] { link.WriteRegisters(0x00, many, 65, 0); }).code, QV_RESULT_INVALID_ARGUMENT);
}

TEST_F(CmdLinkUDPTest, WritesReadsAndTheirBytes) {
  Start("127.0.10.34");
  device->SetResetFlag(false);
  const uint32_t values[2] = {0x00C80064, 0x00090003};
  link.WriteRegisters(0x20, values, 2, 0);
  uint32_t back[2] = {};
  link.ReadRegisters(0x20, back, 2, REQ_FLAG_NO_ANSWER);  // no effect on a read
  EXPECT_EQ(back[1], 0x00090003u);
  const uint16_t words[2] = {25, 0x0102};
  link.WriteConfigs(4, words, 2, 0);
  uint16_t w[2] = {};
  link.ReadConfigs(4, w, 2, 0);
  EXPECT_EQ(w[0], 25);
  EXPECT_EQ(w[1], 0x0102);
  EXPECT_EQ(Sent(0), (Bytes{0x05, 0x01, 0x01, 0x00, 0x08, 0x00, 0x20, 0x00, 0x00, 0x00, 0x64, 0x00, 0xC8, 0x00, 0x03,
                            0x00, 0x09, 0x00}));
  EXPECT_EQ(Sent(1), (Bytes{0x04, 0x01, 0x02, 0x00, 0x08, 0x00, 0x20, 0x00, 0x00, 0x00}));
  EXPECT_EQ(Sent(2), (Bytes{0x07, 0x01, 0x03, 0x00, 0x04, 0x00, 0x04, 0x00, 0x00, 0x00, 0x19, 0x00, 0x02, 0x01}));
  EXPECT_EQ(Sent(3), (Bytes{0x06, 0x01, 0x04, 0x00, 0x04, 0x00, 0x04, 0x00, 0x00, 0x00}));
}

TEST_F(CmdLinkUDPTest, ResetSendsOnePacketAndResetDevicePreparesTheDevice) {
  Start("127.0.10.35");
  link.Reset();
  ASSERT_TRUE(device->WaitForReceived(nvi::kCommandPort, 1, 1000));
  EXPECT_EQ(SentCount(), 1u);
  EXPECT_EQ(Sent(0), (Bytes{0x05, 0x01, 0x01, 0x00, 0x04, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40}));
  EXPECT_TRUE(device->ResetFlag());

  link.SetPacketSize(8160);
  link.ResetDevice();  // flush, CFG_RESET := 1 accepting the reset answer, packet size
  ASSERT_EQ(SentCount(), 3u);
  EXPECT_EQ(Sent(1), (Bytes{0x07, 0x01, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00}));
  EXPECT_EQ(Sent(2), (Bytes{0x05, 0x01, 0x03, 0x00, 0x04, 0x00, 0x08, 0x00, 0x00, 0x00, 0xE0, 0x1F, 0x00, 0x00}));
  EXPECT_FALSE(device->ResetFlag());
  EXPECT_EQ(device->PeekRegister(0x08), 8160u);

  // The module reset is answered with flags 0.
  link.ResetModule();
  EXPECT_EQ(Sent(3), (Bytes{0x09, 0x01, 0x04, 0x00, 0x00, 0x00, 0x04, 0x20, 0x00, 0x00}));
  device->ErrorAnswers(1);
  EXPECT_EQ(Catch([&] { link.ResetModule(); }).code, QV_RESULT_DEVICE_ERROR);
}

TEST_F(CmdLinkUDPTest, TheFlushDropsWhatIsQueuedAndWaitsForLateAnswersOnlyWhileOneIsDue) {
  Start("127.0.10.38");
  device->SetResetFlag(false);
  // What the device saw last. It outlives this body: the write sent without
  // waiting at the end still reaches the device's thread after it returns.
  struct Seen {
    std::mutex mutex;
    nvi::EmuPort* port = nullptr;
    sockaddr_in host{};
  };
  const auto seen = std::make_shared<Seen>();
  device->OnCommand([seen](nvi::EmuPort& p, const nvi::Datagram& d, const nvi::WireHeader&) {
    std::lock_guard<std::mutex> lock(seen->mutex);
    seen->port = &p;
    seen->host = d.from;
    return false;
  });
  // A stray answer with the error flag, written out by hand: read register
  // 0x08 answered for request id 0x7777. Left queued, it fails the next
  // transaction with "The device reported an error".
  const Bytes stray{0x04, 0x01, 0x77, 0x77, 0x04, 0x00, 0x08, 0x00, 0x00, 0x00, 0xA0, 0x05, 0x00, 0x00};
  auto sendStray = [&] {
    std::lock_guard<std::mutex> lock(seen->mutex);
    ASSERT_NE(seen->port, nullptr);
    ASSERT_TRUE(seen->port->SendTo(seen->host, stray));
    uint8_t peek[64];
    ASSERT_GT(link.Socket().Receive(peek, sizeof peek, 60000, MSG_PEEK), 0);  // queued at the host
  };
  uint32_t value = 0;

  // Every request answered: the flush takes what is queued and does not wait
  // for an answer that no request asked for (a 10-minute answer time-out).
  link.ReadRegisters(0x08, &value, 1, 0);
  EXPECT_FALSE(link.AnswerDue());
  sendStray();
  link.SetAnswerTimeout(600000);
  auto flush = std::async(std::launch::async, [&] { link.FlushAnswers(); });
  const bool returned = flush.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  if (!returned) link.Abort();
  ASSERT_TRUE(returned) << "the flush waited for an answer that no request asked for";
  flush.get();
  link.SetAnswerTimeout(60);
  link.ReadRegisters(0x08, &value, 1, 0);
  EXPECT_EQ(value, 1440u);

  // A request that went unanswered leaves its answer due until a flush has
  // waited for it; what came late is dropped with the rest.
  device->SetSilent(true);
  EXPECT_EQ(Catch([&] { link.ReadRegisters(0x08, &value, 1, 0); }).code, QV_RESULT_TIMEOUT);
  EXPECT_TRUE(link.AnswerDue());
  device->SetSilent(false);
  sendStray();
  link.FlushAnswers();
  EXPECT_FALSE(link.AnswerDue());
  link.ReadRegisters(0x08, &value, 1, 0);
  EXPECT_EQ(value, 1440u);

  // A write sent without waiting may still be answered.
  link.WriteRegister(0x64, 1, REQ_FLAG_NO_ANSWER);
  EXPECT_TRUE(link.AnswerDue());
}

TEST_F(CmdLinkUDPTest, BroadcastRequestsGoToTheBroadcastTarget) {
  Start("127.0.10.36");
  device->SetResetFlag(false);
  nvi::EmuOptions other;
  other.address = Own("127.0.10.37");
  nvi::EmuDevice second(other);
  ASSERT_TRUE(second.Start());
  // Without an answer: the packet goes to the redirected target only.
  LinkUDP::SetBroadcastTarget(inet_addr(other.address.c_str()));
  link.WriteRegister(0x64, 0x00030001, REQ_FLAG_BROADCAST | REQ_FLAG_NO_ANSWER);
  ASSERT_TRUE(second.WaitForReceived(nvi::kCommandPort, 1, 1000));
  EXPECT_EQ(second.Received(nvi::kCommandPort)[0].bytes,
            (Bytes{0x05, 0x01, 0x01, 0x00, 0x04, 0x00, 0x64, 0x00, 0x00, 0x00, 0x01, 0x00, 0x03, 0x00}));
  EXPECT_EQ(SentCount(), 0u);
  // With an answer the link still waits for the connected device's answer
  // (the broadcast reaches it there).
  LinkUDP::SetBroadcastTarget(inet_addr(device->Options().address.c_str()));
  link.WriteRegister(0x64, 0x00030001, REQ_FLAG_BROADCAST);
  EXPECT_EQ(SentCount(), 1u);
}

TEST(CmdLinkIds, RequestIdsWrapAfter65535) {
  CmdLinkUDP link;
  EXPECT_EQ(link.GetNextRequestID(), 1);
  for (int i = 2; i <= 65535; ++i) link.GetNextRequestID();
  EXPECT_EQ(link.GetNextRequestID(), 0);
  EXPECT_EQ(link.GetNextRequestID(), 1);
}

}  // namespace
