#pragma once

#include <array>
#include <cstdint>
#include <string>

// The camera types (CamVers.CameraType): 1 to 5 speak the register command
// set, 6 and 7 (the Vymar sensor cameras) the newer one.
enum CameraTypeCode : int32_t {
  CAMTYPE_KESTRA1 = 1,
  CAMTYPE_KESTRA2 = 2,
  CAMTYPE_KESTRA3 = 3,
  CAMTYPE_KESTRA4 = 4,
  CAMTYPE_KESTRA5 = 5,
  CAMTYPE_KESTRA6 = 6,
  CAMTYPE_KESTRA7 = 7,
};

// The frame sources (gFrameSource).
enum FrameSource : int32_t {
  FRAME_SOURCE_CAMERA = 0,
  FRAME_SOURCE_BITMAP_FILES = 1,
  FRAME_SOURCE_RAW_FILE = 2,
  FRAME_SOURCE_SD_CARD = 3,
};

// The colour records of a frame source (gaFrameSourceParams).
struct FrameSourceParams {
  int32_t colorMode = 0;   // 1 colour (Bayer) frames
  int32_t colorMode2 = 0;  // the camera's colour flag for the register defaults
  int16_t bayerStart = 0;  // Bayer start pattern 0 to 3
  double redFactor = 0;
  double greenFactor = 0;
  double blueFactor = 0;
};

// The camera version record CamVers: what identification learnt about the
// connected camera (family, model, firmware, options, memory), the memory
// and recording state of the memory requests, and the per-frame-source
// colour records and geometry steps. Every form and module of the
// application reads and writes it on the user-interface thread; there is no
// lock. Booleans are 16-bit, True -1. Fields start empty and at 0.
struct CamVersRecord {
  std::string strSerialNumber;
  // The camera's identifier and model name, and its state word (bits 2 and
  // 3 of the low byte: the RAM chip's die count and size), as the about box
  // shows them. Identification does not fill them yet: they stay empty/0.
  std::string strIdentifier;
  std::string strModelName;
  int32_t StateWord = 0;
  std::string strCapabilities;
  std::string strFirmware;
  double dblVersion1 = 0;
  double dblVersion2 = 0;
  double dblVersion3 = 0;
  double dblVersion4 = 0;
  std::string strCameraName;
  std::string strCameraNameRead;
  std::string strNewName;
  int32_t CameraType = 0;
  int32_t lngSubKind = 0;
  std::string strCameraTypeName;
  int32_t lngTypeGroup = 0;
  int16_t bolOemNaming = 0;
  int16_t bolOptionHG = 0;
  int16_t bolLtVariant = 0;
  int32_t lngMemorySize = 0;
  int32_t lngLastAddress = 0;
  int32_t lngMemoryConfig = 0;
  int32_t lngAddressControl = 0;
  int32_t lngTrailerControl = 0;
  int32_t lngControlMode = 0;
  int16_t bolWrapAround = 0;
  int32_t lngWriteBaseFrame = 0;
  int32_t lngWriteFrameAct = 0;
  int32_t lngFrameUnits = 0;
  int32_t lngIifLineLen = 0;
  int32_t lngIifNumLin = 0;
  int32_t lngStatusLineUnits = 0;
  int32_t lngStatusLines = 0;
  int32_t lngStatusFrameUnits = 0;
  int32_t lngEndFrameNumber = 0;
  int32_t lngCapacityFrames = 0;
  int16_t bolIrigB = 0;
  int32_t lngSequenceCount = 0;
  int32_t lngFramesPerSequence = 0;
  int32_t lngTrailerCount = 0;
  int32_t lngFramesBeforeTrigger = 0;
  // The trigger frame of the sequence of the frame read last from camera
  // memory (recording-wide numbering).
  int32_t lngTriggerFrame = 0;
  int32_t lngFramesBeforeTrailer = 0;  // frames per sequence less the trailer
  int32_t lngRingFrames = 0;
  int32_t lngWriteFrameCountAct = 0;
  int16_t bolTriggered = 0;
  int16_t bolMultiSequence = 0;
  int16_t bolFeature7 = 0;
  int16_t bolDoubleSpeedActive = 0;
  int16_t bolDoubleSpeedChosen = 0;
  // The camera keeps the recording's layout in its information field: frame
  // counts exclude the last recorded frame, and each sequence has its own
  // reference time, that of its trigger frame.
  int16_t bolLastFrameFlag = 0;
  int16_t bolMultiSequenceAllowed = 0;
  int16_t bolGlintra = 0;
  int16_t bolGlintraAllowed = 0;
  int16_t bolOptionSB = 0;
  int16_t bolOptionSD = 0;
  int16_t bolOptionPR = 0;
  int16_t bolXOption = 0;
  int16_t bolRecordingOnConnect = 0;
  // The camera's power-up recording is on and the camera reported that it
  // records; the connection (or the start-up) starts the recording then.
  int16_t bolPowerUpRecording = 0;
  int16_t bolOptionIG = 0;
  int16_t bolFirmwareLevelC = 0;
  int16_t bolFirmwareLevelA = 0;
  int16_t bolFirmwareLevelB = 0;
  int16_t bolIdentifyStart = 0;
  int32_t lngIifFrameCounter = 0;
  int16_t bolBurstTrigger = 0;
  int16_t bolStandby = 0;
  int16_t bolAutoSaveToSd = 0;
  int32_t lngRefFrame = 0;
  double dblTriggerTime = 0;
  double dblRecordStartTime = 0;
  int16_t bolMemoryStopPending = 0;
  std::string strStatusZ1;
  std::string strStatusZ2;
  std::string strStatusZ4;
  std::string strBase128;
  std::string strStatusZ6;
  int16_t bolIdentified = 0;
  int32_t lngRecordPhase = 0;
  int32_t lngFramesBeforeMin = 0;
  int32_t lngFramesBeforeLimit = 0;
  // Set at identification: the camera's information field carries the
  // recording layout (a live frame can give it), and its IRIG-B field
  // carries the fractions of a second.
  int16_t bolLayoutFromLiveFrame = 0;
  int16_t bolIrigSubSeconds = 0;
  // How compressed and quad-mode frames are brought to full size for the
  // display (ScaleMode: 0 none, 1 copy, 2 interpolate, 4 expand X2).
  int32_t ScaleMode = 0;

  // The recording as its information field describes it (the trigger
  // module's layout reader): geometry, frame rate, offsets and the two
  // values of types 6 and 7, and the frames of the recording over all its
  // sequences. Offsets are -1 when the field carries none.
  int32_t lngTakeWidth = 0;
  int32_t lngTakeHeight = 0;
  int32_t lngTakeFrameRate = 0;
  int32_t lngTakeLeft = 0;
  int32_t lngTakeTop = 0;
  int16_t intTakeDoubleSize = 0;
  int16_t intTakeInfo16 = 0;
  int32_t lngRecFrameCount = 0;
  // The IRIG-B time code of a frame is looked at (the layout reader sets
  // bolIrigB from it).
  int16_t bolCheckTimeCode = 0;
  // 1 for the cameras that switch profiles with ":pr".
  int32_t lngCommandVariant = 0;
  int16_t bolExternalTriggerAvailable = 0;
  int16_t bolSeparateTriggerEdge = 0;

  // Per frame source (FrameSource): colour records, and the width step,
  // height step and two more steps of the geometry accessors.
  std::array<FrameSourceParams, 4> gaFrameSourceParams{};
  std::array<std::array<int32_t, 4>, 4> gaFrameSourceSteps{};
  int32_t gFrameSource = FRAME_SOURCE_CAMERA;
};
