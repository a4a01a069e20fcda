#pragma once

#include <cstdint>
#include <string>

// The per-frame texts of the main window: the info lines the picture control
// draws, the frame-time and input labels, the status bar, and two layout
// routines (room for the info text, the window height).
namespace KGRAB {

// The base date plus the time (microseconds) as whole seconds, as a general
// date.
std::string FormatTimestamp(double baseDate, double timeMicroseconds);
// The same in the numeric form (vb::NumericGeneralDate), for a text cut by
// position: its first 10 characters are the whole date, its last 8 the time.
std::string FormatTimestampNumeric(double baseDate, double timeMicroseconds);

// gstrInfoLine1 and gstrInfoLine2 for a frame from the camera (mode 1; any
// other mode makes both one blank).
void BuildInfoLine(int16_t mode, int16_t sequence, double baseDate, double timeMicroseconds);
// The same for a frame of the open raw file or SD-card recording.
void BuildInfoLine2(int16_t mode, int16_t sequence, double baseDate, double timeMicroseconds, int32_t frame);

// The frame-time label ("###0.0 [ms]" from the trigger, "-------" beyond a
// day), the info lines when they are on, and the input labels.
void ShowFrameTimeLabels(int32_t unused, double baseDate, double timeMicroseconds, int16_t sequence);

// Panel 1: image size, binning, frame rate and gain; panel 2: recording time.
void UpdateStatusBar();
std::string GetRecordTimeText();

// Reserves room for the info text in the main picture.
void ReserveInfoText();
// The main window's height from its controls (normal state only).
void FitMainWindowHeight();

}  // namespace KGRAB
