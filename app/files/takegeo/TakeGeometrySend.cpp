/*
 * Passes the parameter set on to the camera, with -1 as VB's True.
 */
#include "settings/ConnectSetup.h"
#include "takegeo/TakeGeometry.h"

void TakeGeometry::SendSettings(int16_t base) { CamControl::ApplyCameraSettings(base, -1, 0, 0); }
