#pragma once

// The emulated camera behind a pseudo-terminal, for the COM-port transport:
// the camera holds the master side and keeps the slave open, so that a host
// can open the slave path (SlavePath) as its COM port, close it and open it
// again. One thread reads the master, hands the bytes to the camera and
// writes the reply bytes when they are due. The line must be set to
// 19200 baud, 8 data bits, no parity, 1 stop bit: bytes that come while it
// is not are traced as garbled and dropped, as a camera would hear noise.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "EmuCamera.h"

namespace nvi {

class EmuCameraPty {
 public:
  explicit EmuCameraPty(std::shared_ptr<EmuCamera> camera);
  ~EmuCameraPty();
  EmuCameraPty(const EmuCameraPty&) = delete;
  EmuCameraPty& operator=(const EmuCameraPty&) = delete;

  bool Start(std::string* error = nullptr);
  void Stop();
  std::string SlavePath() const { return slavePath_; }
  // The line settings are 19200,8,N,1 now.
  bool LineSettingsOk() const;

 private:
  void Loop();

  std::shared_ptr<EmuCamera> camera_;
  int master_ = -1;
  int slave_ = -1;
  int wake_[2] = {-1, -1};
  std::string slavePath_;
  std::thread thread_;
};

}  // namespace nvi
