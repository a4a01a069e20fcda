#pragma once

#include <cstdint>

// The two coded values of a recording's information field. Pure functions
// of their arguments and of gMemoryAddressMode (the camera's post-trigger
// coding).
namespace trigger {

// The sequences coded in a memory control word: 1 when bit 31 is clear;
// else by bits 28-30: 0 gives 2, 1 gives 4, 2 gives 8, 3 and 4 give 16,
// 5 to 7 give 1.
int32_t DecodeSequenceCount(int32_t lngMemControl);

// Frames recorded after the trigger from the coded value V and the frame
// size S (0 when S < 1). A set bit 31 is cleared and stands for 0x10000000
// added; coding 0 gives (V \ 8 + H) \ S, 2 gives V \ 8 + H, others V \ 4 + H.
int32_t DecodeFramesAfterTrigger(int32_t lngPostTriggerValue, int32_t lngFrameSize);

}  // namespace trigger
