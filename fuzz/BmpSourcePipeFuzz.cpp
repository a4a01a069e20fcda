// The media element's pipe frames: whatever a writer put into the pipe is
// one frame of the element's width, height and depth, turned into one output
// picture. The conversion must read only the frame and write only the
// pixels of each output line (the bytes past them, and past the picture,
// stay), and a frame of the output's own depth arrives as it was, top line
// first.
//
// Input: byte 0 the pipe's depth, byte 1 the output's (8, 24 or 32 each),
// byte 2 the width (1 ... 64), byte 3 the height (1 ... 64), byte 4 the
// padding of an output line (0 ... 15 bytes); the rest is the frame's bytes,
// repeated to its size.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "PipeFrame.h"

namespace {

constexpr int kBits[] = {8, 24, 32};
constexpr uint8_t kGuard = 0xA5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const int sourceBits = kBits[data[0] % 3], outputBits = kBits[data[1] % 3];
  const int width = 1 + data[2] % 64, height = 1 + data[3] % 64;
  const size_t pixels = size_t(width) * size_t(outputBits / 8);
  const size_t stride = pixels + data[4] % 16;
  const size_t line = size_t(width) * size_t(sourceBits / 8);
  // Exactly the frame's bytes: a read past them is the sanitizer's to see.
  std::vector<uint8_t> pipe(line * size_t(height));
  for (size_t i = 0; i < pipe.size(); ++i) pipe[i] = size > 5 ? data[5 + i % (size - 5)] : uint8_t(i);
  std::vector<uint8_t> output(stride * size_t(height) + 16, kGuard);
  dnr::ConvertPipeFrame(pipe.data(), sourceBits, output.data(), outputBits, width, height, stride);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = output.data() + size_t(y) * stride;
    for (size_t x = pixels; x < stride; ++x) {
      if (row[x] != kGuard) std::abort();
    }
    if (sourceBits == outputBits && std::memcmp(row, pipe.data() + size_t(height - 1 - y) * line, line) != 0) std::abort();
  }
  for (size_t i = stride * size_t(height); i < output.size(); ++i) {
    if (output[i] != kGuard) std::abort();
  }
  return 0;
}
