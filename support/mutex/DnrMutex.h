#pragma once

#include <cstdint>

#include "QvExport.h"

// Named mutexes across processes, behind one function.
//
// operation 0: create the named mutex, or open it when it exists; not owned.
//              Gives the handle, 0 on failure.
// operation 1: open the named mutex when some process has it open. Gives the
//              handle, 0 when there is none or on failure.
// operation 2: wait at most `milliseconds` (0xFFFFFFFF: no limit) for the
//              mutex. Gives the handle when it was acquired, also when its
//              former owner ended without releasing it; 0 when the time ran
//              out or the wait failed, so that only the real holder ever
//              gets the handle back.
// operation 3: release. Gives the handle, 0 when the calling thread does not
//              own the mutex.
// operation 4: close the handle. Non-zero when closed, 0 on failure.
// any other:   nothing; 0.
extern "C" QV_EXPORT int32_t fnMutex(int32_t operation, int32_t handle, const char* name, int32_t milliseconds);
