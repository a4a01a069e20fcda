/*
 * Packs frame geometry and the standby state into the camera's memory address word and offers the
 * integer arithmetic that goes with it. SetReadAddress replaces those bits in the stored word and
 * keeps the rest, so successive calls build on each other.
 */
#include "defaults/MemoryAddress.h"

#include "CamState.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"

namespace CamControl {

bool UsesNewStatusLayout() {
  const auto& vers = Cam().CamVers;
  if (vers.CameraType == CAMTYPE_KESTRA7) return true;
  if (vers.CameraType != CAMTYPE_KESTRA6) return false;
  return vers.dblVersion3 >= (vers.lngSubKind == 0 ? 2.94 : 2.22);
}

int32_t SetReadAddress(int32_t lines, int32_t lineLen) {
  auto& cam = Cam();
  const int32_t unit = cam.gPixelsPerMemUnit;
  if (unit == 0) throw vb::VbError(vb::VB_ERR_DIVISION_BY_ZERO, "SetReadAddress: no memory unit");
  uint32_t word = static_cast<uint32_t>(cam.CamVers.lngMemoryConfig);
  word = cam.CamVers.bolStandby != 0 ? (word | 0x08000000u) : (word & ~0x08000000u);
  // Clears bits 8 to 25, where the new geometry is added below.
  word &= ~0x03FFFF00u;
  const int64_t unitsPerLine = lineLen / unit;
  // The constants fold in both "minus one" terms: 1024 lines of 1280 pixels with unit 16 give 1024
  // x 128 + 80 - 129 = 131023, which is 1023 x 128 + 79.
  const int64_t geometry = UsesNewStatusLayout() ? static_cast<int64_t>(lines) * 128 + unitsPerLine - 129
                                                 : static_cast<int64_t>(lines) * 256 + unitsPerLine - 257;
  // An overflow throws here, before the stored word is replaced.
  const int32_t result = vb::CheckedLong(static_cast<int64_t>(static_cast<int32_t>(word)) + geometry * 256);
  cam.CamVers.lngMemoryConfig = result;
  return result;
}

int32_t WrapLongArithmetic(int32_t op, int32_t a, int32_t b) {
  double result;
  switch (op) {
    case 0:
      result = static_cast<double>(a) + b;
      break;
    case 1:
      result = static_cast<double>(a) - b;
      break;
    case 2:
      if (b == 0) throw vb::VbError(vb::VB_ERR_DIVISION_BY_ZERO);
      result = static_cast<double>(a) / b;
      break;
    case 3:
      result = static_cast<double>(a) * b;
      break;
    default:
      return 0;
  }
  // Maps the upper unsigned half onto negative values: 2147483647 + 1 becomes -2147483648.
  if (result > 2147483647.0) result -= 4294967296.0;
  return vb::CLng(result);
}

int32_t GetValue(int32_t value) { return value; }

int32_t ClearAddressBits(int32_t value) { return Cam().CamVers.lngMemoryConfig & ~value; }

int32_t SetAddressBits(int32_t value) { return Cam().CamVers.lngMemoryConfig | value; }

void DoNothing(int32_t) {}

void DoNothing2() {}

}  // namespace CamControl
