#pragma once

// The settings HpxGBit reads when a camera is opened: the camera profile
// from the profile section of the camera settings file, and from its own ini
// file "HPXGB.INI" the camera and adapter of a device number (section
// "CAMERA_REL") and the interface and serial settings ("TORVIK_PARAMS").
// Both files are only read, through the profile-string rules. Plain
// functions on records the caller owns; the callers lock.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// The camera profile of a device record.
struct KgrabProfile {
  char Profilename[81];
  char Camstring[260];
  char GrabberConfData[260];
  int32_t CamMode, Linelen, Numlin, BlacklinesBegin, BlacklinesEnd, Blanktime, Whitelevel, Blacklevel, Videonorm,
      Interlaced, Syncsource, Synclevel, Integration, Scanperiod, Scanrate, Exptime, Divider, EnaEnc, PhotoFlag,
      Timeout, TimeoutTrigger, Buffermode, ExtPhotoflag, Bayerflag, Bayerquadrant, Baudrate, MfTab, ReqFrame, Camsel,
      Digsel, Photo, Videoclock, HorDivider, ClkRecovery, CamProgfile, Clamp, Gain;
  double LtFactor, LtFactorRed, LtFactorGreen, LtFactorBlue;
};

// The built-in profile "Testmode" (a frame of 100 x 100 bytes).
const KgrabProfile& KgrabBuiltInProfile();

// The seven settings of the network video interface used for a camera.
struct KgrabNetworkSettings {
  uint32_t InterPacketDelay;
  uint32_t PacketSize;
  uint32_t RequestTimeOut;
  uint32_t PacketTimeOut;
  uint32_t AnswerTimeOut;
  uint32_t FirstPacketTimeOut;
  uint32_t TabQuantity;
};

const KgrabNetworkSettings& KgrabDefaultNetworkSettings();

// The transfer state of a camera's serial channel; a library-wide template
// of it is copied over a record's state whenever the channel is set up.
struct KgrabUartState {
  uint32_t byteCount = 0;  // to send or receive; afterwards sent or received
  uint32_t timeout = 0;    // ms a read may take
  uint8_t* data = nullptr;
  uint32_t comDelay = 0;    // us of wait after each byte; 0 sends all at once
  uint32_t lastStatus = 0;  // result of the last call into the device library
  uint32_t baudRate = 0;
};

// The template before "TORVIK_PARAMS" is read: time-out 1000, ComDelay 500,
// 19200 baud.
KgrabUartState KgrabDefaultSerialTemplate();

// Bytes per frame: Linelen x Numlin - BlacklinesBegin - BlacklinesEnd; 0 when
// Linelen or Numlin lie outside 1..65535 or the result is not a size.
uint32_t KgrabFrameSize(const KgrabProfile& profile);

// One key of an ini table: read by its kind into the field at `offset`.
//   0 integer, stored when the value read is not 0
//   1 integer, always stored
//   2 real from a text of at most 80 characters, stored when not empty
//   3 text of at most 80 characters, zero-padded to the field's size
// A missing key leaves its field as it was.
struct KgrabIniRow {
  const char* key;
  size_t offset;
  size_t size;
  int kind;
};

// Reads the rows, in order, into the record at `base`. -1 (nothing read)
// when the file does not exist, else 0.
int32_t KgrabReadIniTable(const std::filesystem::path& file, const char* section, const KgrabIniRow* rows,
                          size_t count, void* base);

// Reads the 44 profile keys into `scratch` (which holds "Testmode") and, when
// the settings file exists and names no missing Camstring or GrabberConfData
// file, copies it into `profile`. 0 then; -1 when the settings file is
// missing (the profile gets the built-in values) or names a missing file
// (the profile stays as it was).
int32_t KgrabReadProfile(KgrabProfile& profile, KgrabProfile& scratch, const std::string& settingsFile,
                         const std::string& section);

// "CAMERA_REL" for one device number.
struct KgrabCameraRelEntry {
  int32_t device = -1;
  std::string cameraMac;   // at most 17 characters
  std::string cameraIp;    // at most 15
  std::string adapterMac;  // at most 17
};
int32_t KgrabReadCameraRel(const std::filesystem::path& iniFile, KgrabCameraRelEntry& entry);

// The interface settings of "TORVIK_PARAMS" into `settings` (holding the
// defaults, with RequestTimeOut and AnswerTimeOut set to the profile's
// Timeout), and ComDelay and Baudrate into the serial template.
void KgrabReadTorvikParams(const std::filesystem::path& iniFile, KgrabNetworkSettings& settings,
                           KgrabUartState& serialTemplate);
