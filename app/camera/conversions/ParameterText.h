#pragma once

#include <cstdint>
#include <string>

// The texts that summarise a parameter set (image size, frame rate,
// exposure, gain, camera title, serial number and program version), kept in
// CamState, and the summary line in the services' AppState for the info
// line and the recording files. User-interface thread
// only.
namespace CamControl {

// A number in its shortest form, without a leading blank or thousands
// separators, with the locale's decimal separator: 2.0 "2", 2.5 "2.5" or
// "2,5".
std::string LocaleNumberText(double value);

// Rebuilds gstrExposureText, gstrGainText, gstrFrameRateText,
// gstrGeometryText, gstrSerialText and gstrVersionText from parameter set
// `setBase` (unless summaryOnly is True), then always the summary
// gstrCameraInfoText and gstrInfoNumberFormat. A set whose exposure cannot
// be converted (frame rate or lines 0) fails the call (vb::VbError).
void FormatParameterText(int16_t setBase, int16_t summaryOnly);

}  // namespace CamControl
