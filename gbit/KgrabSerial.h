#pragma once

// The camera's serial channel on a device record: the UART of the network
// video interface (PORT_SERIAL_0), used by kgrab_open to send the camera
// string file, by the parameter Baudrate and by the Camera Link serial
// exports. The callers hold the record's gate (kgrab_open excepted, which
// owns the record while it opens it).

#include <cstdint>

#include "KgrabDeviceRecord.h"

// Copies the library-wide template over the record's serial state.
void KgrabSerialResetState(KgrabDeviceRecord& record);
// Resets the state, configures the UART at the state's baud rate and
// discards unread answer bytes. 0, or -1 when not connected or refused.
int32_t KgrabSerialOpen(KgrabDeviceRecord& record);
// Configures the UART at the state's baud rate ("8N1-<rate>"); 0 or -1.
int32_t KgrabSerialConfigure(KgrabDeviceRecord& record);
// Sends the state's byte count from its data: all at once without
// ComDelay, else byte by byte with a busy wait of ComDelay microseconds
// after each byte (the last too). The byte count becomes the bytes sent.
int32_t KgrabSerialWrite(KgrabDeviceRecord& record);
// Receives up to the byte count within the state's time-out; a time-out
// after at least one byte is a success with the shorter count.
int32_t KgrabSerialRead(KgrabDeviceRecord& record);
