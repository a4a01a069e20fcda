#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The camera's command channel on its four transports (gCommandPort): 1 and
// 2 the PC's COM ports through the main window's command comm control, 3 the
// Camera Link serial channel through SerBridge, 4 the serial function of the
// outside frame-grabber library. The request layers send and read only
// through these procedures. Every wait lets the message loop run (the wait
// service); `request` is the caller's request number, the counter of the log
// lines. User-interface thread only.
namespace CamControl {

enum CommandPort : int16_t {
  PORT_COM1 = 1,
  PORT_COM2 = 2,
  PORT_CAMERA_LINK = 3,
  PORT_FRAME_GRABBER = 4,
};

enum ReadMode : int16_t {
  READ_UNTIL_LINE_END = 1,  // until a CR or LF has arrived (kept)
  READ_COUNT = 2,           // until exactly `count` characters have arrived
};

// Opens the transport: ports 1 and 2 on the command comm control at
// "19200,N,8,1" (a failure shows "Com<n>: " + the reason and gives -1);
// port 4 opens the frame grabber's serial function and waits one 100 ms
// tick; port 3 is opened by InitCameraLinkSerial. 0 otherwise.
int32_t OpenSerialPort(int16_t port);
// The COM branch of OpenSerialPort on the mirror comm control.
int32_t OpenMirrorPort(int16_t port);

// Sends a command text: 0 when sent; on ports 3 and 4 the write's result
// (-2 when the grabber is not open); -1 when the echo check (service-menu
// item 15) or the serial mirror found a difference. A ":R2" base command
// whose fourth character is 1, 2 or 3 is warned about and sent all the same.
int32_t SendString(int16_t port, const std::string& text, int32_t request);
// SendString under the command-channel guard (owner 3).
int32_t SendLocked(int16_t port, const std::string& text, int32_t request);

// Reads an answer (READ_UNTIL_LINE_END, READ_COUNT; other modes until the
// time-out). Port 3: one call per byte, 500 ms each, ending at the first
// byte that does not come; resultCode 0 when a byte came, else -1 or the
// library's negative code; count := bytes received; -2 when the grabber is
// not open. Ports 1, 2 and 4: within count x 4 + 100 ms; resultCode stays 0
// and count as given (port 4 without its library: "" and -1).
std::string ReadSerial(int16_t port, int16_t mode, int32_t& count, int32_t& resultCode, int32_t request);

// The Camera Link write of a text (ANSI bytes): the library's result, -2
// when the grabber is not open.
int32_t WriteSerial(const std::string& text, int32_t request);
// The same for bytes on the transport gCommandPort; count receives the
// bytes written; `number` is shown in the log line in hexadecimal. On a COM
// port the bytes go out through the command comm control (0, or -1 when the
// port refused them).
int32_t WriteSerialByteArray(std::vector<uint8_t>& bytes, int32_t& count, int32_t number);
// Reads `count` bytes on the transport gCommandPort into bytes (sized
// count + 1, zeroed); returns the bytes received. On the Camera Link channel
// as ReadSerial does; on a COM port within count x 4 + 100 ms, resultCode 0
// when a byte came, else -1.
int16_t ReadSerialByteArray(std::vector<uint8_t>& bytes, int16_t mode, int32_t count, int32_t& resultCode,
                            int32_t request);

}  // namespace CamControl
