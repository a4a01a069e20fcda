/*
 * Opens a raw sequence file for writing through FlatApis, feeds it blocks and turns result codes
 * into text. OpenRSFile has to succeed before WriteRS is of use: it sets gRecBufferSize and
 * gRecBufferCount, from which WriteRS works out how many blocks the ring holds. The frame size is
 * taken from RawHeader on each call, so its geometry must be filled in before either one runs.
 * Errors thrown by the flat calls are caught and logged while opening, but pass through WriteRS to
 * its caller.
 */
#include "rec/RecordFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "Environment.h"
#include "FilesState.h"
#include "channel/WaitService.h"
#include "flat/FlatApis.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "save/FileLog.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace DeclaretionsMod {

namespace {

constexpr int32_t kBufferCount = 400;
constexpr int32_t kBufferCountTestRaw = 200;
// Halving from 400 tries 400, 200 and 100 buffers; 50 is below this and ends the attempts.
constexpr int32_t kFewestBuffers = 100;
constexpr int32_t kCreateAlways = 2;
constexpr int32_t kMaxFlowRetries = 4000;
constexpr int32_t kFlowControlFailed = -11111;

// The width is widened before the multiplication, so the product is formed in 64 bits; one pixel
// counts as one byte.
int64_t FrameBytes() {
  const RawHeader& h = FilesMod().RawHeader;
  return static_cast<int64_t>(h.FrameWidthInPixel) * h.FrameHeightInPixel;
}

void LogOpenError(int32_t number, const std::string& description) {
  WriteFileLog("OpenRSFileError " + std::to_string(number) + " " + description);
}

// The system's reason why the last open could not make its file.
std::string& OpenFailure() {
  // Lives on between calls, so OpenRSFileReason can still give the reason after OpenRSFile has
  // returned.
  static std::string reason;
  return reason;
}

// Makes the file exist, as opening it for record access does.
void TouchFile(const std::string& path) {
  // Without O_TRUNC an existing file keeps its contents here. A failure is only noted; the open
  // that follows decides.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    // Saved first, because the calls below may change errno.
    const int error = errno;
    OpenFailure() = std::strerror(error);
    LogOpenError(vb::FileErrorNumber(error, true), std::strerror(error));
    return;
  }
  ::close(fd);
}

}  // namespace

void YieldToMessageLoop() { CamControl::Waits().DoEvents(); }

std::string OpenRSFileReason() { return OpenFailure(); }

int32_t OpenRSFile(const std::string& name) {
  FilesState& st = FilesMod();
  // Cleared once per call, so a reason left by an earlier file is not reported for this one.
  OpenFailure().clear();
  const std::string path = qv::platform::LocalPath(name).string();
  const int64_t frameBytes = FrameBytes();
  st.gRecBufferSize = REC_BUFFER_SIZE;
  st.gRecBufferCount = st.gbolTestRaw ? kBufferCountTestRaw : kBufferCount;
  for (;;) {
    TouchFile(path);
    // Stays -1 when a flat call throws, so an exception counts as a failed open and leads to the
    // next smaller ring.
    int32_t rc = -1;
    try {
      FlatApis::CloseN();
      FlatApis::BuffersizeN(static_cast<uint32_t>(st.gRecBufferSize));
      FlatApis::BuffersN(static_cast<uint32_t>(st.gRecBufferCount));
      rc = FlatApis::OpenN(path.c_str(), HEAD_AREA_SIZE, 0, kCreateAlways);
    } catch (const vb::VbError& e) {
      LogOpenError(e.Number(), e.what());
    }
    KGRAB::WriteLogEntry("OpenRSFile: opening >" + name + "< with BufferSize = " + vb::Hex32(st.gRecBufferSize) +
                             "hex and BufferCount = " + std::to_string(st.gRecBufferCount) +
                             ", lngRc = " + std::to_string(rc),
                         LOG_GRAB);
    if (rc >= 0) break;
    st.gRecBufferCount = vb::CLng(st.gRecBufferCount / 2.0);
    if (st.gRecBufferCount < kFewestBuffers) {
      try {
        FlatApis::CloseN();
      } catch (const vb::VbError& e) {
        LogOpenError(e.Number(), e.what());
      }
      return -1;
    }
  }
  // A byte count at this point, 262144 * 400 = 104857600 for the full ring; WriteRS replaces it
  // with a number of blocks.
  st.gRecRingFrames = st.gRecBufferSize * st.gRecBufferCount;
  int32_t written = -1;
  try {
    const std::vector<uint8_t> head(HEAD_AREA_SIZE, 0);
    // The result is kept even if GetWriteN throws afterwards, so only a refused or failed WriteN
    // closes the file and returns -1.
    written = FlatApis::WriteN(head.data(), static_cast<uint32_t>(frameBytes), HEAD_AREA_SIZE);
    FlatApis::GetWriteN(20);
  } catch (const vb::VbError& e) {
    LogOpenError(e.Number(), e.what());
  }
  KGRAB::WriteLogEntry("OpenRSFile: empty header with size 1310720 written, lngRc = " + std::to_string(written),
                       LOG_GRAB);
  if (written < 0) {
    // Without its head area the frames would start at byte 0, where the
    // header is written at the end.
    try {
      FlatApis::CloseN();
    } catch (const vb::VbError& e) {
      LogOpenError(e.Number(), e.what());
    }
    return -1;
  }
  return 0;
}

int32_t WriteRS(const void* address, int32_t length) {
  FilesState& st = FilesMod();
  const int64_t frameBytes = FrameBytes();
  // Both values are divisors below, and a negative length would turn into a huge unsigned one. -2
  // is the wrong-parameter code of RetcodeText.
  if (length <= 0 || frameBytes < 1) return -2;
  const double ringBytes = static_cast<double>(st.gRecBufferSize) * st.gRecBufferCount;
  // With 400 buffers and blocks of 1048576 bytes the ring holds 100, so fifth is 20 and the loop
  // below needs at least 21 free frames.
  st.gRecRingFrames = vb::CLng(ringBytes / length);
  const int32_t rc = FlatApis::WriteN(address, static_cast<uint32_t>(frameBytes), static_cast<uint32_t>(length));
  YieldToMessageLoop();
  if (rc < 0) return rc;
  const double fifth = st.gRecRingFrames * 20.0 / 100.0;
  int32_t frames = 0;
  int32_t retries = 0;
  // The first poll passes 0 and each later one 1 more, with the message loop run in between. The
  // 4001st poll without enough room gives up, although WriteN has already accepted the block.
  for (uint32_t wait = 0;; ++wait) {
    const uint32_t free = FlatApis::GetWriteN(wait);
    frames = vb::CLng(static_cast<double>(free) / static_cast<double>(frameBytes));
    if (frames > fifth) break;
    ++retries;
    YieldToMessageLoop();
    if (retries > kMaxFlowRetries) return kFlowControlFailed;
  }
  if (retries > 0) {
    WriteFileLog(std::to_string(retries) + "=Retry, WriteRS:" + vb::CStr(fifth) + " " + std::to_string(frames) + " " +
                 std::to_string(st.gRecRingFrames - frames));
  }
  return frames;
}

std::string RetcodeText(int32_t retcode, int16_t language) {
  struct Entry {
    int32_t code;
    const char* english;
    const char* german;
  };
  static const Entry kTexts[] = {
      {0, " No Error", " Kein Fehler aufgetreten"},
      {-1, " General Failure", " Allgemeiner Fehler"},
      {-2, " Wrong Parameter", " Parameter falsch"},
      {-3, " Unvalid Drivername", " Ungültige Laufwerksbezeichnung"},
      {-4, " Open the file failed", " Fehler bei anlegen der Datei"},
      {-5, " The file is allready open", " Datei bereits geöffnet"},
      {-6, " The file is not opened", " Datei nicht geöffnet"},
      {-7, " Write buffer could not be opened", " Schreibpuffer konnten nicht angelegt werden"},
      {-8, " NULL-Pointer", " NULL-Pointer"},
      {-9, " No empty buffer more", " Kein freier Puffer vergügbar"},
      {-10, " Buffer size too small", " Pufferbereich für zu schreibenden Block zu klein"},
      {-11, " HardDisk voll", " Festplatte voll"},
      {-12, " Failure at  generating Events", " Fehler bei erzeugen eines Events"},
      {-13, " Failure at  generating  Threads", " Fehler bei erzeugen eines Threads"},
      {-14, " The file is allready open", " Datei bereits geöffnet"},
      {-15, " Buffer must be multipal of  512 Bytes !", " Puffer muß ein vielfaches von 512 Bytes sein !"},
      {-1100, " Write on disk error !", " Schreibe fehler !"},
      {-1113, " Write on disk error !", " Schreibe fehler !"},
      {-1099, " No Filename is given!", " Keine Dateiname bekannt!"},
      {-1200, " Timeout during frame read!", " Timeout waehrend Frame lesen!"},
  };
  const bool german = language == 1;
  std::string text;
  if (retcode == kFlowControlFailed) {
    text = german ? " Auf das Datei nicht geschreiben werden!\r\n Retcode:" + std::to_string(retcode)
                  : " Data can not be written on file!";
  } else {
    for (const Entry& e : kTexts) {
      // The codes in the table are unique, so running on after a match changes nothing. An unknown
      // code leaves the text empty and gives only the ", Retcode = " part.
      if (e.code == retcode) text = german ? e.german : e.english;
    }
  }
  return text + ", Retcode = " + std::to_string(retcode);
}

}  // namespace DeclaretionsMod
