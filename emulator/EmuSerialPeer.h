#pragma once

// What sits behind an emulated UART: a peer that receives the bytes the host
// transmits and answers with receive words. The scripted peer answers fixed
// byte sequences with fixed answers; the emulated camera plugs in here later.

#include <cstdint>
#include <mutex>
#include <vector>

namespace nvi {

// Receive-word bits of the UART data registers (0x4C, 0x50).
enum : uint32_t {
  kUartBytePresent = 1u << 16,
  kUartFramingError = 1u << 18,
  kUartParityError = 1u << 19,
  kUartOverrun = 1u << 20,
  kUartCanTransmit = 1u << 23,
};

// The word of one correctly received byte.
inline uint32_t UartByteWord(uint8_t byte) { return kUartBytePresent | byte; }

// The peer's side of the line: what it answers goes to the host as receive
// words, after the given delay (counted from the call; words given later
// never overtake words given earlier).
class EmuSerialLine {
 public:
  virtual ~EmuSerialLine() = default;
  virtual void Answer(std::vector<uint32_t> words, uint32_t delayMs) = 0;
  // Each byte as a correctly received word.
  void AnswerBytes(const std::vector<uint8_t>& bytes, uint32_t delayMs);
};

class EmuSerialPeer {
 public:
  virtual ~EmuSerialPeer() = default;
  // One byte the host transmitted. Called on the device's command thread.
  virtual void OnByte(uint8_t byte, EmuSerialLine& line) = 0;
};

// Answers scripted requests. The bytes received since the last answered
// request are collected; when they end with a rule's request, the rule's
// fragments are sent, one after the other, each after its own pause.
class EmuScriptedPeer : public EmuSerialPeer {
 public:
  struct Fragment {
    std::vector<uint32_t> words;
    uint32_t delayMs = 0;  // pause before this fragment
  };

  // Answer `request` with the fragments.
  void On(std::vector<uint8_t> request, std::vector<Fragment> answer);
  // Answer `request` with `answer` in fragments of `fragmentSize` bytes (0:
  // one fragment) with `gapMs` between them.
  void OnBytes(std::vector<uint8_t> request, const std::vector<uint8_t>& answer, size_t fragmentSize = 0,
               uint32_t gapMs = 0);
  // Every byte not part of a rule's request is sent back at once.
  void SetEcho(bool echo);

  // Every byte the host sent, in order.
  std::vector<uint8_t> Received() const;

  void OnByte(uint8_t byte, EmuSerialLine& line) override;

 private:
  struct Rule {
    std::vector<uint8_t> request;
    std::vector<Fragment> answer;
  };

  mutable std::mutex mutex_;
  std::vector<Rule> rules_;
  bool echo_ = false;
  std::vector<uint8_t> pending_;
  std::vector<uint8_t> received_;
};

}  // namespace nvi
