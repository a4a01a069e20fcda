#pragma once

#include <cstdint>

#include "window/MainWindowModel.h"

// The main window's controls by mode: the seven menu states, the enable
// procedures the long operations pair around their work, the greyed live
// and record images of the camera dialog, and the pressed toolbar image.
// They only set the model's controls (and yield where they say so).
// User-interface thread only.
namespace ControlStates {

void SetMenuStatePlayBack(MainWindowModel& m);
void SetMenuStatePlayForward(MainWindowModel& m);
void SetMenuStateStepBack(MainWindowModel& m);
void SetMenuStateStepForward(MainWindowModel& m);
void SetMenuStateLive(MainWindowModel& m);
void SetMenuStateRecord(MainWindowModel& m);
void SetMenuStateStop(MainWindowModel& m);

void Dis_EnableButtonsForRecord(MainWindowModel& m, bool bolAction);
void Dis_EnableButtonsForLive(MainWindowModel& m, bool bolAction);
void Dis_EnableButtonsForSave(MainWindowModel& m, bool bolAction, bool bolAffectFrameSlider = false);
void Dis_EnableButtonsForReconnect(MainWindowModel& m, bool bolAction);
void RecLiveForCameraEnabeld(MainWindowModel& m, bool bolEnabled);
void ShowToolbarButtonDown(MainWindowModel& m, int16_t button);

// b while the camera is the frame source, else False (the Enabled rule of
// mnuSaveRaw).
bool OnlyForCameraSource(bool b);

}  // namespace ControlStates
