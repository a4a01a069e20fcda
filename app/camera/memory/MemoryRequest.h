#pragma once

#include <cstdint>
#include <string>

#include "requests/CameraRequest.h"

// The memory request dispatcher: the requests 200 to 246 on the camera's
// recording memory (address register ":R1", base pointers ":R2", control
// register ":R3", status words ":z1" to ":z6", information texts, memory
// words). Each call works out the frame size F and the frame area's start S
// of its parameter set, enters the command-channel guard as owner 0 (its
// answer is not looked at), builds the request's list, sends it (an empty
// entry is one 250 ms tick of tmrSerial), reads and parses a fixed-length
// reply, and retries a failed exchange up to four times with a reconnection
// of the grabber between. Requests may run other requests. Its waits let the
// message loop run. User-interface thread only.
namespace CamControl {

// paramSetBase: the parameter set in gaCamPar; port: the transport;
// value1, value2: inputs and outputs by request; text: the text a request
// sends, and the reply when it is not empty on entry (pass " " for it).
// Returns 0 or the parser's result on success, -1 (wrong reply, retrying
// stopped), -2 (four attempts failed) or the reconnection's non-zero code;
// a request without commands returns its value; codes outside 200 to 246,
// 232 and 233 send nothing and return 0.
int32_t DoMemoryRequest(int16_t paramSetBase, int16_t port, int32_t request, int32_t& value1, int32_t& value2,
                        std::string& text);
// The same without outputs: values given, no reply text.
int32_t DoMemoryRequest(int16_t paramSetBase, int16_t port, int32_t request, int32_t value1 = 0, int32_t value2 = 0);

}  // namespace CamControl
