#pragma once

// A serial port of the host, opened by its COM number: "COMn" is the device
// path /dev/ttyS<n-1> unless the process names another path for it
// (SetDevicePath) or the environment variable QV_COM<n> does. The port is
// opened exclusively, in raw mode; reads return at once with what is there,
// writes give up after 1 ms per byte plus 1 ms. Read, Write and Flush may run
// on other threads while Close runs: after Close they fail instead of
// touching a descriptor that may have been reused.

#include <cstddef>
#include <cstdint>
#include <shared_mutex>
#include <string>

struct termios;

namespace qv::platform {

struct HostSerialSettings {
  uint32_t baud = 9600;
  int dataBits = 8;
  char parity = 'N';  // 'N', 'E' or 'O'
  int stopBits = 1;
};

class HostSerialPort {
 public:
  HostSerialPort() = default;
  ~HostSerialPort();
  HostSerialPort(const HostSerialPort&) = delete;
  HostSerialPort& operator=(const HostSerialPort&) = delete;

  // The device path of COM port `comPort` (1 to 16).
  static std::string DevicePath(unsigned comPort);
  // Names the path of one COM port for this process; an empty path restores
  // the default.
  static void SetDevicePath(unsigned comPort, const std::string& path);

  // Reads a host settings text "%c%c%c-%d" (data bits, parity, stop bits,
  // baud rate) over `settings`, checking in this order: four fields, parity
  // (E, O, N in any case), baud rate (9600, 14400, 19200, 38400, 57600,
  // 115200), data bits ('7', '8'), stop bits ('1', '2'). False when a check
  // fails.
  static bool ParseSettings(const char* text, HostSerialSettings& settings);

  // Puts the settings into a terminal's attributes: raw mode, speed aside.
  static void MakeAttributes(const HostSerialSettings& settings, termios& attributes);

  // Opens the path for reading and writing, not shared with other openers.
  // False with the system's error number when it cannot.
  bool Open(const std::string& path, int& systemError);
  // Raw mode with the given speed, data bits, parity (checked on input for
  // even and odd) and stop bits; reads return at once.
  bool Apply(const HostSerialSettings& settings, int& systemError);
  // Up to `size` bytes that are there; 0 when none, -1 on failure.
  long Read(void* buffer, size_t size);
  // Writes within the write time-out; the number of bytes written, -1 on
  // failure.
  long Write(const void* data, size_t size);
  // Waits until what was written has left; false on failure.
  bool Flush();
  void Close();
  bool IsOpen() const;

 private:
  mutable std::shared_mutex mutex_;
  int fd_ = -1;
};

}  // namespace qv::platform
