#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The Camera Link serial library behind transport 3: loaded once through
// SerBridge (for the gigabit cameras HpxGBit itself, "HpxGBit.DLL"), and its
// channel opened and closed for the board gSerialBoard (the kgrab device
// number). Log lines are built with LOG_GRAB or LOG_DEBUG. User-interface
// thread only.
namespace CamControl {

// Loads the serial library unless it is loaded and bolForce is False (True
// releases and loads it again). A library that cannot be loaded is shown as
// "ERROR: Couldn't load  " + its name and ends the application.
void LoadCameraLinkLibrary(int16_t bolForce);
// Ports 3 and 4: clSerialInitStdCall(gSerialBoard, gSerialRef), unless the
// last kgrab_open result was positive.
void InitCameraLinkSerial(int16_t port);
// Ports 3 and 4: clSerialCloseStdCall(gSerialRef), under the same rule.
void CloseCameraLinkSerial(int16_t port);

// Test equipment, inert unless a test sets it: the serial library's file
// name ("HpxGBit.DLL" when empty) and what ending the application does (by
// default the process ends at once with a failure status).
void SetSerialLibraryForTest(const std::string& fileName);
void SetExitHookForTest(std::function<void()> hook);

}  // namespace CamControl
