#pragma once

#include <array>
#include <cstdint>

#include "GlintraTypes.h"
#include "layout/ImageInfo.h"

// The sequence bar's record (gudtSeqBar): the highlighted sequence, the
// first and last frame of the range in use per frame source (0 camera, 1
// bitmap files, 2 raw sequence file, 3 SD card) and the share of a ring
// recorded before the trigger (0: none known yet).
struct SequenceBarRecord {
  int16_t intCurrentSeq = 0;
  std::array<int32_t, 4> alngFirstFrame{};
  std::array<int32_t, 4> alngLastFrame{};
  double dblFramesBeforeRelative = 0;
};

// The module-level state of the trigger module (module trigger): the
// recording layout and, as the module grows, its frame ranges and flags,
// under their own names in one record. Everything runs on the
// user-interface thread; there is no lock. Tests start each case from a
// fresh record (and a fresh trigger dialog model) with ResetTriggerState().
// The demonstration loop's settings and state (modMesse): the recorded and
// the shown range, the trigger frame of the current recording (0 or less
// before the first cycle), the counts shown before and after it, the pause
// between two frames in ms, and the two loop flags (16-bit, True -1).
struct MesseRecord {
  int32_t glngMesseRangeFirst = 0;
  int32_t glngMesseRangeLast = 0;
  int32_t glngMessePlayFirst = 0;
  int32_t glngMessePlayLast = 0;
  int32_t glngMesseTriggerFrame = 0;
  int32_t glngMesseShowBefore = 0;
  int32_t glngMesseShowAfter = 0;
  int32_t glngMesseDelay = 0;
  int16_t gbolMessePlaying = 0;
  int16_t gbolMesseRecordLoop = 0;
};

struct TriggerState {
  ImageInfo gudtImageInfo;
  MesseRecord messe;
  SequenceBarRecord gudtSeqBar;
  // True (-1) while the range in view is the current sequence's only.
  int16_t gbolSingleSequence = 0;
  // The trigger dialog's auto-save panel: filled (from its loading to its
  // unloading), and ready (its value handlers store what they are given),
  // True -1.
  int16_t gbolAutoSaveLoaded = 0;
  int16_t gbolAutoSavePanelReady = 0;
  // The image-trigger settings last read back from the dialog's area
  // control, and the failed re-arm requests in a row made for its new
  // reference pictures (two stop them until the camera is connected anew).
  GlintraSettings gudtGlintraSettings;
  int32_t gGlintraRearmFailures = 0;
  // The wrong information fields the layout reader noticed in all
  // recordings (gudtIIFCheck counts those of the current one), until the
  // endurance form's counters are reset.
  int32_t glngWrongIifs = 0;
};

TriggerState& Trig();
void ResetTriggerState();
