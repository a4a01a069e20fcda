#pragma once

#include <cstdint>

// Small services of the trigger module that the dialogs share: the trigger
// values sent to the camera, the image-trigger area as a region on the main
// picture, the camera dialog's merged labels for cameras without a separate
// trigger edge, and the reloads of open tool windows after a reconnect.
// User-interface thread only; the region's procedures let the message loop
// run, so other handlers may run before they return.
namespace trigger {

// The image-trigger registers of the active parameter set (intSetBase): the
// release condition (bolFirst), the threshold (bolSecond) and the area
// (bolThird), in this order, each only for a flag of True (-1); the requests
// of camera types 6 and 7 for those, else of types 1 to 5. Results are not
// looked at.
void SendTriggerValues(int16_t intSetBase, int16_t bolFirst, int16_t bolSecond, int16_t bolThird);

// Shows (bolHide False) or removes the image-trigger area of the active set
// as a region of Pictor1 (App().glngGlintraRoiId its id, 0 for none). An area
// off the frame shown is not shown; an existing region is removed all the
// same.
void MoveGlintraRoiOnDisplay(bool bolHide);
// Removed while CP_Glintra_active is 0, else shown.
void RefreshGlintraRoiOnDisplay();

// On frmCamera, for cameras without a separate trigger edge: lblSyncIn
// takes lblTrigger's caption behind its own, lblEdge its place;
// picTriggerEdge and lblTrigger are hidden.
void CompactCameraFormLabels();

// Each reloads its form in place when it is loaded (frmTrigger kept hidden
// while gTriggerFormClosed); the camera forms reload frmCamera and, for
// types 1 to 5, a loaded frmDetectDeadPix, which types 6 and 7 unload.
void ReloadTriggerFormIfOpen();
void ReloadAdjustCamParFormIfOpen();
void ReloadCameraFormsIfOpen();
void ReloadAboutFormIfOpen();
void ReloadSetTakeGeoFormIfOpen();

}  // namespace trigger
