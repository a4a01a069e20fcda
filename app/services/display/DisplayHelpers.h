#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QListWidget;

// Small shared routines of the main window's display: stored cut-range and
// play values, frame counts of the recording, the indicator and auto-save
// labels, the play-list box, combo-box look-up, the marked regions on the
// main picture and the adjustment form's parameter texts.
namespace KGRAB {

// Stores n when it is 1 or more; returns the stored value.
int32_t CutRangeFrom(int32_t n);
int32_t CutRangeTo(int32_t n);
int32_t PlaySingleFrame(int32_t n);
// True (-1) reads the live flag; any other value stores it.
int16_t AccessLiveFlag(int16_t value);
int16_t BoolAndNot(int16_t a, int16_t b);
int32_t MaxLong(int32_t a, int32_t b);

// toFrame - fromFrame (less the last frame when it is not counted), at
// least 1; a toFrame of 0 becomes the last frame of the recording, in the
// caller's variable too.
int32_t FrameCountBetween(int32_t fromFrame, int32_t& toFrame);
int32_t FramesAfter(int32_t fromFrame);

void UpdateIndicatorLabel();
void ShowAutoSaveState();

// The play list's entries ("5", "10-12") into the box, which grows by 200
// twips per entry while it is below 800; an empty list leaves it alone.
void FillFrameListBox(QListWidget& listBox);

// The entry equal to the combo box's text, else the last entry whose value
// is at most the text's value, else entry 0; its position into index when
// index is 0 or more.
std::string ComboValueLookup(QComboBox& comboBox, int16_t& index);
// The same over a box's entries and its text.
std::string ComboValueLookup(const std::vector<std::string>& items, const std::string& text, int16_t& index);

// The colour of the image-trigger area's region.
void SetDisplayRoiColor(int32_t colour);
// Mode 0 shows the white-balance region (90 % of the picture, centred),
// mode 2 removes it.
void WhiteBalanceRegion(int32_t mode);

// Row n of the active set in the adjustment form's text box n; all rows for
// n below 0.
void ShowCamParInAdjustForm(int16_t n);

// The frame labels during the playback of a raw sequence file.
void ShowFrameTimeLabels2(int32_t frame, double timeA, double timeB, int16_t sequence, int32_t count);

}  // namespace KGRAB
