/*
 * Translates between the camera's name block and the camera record, in both directions. The colour
 * values go to and come from entry 0 of gaFrameSourceParams, but the name does not make a round
 * trip: reading fills strCameraNameRead, while the write command takes strCameraName.
 */
#include "ident/NameBlock.h"

#include "vb/VbNumbers.h"

namespace CamControl {

namespace {

constexpr size_t kBayerAt = 40;

// Needs at + 1 inside the array. Bytes 0x27 0x10 give 10000, which the parser turns into the
// factor 1.0.
uint16_t BigEndian16(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

// Keeps the low 16 bits only. The largest valid factor, 5.0, becomes 50000 (0xC350) and still
// fits.
void PutBigEndian16(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
  bytes[at] = static_cast<uint8_t>((value >> 8) & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>(value & 0xFF);
}

bool ValidFactor(double factor) { return factor >= 0.1 && factor <= 5.0; }

}  // namespace

int32_t ParseNameAndWhiteBalance(const std::vector<uint8_t>& bytes, int16_t count, CamVersRecord& vers) {
  if (count < NAME_BLOCK_BYTES || bytes.size() < static_cast<size_t>(NAME_BLOCK_BYTES)) return -3;
  vers.strCameraNameRead.clear();
  std::string name;
  bool printable = true;
  bool blankOnly = true;
  for (int i = 0; i < NAME_CHARS; ++i) {
    const uint8_t c = bytes[static_cast<size_t>(i)];
    if (c < 32 || c > 127) {
      printable = false;
      break;
    }
    if (c > 32) blankOnly = false;
    name.push_back(static_cast<char>(c));
  }
  // Stored before the colour check, so a result of -1 can still leave a newly read name behind.
  if (printable && !blankOnly) vers.strCameraNameRead = name;

  // The signed cast makes 0x8000 and above negative, so the range check refuses them.
  const int16_t bayer = static_cast<int16_t>(BigEndian16(bytes, kBayerAt));
  const double red = BigEndian16(bytes, kBayerAt + 2) / 10000.0;
  const double green = BigEndian16(bytes, kBayerAt + 4) / 10000.0;
  const double blue = BigEndian16(bytes, kBayerAt + 6) / 10000.0;
  const bool valid = ValidFactor(red) && ValidFactor(green) && ValidFactor(blue) && bayer >= 0 && bayer <= 3;
  auto& camera = vers.gaFrameSourceParams[0];
  // When colorMode is not 1, values out of range are stored as received and the result is still 0.
  if (!valid && camera.colorMode == 1) return -1;
  camera.bayerStart = bayer;
  camera.redFactor = red;
  camera.greenFactor = green;
  camera.blueFactor = blue;
  return 0;
}

int32_t BuildWorkingSetBlock(std::vector<uint8_t>& bytes, const CamVersRecord& vers) {
  // Blanks pad a short name. The two command characters shift the block by 2, so the Bayer start
  // at block offset 40 lands at 42.
  bytes.assign(51, ' ');
  bytes[0] = ':';
  bytes[1] = 'n';
  const auto& camera = vers.gaFrameSourceParams[0];
  PutBigEndian16(bytes, 42, camera.bayerStart);
  PutBigEndian16(bytes, 44, vb::CLng(camera.redFactor * 10000));
  PutBigEndian16(bytes, 46, vb::CLng(camera.greenFactor * 10000));
  PutBigEndian16(bytes, 48, vb::CLng(camera.blueFactor * 10000));
  const std::string& name = vers.strCameraName;
  for (size_t i = 0; i < name.size() && i < static_cast<size_t>(NAME_CHARS); ++i)
    bytes[2 + i] = static_cast<uint8_t>(name[i]);
  return 50;
}

}  // namespace CamControl
