#include "bar/SequenceBar.h"

namespace trigger {

int16_t HandleSequenceBar(int16_t intMode, int32_t& lngValue, int32_t& lngValue2) {
  (void)intMode, (void)lngValue, (void)lngValue2;
  return 0;
}

}  // namespace trigger
