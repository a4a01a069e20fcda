#pragma once

#include <cstdint>

class frmMain;

// The main window's camera connection: the operator's reconnection with
// its progress, first frame and button states; the connection itself
// (settings file, serial library, grabber open, identification, geometry,
// temperature timer, recording values); and the part that reads the
// settings and opens the grabber and the serial channel. They work on the
// main window's model and call the camera control, the frame read-out and
// the other modules through their neighbours. User-interface thread only.
namespace Connection {

// The open result codes the connection treats apart.
constexpr int32_t OPEN_NEW_ADDRESS = 1;     // open, after the grabber gave the camera a new address
constexpr int32_t OPEN_NOT_FOUND = -405;    // no camera at the stored address
constexpr int32_t OPEN_CAMERA_HELD = -500;  // another process holds the camera
constexpr int32_t OPEN_LOG_COUNTER = 100;
constexpr int32_t TIMEOUT_VYMAR_MS = 1500;  // camera types 6 and 7
constexpr int32_t TIMEOUT_OTHER_MS = 500;
constexpr int16_t CAMERA_LINK_PORT = 3;
constexpr int32_t MESSAGE_DELAY_MS = 10;    // the deferred message of a failed open
constexpr int TEXT_RECONNECT_REFUSED = 335;
constexpr int TEXT_BEYOND_SENSOR_CLOCK = 134;

// The connect button: DoReConnect with the camera made the frame source.
void cmdConnect_Click(frmMain& w);
// The operator's reconnection (also asked for by other windows); refused
// with text 335 while live, recording or play runs, ignored while one runs.
void DoReConnect(frmMain& w, bool bolSetFrameSource = false);
// The connection: 0 when the camera is connected and identified, else the
// open result or the identification status.
int32_t InitGrabberCamera(frmMain& w, bool bolIndicateProgress = false, int32_t lngCmd = 0,
                          bool bolSetConnectionState = false);
// Settings, serial library, grabber open (twice after a new address) and
// serial channel: the open result (0 open, negative an error code).
int32_t ReadCamPar(frmMain& w, int32_t DeviceNumber, int16_t iCamTyp, int16_t iScanMode,
                   bool bolIndicateProgress = false);

}  // namespace Connection
