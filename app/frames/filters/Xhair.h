#pragma once

#include <cstdint>

// The cross-hair drawn into a live frame of the current geometry (W =
// glngLineLen bytes per row, H = glngNumLin rows, no padding) by inverting
// its bytes in place: an outlined cross of arm length glngXHairHalfLength
// and width glngXHairWidth around the centre. An offset outside the frame
// is skipped; one left or right of an edge lands in the neighbouring row.
// State in FramesState; user-interface thread only.
namespace Xhair {

// frmXHair::ShowXhair: the cross into the live frame at `address`.
void ShowXhair(intptr_t address);
// The cross for the frame at `buffer`; a width below 2 becomes 2 (stored).
void DrawXhair(uint8_t* buffer);
// The variant for an odd number of rows.
void DrawXhairOddRows(uint8_t* buffer);
// L + 1 pixels from `start` along the row (offsets start - k x direction)
// or the column (start - k x W x direction), k = 0 to L.
void InvertRowRun(uint8_t* buffer, int64_t start, int32_t length, int32_t direction);
void InvertColumnRun(uint8_t* buffer, int64_t start, int32_t length, int32_t direction);
// 255 - byte at the offset, when 0 <= offset < W x H.
void InvertPixel(uint8_t* buffer, int64_t offset);

}  // namespace Xhair
