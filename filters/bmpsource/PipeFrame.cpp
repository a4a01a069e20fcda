/*
 * Copies or widens the pipe's lines into the output in reverse order, keeping no state between
 * calls.
 */
#include "PipeFrame.h"

#include <cstring>

namespace dnr {

void ConvertPipeFrame(const uint8_t* pipe, int sourceBits, uint8_t* output, int outputBits, int width, int height,
                      size_t stride) {
  // Leaving here also keeps a negative width from becoming a huge size_t below.
  if (outputBits < sourceBits || width <= 0 || height <= 0) return;
  const size_t in = static_cast<size_t>(sourceBits / 8);
  const size_t lineBytes = in * static_cast<size_t>(width);
  for (int k = 0; k < height; ++k) {
    const uint8_t* from = pipe + static_cast<size_t>(k) * lineBytes;
    uint8_t* to = output + static_cast<size_t>(height - 1 - k) * stride;
    if (sourceBits == outputBits) {
      std::memcpy(to, from, lineBytes);
    } else if (sourceBits == 8 && outputBits == 24) {
      for (int x = 0; x < width; ++x, to += 3) to[0] = to[1] = to[2] = from[x];
    } else if (sourceBits == 8 && outputBits == 32) {
      for (int x = 0; x < width; ++x, to += 4) {
        to[0] = to[1] = to[2] = from[x];
        to[3] = 0;
      }
    } else if (sourceBits == 24 && outputBits == 32) {
      for (int x = 0; x < width; ++x, to += 4, from += 3) {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
        to[3] = 0;
      }
    }
  }
}

}  // namespace dnr
