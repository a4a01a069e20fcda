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
// The file name the window library is loaded by (null: libQvDispDialogs.so),
// so that a test sees what happens when it cannot be found. Forgets the entry
// loaded before.
QV_EXPORT void SetDisplayDialogLibraryForTesting(const char* file);
// ==== end test equipment ====
