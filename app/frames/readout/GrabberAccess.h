#pragma once

#include <cstdint>
#include <string>

// The frame read-out's only way to the grabber library: opening it under
// the camera lock, closing it, starting and collecting grabs, taking the
// finished half of its double buffer into the program (gamma and the pixel
// tests applied), and the frame on display. Library functions are bound by
// name at their first call (FlatApis). State in FramesState; user-interface
// thread only.
namespace CamControl {

// Takes the selected camera's lock (none without a camera MAC) and opens
// the grabber: 0 open, 1 open after the library assigned an IP address,
// -500 when another program holds the lock (the library is not called),
// else the library's code. The log lines carry the caller's counter.
int32_t OpenGrabber(const std::string& openString, int32_t device, int32_t logCounter);
// Lets the picture control forget the grabber's buffers, then closes it.
int32_t CloseGrabber(int32_t device, int32_t logCounter);
// kgrab_grab(mode, device), or -2 when the grabber is not open; the call
// site is the log line's counter. A failed grab of a camera of types 1 to 5
// reads the camera's raw working set into the log (with LOG_ERROR).
// The library's GET_STATUS_WAIT and GRAB_NOWAIT wait for the grab in
// flight without a time-out; here that wait yields to the message loop in
// slices (polling GET_STATUS), so that the window answers meanwhile, and
// the library is called only once the grab has ended. The wait gives up
// when the loop it runs in is asked to end (the action state changes, the
// main window closes): GRAB_STILL_RUNNING, no frame; or, in the live loop
// only, after the grab wait limit (twice the grabber's "Timeout": 1000 ms,
// 3000 ms for types 6 and 7): -50, the grab's time-out. Outside the live
// loop the wait lasts until the library ends the grab (its network
// time-outs). The grab stays in flight and the next wait collects it; a
// buffer is taken only after a grab that ended with 0.
int32_t GrabFrame(int32_t mode, int32_t device, int32_t callSite);
// The flat API's "grab started and not ended".
constexpr int32_t GRAB_STILL_RUNNING = 1;
// True when a grab is in flight (GET_STATUS answers 1), and while a camera
// exchange runs on its thread (the library is not asked then); not logged.
bool GrabInFlight(int32_t device);
// True when the last open gave 0 and grabs may run: the file download
// tool's mode, any log flag, or a camera that answered its identification
// and working-set read at connection time.
bool IsGrabberOpen();
// True when the last open's result was not positive.
bool GrabberOpenResultOk();

// The finished buffer half: with a destination, `count` bytes copied there;
// without (0), taken into the program by CopyGrabbedFrame at the current
// geometry. The half's address, or 0 when there is none or the grabber was
// reconnected meanwhile.
intptr_t GetGrabBuffer(int32_t device, intptr_t destination, int32_t count);
// Copies the frame into gaFrameBytes; with gamma on for the current frame
// source, corrects every byte after the information field and copies the
// result back; then the pixel tests run.
void CopyGrabbedFrame(intptr_t address, int32_t width, int32_t height);
// Grows gaFrameBytes to width x height (never shrinks it; contents not
// kept).
void EnsureFrameBufferSize(int32_t width, int32_t height);

// The Bayer frame on display (0 none).
intptr_t SetShownFramePtr(intptr_t address);
intptr_t GetShownFramePtr();
// The value while the camera is the frame source, else false.
bool OnlyForCameraSource(bool value);
// Colours the image-trigger area red when the last frame's area fired,
// else green (image trigger active and not being adjusted).
void SetGlintraAreaColour();

}  // namespace CamControl
