#pragma once

#include <cstdint>

// The main window's sequence bar (module trigger): the sequence buttons,
// their labels, the all-rings box and the frame slider's range, driven from
// the recording layout. User-interface thread only.
namespace trigger {

enum SequenceBarMode : int16_t {
  SEQUENCE_BAR_RESET = 0,  // lngValue sequences; lngValue2 the state (3: after a recording)
};

int16_t HandleSequenceBar(int16_t intMode, int32_t& lngValue, int32_t& lngValue2);

}  // namespace trigger
