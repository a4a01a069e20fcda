#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "state/CamValueBlock.h"
#include "state/CamVersRecord.h"
#include "state/IIFCheckRecord.h"

// The camera control module's state: the camera version record, the
// module's private block and its module-level values, under their own
// names, in one record. The module's procedures and the application's forms
// use it on the user-interface thread; there is no lock. Tests start each
// case from a fresh record with ResetCamState().
struct CamState {
  CamVersRecord CamVers;
  CamValueBlock block;

  // The command channel: the transport (1, 2 COM port, 3 Camera Link serial,
  // 4 frame-grabber serial), the serial reference, the last text sent, the
  // last error flag and the tick counters of the timers tmrRX and tmrTestRx.
  int16_t gCommandPort = 0;
  void* gSerialRef = nullptr;
  std::string gstrLastSent;
  int16_t gLastSerialError = 0;
  int16_t gRxTimerTicks = 0;
  int32_t gTestRxTicks = 0;
  int16_t gSerialTimerFired = 0;  // set by each tick of tmrSerial

  // The Camera Link serial library: board index and file name.
  int32_t gSerialBoard = 0;
  std::string gstrSerialDll;

  // Identification: the camera's title text and the memory address mode.
  std::string gstrCameraTitle;
  int32_t gMemoryAddressMode = 0;

  // The last value written to each camera register (":r" commands).
  std::array<int16_t, 16> gaRegisterShadow{};

  // The request dispatcher (CamControl::RemoteCamera): 1 while a request
  // runs, else 0.
  int16_t gRequestBusy = 0;

  // The copy of the sixteen 32-bit registers of type 6 and 7 cameras, and a
  // flag (True -1) for each register whose copy holds a value to send.
  std::array<int32_t, 16> gaVymarRegisters{};
  std::array<int16_t, 16> gaVymarRegisterChanged{};

  // The memory requests (CamControl::DoMemoryRequest): a grab was started and
  // not completed, and the frame read-out takes the recording layout from the
  // next frame.
  int16_t gGrabPending = 0;
  int16_t gLayoutFromNextFrame = 0;
  // An address word (":R1") has gone to the camera since the connection
  // began (the main window's connection clears it). Until then the camera's
  // address register holds its own word (0 after power-up, or what an
  // earlier program left), which says nothing about ours: the ":z1" status
  // is then read without holding its address bits against ours.
  bool gbolAddressWordSent = false;

  // The image-trigger area of the parameter set last applied: left, top,
  // width, height, threshold, release condition number.
  std::array<int32_t, 6> gGlintraArea{};

  // Defaults of the camera type (CamControl::SetDefaultCamPar).
  int32_t gPixelsPerMemUnit = 0;
  int32_t glngColumnUnit = 0;
  int32_t glngCorrectionColumnUnit = 0;
  double gdblLineClocks = 0;
  int32_t glngFrameOverheadLines = 0;
  double gdblMaxSensorClock = 0;
  double gdblMaxSensorClock2 = 0;
  double gdblMaxSensorClock3 = 0;
  double gdblPixelClock = 0;
  double gdblMinSensorClock = 0;
  int32_t glngGlintraMaxArea = 0;
  int32_t glngGlintraAreaUnit = 0;
  int32_t glngSetupDialogOffset = 0;
  double gdblTimerBasis = 0;
  int32_t gFullFrameUnits = 0;
  int32_t gMemInfoFieldUnits = 0;
  int32_t gMemUnits128M = 0;
  int32_t gMemUnits256M = 0;
  int32_t gDefaultMemoryUnits = 0;
  double gdblMemUnits1G = 0;
  double gdblMemUnits2G = 0;
  // Bytes per memory unit of CamVers.lngMemorySize (one byte per pixel, so
  // gPixelsPerMemUnit), and 2^31, 2^32 and 2^33 bytes in memory units.
  int32_t gMemoryUnitBytes = 0;
  int32_t gMemSize2GB = 0;
  int32_t gMemSize4GB = 0;
  double gMemSize8GB = 0;
  int32_t glngMaxBadPixels = 0;
  int32_t glngBadPixelCount = 0;

  // The connect-time set-up (CamControl::SetImageGeometry).
  int32_t glngConnectIdentifyResult = 0;
  int32_t glngConnectReadResult = 0;
  int16_t gintConnectionState = 0;
  int32_t glngLineLen = 0;
  int32_t glngNumLin = 0;
  // The two geometry markers that every connection sets to -1 before it
  // opens the grabber, so that a fresh connection can be told.
  std::array<int32_t, 2> gaGeometryMarkers{};

  // The sensor clock module (modSensorClock): the guard of the fit's second
  // pass and the frequency table, read once per run (frequencies in MHz and
  // register values at 1 .. lngFreqCount; entry 0 stays 0), the file it
  // came from, and whether it is being built.
  int16_t bolFitActive = 0;
  int32_t lngFreqCount = 0;
  std::vector<double> adblFreqTable;
  std::vector<int32_t> alngFreqRegister;
  int16_t bolFreqTableRead = 0;
  int16_t bolFreqTableValid = 0;
  bool freqTableBuilding = false;
  std::string strFreqTableFile;

  // The type 6/7 timing module (modFrameRateforVYMencor): 6 from the first
  // line-time calculation on.
  int32_t lngLineTimingState = 0;

  // The working set of types 1 to 5 as the profile parser read it (1-based;
  // its mode registers are gaRegisterShadow): amplifier values 1-8, clock 1
  // (pixel) and 2 (sensor), the memory registers ":R1", ":R20" ... ":R3C".
  // Types 6 and 7: the replies of the ":GR" queries.
  std::array<int16_t, 9> gaProfileAmp{};
  std::array<int32_t, 3> gaProfileClock{};
  std::array<int32_t, 10> gaProfileMemRegister{};
  std::array<int32_t, 8> gaVymarGRValue{};

  // The parameter texts (CamControl::FormatParameterText; the summary and
  // its number format are the services' gstrCameraInfoText and
  // gstrInfoNumberFormat) and the requests to the frame read-out
  // (CamControl::FormatTimestamp).
  std::string gstrGeometryText;
  std::string gstrFrameRateText;
  std::string gstrExposureText;
  std::string gstrGainText;
  std::string gstrSerialText;
  std::string gstrVersionText;
  int16_t gbolReadRecordTime = 0;
  int16_t gbolReadReferenceTime = 0;
  int16_t gbolTakeReferenceTime = 0;

  // The checks of the recordings' information fields (the trigger module's
  // layout reader counts and describes what it found wrong).
  IIFCheckRecord gudtIIFCheck;
};

CamState& Cam();
void ResetCamState();
