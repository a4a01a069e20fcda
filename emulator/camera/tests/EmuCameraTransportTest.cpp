// The emulated camera on its transports: UART 0 of the emulated interface
// (with its frames on data channel 0), a pty opened as a host opens a COM
// port, libclseremu.so loaded with dlopen, and the two programs.

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CameraHarness.h"
#include "EmuCameraClBackend.h"
#include "EmuCameraPty.h"
#include "EmuCameraUart.h"
#include "EmuData.h"
#include "EmuDevice.h"
#include "EmuSerial.h"
#include "TestPeer.h"
#include "testing/TestLoopbackAddress.h"

namespace {

using Buffer = std::vector<uint8_t>;

const std::string kVersion2 = "V123453000-B1.21-V1.89-F2.70--1.78";

// The emulated interface's loopback address: the one named unless a run
// beside this one holds it (127.0.73.100-199 are used by no other test).
std::string Own(const char* address) { return TestLoopbackAddress::Own(address, "127.0.73.", 100, 199); }

// The host's side of the interface's UART 0: register writes of 0x4C send a
// byte, reads return receive words (bit 16: a byte).
class UartHost {
 public:
  explicit UartHost(const std::string& address) : peer_(address.c_str(), 20200) {}
  bool Write(const std::string& text) {
    for (char c : text) {
      peer_.Send({0x05, 0x01, Id(), 0x00, 0x04, 0x00, 0x4C, 0x00, 0x00, 0x00, static_cast<uint8_t>(c), 0, 0, 0});
      if (peer_.Receive().size() != 10) return false;
    }
    return true;
  }
  // Polls until `count` bytes came or the time is up.
  std::string Read(size_t count, int timeoutMs = 3000) {
    std::string out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < count && std::chrono::steady_clock::now() < end) {
      peer_.Send({0x04, 0x01, Id(), 0x00, 0x04, 0x00, 0x4C, 0x00, 0x00, 0x00});
      const Buffer a = peer_.Receive();
      if (a.size() == 14 && (a[12] & 1))
        out.push_back(static_cast<char>(a[10]));
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return out;
  }
  // Waits until the device answers at all (a program starting up).
  bool WaitReady(int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      peer_.Send({0x04, 0x01, Id(), 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00});
      if (!peer_.Receive(100).empty()) return true;
    }
    return false;
  }

 private:
  uint8_t Id() { return ++id_; }
  TestPeer peer_;
  uint8_t id_ = 0;
};

// A host opening a pty slave as its COM port at 19200,8,N,1.
int OpenComPort(const std::string& path, speed_t speed = B19200) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) return -1;
  termios t{};
  ::tcgetattr(fd, &t);
  ::cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
  t.c_cflag |= CS8 | CLOCAL | CREAD;
  ::cfsetispeed(&t, speed);
  ::cfsetospeed(&t, speed);
  ::tcsetattr(fd, TCSANOW, &t);
  return fd;
}

std::string ReadFd(int fd, size_t count, int timeoutMs) {
  std::string out;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (out.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, count - out.size()));
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

void WriteFd(int fd, const std::string& text) { ASSERT_EQ(::write(fd, text.data(), text.size()), (ssize_t)text.size()); }

// An emulated interface on `address` with its UART 0 and data channel 0.
struct Interface {
  explicit Interface(const std::string& address) : device(Options(address)), serial(device), channel(device, 0) {
    started = device.Start(&error) && channel.Start(&error);
  }
  ~Interface() {
    channel.Stop();
    device.Stop();
  }
  static nvi::EmuOptions Options(const std::string& address) {
    nvi::EmuOptions options;
    options.address = address;
    return options;
  }
  nvi::EmuDevice device;
  nvi::EmuSerial serial;
  nvi::EmuDataChannel channel;
  std::string error;
  bool started = false;
};

TEST(EmuCameraTransport, VersionThroughUart0) {
  Interface iface(Own("127.0.73.1"));
  ASSERT_TRUE(iface.started) << iface.error;
  auto camera = std::make_shared<nvi::EmuCamera>(
      *nvi::EmuCameraModel::Find("2"), std::make_shared<nvi::EmuCameraClock>(nvi::EmuCameraClock::Kind::STEADY));
  nvi::EmuCameraUart::Attach(iface.serial, camera);
  UartHost host(iface.device.Options().address);
  ASSERT_TRUE(host.Write(":v"));
  EXPECT_EQ(host.Read(34), kVersion2);
  EXPECT_EQ(iface.serial.Transmitted(0), (std::vector<uint8_t>{':', 'v'}));
}

// Frame 5 of a recording (type 4, as in the memory tests: S + 4F = 0x78000)
// goes out on data channel 0 after ":R24" + its address.
TEST(EmuCameraTransport, Frame5OnTheDataChannelAfterItsReadAddress) {
  Interface iface(Own("127.0.73.2"));
  ASSERT_TRUE(iface.started) << iface.error;
  CameraHarness cam("4");
  nvi::EmuCameraFaults f;
  f.triggerAtFrame = 6;
  cam.camera->SetFaults(f);
  nvi::EmuCameraUart::Attach(iface.serial, cam.camera, &iface.channel);
  UartHost host(iface.device.Options().address);
  ASSERT_TRUE(host.Write(":R103FF4F0C:R300000008:R200028000:R2800C8000:R2C0014000:R103FF4F0F"));
  cam.At(10 * kMs);
  ASSERT_TRUE(host.Write(":z4:R240078000"));
  EXPECT_EQ(host.Read(8), "000C8000");

  constexpr uint32_t kSize = 8192;
  iface.device.PokeRegister(nvi::kRegImageSize, kSize);
  TestPeer data(iface.device.Options().address.c_str(), 20202);
  data.Send({0x09, 0x01, 0x05, 0x00, 0x04, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00});
  Buffer image;
  for (int i = 0; i < 16 && image.size() < kSize; ++i) {
    const Buffer p = data.Receive();
    ASSERT_GE(p.size(), 10u);
    const size_t length = p[4] | p[5] << 8;
    const bool last = p[1] & 2;
    image.insert(image.end(), p.begin() + 10, p.begin() + 10 + length - (last ? 32 : 0));
  }
  ASSERT_EQ(image.size(), kSize);
  EXPECT_EQ(image, cam.camera->Bytes(0x78000, kSize));
  const Buffer head = {0x00, 0xFF, 0x00, 0xFF, 0x05, 0x00, 0x00, 0x00, 0x61, 0x00, 0x00, 0x00};
  EXPECT_EQ(Buffer(image.begin(), image.begin() + 12), head);
  EXPECT_EQ(image[2 * 1280 + 10], (10 + 6 + 29 * 5) & 0xFF);  // row 2, column 10
}

TEST(EmuCameraTransport, VersionThroughAPtyOpenedAsAComPort) {
  auto camera = std::make_shared<nvi::EmuCamera>(
      *nvi::EmuCameraModel::Find("2"), std::make_shared<nvi::EmuCameraClock>(nvi::EmuCameraClock::Kind::STEADY));
  nvi::EmuCameraPty pty(camera);
  std::string error;
  ASSERT_TRUE(pty.Start(&error)) << error;
  // At 9600 baud the camera hears noise.
  int fd = OpenComPort(pty.SlavePath(), B9600);
  ASSERT_GE(fd, 0);
  WriteFd(fd, ":v");
  EXPECT_EQ(ReadFd(fd, 34, 300), "");
  ::close(fd);
  // At 19200,8,N,1 it answers, also after the port was closed and opened again.
  for (int round = 0; round < 2; ++round) {
    fd = OpenComPort(pty.SlavePath());
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(pty.LineSettingsOk());
    WriteFd(fd, ":v");
    EXPECT_EQ(ReadFd(fd, 34, 3000), kVersion2);
    ::close(fd);
  }
  bool garbled = false;
  for (const nvi::EmuCameraTraceEntry& e : camera->Trace()) garbled |= e.flags == nvi::kTraceLine;
  EXPECT_TRUE(garbled);
  pty.Stop();
}

struct Library {
  Library() {
    handle = ::dlopen(CLSEREMU_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    init = reinterpret_cast<decltype(init)>(::dlsym(handle, "clSerialInit"));
    read = reinterpret_cast<decltype(read)>(::dlsym(handle, "clSerialRead"));
    write = reinterpret_cast<decltype(write)>(::dlsym(handle, "clSerialWrite"));
    close = reinterpret_cast<decltype(close)>(::dlsym(handle, "clSerialClose"));
    attach = reinterpret_cast<decltype(attach)>(::dlsym(handle, "emu_clser_attach"));
  }
  ~Library() {
    if (handle) ::dlclose(handle);
  }
  int32_t Write(void* ref, std::string text) {
    uint32_t n = static_cast<uint32_t>(text.size());
    return write(ref, text.data(), &n, 200);
  }
  void* handle = nullptr;
  int32_t (*init)(uint32_t, void**) = nullptr;
  int32_t (*read)(void*, char*, uint32_t*, uint32_t) = nullptr;
  int32_t (*write)(void*, char*, uint32_t*, uint32_t) = nullptr;
  void (*close)(void*) = nullptr;
  int32_t (*attach)(uint32_t, void*) = nullptr;
};

TEST(EmuCameraTransport, SerialLibraryInProcessOnTheVirtualClock) {
  Library lib;
  ASSERT_NE(lib.handle, nullptr) << ::dlerror();
  ASSERT_TRUE(lib.init && lib.read && lib.write && lib.close && lib.attach);
  CameraHarness cam("2");
  nvi::EmuCameraClBackend backend(cam.camera);
  ASSERT_EQ(lib.attach(0, &backend), 0);
  EXPECT_EQ(lib.attach(16, &backend), -1);
  void* ref = nullptr;
  ASSERT_EQ(lib.init(0, &ref), 0);
  ASSERT_NE(ref, nullptr);
  void* none = &ref;
  EXPECT_EQ(lib.init(15, &none), -1) << "no backend, no port";
  EXPECT_EQ(none, nullptr);

  // ":v" read as the host reads it: one byte per call, 500 ms each.
  cam.At(1000 * kMs);
  ASSERT_EQ(lib.Write(ref, ":v"), 0);
  std::string answer;
  for (int i = 0; i < 34; ++i) {
    char c = 0;
    uint32_t n = 1;
    ASSERT_EQ(lib.read(ref, &c, &n, 500), 0);
    ASSERT_EQ(n, 1u);
    answer.push_back(c);
  }
  EXPECT_EQ(answer, kVersion2);
  EXPECT_EQ(cam.clock->Now(), 1000 * kMs);
  // Nothing pending: -1 after 500 virtual ms, the count left as it was.
  char c = 0;
  uint32_t n = 1;
  EXPECT_EQ(lib.read(ref, &c, &n, 500), -1);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(cam.clock->Now(), 1500 * kMs);
  // Bytes due within the time-out move the clock to them; a short reply
  // waits out the time-out and gives what came.
  ASSERT_TRUE(cam.camera->ApplyFault("first-delay=120"));
  ASSERT_TRUE(cam.camera->ApplyFault("short=z2:3"));
  ASSERT_EQ(lib.Write(ref, ":z1"), 0);
  char buffer[16] = {};
  n = 8;
  EXPECT_EQ(lib.read(ref, buffer, &n, 500), 0);
  EXPECT_EQ(std::string(buffer, n), "00000000");
  EXPECT_EQ(cam.clock->Now(), 1620 * kMs);
  ASSERT_EQ(lib.Write(ref, ":z2"), 0);
  n = 8;
  EXPECT_EQ(lib.read(ref, buffer, &n, 500), 0);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(cam.clock->Now(), 2120 * kMs);
  // The library's own faults.
  ASSERT_TRUE(cam.camera->ApplyFault("lib-result=-7"));
  n = 1;
  EXPECT_EQ(lib.read(ref, buffer, &n, 500), -7);
  nvi::EmuCameraFaults f = cam.camera->Faults();
  f.libraryReadResult = 0;
  f.libraryZeroCount = true;
  cam.camera->SetFaults(f);
  ASSERT_EQ(lib.Write(ref, ":v"), 0);
  n = 1;
  EXPECT_EQ(lib.read(ref, buffer, &n, 500), 0);
  EXPECT_EQ(n, 0u);
  // Closed: an unknown reference.
  lib.close(ref);
  n = 1;
  EXPECT_EQ(lib.read(ref, buffer, &n, 500), -1);
  EXPECT_EQ(lib.Write(ref, ":v"), -1);
  lib.attach(0, nullptr);
}

TEST(EmuCameraTransport, SerialLibraryOnThePtyNamedByTheEnvironment) {
  Library lib;
  ASSERT_NE(lib.handle, nullptr) << ::dlerror();
  auto camera = std::make_shared<nvi::EmuCamera>(
      *nvi::EmuCameraModel::Find("2"), std::make_shared<nvi::EmuCameraClock>(nvi::EmuCameraClock::Kind::STEADY));
  nvi::EmuCameraPty pty(camera);
  ASSERT_TRUE(pty.Start());
  ::setenv("EMU_CLSER_PORT3", pty.SlavePath().c_str(), 1);
  void* ref = nullptr;
  ASSERT_EQ(lib.init(3, &ref), 0);
  ::unsetenv("EMU_CLSER_PORT3");
  EXPECT_TRUE(pty.LineSettingsOk());
  ASSERT_EQ(lib.Write(ref, ":v"), 0);
  std::string answer;
  for (int i = 0; i < 34; ++i) {
    char c = 0;
    uint32_t n = 1;
    if (lib.read(ref, &c, &n, 2000) != 0) break;
    answer.push_back(c);
  }
  EXPECT_EQ(answer, kVersion2);
  lib.close(ref);
  pty.Stop();
}

// Starts a program with its standard output on a pipe.
struct Program {
  Program(const char* path, std::vector<std::string> args) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, 2);
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      std::vector<char*> argv{const_cast<char*>(path)};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(path, argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    stdoutFd = out[0];
  }
  ~Program() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
    if (stdoutFd >= 0) ::close(stdoutFd);
  }
  std::string Line(int timeoutMs) {
    std::string line;
    while (line.empty() || line.back() != '\n') {
      const std::string c = ReadFd(stdoutFd, 1, timeoutMs);
      if (c.empty()) break;
      line += c;
    }
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }
  pid_t pid = -1;
  int stdoutFd = -1;
};

TEST(EmuCameraTransport, CameraEmulatorProgramAnswersOnItsPty) {
  Program program(CAMERA_EMULATOR_PATH, {"--model", "2", "--pty", "--fault", "extra=v:!"});
  ASSERT_GT(program.pid, 0);
  const std::string path = program.Line(10000);
  ASSERT_EQ(path.rfind("/dev/", 0), 0u) << path;
  const int fd = OpenComPort(path);
  ASSERT_GE(fd, 0);
  WriteFd(fd, ":v");
  EXPECT_EQ(ReadFd(fd, 35, 3000), kVersion2 + "!");
  ::close(fd);
}

TEST(EmuCameraTransport, NviEmulatorProgramWithACamera) {
  const std::string address = Own("127.0.73.9");
  Program program(NVI_EMULATOR_PATH, {"--address", address, "--camera", "7501"});
  ASSERT_GT(program.pid, 0);
  UartHost host(address);
  ASSERT_TRUE(host.WaitReady(10000));
  ASSERT_TRUE(host.Write(":v"));
  EXPECT_EQ(host.Read(24), "V60002-B1.00-V4.70-F3.10");
  ASSERT_TRUE(host.Write(":V"));
  EXPECT_EQ(host.Read(16), "7501000001003000");
}

// The camera's permanent store in the file named on the command line: a
// later run of the program powers up with what ":pc" stored; a run without
// the file with the model's power-up settings.
TEST(EmuCameraTransport, NviEmulatorProgramKeepsTheStoreInItsFile) {
  char folder[] = "/tmp/emu-store-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string store = std::string(folder) + "/store.txt";
  const std::string address = Own("127.0.73.10");
  const std::vector<std::string> args{"--address", address, "--camera", "7500"};
  auto withStore = args;
  withStore.insert(withStore.end(), {"--store", store});
  {
    Program program(NVI_EMULATOR_PATH, withStore);
    UartHost host(address);
    ASSERT_TRUE(host.WaitReady(10000));
    ASSERT_TRUE(host.Write(":q0001F4:q?"));
    ASSERT_EQ(host.Read(16).substr(0, 6), "0001F4");
    ASSERT_TRUE(host.Write(":pc"));
    // Deaf while it stores; the store is in the file once it answers again.
    std::string answer;
    for (int i = 0; i < 5 && answer != "0001F4"; ++i) {
      ASSERT_TRUE(host.Write(":q?"));
      answer = host.Read(16).substr(0, 6);
    }
    ASSERT_EQ(answer, "0001F4");
    ASSERT_EQ(::access(store.c_str(), F_OK), 0);
  }
  {
    Program program(NVI_EMULATOR_PATH, withStore);
    UartHost host(address);
    ASSERT_TRUE(host.WaitReady(10000));
    ASSERT_TRUE(host.Write(":q?"));
    EXPECT_EQ(host.Read(16).substr(0, 6), "0001F4");
  }
  {
    Program program(NVI_EMULATOR_PATH, args);
    UartHost host(address);
    ASSERT_TRUE(host.WaitReady(10000));
    ASSERT_TRUE(host.Write(":q?"));
    EXPECT_EQ(host.Read(16).substr(0, 6), "0003E8");
  }
  std::remove(store.c_str());
  ::rmdir(folder);
}

}  // namespace
