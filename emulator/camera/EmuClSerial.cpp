/*
 * Routes Camera Link serial calls to a per-index channel, which talks either to an in-process
 * backend or to a terminal device. Init picks the backend and returns the address of the channel's
 * table entry as the reference. Read, write and close look that reference up again and refuse it
 * unless the channel is open. The mutex is held through the backend call, so a read waiting for
 * bytes also holds up calls on other channels.
 */
#include "EmuClSerial.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

namespace {

constexpr uint32_t kChannels = 16;

// A channel to a pty or serial device at 19200,8,N,1.
class DeviceBackend : public nvi::EmuClSerialBackend {
 public:
  // Takes ownership of fd; the destructor closes it.
  explicit DeviceBackend(int fd) : fd_(fd) {}
  ~DeviceBackend() override { ::close(fd_); }

  static std::unique_ptr<DeviceBackend> Open(const char* path) {
    // O_NOCTTY keeps the device from becoming the process's controlling terminal.
    const int fd = ::open(path, O_RDWR | O_NOCTTY);
    if (fd < 0) return nullptr;
    termios t{};
    if (::tcgetattr(fd, &t) != 0) {
      ::close(fd);
      return nullptr;
    }
    ::cfmakeraw(&t);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
    // CLOCAL ignores the modem control lines, which a pty does not drive.
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    ::cfsetispeed(&t, B19200);
    ::cfsetospeed(&t, B19200);
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<DeviceBackend>(fd);
  }

  int32_t Write(const uint8_t* data, uint32_t& count, uint32_t) override {
    uint32_t done = 0;
    while (done < count) {
      const ssize_t n = ::write(fd_, data + done, count - done);
      if (n <= 0) break;
      done += static_cast<uint32_t>(n);
    }
    const bool all = done == count;
    // Set on failure too, so the caller learns how many bytes went out before the error.
    count = done;
    return all ? 0 : -1;
  }

  int32_t Read(uint8_t* data, uint32_t& count, uint32_t timeoutMs) override {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    uint32_t got = 0;
    while (got < count) {
      // Each pass waits only for what remains of the one deadline: with 100 ms allowed and bytes
      // arriving after 30 ms, the next poll gets at most 70. The cast truncates to 0 just past the
      // deadline, so a timeout of 0 can still fetch bytes already waiting.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left < 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
      const ssize_t n = ::read(fd_, data + got, count - got);
      if (n <= 0) break;
      got += static_cast<uint32_t>(n);
    }
    if (got == 0) return -1;
    count = got;
    return 0;
  }

 private:
  int fd_;
};

struct Channel {
  // Not owned: the attaching code must keep the backend alive until it is detached or replaced.
  nvi::EmuClSerialBackend* attached = nullptr;
  std::unique_ptr<DeviceBackend> device;
  nvi::EmuClSerialBackend* open = nullptr;  // the backend of an initialised channel
};

std::mutex gMutex;
Channel gChannels[kChannels];

// Compares addresses without dereferencing ref, so null or foreign pointers just yield null.
Channel* Find(void* ref) {
  for (Channel& c : gChannels)
    if (&c == ref && c.open) return &c;
  return nullptr;
}

}  // namespace

int32_t clSerialInit(uint32_t serialIndex, void** serialRef) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (serialIndex >= kChannels || serialRef == nullptr) return -1;
  Channel& c = gChannels[serialIndex];
  // An attached backend takes precedence over the environment variable.
  if (c.attached) {
    c.open = c.attached;
  } else {
    const std::string name = "EMU_CLSER_PORT" + std::to_string(serialIndex);
    const char* path = std::getenv(name.c_str());
    c.device = path ? DeviceBackend::Open(path) : nullptr;
    c.open = c.device.get();
  }
  if (!c.open) {
    *serialRef = nullptr;
    return -1;
  }
  *serialRef = &c;
  return 0;
}

int32_t clSerialRead(void* serialRef, char* buffer, uint32_t* bufferSize, uint32_t serialTimeout) {
  std::lock_guard<std::mutex> lock(gMutex);
  Channel* c = Find(serialRef);
  if (!c || !buffer || !bufferSize || *bufferSize == 0) return -1;
  return c->open->Read(reinterpret_cast<uint8_t*>(buffer), *bufferSize, serialTimeout);
}

int32_t clSerialWrite(void* serialRef, char* buffer, uint32_t* bufferSize, uint32_t serialTimeout) {
  std::lock_guard<std::mutex> lock(gMutex);
  Channel* c = Find(serialRef);
  if (!c || !buffer || !bufferSize || *bufferSize == 0) return -1;
  return c->open->Write(reinterpret_cast<const uint8_t*>(buffer), *bufferSize, serialTimeout);
}

void clSerialClose(void* serialRef) {
  std::lock_guard<std::mutex> lock(gMutex);
  Channel* c = Find(serialRef);
  if (!c) return;
  // Cleared together with the device, since open may point into it.
  c->open = nullptr;
  c->device.reset();
}

int32_t emu_clser_attach(uint32_t index, void* backend) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (index >= kChannels) return -1;
  Channel& c = gChannels[index];
  // A channel open on its device keeps using it until closed; the new backend takes effect at the
  // next init.
  if (c.open == c.attached) c.open = nullptr;  // a channel on the old backend is closed
  c.attached = static_cast<nvi::EmuClSerialBackend*>(backend);
  return 0;
}
