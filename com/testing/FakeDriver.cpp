/*
 * Serves driver requests inside the test process. Open hands out a small device object that keeps
 * the driver alive and forwards each request, with its instance number, to Control. Control
 * records the request, applies a planned failure if there is one, and then either models the code
 * itself, moving packets through UDP sockets made by the connect request, or passes it to the
 * test's handler. One mutex guards the shared state and is released for socket waits and handler
 * calls. Requests left pending are completed by the worker thread.
 */
#include "FakeDriver.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "LinkDrv.h"

namespace {

// The bytes are joined lowest first, so 3C 00 00 00 gives 60. The top byte is made unsigned before
// the shift, since shifting it as an int could reach the sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

class FakeDevice : public DriverDevice {
 public:
  FakeDevice(std::shared_ptr<FakeDriver> driver, uint32_t instance)
      : m_driver(std::move(driver)), m_instance(instance) {}
  Result Control(uint32_t code, const void* input, uint32_t inputLength, void* output, uint32_t outputLength,
                 uint32_t& returned, uint32_t& status, DriverCompletion completion) override {
    return m_driver->Control(m_instance, code, input, inputLength, output, outputLength, returned, status,
                             std::move(completion));
  }

 private:
  // Shared ownership: the driver and its worker thread last at least as long as an opened device.
  std::shared_ptr<FakeDriver> m_driver;
  uint32_t m_instance;
};

}  // namespace

// The thread starts inside the initialiser list. That works because m_thread is the last member
// declared, so the mutex, queue and condition variable already exist.
FakeDriver::FakeDriver() : m_thread([this] { Worker(); }) {}

FakeDriver::~FakeDriver() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  // The worker empties its queue before it ends, so completions still waiting are delivered before
  // the join returns. The sockets are closed only after that.
  m_workCv.notify_all();
  m_thread.join();
  for (Instance& i : m_instances) {
    if (i.commandSocket >= 0) ::close(i.commandSocket);
    if (i.interruptSocket >= 0) ::close(i.interruptSocket);
  }
}

void FakeDriver::Worker() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_workCv.wait(lock, [&] { return m_stop || !m_work.empty(); });
    // Stopping alone is not enough to leave: the queue must be empty too.
    if (m_work.empty() && m_stop) return;
    auto job = std::move(m_work.front());
    m_work.pop_front();
    // The job runs without the lock. A completion may send the next request, and Control would
    // deadlock on this mutex if it were still held.
    lock.unlock();
    // The pause gives Control time to return Pending before the completion arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    job();
    lock.lock();
  }
}

void FakeDriver::AddInstance(bool byName, const QvAdapterID& adapter, uint32_t address) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Instance i;
  i.byName = byName;
  i.adapter = adapter;
  i.address = address;
  m_instances.push_back(i);
}

void FakeDriver::SetFoundDevice(uint32_t address) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_foundDevice = address;
}

void FakeDriver::SetHandler(Handler handler) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_handler = std::move(handler);
}

void FakeDriver::FailNext(uint32_t code, uint32_t status) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // One planned failure per code: a second call before the request arrives replaces the status.
  m_failNext[code] = status;
}

std::vector<FakeDriverRequest> FakeDriver::Requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

std::vector<FakeDriverRequest> FakeDriver::Requests(uint32_t code) const {
  std::vector<FakeDriverRequest> out;
  // The other overload takes the lock and returns a copy. Locking here as well would deadlock, as
  // the mutex is not recursive.
  for (const FakeDriverRequest& r : Requests())
    if (r.code == code) out.push_back(r);
  return out;
}

uint32_t FakeDriver::AnswerTimeout() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_answerTimeout;
}

std::shared_ptr<DriverDevice> FakeDriver::Open(uint32_t index, bool byName, uint32_t& systemError) {
  std::lock_guard<std::mutex> lock(m_mutex);
  uint32_t n = 0;
  for (uint32_t i = 0; i < m_instances.size(); ++i) {
    if (m_instances[i].byName != byName) continue;
    // The index counts only instances of the wanted kind. With kinds interface, name, interface,
    // Open(1, false) gives instance 2. shared_from_this needs the driver to be held by a
    // shared_ptr.
    if (n++ == index) return std::make_shared<FakeDevice>(shared_from_this(), i);
  }
  systemError = 2;
  return nullptr;
}

// Connecting the UDP socket fixes its peer, so later sends need no address and datagrams from
// other senders are not received.
int FakeDriver::Socket(uint16_t remotePort, const sockaddr_in& device) {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in to = device;
  to.sin_port = htons(remotePort);
  ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
  return fd;
}

uint32_t FakeDriver::ReceiveOne(int socket, void* output, uint32_t length, uint32_t timeoutMs, uint32_t& returned) {
  pollfd p{socket, POLLIN, 0};
  // A negative socket means there was no connect yet. It counts as a timeout at once, without
  // waiting.
  if (socket < 0 || ::poll(&p, 1, static_cast<int>(timeoutMs)) <= 0) return DRIVER_STATUS_TIMEOUT;
  ssize_t n = ::recv(socket, output, length, 0);
  if (n < 0) return DRIVER_STATUS_TIMEOUT;
  returned = static_cast<uint32_t>(n);
  return 0;
}

DriverDevice::Result FakeDriver::Control(uint32_t instance, uint32_t code, const void* input, uint32_t inputLength,
                                         void* output, uint32_t outputLength, uint32_t& returned, uint32_t& status,
                                         DriverCompletion completion) {
  FakeDriverRequest request;
  request.code = code;
  if (input) request.input.assign(static_cast<const uint8_t*>(input), static_cast<const uint8_t*>(input) + inputLength);
  request.outputLength = outputLength;
  Handler handler;
  int commandSocket, interruptSocket;
  uint32_t answerTimeout;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Recorded before the failure check, so refused requests show up in Requests() too.
    m_requests.push_back(request);
    auto fail = m_failNext.find(code);
    if (fail != m_failNext.end()) {
      status = fail->second;
      // Used up by this request; the next one with the same code is handled normally.
      m_failNext.erase(fail);
      return DriverDevice::Result::Failed;
    }
    handler = m_handler;
    // Copied under the lock, so that a receive can wait without blocking other requests.
    commandSocket = m_instances[instance].commandSocket;
    interruptSocket = m_instances[instance].interruptSocket;
    answerTimeout = m_answerTimeout;
  }
  returned = 0;
  status = 0;
  auto* out = static_cast<uint8_t*>(output);
  switch (code) {
    case IOCTL_GET_ADAPTER_ID: {
      // A buffer that is too short leaves the switch, so the request goes to the handler, or fails
      // if there is none. The short-input checks below do the same.
      if (outputLength < 32) break;
      std::lock_guard<std::mutex> lock(m_mutex);
      std::memset(out, 0, 32);
      for (int i = 0; i < 6; ++i) out[i] = m_instances[instance].adapter.GetIdentifier(i);
      // The record holds the identifier in bytes 0 to 5 and the IPv4 address, in network order, in
      // bytes 7 to 10. The rest is zero.
      std::memcpy(out + 7, &m_instances[instance].address, 4);
      returned = 32;
      return DriverDevice::Result::Done;
    }
    case IOCTL_CONNECT: {
      if (inputLength < 20) break;
      const auto* record = static_cast<const uint8_t*>(input);
      std::lock_guard<std::mutex> lock(m_mutex);
      Instance& i = m_instances[instance];
      i.device.sin_family = AF_INET;
      std::memcpy(&i.device.sin_addr.s_addr, record + 7, 4);
      // Byte 6 tells whether the record carries an address. When it is 0, the address just copied
      // is replaced by the one from SetFoundDevice.
      if (record[6] == 0) i.device.sin_addr.s_addr = m_foundDevice;
      // A repeated connect replaces both sockets, so the old ones are closed first.
      if (i.commandSocket >= 0) ::close(i.commandSocket);
      if (i.interruptSocket >= 0) ::close(i.interruptSocket);
      i.commandSocket = Socket(20200, i.device);
      i.interruptSocket = Socket(20201, i.device);
      if (outputLength >= 4) {
        std::memset(out, 0, 4);
        returned = 4;
      }
      return DriverDevice::Result::Done;
    }
    case IOCTL_SET_TIMEOUTS: {
      if (inputLength < 16) break;
      uint32_t answer = Le32(static_cast<const uint8_t*>(input));
      std::lock_guard<std::mutex> lock(m_mutex);
      // All ones keeps the timeout that is already set.
      if (answer != 0xFFFFFFFF) m_answerTimeout = answer;
      return DriverDevice::Result::Done;
    }
    case IOCTL_CMD_STATUS:
    case IOCTL_CMD_OPTION:
      return DriverDevice::Result::Done;
    case IOCTL_COMMAND:
    case IOCTL_COMMAND_BROADCAST:
      // The direction follows from the input: with bytes it sends and finishes at once, without
      // bytes it waits for one answer packet.
      if (inputLength > 0) {
        ::send(commandSocket, input, inputLength, 0);
        return DriverDevice::Result::Done;
      }
      status = ReceiveOne(commandSocket, output, outputLength, answerTimeout, returned);
      return status == 0 ? DriverDevice::Result::Done : DriverDevice::Result::Failed;
    case IOCTL_INTERRUPT:
      if (inputLength > 0) {
        ::send(interruptSocket, input, inputLength, 0);
        return DriverDevice::Result::Done;
      }
      // Returns now and then with nothing, so that the caller can stop.
      if (ReceiveOne(interruptSocket, output, outputLength, 100, returned) != 0) returned = 0;
      return DriverDevice::Result::Done;
    default:
      break;
  }
  if (!handler) {
    status = 0xE8010005;
    return DriverDevice::Result::Failed;
  }
  bool pending = false;
  status = handler(request, out, returned, pending);
  if (pending && completion) {
    // Copied by value, because the caller's variables may be gone when the worker runs the
    // completion.
    const uint32_t finalStatus = status, count = returned;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_work.push_back([completion, finalStatus, count] { completion(finalStatus, count); });
    }
    m_workCv.notify_all();
    return DriverDevice::Result::Pending;
  }
  return status == 0 ? DriverDevice::Result::Done : DriverDevice::Result::Failed;
}
