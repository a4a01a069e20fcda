#pragma once

#include <string>

// Window titles that carry the name the operator gave the selected camera.
namespace KGRAB {

// Language text 292 + the stored name of the selected camera; empty when
// the camera has no name.
std::string GetCameraNameSuffix();

// The main window's caption (the main title without surrounding blanks +
// the suffix), then the seven title routines below.
void SetAllWindowTitles();

// Each sets its window's caption to its language text + the suffix, and
// does nothing while the window is not loaded (it is never loaded here).
void SetTitleFrmCamera();
void SetTitleFrmCameraSelect();
void SetTitleFrmAdapterSelect();
void SetTitleFrmAbout();
void SetTitleFrmPlot();
void SetTitleFrmAVI();
void SetTitleFrmFile();

}  // namespace KGRAB
