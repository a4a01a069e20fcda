/*
 * Builds the two sets of setting names from one list of endings, so that the Camera Link and LVDS
 * names differ only in their prefix.
 */
#include "CameraLinkTexts.h"

namespace qv::cam {

namespace {

ControlNames Names(const std::string& prefix) {
  // Filled by position, in the order of the fields of ControlNames; all are strings, so the
  // compiler would accept two swapped entries.
  return ControlNames{
      prefix + "data_valid_enabled",         prefix + "serial_select",        prefix + "data_valid_polarity",
      prefix + "line_valid_polarity",        prefix + "frame_valid_polarity", prefix + "line_valid_edge_sensitive",
      prefix + "frame_valid_edge_sensitive", prefix + "clock_present",        prefix + "frame_valid_function_select",
      prefix + "line_valid_function_select", prefix + "gpio_output_enabled"};
}

}  // namespace

const ControlNames& CameraLinkNames() {
  static const ControlNames names = Names("camera_link_");
  return names;
}

const ControlNames& CameraLvdsNames() {
  static const ControlNames names = Names("camera_lvds_");
  return names;
}

}  // namespace qv::cam
