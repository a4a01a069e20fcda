/*
 * Fills the head area of a raw sequence file in one pass: first the binary state record at its
 * fixed offset, then the text items from byte 0. Each item takes a fixed number of 32-byte
 * records, and one running record number, passed by reference from item to item, decides where the
 * next one lands. Values come from RawHeader, the camera's version data and the camera parameters.
 * A complete header is 106 records, 3392 bytes, and so ends before the state record at byte 4158;
 * items added later have to stay below that byte.
 */
#include "rec/HeaderWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "AppState.h"
#include "CamState.h"
#include "Environment.h"
#include "FilesState.h"
#include "TextCodec.h"
#include "conversions/ExposureConversion.h"
#include "frames/FrameRanges.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "memory/MemoryRequest.h"
#include "rec/HeaderText.h"
#include "rec/RawHeader.h"
#include "vb/VbError.h"
#include "vb/VbText.h"

namespace DeclaretionsMod {

namespace {

constexpr const char* kNoBaseTime = "20090101  120000";
// The number of sets is fixed, whatever NumberOfSequences says, which keeps the header's length
// constant.
constexpr int32_t kSequenceSets = 16;

// The open file of the head area, closed when it goes.
class HeadFile {
 public:
  // There is no O_TRUNC here: the frames already stored behind the head area have to survive this
  // open.
  explicit HeadFile(const std::string& path) : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644)) {}
  ~HeadFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  HeadFile(const HeadFile&) = delete;
  HeadFile& operator=(const HeadFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// pwrite may store fewer bytes than asked, so the loop goes on with the rest. A return of 0 counts
// as a failure, or the loop could spin forever. After false, part of the data may already be in
// the file.
bool WriteAt(int fd, const void* data, size_t length, uint64_t offset) {
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    ssize_t done = ::pwrite(fd, p, length, static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    p += done;
    length -= static_cast<size_t>(done);
    offset += static_cast<uint64_t>(done);
  }
  return true;
}

// Control characters would end the item's line early and start keys of
// their own: they become blanks.
std::string Sanitised(std::string value) {
  for (char& c : value) {
    // Without the cast, the bytes of a multi-byte UTF-8 character would be negative where char is
    // signed and would be blanked as control characters.
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  }
  return value;
}

void LogItemError(const std::string& description, const std::string& record) {
  KGRAB::WriteLogEntry("Error in function WriteNextAsciiHeaderParameter: " + description + " when writing " + record,
                       LOG_GRAB | LOG_ERROR);
}

std::string SequenceKey(const char* key, int32_t index) {
  std::string nn = std::to_string(index);
  // Two digits at least: index 3 of "Reftime" gives "Reftime_03", index 15 "Reftime_15".
  if (nn.size() < 2) nn = "0" + nn;
  return std::string(key) + "_" + nn;
}

// The camera's info text slot 0, or the stand-in when it cannot be read.
std::string ReadBaseTime() {
  std::string text = " ";
  int32_t slot = 0, unused = 0;
  int32_t rc = -1;
  try {
    rc = CamControl::DoMemoryRequest(KGRAB::GetCamParSetBase(), Cam().gCommandPort, REQ_READ_INFO_TEXT, slot, unused,
                                     text);
  } catch (const vb::VbError&) {
    rc = -1;
  }
  return rc < 0 || vb::Trim(text).empty() ? std::string(kNoBaseTime) : text;
}

}  // namespace

std::string HeaderNumber(double value) { return vb::CStr(value); }

// The first record holds "key=" and the start of the value, the following ones only the value's
// continuation, and the last two bytes of the last record are the line end. "InfoText=" with 4
// records thus has room for 23 + 32 + 32 + 30 = 117 bytes of value; what goes beyond is cut. A key
// that starts with "[" is a section line, written without "=".
int32_t WriteNextAsciiHeaderParameter(const std::string& key, const std::string& value, int fd, int32_t& record,
                                      int32_t recordsPerItem) {
  const int32_t start = record;
  std::string keyBytes, valueBytes;
  const bool section = !key.empty() && key.front() == '[';
  // Both conversions come before the first write, so a text that cannot be converted leaves the
  // file and `record` untouched and the caller can try another one.
  if (!ToWindows1252(key, keyBytes) || !ToWindows1252(Sanitised(value), valueBytes)) {
    LogItemError("the value has no Windows-1252 form", CutCharacters(key + "=" + value, HEADER_RECORD_LENGTH));
    return -1;
  }
  std::string first = section ? keyBytes : keyBytes + "=";
  size_t used = 0;
  if (!section) {
    // The comparison keeps the unsigned subtraction from wrapping when the key alone fills the
    // record.
    const size_t room = first.size() < HEADER_RECORD_LENGTH ? HEADER_RECORD_LENGTH - first.size() : 0;
    used = std::min(room, valueBytes.size());
    first += valueBytes.substr(0, used);
  }
  for (int32_t n = 1; n <= recordsPerItem; ++n) {
    // Once the value is used up the piece is empty, and the item's remaining records become
    // blanks.
    std::string bytes = n == 1 ? first : valueBytes.substr(std::min(used, valueBytes.size()), HEADER_RECORD_LENGTH);
    if (n > 1) used += bytes.size();
    bytes.resize(HEADER_RECORD_LENGTH, ' ');
    // Only the last record ends the line, so an item of several records still reads as a single
    // ini line.
    if (n == recordsPerItem) {
      bytes[HEADER_RECORD_LENGTH - 2] = '\r';
      bytes[HEADER_RECORD_LENGTH - 1] = '\n';
    }
    // Records count from 1: record 1 starts at byte 0, record 40 at byte 1248.
    const uint64_t offset = static_cast<uint64_t>(record - 1) * HEADER_RECORD_LENGTH;
    if (!WriteAt(fd, bytes.data(), bytes.size(), offset)) {
      LogItemError(std::strerror(errno), qv::platform::Cp1252ToUtf8(bytes));
      // Going back lets the next item overwrite the incomplete one instead of leaving it in the
      // middle of the header.
      record = start;
      return -1;
    }
    ++record;
  }
  return 0;
}

void WriteHeader_struct(const RecStreamState& state, const std::string& fileName) {
  KGRAB::WriteLogEntry("WriteHeader_struct: writing header in >" + fileName + "< ", LOG_GRAB);
  const std::string path = qv::platform::LocalPath(fileName).string();
  HeadFile file(path);
  if (file.fd() < 0) {
    KGRAB::WriteLogEntry(
        "Error in function WriteHeader_struct: " + std::string(std::strerror(errno)) + " >" + fileName + "<",
        LOG_GRAB | LOG_ERROR);
    return;
  }
  const auto bytes = state.Encode();
  // A failure here is only logged; the text header is still written.
  if (!WriteAt(file.fd(), bytes.data(), bytes.size(), RecStreamState::OFFSET)) {
    KGRAB::WriteLogEntry(
        "Error in function WriteHeader_struct: state record not written, " + std::string(std::strerror(errno)),
        LOG_GRAB | LOG_ERROR);
  }

  // This is the shared header, not a copy: the first-frame offset, the base time and the table
  // size set below stay in it after the call.
  RawHeader& h = FilesMod().RawHeader;
  const auto& vers = Cam().CamVers;
  int32_t r = 1;
  auto item = [&](const std::string& key, const std::string& value, int32_t m = 1) {
    return WriteNextAsciiHeaderParameter(key, value, file.fd(), r, m);
  };
  // A value whose computation fails is written as "0", the reader's
  // default, so that every item keeps its records.
  auto computed = [&](const std::string& key, auto value) {
    std::string text = "0";
    try {
      text = value();
    } catch (const vb::VbError& e) {
      KGRAB::WriteLogEntry("Error in function WriteHeader_struct: " + std::string(e.what()) + " for " + key,
                           LOG_GRAB | LOG_ERROR);
    }
    item(key, text);
  };
  auto number = [](double v) { return HeaderNumber(v); };
  auto whole = [](int64_t v) { return std::to_string(v); };
  // Called from inside the lambdas given to `computed`, so that a VbError raised during the lookup
  // is caught there and does not end the header half way.
  auto camPar = [&](int row) { return whole(static_cast<int64_t>(App().gaCamPar(KGRAB::GetCamParSetBase(), row))); };

  item("[RAWHEADER]", "");
  item("FormatIdentifier", h.FormatIdentifier);
  item("HeaderVersion", number(h.HeaderVersion));
  // 1310720 bytes, far behind the text and the state record.
  h.OffsetToFirstFrame = 0x140000;
  item("OffsetToFirstFrame", whole(h.OffsetToFirstFrame));
  item("VendorId", h.VendorId);
  item("Corvanta", App().gstrAppVersion);
  item("Firmware", vers.strFirmware, 2);
  item("CameraType", vers.strCameraTypeName);
  item("CameraSerialNumber", vers.strSerialNumber);
  item("ColorMode", whole(h.ColorMode));
  computed("FrameTopInPixel", [&] { return camPar(CP_FrameTop); });
  computed("FrameLeftInPixel", [&] { return camPar(CP_FrameLeft); });
  item("FrameWidthInPixel", whole(h.FrameWidthInPixel));
  item("FrameHeightInPixel", whole(h.FrameHeightInPixel));
  item("BitsPerPixel", whole(h.BitsPerPixel));
  item("BayerFilterStart", whole(h.BayerFilterStart));
  item("BayerFilterRed", number(h.BayerFilterRed));
  item("BayerFilterGreen", number(h.BayerFilterGreen));
  item("BayerFilterBlue", number(h.BayerFilterBlue));
  item("GammaRed", number(h.GammaRed));
  item("GammaGreen", number(h.GammaGreen));
  item("GammaBlue", number(h.GammaBlue));
  item("IrigBEnabled", vers.bolIrigB != 0 ? "1" : "0");
  item("Param_1", number(h.Param_1));
  item("Param_2", number(h.Param_2));
  item("Param_3", number(h.Param_3));
  item("FrameRate", number(h.FrameRate));
  computed("ShutterTime_mics", [&] { return whole(CamControl::GetExposureTime(KGRAB::GetCamParSetBase())); });
  item("TimerBasis_mics", number(h.TimerBasis_mics));
  const std::string& infoText = App().gstrInfoText;
  // On failure `r` is still at the item's first record, so the second attempt with a plainer text
  // fills the same four records.
  if (item("InfoText", infoText, 4) != 0) item("InfoText", ReplaceNonAscii(infoText), 4);
  if (item("CompleteFixedInfoPart", h.CompleteFixedInfoPart, 4) != 0) {
    item("CompleteFixedInfoPart", SpellOutMicroseconds(h.CompleteFixedInfoPart), 4);
  }
  h.BaseTime = FixedText(ReadBaseTime(), RawHeader::BASE_TIME_LENGTH);
  item("BaseTime", h.BaseTime);
  item("NumberOfSequences", whole(h.NumberOfSequences));
  item("[SEQUENCES]", "");
  // Has to run before the loop, which indexes entries 0 to 15 without a check.
  EnsureSequenceTable(h);
  int64_t firstFrame = 1;
  for (int32_t i = 0; i < kSequenceSets; ++i) {
    const RawSequenceInfo& s = h.Sequences[static_cast<size_t>(i)];
    item(SequenceKey("NumberofFrames", i), whole(s.NumberofFrames));
    // Frames are numbered through the whole file and an empty sequence gets 0: counts of 100, 0
    // and 50 give first frames 1, 0 and 101. The sum is 64 bits wide because 16 counts can exceed
    // 32 bits.
    item(SequenceKey("FirstFrameNumber", i), whole(s.NumberofFrames > 0 ? firstFrame : 0));
    item(SequenceKey("TriggerFrameNumber", i), whole(s.TriggerFrameNumber));
    item(SequenceKey("Reftime", i), number(s.Reftime));
    firstFrame += s.NumberofFrames;
  }
  std::string end = "End of header";
  // Same shape as an item's record: 30 bytes of text and blanks, then the line end.
  end.resize(HEADER_RECORD_LENGTH - 2, ' ');
  end += "\r\n";
  if (!WriteAt(file.fd(), end.data(), end.size(), static_cast<uint64_t>(r - 1) * HEADER_RECORD_LENGTH)) {
    LogItemError(std::strerror(errno), end);
  }
}

}  // namespace DeclaretionsMod
