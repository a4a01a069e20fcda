#pragma once

#include <string>

struct CamVersRecord;

// The display filters' settings file "Filter.ini" in the data folder: the
// scale mode of compressed and quad-mode frames ([QuadMode] ScaleMode, for
// camera type 7 [DualCompression] ExpandMode) and the gamma of the current
// frame source ([Gamma Korrektur] Gamma in the user's number format, read
// with either separator, and Enabled). A value that is no number leaves the
// setting as it was. User-interface thread only.
namespace modFilter {

std::string GetFilterIniPath();
void LoadFilterModes(CamVersRecord& vers);
void SaveFilterModes(CamVersRecord& vers);
// gaGamma and gaGammaEnabled of the current frame source (a gamma not above
// 0 becomes 1.0).
void LoadGammaSettings();
void SaveGammaSettings();

}  // namespace modFilter
