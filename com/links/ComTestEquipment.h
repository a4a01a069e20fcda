#pragma once

// ==== test equipment ====
// Test seams of the device library that programs linking the shared library
// (rather than its objects) may call. Inert unless a test calls them.

#include <cstdint>

#include "QvExport.h"

// Datagrams meant for 255.255.255.255 go to `target` (network order) instead;
// INADDR_BROADCAST puts the default back (LinkUDP::SetBroadcastTarget).
QV_EXPORT void QvComSetBroadcastTarget(uint32_t target);
// ==== end test equipment ====
