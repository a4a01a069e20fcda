#pragma once

// The exported entries of libQvCamDialogs.so, which the camera library finds
// by name (CameraDialogEntry.h): the configuration sheet and the camera
// selection dialog, run modally through the UI services. Without a
// QApplication on the calling thread nothing is shown.

#include <cstdint>
#include <string>

#include "CameraDialogEntry.h"
#include "QvExport.h"

extern "C" QV_EXPORT uint32_t QvCamDialogsRunSheet(const CameraDialogContext& context, QvPropertySheet& sheet);
extern "C" QV_EXPORT uint32_t QvCamDialogsSelectCamera(const CameraDialogContext& context, uint32_t filter,
                                                       std::string& name, void* parentWindow);
