#pragma once

// HpxGBit: gigabit cameras behind the network video interface through the
// flat call set of a classic frame grabber. A caller names a camera by its
// device number (0 to 99), opens it, grabs frames into a double buffer of
// the library, reads the address of the last complete frame and closes it;
// the camera's UART is offered as a Camera Link serial port whose serial
// index is the device number. Negative results are errors (KgrabError.h).
//
// The exports bear the names (and, on the system the calls come from, the
// ordinals) of the outside frame-grabber library "kgrabd32.dll", so that a
// caller's declarations fit both:
//   kgrab_open 190, kgrab_grab 191, kgrab_close 192, kgrab_setparam 193,
//   kgrab_getparam 194, kgrab_getbufptr 195, kgrab_errmessage 208,
//   kgrab_SetLogLevel 5, clSerialInit 1, clSerialClose 2, clSerialWrite 3,
//   clSerialRead 4.
// Here they are plain C functions; the library exports nothing else.

#include <cstdint>

#include "QvExport.h"

// Modes of kgrab_grab.
enum KgrabGrabMode : int32_t {
  GRAB_WAIT = 0,
  GRAB_NOWAIT = 1,
  GET_STATUS = 2,
  GET_STATUS_WAIT = 3,
};

extern "C" {

// Opens the camera of the device number. The text is "settings file;profile
// section", where the section is everything after the first ";" (at most 80
// characters); a third part after a second ";" that names an existing file
// is HpxGBit's ini file. 0 open; 1 open with an IP address assigned anew;
// -76 open but the camera string file could not be sent; else not open.
QV_EXPORT int32_t kgrab_open(const char* text, int32_t device);
QV_EXPORT int32_t kgrab_grab(int32_t mode, int32_t device);
QV_EXPORT int32_t kgrab_close(int32_t device);
// Value: a decimal number, the MAC text of "SetMACAddress", or for "IniFile"
// the path of the ini file to read from now on, as the open text's third
// part names it (0; -124 when it names no existing file, nothing changed).
QV_EXPORT int32_t kgrab_setparam(const char* name, const char* value, int32_t device);
// Value: the address of the output ("GetCameraList": the camera list record).
QV_EXPORT int32_t kgrab_getparam(const char* name, void* value, int32_t device);
// The last complete frame (the half of the double buffer not being written);
// null for a device number outside 0..99 or before the buffers exist.
QV_EXPORT void* kgrab_getbufptr(int32_t device);
// Shows the text of a negative code in a message box; returns the code.
QV_EXPORT int32_t kgrab_errmessage(int32_t code);
// Has no effect: the library writes no log.
QV_EXPORT void kgrab_SetLogLevel(int32_t level);

// The Camera Link serial functions on the camera's UART. The serial
// reference names the device record; byte counts are in/out.
QV_EXPORT int32_t clSerialInit(uint32_t serialIndex, void** serialRef);
QV_EXPORT void clSerialClose(void* serialRef);
QV_EXPORT int32_t clSerialWrite(void* serialRef, char* buffer, uint32_t* count, uint32_t timeoutMs);
QV_EXPORT int32_t clSerialRead(void* serialRef, char* buffer, uint32_t* count, uint32_t timeoutMs);

}  // extern "C"
