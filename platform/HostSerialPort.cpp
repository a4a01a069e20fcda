/*
 * Maps COM numbers to device paths and drives one terminal descriptor with non-blocking calls. A
 * caller opens a path, applies settings to the open port and then reads and writes. Open and Close
 * take the object's mutex exclusively because they change the descriptor, and the other calls take
 * it shared, so the descriptor cannot be closed while one of them uses it. The path table is
 * separate, process-wide state under its own mutex.
 */
#include "HostSerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>

#include "Environment.h"
#include "HostSerialSpeed.h"

namespace qv::platform {

namespace {

// Created on first use, so the table and its lock also work when called from another file's static
// initialisation.
std::mutex& PathMutex() {
  static std::mutex m;
  return m;
}

std::map<unsigned, std::string>& PathTable() {
  static std::map<unsigned, std::string> table;
  return table;
}

}  // namespace

HostSerialPort::~HostSerialPort() { Close(); }

// The table wins over the environment variable, which wins over the built-in path. COM3 is looked
// up in the table, then as QV_COM3, and ends as /dev/ttyS2; 0 is treated like 1 in that last step
// to keep the subtraction from wrapping.
std::string HostSerialPort::DevicePath(unsigned comPort) {
  {
    std::lock_guard<std::mutex> lock(PathMutex());
    auto it = PathTable().find(comPort);
    // Returns a copy made under the lock, since SetDevicePath may change the entry right
    // afterwards.
    if (it != PathTable().end()) return it->second;
  }
  const std::string name = "QV_COM" + std::to_string(comPort);
  if (auto path = GetEnv(name.c_str())) return *path;
  return "/dev/ttyS" + std::to_string(comPort == 0 ? 0 : comPort - 1);
}

void HostSerialPort::SetDevicePath(unsigned comPort, const std::string& path) {
  std::lock_guard<std::mutex> lock(PathMutex());
  if (path.empty())
    PathTable().erase(comPort);
  else
    PathTable()[comPort] = path;
}

// "8E1-19200" gives 8 data bits, even parity, 1 stop bit and 19200 baud. Fields are stored as they
// pass, so a failure at the baud rate leaves the new parity in settings; a caller that needs the
// old values keeps a copy. Characters after the number are not looked at.
bool HostSerialPort::ParseSettings(const char* text, HostSerialSettings& settings) {
  char dataBits = 0, parity = 0, stopBits = 0;
  int baud = 0;
  if (text == nullptr || std::sscanf(text, "%c%c%c-%d", &dataBits, &parity, &stopBits, &baud) < 4) return false;
  switch (parity) {
    case 'E':
    case 'e':
      settings.parity = 'E';
      break;
    case 'O':
    case 'o':
      settings.parity = 'O';
      break;
    case 'N':
    case 'n':
      settings.parity = 'N';
      break;
    default:
      return false;
  }
  switch (baud) {
    case 9600:
    case 14400:
    case 19200:
    case 38400:
    case 57600:
    case 115200:
      settings.baud = static_cast<uint32_t>(baud);
      break;
    default:
      return false;
  }
  if (dataBits == '7')
    settings.dataBits = 7;
  else if (dataBits == '8')
    settings.dataBits = 8;
  else
    return false;
  if (stopBits == '1')
    settings.stopBits = 1;
  else if (stopBits == '2')
    settings.stopBits = 2;
  else
    return false;
  return true;
}

// Changes attributes the caller has already filled in, so whatever is not touched here keeps its
// value.
void HostSerialPort::MakeAttributes(const HostSerialSettings& settings, termios& t) {
  ::cfmakeraw(&t);
  t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK);
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  // CLOCAL makes the port ignore the modem's carrier line; CREAD enables the receiver.
  t.c_cflag |= CLOCAL | CREAD | (settings.dataBits == 7 ? CS7 : CS8);
  if (settings.parity == 'E' || settings.parity == 'O') {
    t.c_cflag |= PARENB;
    if (settings.parity == 'O') t.c_cflag |= PARODD;
    // With IGNPAR and PARMRK cleared above, a byte that fails the parity check is read as a NUL
    // byte.
    t.c_iflag |= INPCK;
  }
  if (settings.stopBits == 2) t.c_cflag |= CSTOPB;
  // With both at 0, read returns at once with what has arrived, even if that is nothing.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
}

// The descriptor is stored only after the lock was obtained, so a failed Open leaves the port
// closed. An open port must be closed before it can be opened again.
bool HostSerialPort::Open(const std::string& path, int& systemError) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  if (fd_ >= 0) {
    systemError = EBUSY;
    return false;
  }
  // O_NOCTTY keeps the port from becoming the process's controlling terminal, and O_NONBLOCK keeps
  // open from waiting for a carrier.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    systemError = errno;
    return false;
  }
  // No sharing: an advisory lock that other openers of the port honour, and
  // the terminal's exclusive mode for those that do not look at locks.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // errno is saved before close, which may overwrite it.
    systemError = errno == EWOULDBLOCK ? EBUSY : errno;
    ::close(fd);
    return false;
  }
  // A path may name something that is not a terminal; the exclusive mode is then skipped.
  if (::isatty(fd)) ::ioctl(fd, TIOCEXCL);
  fd_ = fd;
  systemError = 0;
  return true;
}

// Needs an open port. Framing goes in first and the speed after it, because tcsetattr also writes
// the speed that was read into t and would undo an earlier SetLineSpeed. If only the speed fails,
// the new framing stays in force.
bool HostSerialPort::Apply(const HostSerialSettings& settings, int& systemError) {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  if (fd_ < 0) {
    systemError = EBADF;
    return false;
  }
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) {
    systemError = errno;
    return false;
  }
  MakeAttributes(settings, t);
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) {
    systemError = errno;
    return false;
  }
  if (!SetLineSpeed(fd_, settings.baud, systemError)) return false;
  systemError = 0;
  return true;
}

long HostSerialPort::Read(void* buffer, size_t size) {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  if (fd_ < 0) return -1;
  ssize_t n = ::read(fd_, buffer, size);
  // Nothing to read and an interrupted call both count as 0 bytes, so -1 is left for real
  // failures.
  if (n < 0) return errno == EAGAIN || errno == EINTR ? 0 : -1;
  return static_cast<long>(n);
}

long HostSerialPort::Write(const void* data, size_t size) {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  if (fd_ < 0) return -1;
  using Clock = std::chrono::steady_clock;
  // 10 bytes get 11 ms in total, not per attempt. The clock is steady, so a change of the system
  // time does not move the deadline.
  const auto deadline = Clock::now() + std::chrono::milliseconds(size + 1);
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd_, bytes + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return -1;
    // Reached only when the port took nothing. Less than a whole millisecond left counts as 0 and
    // ends the loop, and the bytes taken so far are returned, which may be fewer than size.
    // Otherwise poll waits for room and the write is tried again whatever poll returned.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd_, POLLOUT, 0};
    ::poll(&p, 1, static_cast<int>(left));
  }
  return static_cast<long>(done);
}

bool HostSerialPort::Flush() {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  if (fd_ < 0) return false;
  return ::tcdrain(fd_) == 0;
}

// Waits for running calls to end, then gives up the exclusive mode before the descriptor goes;
// closing also drops the flock. A second call does nothing, so the destructor may follow an
// explicit Close.
void HostSerialPort::Close() {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  if (fd_ < 0) return;
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
}

bool HostSerialPort::IsOpen() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return fd_ >= 0;
}

}  // namespace qv::platform
