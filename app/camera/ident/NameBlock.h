#pragma once

#include <cstdint>
#include <vector>

#include "state/CamVersRecord.h"

// The camera's 48-byte name and white-balance block: the name (40
// characters 32 to 127, blank padded), the Bayer start pattern and the red,
// green and blue factors times 10000, numbers big-endian. The camera answers
// it to ":N" and takes it after ":n". User-interface thread only.
namespace CamControl {

constexpr int16_t NAME_BLOCK_BYTES = 48;
constexpr int NAME_CHARS = 40;

// Reads a received block (`count` bytes) into CamVers: -3 for fewer than
// 48 bytes (nothing changes); the name into strCameraNameRead (empty when
// it holds a character outside 32..127 or only blanks); -1 when a factor
// lies outside 0.1..5.0 or the Bayer start outside 0..3 on a colour camera
// (nothing more changes); else the camera's colour record takes the values
// and the result is 0.
int32_t ParseNameAndWhiteBalance(const std::vector<uint8_t>& bytes, int16_t count, CamVersRecord& vers);

// The write command ":n" + the block in a 51-byte array (the last byte a
// blank that is not sent): the camera's colour record and at most the first
// 40 characters of strCameraName. Returns 50, the bytes to send.
int32_t BuildWorkingSetBlock(std::vector<uint8_t>& bytes, const CamVersRecord& vers);

}  // namespace CamControl
