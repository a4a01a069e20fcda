#pragma once

// The receive benchmark's outside comparator: the open receiver library
// (Aravis, through its public API) receiving Mono8 images from a fake
// camera of its own device API on loopback, on its packet-socket path and on
// its standard socket path. The camera and each receiver run in processes
// of their own (this program started again with a mode argument), so that
// the receiver's whole-process CPU holds only the reception; a token bucket
// on the loopback interface paces the camera's stream at line rate.
// Built only where the library is installed (QV_HAVE_ARAVIS).

#include <cstdint>
#include <string>

struct AravisRun {
  bool ran = false;
  std::string why;            // when it did not run
  bool packetSocket = false;  // the receiver held a packet socket
  uint64_t completed = 0, failed = 0;
  double seconds = 0, cpu = 0;  // wall and whole-process CPU seconds of the receiver
  uint64_t switches = 0;        // context switches of the receiving process
};

// Whether this build has the comparator.
bool AravisAvailable();

// The hidden modes of the benchmark program: true when argv named one (its
// exit code in `code`).
bool AravisChildMode(int argc, char** argv, int& code);

// A fake camera in a child process on `address` (127.0.0.0/8) for as long
// as the object lives.
class AravisCamera {
 public:
  explicit AravisCamera(const char* address);
  ~AravisCamera();
  AravisCamera(const AravisCamera&) = delete;
  AravisCamera& operator=(const AravisCamera&) = delete;
  bool Running() const { return pid_ > 0; }

 private:
  int pid_ = -1;
};

// One receiving run against the camera at `address`: images of `imageSize`
// bytes (a multiple of 1024) in packets of `payload` data bytes at
// `frameRate`, measured for `seconds` after a start.
AravisRun RunAravis(const char* address, bool packetSocket, uint32_t payload, uint32_t imageSize, double frameRate,
                    double lineRate, double seconds);
