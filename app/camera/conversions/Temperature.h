#pragma once

#include <cstdint>

// The camera temperature against the limit configured for its family in
// "CameraTemperatureLimits.ini" (program folder, section "Temperature
// limits", read once per run), shown in the colours of the main window's
// label lblCameraTemp and, while the about box is open, of its label
// lblCameraTemperature. State in CamValueBlock; user-interface thread only.
namespace CamControl {

enum TemperatureOp : int32_t {
  TEMP_SET = 0,            // keep `temperature`, then update the display
  TEMP_GET = 1,            // `temperature` receives the kept one
  TEMP_UNKNOWN = 2,        // no temperature known (-100), then update the display
  TEMP_SHOW = 3,           // update the display
  TEMP_QUERY = 4,          // only the result
  TEMP_LABELS_VISIBLE = 5  // show (visible True) or hide the temperature labels
};

inline constexpr double TEMPERATURE_UNKNOWN = -100;
inline constexpr uint32_t COLOR_RED = 255;
inline constexpr uint32_t COLOR_GREEN = 32768;
inline constexpr uint32_t COLOR_BUTTON_TEXT = 0x80000012;

inline constexpr const char* TEMPERATURE_LIMITS_FILE = "CameraTemperatureLimits.ini";

// True (-1) when the connected camera's temperature limit is enabled
// (above 0): "Kestra1" to "Kestra7" by camera type, "brev1"/"brev2" for
// types 6/7 of a nonzero sub-kind.
int16_t ReadTemperatureLimits(int32_t op, double& temperature, int16_t visible);

}  // namespace CamControl
