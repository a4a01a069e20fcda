#pragma once

// The names of the Camera Link control settings: parameter names of the
// camera types and element names of their sections in the camera
// description, "camera_link_..." and their LVDS twins "camera_lvds_...".
// Built on first use.

#include <string>

namespace qv::cam {

struct ControlNames {
  std::string dataValidEnabled;
  std::string serialSelect;
  std::string dataValidPolarity;
  std::string lineValidPolarity;
  std::string frameValidPolarity;
  std::string lineValidEdgeSensitive;
  std::string frameValidEdgeSensitive;
  std::string clockPresent;
  std::string frameValidFunctionSelect;
  std::string lineValidFunctionSelect;
  std::string gpioOutputEnabled;  // the LVDS types only
};

const ControlNames& CameraLinkNames();
const ControlNames& CameraLvdsNames();

}  // namespace qv::cam
