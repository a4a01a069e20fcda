/*
 * Passes the host's serial traffic to the backend and duplicates both directions onto two
 * pseudo-terminals. Start has to open the pairs first; until then Copy drops its bytes. Write
 * feeds both taps, because it looks for newly scheduled reply bytes right after passing on the
 * command, while Read only lowers the count of copied bytes still unread.
 */
#include "EmuCameraMirror.h"

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace nvi {

EmuCameraMirror::EmuCameraMirror(std::shared_ptr<EmuCamera> camera) : camera_(camera), line_(std::move(camera)) {}

EmuCameraMirror::~EmuCameraMirror() {
  for (TapPty& tap : taps_) {
    for (int* fd : {&tap.master, &tap.slave}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  }
}

bool EmuCameraMirror::Start(std::string* error) {
  for (TapPty& tap : taps_) {
    char name[256] = {};
    if (::openpty(&tap.master, &tap.slave, name, nullptr, nullptr) != 0) {
      if (error) *error = std::string("openpty: ") + std::strerror(errno);
      return false;
    }
    // Raw mode turns off echo and newline translation, so binary bytes pass unchanged.
    termios t{};
    ::tcgetattr(tap.slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(tap.slave, TCSANOW, &t);
    tap.path = name;
  }
  return true;
}

void EmuCameraMirror::Copy(Tap tap, const uint8_t* data, uint32_t count) {
  TapPty& pty = taps_[tap];
  // An empty copy has no first byte to alter, and must leave a pending knob set.
  if (pty.master < 0 || count == 0) return;
  std::string bytes(reinterpret_cast<const char*>(data), count);
  if (pty.alter) {
    bytes[0] = static_cast<char>(*pty.alter);
    pty.alter.reset();
  }
  (void)!::write(pty.master, bytes.data(), bytes.size());
}

int32_t EmuCameraMirror::Write(const uint8_t* data, uint32_t& count, uint32_t timeoutMs) {
  const int32_t result = line_.Write(data, count, timeoutMs);
  if (result == 0) Copy(COMMAND_TAP, data, count);
  const std::string pending = camera_->ScheduledBytes();
  // Only bytes past those already copied are new: with 3 copied but unread and 8 now scheduled, 5
  // go out.
  if (pending.size() > pendingCopied_) {
    Copy(ANSWER_TAP, reinterpret_cast<const uint8_t*>(pending.data()) + pendingCopied_,
         static_cast<uint32_t>(pending.size() - pendingCopied_));
  }
  pendingCopied_ = pending.size();
  return result;
}

int32_t EmuCameraMirror::Read(uint8_t* data, uint32_t& count, uint32_t timeoutMs) {
  const int32_t result = line_.Read(data, count, timeoutMs);
  if (result == 0) pendingCopied_ -= std::min<size_t>(pendingCopied_, count);
  return result;
}

}  // namespace nvi
