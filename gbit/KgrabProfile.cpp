/*
 * Turns sections of ini files into plain records by means of tables: a row gives a key, the place
 * of its field in the record and the kind of its value, and one reader serves the profile, network
 * and serial tables. Each read starts from what the record already holds, so callers must fill in
 * the defaults first, which the functions here supply. The profile goes through a scratch record,
 * so a settings file that names missing files cannot leave the real one half changed. The camera
 * and adapter texts are read directly, without a table.
 */
#include "KgrabProfile.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "KgrabFiles.h"
#include "Profile.h"

namespace {

namespace fs = std::filesystem;

// Texts of kinds 2 and 3 are read into a buffer of this size.
constexpr size_t kTextBuffer = 81;

// The field's name becomes the ini key, so renaming a field also changes the key that is looked up
// in the file.
#define KGRAB_ROW(record, field, kind) \
  KgrabIniRow { #field, offsetof(record, field), sizeof(record::field), kind }

// Fields for which 0 is a real setting need kind 1. Those that start at -1 in the built-in profile
// have it, so a 0 in the file can replace the -1.
const KgrabIniRow kProfileRows[] = {
    KGRAB_ROW(KgrabProfile, Profilename, 3),    KGRAB_ROW(KgrabProfile, Camstring, 3),
    KGRAB_ROW(KgrabProfile, GrabberConfData, 3), KGRAB_ROW(KgrabProfile, CamMode, 0),
    KGRAB_ROW(KgrabProfile, Linelen, 0),        KGRAB_ROW(KgrabProfile, Numlin, 0),
    KGRAB_ROW(KgrabProfile, BlacklinesBegin, 0), KGRAB_ROW(KgrabProfile, BlacklinesEnd, 0),
    KGRAB_ROW(KgrabProfile, Blanktime, 0),      KGRAB_ROW(KgrabProfile, Whitelevel, 0),
    KGRAB_ROW(KgrabProfile, Blacklevel, 0),     KGRAB_ROW(KgrabProfile, Videonorm, 0),
    KGRAB_ROW(KgrabProfile, Interlaced, 0),     KGRAB_ROW(KgrabProfile, Syncsource, 0),
    KGRAB_ROW(KgrabProfile, Synclevel, 0),      KGRAB_ROW(KgrabProfile, Integration, 0),
    KGRAB_ROW(KgrabProfile, Scanperiod, 0),     KGRAB_ROW(KgrabProfile, Scanrate, 0),
    KGRAB_ROW(KgrabProfile, Exptime, 0),        KGRAB_ROW(KgrabProfile, Divider, 0),
    KGRAB_ROW(KgrabProfile, EnaEnc, 0),         KGRAB_ROW(KgrabProfile, PhotoFlag, 0),
    KGRAB_ROW(KgrabProfile, Timeout, 0),        KGRAB_ROW(KgrabProfile, TimeoutTrigger, 0),
    KGRAB_ROW(KgrabProfile, Buffermode, 0),     KGRAB_ROW(KgrabProfile, ExtPhotoflag, 0),
    KGRAB_ROW(KgrabProfile, Bayerflag, 0),      KGRAB_ROW(KgrabProfile, Bayerquadrant, 0),
    KGRAB_ROW(KgrabProfile, Baudrate, 0),       KGRAB_ROW(KgrabProfile, MfTab, 0),
    KGRAB_ROW(KgrabProfile, ReqFrame, 1),       KGRAB_ROW(KgrabProfile, Camsel, 1),
    KGRAB_ROW(KgrabProfile, Digsel, 1),         KGRAB_ROW(KgrabProfile, Photo, 1),
    KGRAB_ROW(KgrabProfile, Videoclock, 1),     KGRAB_ROW(KgrabProfile, HorDivider, 1),
    KGRAB_ROW(KgrabProfile, ClkRecovery, 1),    KGRAB_ROW(KgrabProfile, CamProgfile, 1),
    KGRAB_ROW(KgrabProfile, Clamp, 1),          KGRAB_ROW(KgrabProfile, Gain, 1),
    KGRAB_ROW(KgrabProfile, LtFactor, 2),       KGRAB_ROW(KgrabProfile, LtFactorRed, 2),
    KGRAB_ROW(KgrabProfile, LtFactorGreen, 2),  KGRAB_ROW(KgrabProfile, LtFactorBlue, 2),
};
static_assert(sizeof kProfileRows / sizeof kProfileRows[0] == 44, "the 44 profile keys");

const KgrabIniRow kNetworkRows[] = {
    KGRAB_ROW(KgrabNetworkSettings, InterPacketDelay, 1), KGRAB_ROW(KgrabNetworkSettings, PacketSize, 1),
    KGRAB_ROW(KgrabNetworkSettings, RequestTimeOut, 1),   KGRAB_ROW(KgrabNetworkSettings, PacketTimeOut, 1),
    KGRAB_ROW(KgrabNetworkSettings, AnswerTimeOut, 1),    KGRAB_ROW(KgrabNetworkSettings, FirstPacketTimeOut, 1),
    KGRAB_ROW(KgrabNetworkSettings, TabQuantity, 1),
};

// Written out by hand because the field names start with a small letter and so differ from the
// keys.
const KgrabIniRow kSerialRows[] = {
    KgrabIniRow{"ComDelay", offsetof(KgrabUartState, comDelay), sizeof(uint32_t), 1},
    KgrabIniRow{"Baudrate", offsetof(KgrabUartState, baudRate), sizeof(uint32_t), 0},
};

#undef KGRAB_ROW

KgrabProfile BuildBuiltIn() {
  KgrabProfile p;
  // Zeroes every field not set below and the ends of the texts.
  std::memset(&p, 0, sizeof p);
  std::strcpy(p.Profilename, "Testmode");
  p.CamMode = 81;
  p.Linelen = 100;
  p.Numlin = 100;
  p.Whitelevel = 10;
  p.Blacklevel = 250;
  p.Timeout = 5000;
  p.TimeoutTrigger = 5000;
  p.Baudrate = 9600;
  p.Digsel = p.Videoclock = p.HorDivider = p.ClkRecovery = p.CamProgfile = p.Clamp = p.Gain = -1;
  p.LtFactor = p.LtFactorRed = p.LtFactorGreen = p.LtFactorBlue = 1.0;
  return p;
}

// A decimal real as the C library reads one: blanks, a sign, digits, a
// point, an exponent, up to the first other character (none: 0).
double ReadReal(const std::string& text) {
  // from_chars takes neither leading blanks nor a plus sign, so both are skipped here. It always
  // expects a point, whatever the locale: " +1.5x" gives 1.5.
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  if (at < text.size() && text[at] == '+') ++at;
  double value = 0;
  // Covers a number out of range as well as a text without one; both give 0.
  if (std::from_chars(text.data() + at, text.data() + text.size(), value).ec != std::errc()) return 0;
  return value;
}

// 32-bit fields are read and written as int32_t whatever their sign.
int32_t LoadInt(const uint8_t* field) {
  int32_t value;
  std::memcpy(&value, field, sizeof value);
  return value;
}

void StoreInt(uint8_t* field, int32_t value) { std::memcpy(field, &value, sizeof value); }

// `field` points into the record at the row's offset, and the kind alone decides how many bytes
// are written: 4 for kinds 0 and 1, 8 for kind 2, the row's size for kind 3.
void ReadRow(const fs::path& file, const char* section, const KgrabIniRow& row, uint8_t* field) {
  switch (row.kind) {
    case 0:
    case 1: {
      // The field's present value is the default, so a missing key gives it back unchanged.
      const int32_t value = qv::platform::ReadProfileInt(file, section, row.key, LoadInt(field));
      // With kind 0, "Timeout=0" leaves the built-in 5000; with kind 1, "Gain=0" replaces -1.
      if (row.kind == 1 || value != 0) StoreInt(field, value);
      break;
    }
    case 2: {
      // The default is empty so that a missing key can be told from a number. A text that is there
      // but holds no number is stored as 0.
      const std::string text = qv::platform::ReadProfileString(file, section, row.key, "", kTextBuffer);
      if (!text.empty()) {
        const double value = ReadReal(text);
        std::memcpy(field, &value, sizeof value);
      }
      break;
    }
    case 3: {
      // The length is bounded by the field, and the copy must be taken before the field is cleared
      // below, as it is the default for a missing key.
      const std::string current(reinterpret_cast<const char*>(field), strnlen(reinterpret_cast<const char*>(field), row.size));
      const std::string text = qv::platform::ReadProfileString(file, section, row.key, current, kTextBuffer);
      std::memset(field, 0, row.size);
      // Stops one byte short of the field, so the cleared last byte remains as the ending zero.
      std::memcpy(field, text.data(), std::min(text.size(), row.size - 1));
      break;
    }
    default:
      break;
  }
}

// At least two digits: 3 gives "03", 12 gives "12" and 123 gives "123". A negative number keeps
// its plain form, so -1 gives "-1".
std::string DeviceSuffix(int32_t device) {
  if (device < 0) return std::to_string(device);
  std::string digits = std::to_string(device);
  return digits.size() < 2 ? "0" + digits : digits;
}

}  // namespace

const KgrabProfile& KgrabBuiltInProfile() {
  // Built once, on the first call, and then shared by all callers as a constant.
  static const KgrabProfile profile = BuildBuiltIn();
  return profile;
}

const KgrabNetworkSettings& KgrabDefaultNetworkSettings() {
  // The values go by position in KgrabNetworkSettings: packet size 1440, request and answer
  // time-out 5000, tab quantity 2. Reordering the struct's fields would silently move them.
  static const KgrabNetworkSettings settings{100, 1440, 5000, 0, 5000, 0, 2};
  return settings;
}

KgrabUartState KgrabDefaultSerialTemplate() {
  KgrabUartState state;
  state.timeout = 1000;
  state.comDelay = 500;
  state.baudRate = 19200;
  return state;
}

uint32_t KgrabFrameSize(const KgrabProfile& p) {
  if (p.Linelen < 1 || p.Linelen > 65535 || p.Numlin < 1 || p.Numlin > 65535) return 0;
  // Computed in 64 bits because 65535 * 65535 = 4294836225 does not fit an int32_t. The black line
  // values are taken off as bytes: 100 x 100 with 2 and 3 gives 9995.
  const int64_t size = int64_t{p.Linelen} * p.Numlin - p.BlacklinesBegin - p.BlacklinesEnd;
  if (size <= 0 || size > int64_t{UINT32_MAX}) return 0;
  return static_cast<uint32_t>(size);
}

int32_t KgrabReadIniTable(const fs::path& file, const char* section, const KgrabIniRow* rows, size_t count,
                          void* base) {
  if (!KgrabFileExists(file)) return -1;
  // `base` must be the type of record the rows were built for, as the offsets are applied without
  // a check.
  for (size_t i = 0; i < count; ++i) ReadRow(file, section, rows[i], static_cast<uint8_t*>(base) + rows[i].offset);
  return 0;
}

// The scratch record must come in with the built-in values, since a missing key keeps what it
// holds. It is changed even when the result is -1.
int32_t KgrabReadProfile(KgrabProfile& profile, KgrabProfile& scratch, const std::string& settingsFile,
                         const std::string& section) {
  const fs::path file = settingsFile.empty() ? fs::path() : KgrabResolveFile(settingsFile);
  const bool found = KgrabReadIniTable(file, section.c_str(), kProfileRows, std::size(kProfileRows), &scratch) == 0;
  if (found) {
    // An empty name counts as not used and is not looked up.
    const bool camstringMissing = scratch.Camstring[0] != '\0' && !KgrabFileExists(std::string(scratch.Camstring));
    const bool confDataMissing =
        scratch.GrabberConfData[0] != '\0' && !KgrabFileExists(std::string(scratch.GrabberConfData));
    if (camstringMissing || confDataMissing) return -1;
  }
  // Also reached when the settings file is missing; scratch is then still untouched, so the
  // profile gets the built-in values although the result is -1.
  profile = scratch;
  return found ? 0 : -1;
}

int32_t KgrabReadCameraRel(const fs::path& iniFile, KgrabCameraRelEntry& entry) {
  if (iniFile.empty()) return -125;
  // Device 3 reads "CameraIP03" and "CameraMAC03"; "AdapterMAC" has no number and is shared by all
  // devices. The sizes 16 and 18 count the ending zero.
  const std::string nn = DeviceSuffix(entry.device);
  entry.cameraIp = qv::platform::ReadProfileString(iniFile, "CAMERA_REL", "CameraIP" + nn, "", 16);
  entry.cameraMac = qv::platform::ReadProfileString(iniFile, "CAMERA_REL", "CameraMAC" + nn, "", 18);
  entry.adapterMac = qv::platform::ReadProfileString(iniFile, "CAMERA_REL", "AdapterMAC", "", 18);
  return 0;
}

// The results are ignored on purpose of the defaults: without the file both records stay as passed
// in. "Baudrate=0" also keeps the old rate, while "ComDelay=0" is stored and turns the wait
// between bytes off.
void KgrabReadTorvikParams(const fs::path& iniFile, KgrabNetworkSettings& settings, KgrabUartState& serialTemplate) {
  KgrabReadIniTable(iniFile, "TORVIK_PARAMS", kNetworkRows, std::size(kNetworkRows), &settings);
  KgrabReadIniTable(iniFile, "TORVIK_PARAMS", kSerialRows, std::size(kSerialRows), &serialTemplate);
}
