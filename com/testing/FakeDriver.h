#pragma once

// An in-process stand-in for the interface's kernel driver, for tests of the
// driver access modes. Each instance serves one host adapter identity; after
// IOCTL_CONNECT it carries command packets to the device's command port and
// interrupt-link packets to its interrupt port over loopback UDP (where the
// emulated interface answers), as the real driver carries them over its
// network. Asynchronous requests complete on the fake's own thread.

#include <netinet/in.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "DriverBackend.h"
#include "QvAdapterID.h"

struct FakeDriverRequest {
  uint32_t code = 0;
  std::vector<uint8_t> input;
  uint32_t outputLength = 0;
};

class FakeDriver : public DriverBackend, public std::enable_shared_from_this<FakeDriver> {
 public:
  // A handler for control codes the fake does not model: fills the output,
  // sets `returned`, and returns the driver status (0 = success). With
  // `pending` set the request completes later on the fake's thread.
  using Handler =
      std::function<uint32_t(const FakeDriverRequest& request, uint8_t* output, uint32_t& returned, bool& pending)>;

  FakeDriver();
  ~FakeDriver() override;

  // Adds an instance (by device interface or by name) serving `adapter`,
  // whose own IPv4 address is `address` (network order).
  void AddInstance(bool byName, const QvAdapterID& adapter, uint32_t address);
  // The device (network order) that a connect without an address reaches:
  // the one the driver found, as the real driver keeps it.
  void SetFoundDevice(uint32_t address);
  void SetHandler(Handler handler);
  // The next request with this code fails with `status`.
  void FailNext(uint32_t code, uint32_t status);
  std::vector<FakeDriverRequest> Requests() const;
  std::vector<FakeDriverRequest> Requests(uint32_t code) const;
  uint32_t AnswerTimeout() const;

  std::shared_ptr<DriverDevice> Open(uint32_t index, bool byName, uint32_t& systemError) override;

  // What the instance's Control does (called by the opened devices).
  DriverDevice::Result Control(uint32_t instance, uint32_t code, const void* input, uint32_t inputLength, void* output,
                               uint32_t outputLength, uint32_t& returned, uint32_t& status,
                               DriverCompletion completion);

 private:
  struct Instance {
    bool byName = false;
    QvAdapterID adapter;
    uint32_t address = 0;
    int commandSocket = -1;
    int interruptSocket = -1;
    sockaddr_in device{};
  };
  int Socket(uint16_t remotePort, const sockaddr_in& device);
  uint32_t ReceiveOne(int socket, void* output, uint32_t length, uint32_t timeoutMs, uint32_t& returned);
  void Worker();

  mutable std::mutex m_mutex;
  std::vector<Instance> m_instances;
  std::vector<FakeDriverRequest> m_requests;
  std::map<uint32_t, uint32_t> m_failNext;
  Handler m_handler;
  uint32_t m_answerTimeout = 200;
  uint32_t m_foundDevice = 0;
  std::deque<std::function<void()>> m_work;
  std::condition_variable m_workCv;
  bool m_stop = false;
  std::thread m_thread;
};
