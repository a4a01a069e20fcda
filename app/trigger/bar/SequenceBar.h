#pragma once

#include <cstdint>

// The main window's sequence bar (module trigger): one button per recorded
// sequence, the label lblSequence, the labels of the first and last frame of
// the range in view, the all-rings box, and the frame slider's range and
// place, driven from the recording layout through the MainWindow neighbour.
// A step that faults (a control that does not answer, a division by a frame
// count of 0) is skipped. User-interface thread only.
namespace trigger {

enum SequenceBarMode : int16_t {
  SEQUENCE_BAR_RESET = 0,          // build the bar for lngValue sequences (lngValue2 2: frames not shown)
  SEQUENCE_BAR_HIDDEN_FRAMES = 1,  // mode 0 with frames not shown
  SEQUENCE_BAR_SELECT = 2,         // select sequence lngValue (lngValue2 1: no FrameSliderScroll)
  SEQUENCE_BAR_FOLLOW = 3,         // follow frame lngValue2 of sequence lngValue
  SEQUENCE_BAR_ALL = 4,            // the whole recording in view
  SEQUENCE_BAR_SINGLE = 5,         // the current sequence only
  SEQUENCE_BAR_SHOW = 6,           // picRingInfo shown when lngValue2 is 0
  SEQUENCE_BAR_ARRANGE = 7,        // slider and buttons laid out (lngValue2 0: buttons too)
  SEQUENCE_BAR_ONE = 8,            // mode 0 for one sequence
  SEQUENCE_BAR_NO_LAYOUT = 9,      // a frame source without a layout
  SEQUENCE_BAR_RECORDING = 10,     // a recording in camera memory
  SEQUENCE_BAR_IS_SINGLE = 11,     // gbolSingleSequence; lngValue set to 0
};

constexpr uint32_t BUTTON_GREY = 0xC0C0C0;
constexpr uint32_t BUTTON_GREEN = 0xFF00;
constexpr int32_t MIN_BUTTON_WIDTH = 280;

// True (-1), except mode 11, which gives gbolSingleSequence.
int16_t HandleSequenceBar(int16_t intMode, int32_t& lngValue, int32_t& lngValue2);

}  // namespace trigger
