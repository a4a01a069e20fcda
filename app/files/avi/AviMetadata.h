#pragma once

#include <array>
#include <cstdint>
#include <string>

// The metadata of an AVI export (AviIniData): frame rate, shutter time, info
// text and the camera's identity, and per recording sequence the frames
// written, the first of them, the trigger frame and its date and time. The
// export resets it before its first frame, adds every frame written and
// writes it beside the AVI as "<name>.ini". One per export dialog; user-
// interface thread only.
struct AviIniSequence {
  int32_t FirstFrameNumber = 0;
  int32_t TriggerFrameNumber = 0;
  std::string Date;
  std::string Time;
  int32_t NumberOfFrames = 0;
  int32_t SequenceNumber = -1;
};

struct AviIniData {
  int32_t FrameRate = 0;
  int32_t ShutterTime = -1;
  std::string InfoText;
  std::string VendorId;
  std::string VarnoxVersion;
  std::string FirmwareVersion;
  std::string CameraType;
  std::string CameraSerialNumber;
  int16_t NumberOfSequences = 0;
  std::array<AviIniSequence, 16> Sequences;
};

namespace AviMetadata {

// buildIniData: command 0 resets the record for an export from frame source
// `sourceType` (2: the .rec file's RawHeader, else the camera) and resets
// the frame read-out's gAviFrameInfo; command 1 adds `frameNumber`, just
// written, to the sequence gAviFrameInfo names (none for -1 or 16 and up).
// Other commands do nothing. Always 0.
int32_t buildIniData(AviIniData& data, int32_t command, int32_t frameNumber, int32_t frameCount, int32_t sourceType);

// The metadata file's name: the AVI's name without a final ".avi" (any
// case), then ".ini".
std::string IniFileName(const std::string& aviName);

// WriteAviIniFile: deletes the old file, then writes "AviGeneral" and, for
// NumberOfSequences entries, "Sequences". Always 0.
int32_t WriteAviIniFile(const AviIniData& data, const std::string& aviName, int32_t frameWidth,
                        int32_t frameHeight);

}  // namespace AviMetadata
