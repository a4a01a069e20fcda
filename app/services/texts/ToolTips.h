#pragma once

#include <cstdint>

namespace KGRAB {

// Applies the tool tips (gaToolTipText) of form 0 to 8 (frmMain, frmFile,
// frmCamera, frmTrigger, frmPlay, frmInfo, frmMeasure, frmInfotext, frmAVI),
// loading the form first; the main window also gets its service step and
// its status-bar panels. Other numbers do nothing. Always 0.
int16_t SetToolTips(int32_t formNumber);

}  // namespace KGRAB
