#pragma once

#include <cstdint>
#include <span>
#include <string>

// The recording layout in camera memory (module trigger): reading it from a
// recording's information field, the camera-memory address and sequence of
// every frame, the frame count, the reset before a recording and the
// reference times of the sequences. It keeps gudtImageInfo (TriggerState)
// and writes the take values, frame size, frame count, trigger frame and
// IRIG-B flag of CamVers and the checks of gudtIIFCheck. A step that faults
// (a division by 0, a number beyond 32 bits) leaves its target as it was and
// the call goes on. User-interface thread only.
namespace trigger {

enum ImageInfoMode : int16_t {
  IMAGE_INFO_READ = 0,      // read the layout from the information field
  IMAGE_INFO_ADDRESS = 1,   // the address and sequence of a frame
  IMAGE_INFO_COUNT = 2,     // the frames of the recording
  IMAGE_INFO_RESET = 3,     // reset to lngSequence sequences
  IMAGE_INFO_SEQUENCE = 4,  // the sequence of a frame
};

// Mode 0 reads the information field `iif` (empty or shorter than one
// field: none at hand, the layout stays) and returns the frame count, or -42
// when its geometry disagreed with the camera's (the layout is built with
// the camera's). Mode 1 returns lngFrame's address and sets lngSequence;
// mode 2 the frame count; mode 3 resets to lngSequence sequences (1 to 16)
// with the frame size lngValue when above 0; mode 4 sets lngSequence to
// lngFrame's sequence. Other modes only refresh the memory size; 0.
int32_t HandleImageInfo(int16_t intMode, int32_t& lngFrame, int32_t& lngSequence, int32_t& lngValue,
                        std::span<const uint8_t> iif = {});

// One sequence over the camera's current settings, starting at lngBegin.
void InitSequenceLayout(int32_t lngBegin);

// Mode 0: the sequence and trigger frame of lngFrame, and its reference time
// (0 while pending); True (-1) while it is pending. Mode 1 stores dblRefTime
// for lngSequence and clears its pending flag. False (0) otherwise.
int32_t AccessSequenceRefTime(int16_t intMode, int32_t& lngFrame, int32_t& lngSequence, int32_t& lngTriggerFrame,
                              double& dblRefTime);

int32_t GetSequenceCount();

// " IIF-values = " and the field's dump while bolDone is False (then set);
// afterwards "".
std::string FormatIIFValuesOnce(int16_t& bolDone, std::span<const uint8_t> iif);

}  // namespace trigger
