#pragma once

#include <cstdint>

// The settings read-back of camera types 6 and 7, which keep their settings
// themselves: a fixed list of queries (":d?", ":h?", ":?f?", ":q?", ...,
// the sixteen register words ":m0?" .. ":mF?" and, on type 7, the eight
// image-trigger registers ":GR0A00" ...), each reply checked and stored in
// the parameter set, the register copy and the trigger mirrors; missing and
// malformed replies are reported in a message box and the log.
// User-interface thread only.
namespace CamControl {

// Reads the camera's settings into parameter set `set` over `port`;
// always goes on to the end. Returns 0.
int32_t ReadBackCameraSettings(int16_t set, int16_t port);

}  // namespace CamControl
