#pragma once

// The vendor identity of the camera library: a camera plug-in is kept only
// when its exported QvGetVendorID returns this value, and the low 8 bits are
// what a plug-in camera type must share with the interface's vendor byte.
// Plug-ins include this header and export
//   extern "C" uint32_t QvGetVendorID();

#include <cstdint>

inline constexpr uint32_t QV_CAMERA_LIBRARY_VENDOR_ID = 0x51560017;

// The exported function every camera plug-in provides.
using QvGetVendorIDFunction = uint32_t (*)();
inline constexpr const char* QV_GET_VENDOR_ID_EXPORT = "QvGetVendorID";
