#pragma once

// ==== test equipment ====
// A test puts a backend of its own (the memory device and window of
// disp/testing) in place of the window library's, so that displays open and
// draw without Qt. Null, the default, brings back the window library. Inert
// unless a test sets it. The system display list is built once per process,
// at its first use, from the backend in use then.
#include "QvExport.h"

class DisplayBackend;

QV_EXPORT void SetDisplayBackendForTesting(DisplayBackend* backend);
// ==== end test equipment ====
