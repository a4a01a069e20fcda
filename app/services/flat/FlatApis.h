#pragma once

#include <cstdint>
#include <string>

// The flat functions of the system's libraries that the application binds by
// library and export name at their first call: lib<Name>.so beside the
// program, else on the loader's path. A missing library raises VbError 48,
// a missing export VbError 453, each naming library and export; a library
// once found stays loaded for the run. User-interface thread only.
namespace FlatApis {

// DnrMutex: named mutexes across processes.
int32_t fnMutex(int32_t operation, int32_t handle, const char* name, int32_t milliseconds);

// HpxGBit: the frame-grabber calls.
int32_t kgrab_open(const char* text, int32_t device);
int32_t kgrab_close(int32_t device);
int32_t kgrab_grab(int32_t mode, int32_t device);
void* kgrab_getbufptr(int32_t device);
int32_t kgrab_getparam(const char* name, void* value, int32_t device);
int32_t kgrab_setparam(const char* name, const char* value, int32_t device);

// SerBridge: the Camera Link serial library loaded by name, and its four
// serial functions.
int32_t LoadCLLibrary(const char* fileName);
int32_t FreeCLLibrary();
int32_t clSerialInitStdCall(uint32_t serialIndex, void** serialRef);
int32_t clSerialReadStdCall(void* serialRef, char* buffer, uint32_t* count, uint32_t timeoutMs);
int32_t clSerialWriteStdCall(void* serialRef, char* buffer, uint32_t* count, uint32_t timeoutMs);
int32_t clSerialCloseStdCall(void* serialRef);

// kgrabd32, the outside frame grabber's library: its serial function
// (operation 0 open, 1 read a byte, 2 write the byte in `argument`, 3 status
// with bit 0 set while a byte waits).
int32_t kgrab_SerComm(int32_t operation, int32_t argument);

// RecStream: the record-stream writer (one per process) and its record
// reader with one cached buffer.
int32_t OpenN(const char* fileName, int32_t startRecord, int32_t recordSize, int32_t disposition);
int32_t WriteN(const void* block, uint32_t frameSize, uint32_t length);
uint32_t GetWriteN(uint32_t milliseconds);
int32_t CloseN();
int32_t BuffersizeN(uint32_t bufferSize);
int32_t BuffersN(uint32_t bufferCount);
void* RecStream_GetRecord(const char* fileName, int32_t record, uint32_t recordSize);
int32_t RecStream_FreeRecord();
int32_t RecStream_GetLastReadStatus();
int32_t RecStream_SetEOF_AtRecord(const char* fileName, int32_t recordCount, uint32_t recordSize);
// RecStream's expansion of compressed and quad-mode frames.
int32_t SetScaleMode(uint32_t mode);
int32_t SetScaleFactors(int32_t factor1, int32_t factor2, int32_t factor3, int32_t factor4);
int32_t Interpolate(void* source, void* destination, int32_t width, int32_t lines, int32_t guard);

// AVI2LIB: the AVI writer library; `options` is its options record, `image`
// the picture's descriptor.
int32_t AVIOpenFile(const char* fileName, void* options);
int32_t AVIWriteDIB2(void* options, const void* image);
int32_t AVICloseFile(void* options);
int32_t AVISetOptions(void* options, void* window, int32_t flags);
int32_t AVILoadOptionsFile(void* options, const char* fileName);
int32_t AVISaveOptionsFile(void* options, const char* fileName);
int32_t AVIFreeOptions(void* options);
int32_t GetCODECLongName(void* options, char* buffer, int32_t size);

// The address of an export, binding its library on first use; raises
// VbError 48 or 453.
void* Bind(const std::string& library, const std::string& exportName);

// Test equipment: `function` answers in place of the export until the
// override is removed with nullptr. Inert unless a test sets it.
void OverrideForTest(const std::string& library, const std::string& exportName, void* function);

}  // namespace FlatApis
