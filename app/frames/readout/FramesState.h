#pragma once

#include <array>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "misc/chkTime.h"
#include "neighbours/FrameReadout.h"
#include "processing/ProcessingRecords.h"

class RecStreamClass;

// The frame read-out's module state: the globals of the read-out, of the
// grabber access and of the display filters, under their own names, in one
// record. Values the read-out shares with the camera control live there
// (gPrefetchPending is Cam().gGrabPending, gStoreLiveStartTime
// Cam().gLayoutFromNextFrame, gIIFFrameCounter CamVers.lngIifFrameCounter,
// gTimerBasis Cam().gdblTimerBasis) and gIrigTimeText is
// App().gstrIrigTimeText. Every form and module reads and writes it on the
// user-interface thread; there is no lock. Tests start each case from a
// fresh record with ResetFramesState().
struct FramesState {
  // The read-out (CamControl::ReadAndShowFrame).
  int16_t gLastSourceCommand = 0;
  int32_t gPrefetchFrame = 0;
  int32_t gLastFrameRead = 0;
  int32_t gReadDirection = 1;
  int32_t gFpsFrameCount = 0;
  double gFpsElapsed = 0;
  int16_t gRedrawNext = 0;
  int32_t gReferenceFrame = 0;
  // The inputs of the frame read last (the live loop's gbolIIFTriggerInput,
  // gbolIIFImageTriggerBit, glngIIFDigitalInputs, glngIIFAnalogInput).
  int32_t gDigitalInputs = 0;
  int32_t gAnalogInput = 0;
  int16_t gTriggerAreaFlag = 0;
  int16_t gSyncInputFlag = 0;
  int32_t gMarkerErrorCount = 0;
  // The frame shown last as the AVI export's metadata takes it (the main
  // window's gLastShownFrame, gLastShownTriggerFrame, gLastShownSequence
  // and gLastShownTimeText): the frame reads fill it, the export resets it.
  AviFrameInfo gAviFrameInfo{0, 0, 0, {}};
  intptr_t gLastFrameBuffer = 0;
  int16_t gFrameTimeRequest = 0;
  double gFrameTimeResult = 0;
  // The stop watch of the frame rate, made on first use.
  std::optional<chkTime> stopWatch;

  // The display fields of the read-out: the capacities of the frame arrays,
  // what was last given to the record stream library's expansion, the
  // grabber buffer of the last live frame, the base date of the time texts,
  // the bitmap array, the frame error table (code, count; at most 10), and
  // the flags gSkipNextLive, gStatusShown and gRefreshTriggerRoi.
  int32_t frameBytesCapacity = 0;
  int32_t displayBytesCapacity = 0;
  int32_t lastScaleMode = -1;
  int32_t lastScaleFactors = -1;
  intptr_t gLiveBufferPtr = 0;
  double baseDate = 0;
  std::vector<uint8_t> bitmapBytes;
  int32_t bitmapBytesCapacity = 0;
  std::vector<std::pair<int32_t, int32_t>> frameErrors;
  int16_t gSkipNextLive = 0;
  int16_t gStatusShown = 0;
  int16_t gRefreshTriggerRoi = 0;

  // The grabber access (10.102): the last kgrab_open's result (-1 while the
  // grabber is not open), the Bayer frame on display, the working copy of
  // the last frame (only ever grown), the reconnect flag of
  // KGRAB::ReconnectGrabber.
  int32_t gKgrabOpenResult = -1;
  intptr_t gShownFramePtr = 0;
  std::vector<uint8_t> gaFrameBytes;
  // The expanded copy of a compressed or quad-mode frame (only ever grown).
  std::vector<uint8_t> gaDisplayBytes;
  int16_t gbolGrabberReconnected = 0;
  // The live loop's longest wait for a grab to end, in milliseconds (0: by
  // camera type, see GrabberAccess.h); tests set a short one.
  int32_t grabWaitLimitMs = 0;
  // The copy of a frame whose rows are no multiple of 4 bytes, handed to the
  // picture control in its place (only ever grown).
  std::vector<uint8_t> paddedBytes;

  // The live-restart flag of the main window: the camera settings were
  // applied anew while live ran.
  int16_t gbolLiveRestart = 0;

  // The dead-pixel tool's passes and the endurance test (frame processing
  // for the service tools).
  int16_t gDetectArmed = 0;
  int32_t gColumnDetectStage = 0;
  // Live frames the armed passes let go by before they measure (the
  // camera's corrections just switched off settle meanwhile).
  int32_t glngSkipFrames = 0;
  FrameProcessingState processing;

  // The cross-hair of the live picture: on, the arm length (half the
  // dialog's length) and the width in pixels.
  int16_t gbolXHair = 0;
  int32_t glngXHairHalfLength = 0;
  int32_t glngXHairWidth = 0;

  // The play settings and the raw-file playback: the play mode (0 single
  // frame, 1 cut range, 2 play list), the pause while playing in ms, the
  // play dialog is loaded; the main window's gLoadSource (the frame source
  // the file dialog was opened to load), gSourceFrameCount and
  // gStartupInProgress (1 while it starts up); the playback's busy guard,
  // the record number last written to AutoSave.ini and the size of the
  // record read last.
  int16_t gPlayMode = 0;
  int16_t gPlayDelay = 0;
  int16_t gbolfrmPlayLoaded = 0;
  int32_t gLoadSource = 0;
  int32_t gSourceFrameCount = 0;
  // The frames of the recording read back from camera memory (0 before
  // the first): gSourceFrameCount whenever the camera becomes the source.
  int32_t gCameraFrameCount = 0;
  // The first frame of the playable range (1 after start-up and after a
  // recording); with gSourceFrameCount the range the play commands walk.
  int32_t gSourceFirstFrame = 1;
  int16_t gStartupInProgress = 0;
  int16_t bolRawShowBusy = 0;
  int32_t lngRawRecordSaved = 0;
  int64_t lastRecordSize = 0;
  // The open .rec file (objRecStream); none until the first read. The
  // frames that lie wholly in it (below gSourceFrameCount when the file is
  // shorter than its header says), and whether the status bar says that the
  // frame asked for lies beyond them.
  std::shared_ptr<RecStreamClass> objRecStream;
  int32_t recFramesOnDisk = 0;
  bool beyondFileShown = false;

  // Gamma per frame source: the value, the switch and the table.
  std::array<double, 4> gaGamma{};
  std::array<int16_t, 4> gaGammaEnabled{};
  std::array<std::array<uint8_t, 256>, 4> gaGammaTable{};
  int16_t gbolfrmGammaCorrectionLoaded = 0;
};

FramesState& Readout();
void ResetFramesState();
