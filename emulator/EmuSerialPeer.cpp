/*
 * Matches the bytes a host transmits against scripted requests and turns the stored answers into
 * receive words for the line. Rules, echo flag and collected bytes share one mutex, so a test can
 * add rules while the device's command thread delivers bytes. OnByte picks its answer under the
 * lock and sends it after letting go, so the line is free to call back into the peer.
 */
#include "EmuSerialPeer.h"

#include <algorithm>

namespace nvi {

void EmuSerialLine::AnswerBytes(const std::vector<uint8_t>& bytes, uint32_t delayMs) {
  std::vector<uint32_t> words;
  words.reserve(bytes.size());
  for (uint8_t b : bytes) words.push_back(UartByteWord(b));
  Answer(std::move(words), delayMs);
}

void EmuScriptedPeer::On(std::vector<uint8_t> request, std::vector<Fragment> answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.push_back(Rule{std::move(request), std::move(answer)});
}

void EmuScriptedPeer::OnBytes(std::vector<uint8_t> request, const std::vector<uint8_t>& answer, size_t fragmentSize,
                              uint32_t gapMs) {
  std::vector<Fragment> fragments;
  if (fragmentSize == 0) fragmentSize = std::max<size_t>(answer.size(), 1);
  for (size_t at = 0; at < answer.size(); at += fragmentSize) {
    Fragment f;
    f.delayMs = at == 0 ? 0 : gapMs;
    for (size_t i = at; i < std::min(answer.size(), at + fragmentSize); ++i) f.words.push_back(UartByteWord(answer[i]));
    fragments.push_back(std::move(f));
  }
  On(std::move(request), std::move(fragments));
}

void EmuScriptedPeer::SetEcho(bool echo) {
  std::lock_guard<std::mutex> lock(mutex_);
  echo_ = echo;
}

std::vector<uint8_t> EmuScriptedPeer::Received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

void EmuScriptedPeer::OnByte(uint8_t byte, EmuSerialLine& line) {
  std::vector<Fragment> answer;
  bool echo = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    received_.push_back(byte);
    pending_.push_back(byte);
    const Rule* match = nullptr;
    for (const Rule& rule : rules_) {
      // The request need only be the tail of pending_, so stray bytes before it do no harm. The
      // rule added first wins; an empty request would match at once and is skipped.
      if (!rule.request.empty() && pending_.size() >= rule.request.size() &&
          std::equal(rule.request.rbegin(), rule.request.rend(), pending_.rbegin())) {
        match = &rule;
        break;
      }
    }
    if (match) {
      answer = match->answer;
      pending_.clear();
    } else {
      echo = echo_;
    }
  }
  if (echo) line.AnswerBytes({byte}, 0);
  // Answer counts its delay from the call, so pauses add up: 0, 20 and 20 ms become 0, 20 and 40.
  uint32_t delay = 0;
  for (Fragment& f : answer) {
    delay += f.delayMs;
    line.Answer(std::move(f.words), delay);
  }
}

}  // namespace nvi
