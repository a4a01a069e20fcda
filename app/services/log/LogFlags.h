#pragma once

#include <cstdint>

// Bits of gLogFlags: log categories (passed to KGRAB::WriteLogEntry) and the
// display and test switches that other modules test.
enum LogFlag : int32_t {
  LOG_CAMERA = 0x1,
  LOG_CAMERA_REQUEST = 0x2,
  LOG_CAMERA_PROFILE = 0x4,
  LOG_SERIAL = 0x8,
  LOG_DEBUG_PRINT_SERIAL = 0x20,
  FLAG_DISPLAY_RECORD = 0x40,
  FLAG_NOT_FAST_LIVE = 0x80,
  FLAG_SERVICE = 0x100,
  LOG_DEBUG = 0x200,
  LOG_GRAB = 0x400,
  LOG_ERROR = 0x800,
  FLAG_BAYER_BINNING = 0x1000,
  FLAG_SERIAL_MIRROR = 0x2000,
  FLAG_ERROR_BREAK = 0x4000,
  FLAG_PIXELCLOCK = 0x8000,
};

// Categories that are not bits: always to the file, and the window only.
constexpr int32_t LOG_ALWAYS = -1;
constexpr int32_t LOG_WINDOW_ONLY = 0;
