/*
 * Decodes two packed words with plain bit operations; the work is done unsigned so that bit 31 can
 * be tested and cleared as data, not as a sign.
 */
#include "layout/LayoutDecoders.h"

#include "CamState.h"

namespace trigger {

int32_t DecodeSequenceCount(int32_t lngMemControl) {
  const uint32_t word = static_cast<uint32_t>(lngMemControl);
  if ((word & 0x80000000u) == 0) return 1;
  // 0xA0000000 has bit 31 set and 2 in bits 28 to 30, giving 8 sequences.
  switch ((word >> 28) & 7) {
    case 0:
      return 2;
    case 1:
      return 4;
    case 2:
      return 8;
    case 3:
    case 4:
      return 16;
    default:
      return 1;
  }
}

int32_t DecodeFramesAfterTrigger(int32_t lngPostTriggerValue, int32_t lngFrameSize) {
  if (lngFrameSize < 1) return 0;
  uint32_t value = static_cast<uint32_t>(lngPostTriggerValue);
  int32_t high = 0;
  if ((value & 0x80000000u) != 0) {
    value &= 0x7FFFFFFFu;
    high = 0x10000000;
  }
  const int32_t v = static_cast<int32_t>(value);
  switch (Cam().gMemoryAddressMode) {
    case 0:
      // 0x80001000 with size 64: (512 + 0x10000000) / 64 = 4194312.
      return (v / 8 + high) / lngFrameSize;
    case 2:
      return v / 8 + high;
    default:
      return v / 4 + high;
  }
}

}  // namespace trigger
