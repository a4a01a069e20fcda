#pragma once

#include <cstdint>

#include "QvExport.h"

// SerBridge: loads one Camera Link serial library by file name and forwards
// the four serial functions of the Camera Link serial standard to it, so
// that a program that names only SerBridge can drive any such library. The
// state is process-wide and not locked: one thread (the application's user
// interface) calls it.
//
// The serial libraries export, with C linkage:
//   int32_t clSerialInit(uint32_t serialIndex, void** serialRef);
//   int32_t clSerialRead(void* serialRef, char* buffer, uint32_t* count, uint32_t timeoutMs);
//   int32_t clSerialWrite(void* serialRef, char* buffer, uint32_t* count, uint32_t timeoutMs);
//   void clSerialClose(void* serialRef);
// Byte counts are in/out: the library writes the bytes moved through the
// caller's pointer.

using ClSerialInitFunction = int32_t (*)(uint32_t serialIndex, void** serialRef);
using ClSerialReadFunction = int32_t (*)(void* serialRef, char* buffer, uint32_t* count, uint32_t timeoutMs);
using ClSerialWriteFunction = int32_t (*)(void* serialRef, char* buffer, uint32_t* count, uint32_t timeoutMs);
using ClSerialCloseFunction = void (*)(void* serialRef);

extern "C" {

// The forwarders: the loaded library's result, -1 when nothing is loaded.
QV_EXPORT int32_t clSerialInitStdCall(uint32_t serialIndex, void** serialRef);
QV_EXPORT int32_t clSerialReadStdCall(void* serialRef, char* buffer, uint32_t* count, uint32_t timeoutMs);
QV_EXPORT int32_t clSerialWriteStdCall(void* serialRef, char* buffer, uint32_t* count, uint32_t timeoutMs);
// The standard's close has no result; this one gives 0 when it was
// forwarded and -1 when nothing is loaded. Callers ignore it.
QV_EXPORT int32_t clSerialCloseStdCall(void* serialRef);

// Releases the library loaded before, loads the named one ("X.dll" in any
// case names libX.so; a bare name is looked for beside the executable, then
// on the loader's path) and looks up its four functions. 0 when all four
// were found; -1 otherwise, and nothing stays loaded.
QV_EXPORT int32_t LoadCLLibrary(const char* fileName);
// Releases the loaded library: non-zero when the system released it, 0 when
// nothing was loaded.
QV_EXPORT int32_t FreeCLLibrary();

}  // extern "C"
