#pragma once

// The limits of the Camera Link camera types: one object for the process,
// built on first use (the creators register while the library loads, in no
// defined order with other files), with the Camera Link pixel types whose ids
// and tap counts follow from their labels.

#include <string>

#include "QvCameraLimits.h"
#include "QvExport.h"

namespace qv::cam {

// Also for derived camera types of plug-ins.
QV_EXPORT const QvCameraLimits& CameraLinkLimits();

// The pixel type id and tap count a Camera Link label names; false when the
// label names no format.
bool ParsePixelTypeLabel(const std::string& label, uint32_t& pixelType, uint8_t& taps);

}  // namespace qv::cam
