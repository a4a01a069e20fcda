/*
 * Runs an emulated camera on a pseudo-terminal with one worker thread. Start opens the terminal
 * and a wake pipe and launches Loop, which sleeps in poll until input, a due reply or a stop
 * request, then passes bytes between the master side and the camera. Stop wakes and joins the
 * thread and closes the descriptors.
 */
#include "EmuCameraPty.h"

#include "EmuCameraLineSpeed.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace nvi {

EmuCameraPty::EmuCameraPty(std::shared_ptr<EmuCamera> camera) : camera_(std::move(camera)) {}

EmuCameraPty::~EmuCameraPty() { Stop(); }

bool EmuCameraPty::Start(std::string* error) {
  char name[256] = {};
  if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0 || ::pipe(wake_) != 0) {
    // The message is built before Stop, whose close calls could change errno.
    if (error) *error = std::string("openpty: ") + std::strerror(errno);
    Stop();
    return false;
  }
  slavePath_ = name;
  thread_ = std::thread([this] { Loop(); });
  return true;
}

// The thread is joined before the descriptors it uses are closed. Setting them to -1 lets the
// destructor call Stop again.
void EmuCameraPty::Stop() {
  if (thread_.joinable()) {
    const char stop = 'x';
    (void)!::write(wake_[1], &stop, 1);
    thread_.join();
  }
  for (int* fd : {&master_, &slave_, &wake_[0], &wake_[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

bool EmuCameraPty::LineSettingsOk() const {
  termios t{};
  if (slave_ < 0 || ::tcgetattr(slave_, &t) != 0) return false;
  // A host may set the rate with its B constant or as an arbitrary rate.
  return EmuLineSpeed(slave_) == 19200 && (t.c_cflag & CSIZE) == CS8 && !(t.c_cflag & PARENB) && !(t.c_cflag & CSTOPB);
}

void EmuCameraPty::Loop() {
  const std::shared_ptr<EmuCameraClock> clock = camera_->Clock();
  for (;;) {
    int timeoutMs = 100;
    if (const std::optional<int64_t> due = camera_->NextDue()) {
      const int64_t wait = *due - clock->Now();
      // Rounded up to whole milliseconds, so that poll does not return just before the reply is
      // due and spin: 2.3 ms waits 3. The cap of 100 makes the loop ask for NextDue again
      // regularly.
      timeoutMs = wait <= 0 ? 0 : static_cast<int>(std::min<int64_t>(100, (wait + kNsPerMs - 1) / kNsPerMs));
    }
    pollfd fds[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeoutMs);
    if (ready < 0 && errno != EINTR) return;
    if (fds[1].revents) return;
    if (fds[0].revents & POLLIN) {
      uint8_t buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) {
        if (LineSettingsOk())
          camera_->Receive(buffer, static_cast<size_t>(n));
        else
          camera_->ReceiveGarbled(buffer, static_cast<size_t>(n));
      }
    }
    std::string out;
    camera_->TakeDue(out);
    // A write may take only part of the reply; the next one goes on at the first byte not yet
    // written.
    for (size_t at = 0; at < out.size();) {
      const ssize_t n = ::write(master_, out.data() + at, out.size() - at);
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
  }
}

}  // namespace nvi
