/*
 * Turns a wanted sensor clock into one the PLL can produce, together with its register value. The
 * first LookupFrequencyTable call reads a table file, building it if it is missing, and accepts it
 * only if its end records agree with FindPllRegister and span the clock limits. Later calls search
 * the table in memory; while it is being built or is not valid, they run the PLL search directly.
 * The table and its flags live in Cam().
 */
#include "timing/FrequencyTable.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "AppState.h"
#include "CamState.h"
#include "channel/WaitService.h"
#include "forms/MessageBox.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "timing/PixelClock.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace modSensorClock {

namespace {

namespace fs = std::filesystem;

constexpr int kMinimumRecords = 10;
constexpr double kEndRecordTolerance = 0.0000001;
constexpr double kBuildEnd = 95;
constexpr int kStepsPerBand = 1000;
constexpr double kStep = 0.001;
constexpr size_t kFrequencyChars = 17;
constexpr size_t kRegisterColumn = 19;  // characters 20 to 25
constexpr size_t kRegisterChars = 6;

std::string TablePath(const std::string& folder) { return folder + "/" + FREQUENCY_TABLE_FILE; }

bool Readable(const std::string& path) { return std::ifstream(path, std::ios::binary).is_open(); }

// Creating a file in a folder takes both write and search permission.
bool FolderWritable(const std::string& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

// The file in use: the program folder's; when that is missing and the
// program folder cannot be written (an installed program), the data
// folder's.
std::string ChooseTableFile() {
  const AppState& app = App();
  const std::string inProgram = TablePath(app.gstrAppPath);
  // A table in the program folder wins even when that folder is read-only; the data folder serves
  // only if it is set and the first choice can be neither read nor created.
  if (Readable(inProgram) || FolderWritable(app.gstrAppPath) || app.gstrDataPath.empty()) return inProgram;
  return TablePath(app.gstrDataPath);
}

// Writes the records for every distinct frequency from just below the
// minimum clock up to about 96 MHz, letting the message loop run after each
// 1 MHz band. A file that cannot be written leaves the table to the reader,
// which then finds it short.
void BuildTable(const std::string& path) {
  auto& cam = Cam();
  // DoEvents below can lead back into LookupFrequencyTable before bolFreqTableRead is set. This
  // flag keeps such a call from starting a second build and sends it to the PLL search.
  cam.freqTableBuilding = true;
  // Clears the flag on every way out, including an exception from the PLL search.
  struct Done {
    ~Done() { Cam().freqTableBuilding = false; }
  } done;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  double previous = 0;
  for (double band = cam.gdblMinSensorClock - 0.01; band <= kBuildEnd; band += 1) {
    double x = band;
    for (int i = 0; i < kStepsPerBand; ++i) {
      // Rounding at each step keeps the error of adding 0.001 from piling up over the band.
      x = vb::Round(x + kStep, 6);
      double wanted = x, achieved = 0;
      const int32_t reg = CamControl::FindPllRegister(wanted, achieved);
      // Neighbouring steps often reach the same PLL frequency; only a change from the last one
      // written makes a record.
      if (achieved != previous) {
        out << FrequencyTableRecord(achieved, reg);
        previous = achieved;
      }
    }
    CamControl::Waits().DoEvents();
  }
}

// A record's fields: the number at the start of characters 1-17 and the
// hexadecimal number at the start of characters 20 on.
void ParseRecord(const std::string& record, double& frequency, int32_t& reg) {
  try {
    frequency = vb::Val(record.substr(0, std::min(kFrequencyChars, record.size())));
  } catch (const vb::VbError&) {
    // An unreadable number becomes 0 instead of stopping the whole read.
    frequency = 0;
  }
  reg = 0;
  for (size_t i = kRegisterColumn; i < record.size(); ++i) {
    const char c = record[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    // The blanks that pad a short register end the number: "1A2B" followed by two blanks gives
    // 6699.
    if (digit < 0) break;
    // Unsigned arithmetic lets a register with the top bit set through without signed overflow.
    reg = static_cast<int32_t>(static_cast<uint32_t>(reg) * 16u + static_cast<uint32_t>(digit));
  }
}

// A record gives back its register and frequency under the PLL search.
bool RecordReproduces(double frequency, int32_t reg) {
  double wanted = frequency, achieved = 0;
  const int32_t found = CamControl::FindPllRegister(wanted, achieved);
  return found == reg && std::fabs(achieved - frequency) < kEndRecordTolerance;
}

// Needs a filled table: it reads entry 1 and the last entry without checking that they exist.
bool CoversClockRange() {
  const auto& cam = Cam();
  return cam.adblFreqTable[1] <= cam.gdblMinSensorClock &&
         cam.adblFreqTable[static_cast<size_t>(cam.lngFreqCount)] >= cam.gdblMaxSensorClock;
}

void ReadTable() {
  auto& cam = Cam();
  cam.strFreqTableFile = ChooseTableFile();
  if (!Readable(cam.strFreqTableFile)) BuildTable(cam.strFreqTableFile);
  // Set before the content is judged, so a bad file is reported once and not read again at each
  // lookup.
  cam.bolFreqTableRead = vb::VB_TRUE;

  std::ifstream in(cam.strFreqTableFile, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Rounded, so a cut-off last record may still count; it is then parsed from the characters it
  // has.
  cam.lngFreqCount = vb::CLng(static_cast<double>(bytes.size()) / FREQUENCY_RECORD_SIZE);
  if (cam.lngFreqCount < kMinimumRecords) {
    KGRAB::ShowMsgBox("error reading file " + cam.strFreqTableFile + ", please check if it is present in your system!",
                      KGRAB::vbCritical, App().gstrMsgTitle);
    return;
  }
  const size_t count = static_cast<size_t>(cam.lngFreqCount);
  // Records count from 1; entry 0 is a filler.
  cam.adblFreqTable.assign(count + 1, 0);
  cam.alngFreqRegister.assign(count + 1, 0);
  for (size_t i = 1; i <= count; ++i) {
    const size_t at = (i - 1) * FREQUENCY_RECORD_SIZE;
    const std::string record = at < bytes.size() ? bytes.substr(at, FREQUENCY_RECORD_SIZE) : std::string();
    ParseRecord(record, cam.adblFreqTable[i], cam.alngFreqRegister[i]);
  }
  // Only the two end records are computed again; those between are taken as read.
  if (RecordReproduces(cam.adblFreqTable[1], cam.alngFreqRegister[1]) &&
      RecordReproduces(cam.adblFreqTable[count], cam.alngFreqRegister[count]) && CoversClockRange()) {
    cam.bolFreqTableValid = vb::VB_TRUE;
  }
}

// The neighbour records around the wanted clock by binary search over the
// records 1 .. count - 1.
void Neighbours(double wanted, size_t& lower, size_t& upper) {
  // Relies on ascending frequencies. The search stops at count - 1 so that mid + 1 is still a
  // record. With 10, 20, 30, 40, 50 and wanted 34, mid goes 2, 3, 4 and ends on 40, giving upper 4
  // and lower 3. On an exact hit upper is the match.
  const auto& table = Cam().adblFreqTable;
  int32_t lo = 1, hi = Cam().lngFreqCount - 1, mid = 0;
  double f = 0;
  for (;;) {
    mid = (lo + hi) / 2;
    f = table[static_cast<size_t>(mid)];
    if (lo >= hi || hi < 1 || f == wanted) break;
    if (wanted < f) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  if (wanted <= f) {
    upper = static_cast<size_t>(mid);
    lower = mid - 1 < 1 ? upper : static_cast<size_t>(mid - 1);
  } else {
    lower = static_cast<size_t>(mid);
    upper = static_cast<size_t>(mid + 1);
  }
}

}  // namespace

// The layout must agree with ParseRecord and FREQUENCY_RECORD_SIZE: 17 characters of frequency, 2
// blanks, 6 of register and the line end, 27 bytes in all. Both fields are padded or cut to their
// width, since one odd length would shift every later record.
std::string FrequencyTableRecord(double frequency, int32_t clockRegister) {
  std::string text = vb::Str(frequency);
  text.resize(kFrequencyChars, ' ');
  std::string hex = vb::Hex32(clockRegister);
  hex.resize(kRegisterChars, ' ');
  return text + "  " + hex + "\r\n";
}

// Returns 0 for a value from the table and -10 for one from the PLL search.
int32_t LookupFrequencyTable(int32_t direction, double& clock, double& clockOut, int32_t& clockRegister) {
  auto& cam = Cam();
  if (cam.gdblMaxSensorClock == 0) cam.gdblMaxSensorClock = 70;
  if (cam.bolFreqTableRead == 0 && !cam.freqTableBuilding) ReadTable();
  // Checked at each call because the clock limits can change after the read. Once dropped, the
  // table stays out of use, as nothing here reads it again.
  if (cam.bolFreqTableValid != 0 && !CoversClockRange()) {
    cam.bolFreqTableValid = vb::VB_FALSE;
    KGRAB::WriteLogEntry("----- frequency-table \\qk75xxFrequencies.txt is corrupt -----", LOG_ALWAYS);
  }
  if (cam.bolFreqTableValid != 0 && !cam.freqTableBuilding) {
    // The limits apply to a local copy, so this path leaves the caller's clock alone; the PLL path
    // below raises it to the minimum in place.
    const double wanted = std::fmax(cam.gdblMinSensorClock, std::fmin(clock, cam.gdblMaxSensorClock));
    size_t lower = 0, upper = 0;
    Neighbours(wanted, lower, upper);
    const auto& table = cam.adblFreqTable;
    size_t chosen = 0;
    // Direction 0 takes the highest record not above the wanted clock, any other value the lowest
    // not below it. For 34 between 30 and 40 that is 30 or 40; an exact match is returned either
    // way.
    if (direction == 0) {
      chosen = wanted >= table[upper] ? upper : lower;
    } else {
      chosen = wanted <= table[lower] ? lower : upper;
    }
    clockOut = table[chosen];
    clockRegister = cam.alngFreqRegister[chosen];
    return 0;
  }
  if (clock < cam.gdblMinSensorClock) clock = cam.gdblMinSensorClock;
  clockRegister = CamControl::FindPllRegister(clock, clockOut);
  return -10;
}

}  // namespace modSensorClock
