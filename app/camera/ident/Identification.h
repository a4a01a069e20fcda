#pragma once

#include <cstdint>
#include <string>

#include "state/CamVersRecord.h"

// Identification of the connected camera from its two version texts (the
// replies to ":v" and ":V"): family (CamVers.CameraType), model and edition,
// firmware numbers, options, sensor geometry, maximum frame rate, display
// names and memory configuration, all into CamVers (also gstrCameraTitle and
// gMemoryAddressMode). User-interface thread only.
namespace CamControl {

// Identifies the camera; two empty texts give an unidentified type 2
// camera. strVersion of the old form (34 characters) is trimmed in place.
// A version text shorter than 24 characters is shown unless lngQuiet is
// non-zero. Returns 0.
int32_t IdentifyCamera(std::string& strVersion, const std::string& strExtVersion, CamVersRecord& vers,
                       int32_t lngQuiet);

// The three version numbers of a newer-form version text (characters 9-12,
// 15-18, 21-24); the fourth becomes 1.0.
void ParseVersionNumbers(const std::string& strVersion, CamVersRecord& vers);

// The camera type (1 to 7) a camera name stands for, lngKind 0 or 1 for the
// edition; names that match nothing give 6.
int16_t GetCameraFamilyName(const std::string& strName, int32_t& lngKind);

}  // namespace CamControl
