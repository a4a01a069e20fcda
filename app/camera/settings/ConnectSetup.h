#pragma once

#include <cstdint>

// The set-up of a connected camera for the parameter set in force: the
// camera identified and its settings read (connect), or its settings
// written, then the camera memory, the read address and the grabber's frame
// size prepared; and the one procedure that pushes edited settings into the
// camera. User-interface thread only.
namespace CamControl {

// The mode of SetImageGeometry.
enum GeometrySetupMode : int16_t {
  GEOMETRY_CONNECT = 0,        // identify and read the camera
  GEOMETRY_WRITE = 1,          // write the settings to the camera
  GEOMETRY_RECOMPUTE = 2,      // no memory set-up
};
inline constexpr int32_t GEOMETRY_CMD_SETUP_MEMORY = 3;

// setIndex1 and setIndex2: the camera type and scan-mode index of the set
// (as KGRAB::GetCamParSetBase reads them). lngCmd 3 allows the memory
// set-up; skipGrabber other than 0 leaves the grabber's size. Returns the
// first non-zero status of memory set-up, camera (identify/read) and
// grabber, shown as the connect picture.
int32_t SetImageGeometry(int16_t mode, int16_t setIndex1, int16_t setIndex2, int32_t skipGrabber, int32_t cmd,
                         int16_t showProgress);

// Sends the current parameter set to the camera: the setup dialog closed
// (and reopened where it was), the records refitted and saved, the gain
// request and the settings write; optionally the settings file written,
// the settings stored in the camera, the memory prepared again. Returns the
// status of the settings write.
int32_t ApplyCameraSettings(int16_t setBase, int16_t writeFile, int16_t storePermanently, int16_t prepareMemoryAgain);

}  // namespace CamControl
