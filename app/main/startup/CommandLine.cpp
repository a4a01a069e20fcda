/*
 * Turns one text of keyword switches into a single record. ParseCommandLine runs one small reader
 * per value switch and plain presence tests for the rest. All of them look for their keyword
 * anywhere in the text through Find, so neither the order of the switches nor their separators
 * matter, apart from the blank that ends a log file name. A value that cannot be read is noted in
 * the record's error list and its field keeps the default. CommandLineText builds the text from
 * the program's arguments.
 */
#include "CommandLine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string_view>

#include "log/LogFlags.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace {

// Exact compares letter for letter. "Servicemenu" therefore does not count as "service", while
// "servicemenu" matches both switches, because keywords are found inside longer words too.
enum class Case { Exact, Any };

// Where the keyword first occurs in the line, npos when it does not.
size_t Find(std::string_view line, std::string_view keyword, Case rule) {
  if (rule == Case::Exact) return line.find(keyword);
  auto same = [](char a, char b) {
    // tolower is undefined for negative values, and a char above 127 may be negative, so both
    // sides go through unsigned char first.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  auto it = std::search(line.begin(), line.end(), keyword.begin(), keyword.end(), same);
  return it == line.end() ? std::string_view::npos : static_cast<size_t>(it - line.begin());
}

// The text from `offset` characters after the keyword's start (empty past
// the end of the line).
std::string_view After(std::string_view line, size_t start, size_t offset) {
  // substr throws when its start lies beyond the end, so a keyword that closes the line has to be
  // caught here.
  return start + offset >= line.size() ? std::string_view() : line.substr(start + offset);
}

// A number switch's value: the leading number read with Val, rounded.
// A value beyond a Long is a run-time error; the field keeps its value.
bool ReadLong(CommandLineSwitches& s, std::string_view keyword, std::string_view text, int32_t& value) {
  try {
    value = vb::CLng(vb::Val(text));
    return true;
  } catch (const vb::VbError& e) {
    s.errors.push_back({e.Number(), std::string(keyword)});
    return false;
  }
}

// Gives the fraction as well, unlike ReadLong. The separate ok flag is needed because 0 is also a
// valid number and cannot signal the failure.
double ReadNumber(CommandLineSwitches& s, std::string_view keyword, std::string_view text, bool& ok) {
  try {
    ok = true;
    return vb::Val(text);
  } catch (const vb::VbError& e) {
    s.errors.push_back({e.Number(), std::string(keyword)});
    ok = false;
    return 0;
  }
}

// The limits are tested before the cast because converting a double outside the int32_t range is
// undefined.
int32_t LimitToLong(double value) {
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

void ReadLogFile(CommandLineSwitches& s, std::string_view line) {
  constexpr std::string_view kKey = "log_file=";
  size_t start = Find(line, kKey, Case::Exact);
  if (start == std::string_view::npos) return;
  size_t blank = line.find(' ', start);
  if (blank == std::string_view::npos) return;  // the last text of the line
  // In "log_file=a.log service" the keyword starts at 0 and the blank is at 14, so 14 - 0 - 9
  // gives the five characters "a.log". A name can hold no blank.
  s.logFileGiven = true;
  s.gstrLogFile = std::string(line.substr(start + kKey.size(), blank - start - kKey.size()));
}

// Megabytes: number x 1024, rounded, x 1024; the product is formed in 64
// bits and limited to the Long range, so large limits stay large.
void ReadLogLen(CommandLineSwitches& s, std::string_view line) {
  constexpr std::string_view kKey = "log_len=";
  size_t start = Find(line, kKey, Case::Exact);
  if (start == std::string_view::npos) return;
  bool ok = false;
  double megabytes = ReadNumber(s, kKey, After(line, start, kKey.size()), ok);
  if (!ok) return;
  // "log_len=0.5" gives 512 kilobytes and 524288 bytes. "log_len=4096" gives 4294967296 bytes,
  // which is cut to 2147483647.
  double kilobytes = vb::Round(megabytes * 1024);
  s.glngLogMaxSize = LimitToLong(kilobytes * 1024);
}

void ReadIifAddress(CommandLineSwitches& s, std::string_view line) {
  constexpr std::string_view kKey = "IIFAdr=";
  constexpr size_t kValueOffset = 11;  // the four characters after "=" are skipped
  size_t start = Find(line, kKey, Case::Any);
  if (start == std::string_view::npos) return;
  int32_t address = 0;
  if (!ReadLong(s, kKey, After(line, start, kValueOffset), address)) return;
  // In "IIFAdr=abcd4096" offset 11 lands on the "4", so the address is 4096. A value of 2047 or
  // less, negative ones included, is stored as 0.
  s.glngIIFAddress = address < CommandLineSwitches::MIN_IIF_ADDRESS ? 0 : address;
}

void ReadOscillator(CommandLineSwitches& s, std::string_view line) {
  constexpr std::string_view kKey = "oszi=";
  size_t start = Find(line, kKey, Case::Any);
  if (start == std::string_view::npos) return;
  int32_t hz = 0;
  if (!ReadLong(s, kKey, After(line, start, kKey.size()), hz)) return;
  s.glngOscillatorHz = hz;
  // Both fields change together so that the tenth always belongs to the frequency: 24576000 gives
  // 2457600.
  s.glngOscillatorHzDiv10 = vb::CLng(hz / 10.0);
}

void ReadDevice(CommandLineSwitches& s, std::string_view line) {
  constexpr std::string_view kKey = "Device=";
  size_t start = Find(line, kKey, Case::Exact);
  if (start == std::string_view::npos) return;
  int32_t device = 0;
  if (!ReadLong(s, kKey, After(line, start, kKey.size()), device)) return;
  s.deviceGiven = true;
  s.gDeviceNumber = device;
}

void ReadIdent(CommandLineSwitches& s, std::string_view line) {
  constexpr size_t kValueOffset = 6;  // "ident" and one character such as "="
  size_t start = Find(line, "ident", Case::Any);
  if (start == std::string_view::npos) return;
  // No blank ends this value: "ident=CAM7 service" stores "CAM7 service", and "service" still
  // counts as a switch of its own.
  s.gstrIdentOverride = std::string(After(line, start, kValueOffset));
}

// The flags are gathered in a local value and stored once at the end, which replaces whatever
// gLogFlags held.
void ReadLogSwitches(CommandLineSwitches& s, std::string_view line) {
  auto has = [&](std::string_view keyword, Case rule) { return Find(line, keyword, rule) != std::string_view::npos; };
  int32_t flags = 0;
  if (has("service", Case::Exact)) {
    s.service = true;
    flags |= FLAG_SERVICE;
  }
  if (has("error_break", Case::Exact)) flags |= FLAG_ERROR_BREAK;
  if (has("debug_print_serial", Case::Any)) flags |= LOG_DEBUG_PRINT_SERIAL;
  if (has("display_record", Case::Exact)) flags |= FLAG_DISPLAY_RECORD;
  // The 16-bit &H8000 widened with its sign: bits 15 to 31.
  if (has("pixelclock", Case::Exact)) flags |= static_cast<int32_t>(static_cast<int16_t>(0x8000));
  if (has("log_camera", Case::Exact)) {
    flags |= LOG_CAMERA | LOG_CAMERA_REQUEST | LOG_CAMERA_PROFILE;
    s.logCameraItem = true;
  }
  if (has("log_grab", Case::Exact)) {
    flags |= LOG_GRAB;
    s.logGrabItem = true;
  }
  if (has("log_debug", Case::Exact)) flags |= LOG_DEBUG;
  if (has("log_error", Case::Exact)) flags |= LOG_ERROR;
  // Stands after all the switches, so the bit is cleared whichever of them set it, the widened
  // "pixelclock" value included.
  flags &= ~FLAG_NOT_FAST_LIVE;
  s.gLogFlags = flags;
}

}  // namespace

CommandLineSwitches ParseCommandLine(const std::string& commandLine) {
  CommandLineSwitches s;
  s.gstrCommandLine = commandLine;
  // The view points into the caller's string, which is valid only during the call; text values are
  // therefore copied into the record.
  const std::string_view line = commandLine;
  auto has = [&](std::string_view keyword) { return Find(line, keyword, Case::Any) != std::string_view::npos; };

  s.gbolTorvik = has("Torvik");
  ReadLogFile(s, line);
  ReadLogLen(s, line);
  ReadIifAddress(s, line);
  ReadOscillator(s, line);
  ReadDevice(s, line);
  // The "No..." switches work by absence: the feature is allowed unless its keyword occurs.
  s.bolMultiSequenceAllowed = !has("NoMultisequence");
  s.bolGlintraAllowed = !has("NoGlintra");
  s.servicemenu = has("Servicemenu");
  ReadIdent(s, line);
  ReadLogSwitches(s, line);
  s.gbolDoubleSpeed = has("DoubleSpeed");
  s.messe = has("Messe");
  s.gbolCompressionAllowed = !has("NoCompressionMode");
  s.gbolSDCardLoadingAllowed = !has("NoSDCardLoading");
  s.download = has("download");
  s.repair = has("repair");
  // The shortened keyword accepts "diagnose" as well as "diagnostic".
  s.gbolDiagnose = has("diagnos") || has("camdef");
  s.gTestRaw = has("testraw");
  s.bolMultiAutoSave = has("MultiAutoSave");
  s.bolStartRecordAfterPowerUp = has("StartRecordAfterPowerUp");
  s.gbolFormNonVisible = has("FormNonVisible");
  s.gbolFormMinimized = has("FormMinimized");
  return s;
}

// Starts at 1 to leave out the program name. No blank follows the last argument, which matters to
// ReadLogFile, and an argument with blanks inside looks like several.
std::string CommandLineText(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}
