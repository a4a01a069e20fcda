/*
 * Reads the header of a recording file, as INI text or as a binary record, and chooses between the
 * two. ReadRecHeader copies the text records into a separate file, reads the keys from there with
 * a default for each and leaves the result in gudtRawHeaderRead. ReadBinaryRecHeader decodes the
 * binary record and returns it. ChooseRecHeader calls the first, turns to the second when the text
 * is absent or its version too low, sets the shared RawHeader and adds up the frames. Reading a
 * text header also sets the gamma state for recording files.
 */
#include "rec/HeaderReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "AppState.h"
#include "Environment.h"
#include "FilesState.h"
#include "TextCodec.h"
#include "conversions/GeometryFit.h"
#include "ident/CameraHelpers.h"
#include "ident/Identification.h"
#include "ini/IniFile.h"
#include "log/LogEntry.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "rec/HeaderWriter.h"
#include "rec/LegacyHeader.h"
#include "rec/RecordFile.h"
#include "vb/VbDate.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace DeclaretionsMod {

namespace {

constexpr const char* kRawSection = "RAWHEADER";
constexpr const char* kSequenceSection = "SEQUENCES";
// The lowest HeaderVersion at which ChooseRecHeader takes the text header instead of the binary
// one.
constexpr double kTextHeaderVersion = 1.0001;
constexpr int32_t kMaxSide = 32767;
constexpr int32_t kMaxSequences = 16;
// These three limits apply to the binary header; the text header's sides are checked against
// kMaxSide.
constexpr int32_t kLegacyMaxWidth = 1696;
constexpr int32_t kLegacyMaxHeight = 1710;
constexpr int32_t kLegacyMaxBits = 32;
constexpr int32_t kFrameSourceRecFile = 2;
constexpr int32_t kDamagedHeader = -1;  // as a binary header that fails its checks

// A file opened for reading, closed when it goes.
class ReadFile {
 public:
  // A failed open is not reported here; callers ask Open before they read.
  explicit ReadFile(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~ReadFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time.
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;
  bool Open() const { return fd_ >= 0; }
  // Bytes at `offset`; what lies beyond the file's end reads as zero bytes.
  // False only on a read error.
  bool ReadAt(uint64_t offset, uint8_t* into, size_t length, size_t* got = nullptr) const {
    size_t done = 0;
    while (done < length) {
      // pread may deliver fewer bytes than asked for, hence the loop. It uses no shared file
      // position, so reads can come in any order.
      ssize_t n = ::pread(fd_, into + done, length - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    // The caller can tell this padding from zero bytes in the file by got.
    std::fill(into + done, into + length, 0);
    if (got != nullptr) *got = done;
    return true;
  }

 private:
  int fd_;
};

std::string Read(const std::string& section, const std::string& key, const std::string& fallback,
                 const std::string& file) {
  return IniFile::ReadIniString(section, key, fallback, file);
}

// "." as the separator, as Val reads; a number Val cannot take gives 0.
double DotNumber(const std::string& text) {
  try {
    return vb::Val(text);
  } catch (const vb::VbError&) {
    return 0;
  }
}

int32_t WholeNumber(const std::string& text) {
  const double v = vb::Round(DotNumber(text));
  // Written as a negated range test so that NaN fails it too. "2.6" gives 3, while "3000000000"
  // does not fit and gives 0.
  if (!(v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())) return 0;
  return static_cast<int32_t>(v);
}

// Key "Reftime" with index 3 gives "Reftime_03".
std::string SequenceKey(const char* key, int32_t index) {
  char nn[8];
  std::snprintf(nn, sizeof nn, "_%02d", index);
  return key + std::string(nn);
}

// A sequence value: section SEQUENCES, else (when it gives -1) RAWHEADER.
std::string SequenceValue(const std::string& key, const std::string& file) {
  std::string text = Read(kSequenceSection, key, "-1", file);
  // A stored -1 cannot be told from a missing key; both lead to RAWHEADER, where a missing key
  // gives 0.
  if (DotNumber(text) == -1.0) text = Read(kRawSection, key, "0", file);
  return text;
}

std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// Copies the text header's records into the copy file; the result of
// ReadRecHeader's step 2.
int32_t CopyTextHeader(const std::string& recFile, const std::filesystem::path& copy) {
  ReadFile rec(qv::platform::LocalPath(recFile));
  std::array<uint8_t, HEADER_RECORD_LENGTH> record{};
  size_t got = 0;
  if (!rec.Open() || !rec.ReadAt(0, record.data(), record.size(), &got)) return -10;
  // Looks in the current record alone, so a marker has to lie within one record. The string is
  // built with its full length, so zero bytes do not end the search.
  auto holds = [&record](const std::string& text) {
    return std::string(record.begin(), record.end()).find(text) != std::string::npos;
  };
  if (!holds("RAWHEADER")) return -10;
  FILE* out = std::fopen(copy.c_str(), "wb");
  if (out == nullptr) return -20;
  int32_t result = -20;
  // Record 1 is already in memory from the check above; record 2 is read at offset
  // HEADER_RECORD_LENGTH. A last record cut short by the file's end is written at full length,
  // filled with zero bytes.
  for (int32_t n = 1; n <= MAX_HEADER_RECORDS; ++n) {
    if (n > 1 &&
        (!rec.ReadAt(static_cast<uint64_t>(n - 1) * HEADER_RECORD_LENGTH, record.data(), record.size(), &got) ||
         got == 0)) {
      break;  // the file ends without the end marker
    }
    std::fwrite(record.data(), 1, record.size(), out);
    YieldToMessageLoop();
    if (holds("End of header")) {
      result = 0;
      break;
    }
  }
  std::fclose(out);
  return result;
}

// The fixed part of the info text for files that lack it.
std::string SubstituteInfoText(const RawHeader& h, double shutter, const std::string& serial,
                               const std::string& firmware) {
  auto plain = [](double v) { return vb::Trim(vb::CStr(v)); };
  std::string suffix;
  // If a conversion throws VbError, the text is made without the suffix.
  try {
    suffix = CamControl::GetBinningSuffix(vb::CLng(h.Param_1), vb::CLng(h.Param_2));
  } catch (const vb::VbError&) {
  }
  std::string text = plain(h.FrameWidthInPixel * h.Param_1) + "x" + plain(h.FrameHeightInPixel * h.Param_2) + suffix +
                     ", " + plain(h.FrameRate) + " Hz, " + plain(shutter) + " \xC2\xB5s, " + h.CameraTypeText + " #" +
                     serial + " " + firmware;
  return FixedText(text, RawHeader::INFO_LENGTH);
}

}  // namespace

// The fields are read and stored whatever the copy's result was, so a caller has to look at the
// returned value before it relies on gudtRawHeaderRead.
int32_t ReadRecHeader(const std::string& fileName) {
  const std::filesystem::path copy = qv::platform::LocalPath(App().gstrDataPath + "\\" + HEADER_COPY_FILE);
  std::error_code ec;
  // Without this, a failed copy would leave the header of the file read before, and its values
  // would be taken for this one's.
  std::filesystem::remove(copy, ec);
  const int32_t result = CopyTextHeader(fileName, copy);
  const std::string file = copy.string();

  RawHeader h;
  auto text = [&](const char* key, const char* fallback) { return vb::Trim(Read(kRawSection, key, fallback, file)); };
  auto fixed = [&](const char* key, const char* fallback, size_t length) {
    return FixedText(text(key, fallback), length);
  };
  auto either = [&](const char* key, const char* fallback) {
    return CamControl::ParseLocaleDouble(text(key, fallback));
  };
  auto whole = [&](const char* key, const char* fallback) { return WholeNumber(text(key, fallback)); };

  h.FormatIdentifier = fixed("FormatIdentifier", "x", RawHeader::FORMAT_ID_LENGTH);
  h.HeaderVersion = either("HeaderVersion", "0.0");
  h.OffsetToFirstFrame = whole("OffsetToFirstFrame", "1000000");
  // A missing key gives 1000000, while a negative or unreadable value ends as 0.
  if (h.OffsetToFirstFrame < 1) h.OffsetToFirstFrame = 0;
  h.VendorId = fixed("VendorId", "Dravenor", RawHeader::VENDOR_ID_LENGTH);
  (void)text("Corvanta", "1.0");
  const std::string firmware = text("Firmware", "x");
  h.CameraTypeText = text("CameraType", "x");
  h.CameraType = CamControl::GetCameraFamilyName(h.CameraTypeText, h.CameraKind);
  const std::string serial = text("CameraSerialNumber", "x");
  h.ColorMode = whole("ColorMode", "0");
  (void)text("FrameTopInPixel", "0");
  (void)text("FrameLeftInPixel", "0");
  h.FrameWidthInPixel = whole("FrameWidthInPixel", "512");
  h.FrameHeightInPixel = whole("FrameHeightInPixel", "400");
  h.BitsPerPixel = whole("BitsPerPixel", "8");
  h.BayerFilterStart = whole("BayerFilterStart", "1");
  h.BayerFilterRed = either("BayerFilterRed", "1");
  h.BayerFilterGreen = either("BayerFilterGreen", "1");
  h.BayerFilterBlue = either("BayerFilterBlue", "1");
  h.GammaRed = either("GammaRed", "1");
  h.GammaGreen = either("GammaGreen", "1");
  h.GammaBlue = either("GammaBlue", "1");
  h.IrigBEnabled = DotNumber(text("IrigBEnabled", "0")) != 0;
  h.Param_1 = either("Param_1", "1");
  h.Param_2 = either("Param_2", "1");
  h.Param_3 = either("Param_3", "1");
  h.FrameRate = DotNumber(text("FrameRate", "1"));
  double shutter = DotNumber(text("ShutterTime_\xC2\xB5s", "0"));
  // The key exists in two spellings, with the micro sign in UTF-8 and with "mics". The second is
  // tried when the first gives 0; TimerBasis below works the same way.
  if (shutter == 0) shutter = DotNumber(text("ShutterTime_mics", "0"));
  h.TimerBasis_mics = either("TimerBasis_\xC2\xB5s", "0");
  if (h.TimerBasis_mics == 0) h.TimerBasis_mics = either("TimerBasis_mics", "0");
  std::string info = text("InfoText", " ");
  if (info.find("No comment entered") != std::string::npos) info.clear();
  h.InfoText = FixedText(info, RawHeader::INFO_LENGTH);
  h.BaseTime = fixed("Basetime", "0", RawHeader::BASE_TIME_LENGTH);
  h.NumberOfSequences = whole("NumberOfSequences", "0");
  // A camera mode above 0 overrides the two factors read from the file: 2 and 2, or 2 and 1 for
  // camera type 7. This has to precede the info text, which multiplies by them.
  if (whole("CameraMode", "0") > 0) {
    h.Param_1 = 2;
    h.Param_2 = h.CameraType == 7 ? 1 : 2;
  }
  if (h.Param_2 > 5) h.Param_2 = 2;
  h.CompleteFixedInfoPart = fixed("CompleteFixedInfoPart", "?", RawHeader::INFO_LENGTH);
  // "?" is the default for a missing key, but a stored text that begins with it is replaced as
  // well.
  if (h.CompleteFixedInfoPart.front() == '?')
    h.CompleteFixedInfoPart = SubstituteInfoText(h, shutter, serial, firmware);

  // Values from outside files that size buffers and tables.
  const int64_t frameBytes = static_cast<int64_t>(h.FrameWidthInPixel) * h.FrameHeightInPixel;
  if (h.FrameWidthInPixel < 1 || h.FrameWidthInPixel > kMaxSide || h.FrameHeightInPixel < 1 ||
      h.FrameHeightInPixel > kMaxSide || frameBytes > std::numeric_limits<int32_t>::max()) {
    // One bad side clears both: 0 by 400 becomes 0 by 0, which marks the header as having no frame
    // geometry.
    h.FrameWidthInPixel = 0;
    h.FrameHeightInPixel = 0;
  }
  if (h.NumberOfSequences < 0 || h.NumberOfSequences > kMaxSequences) {
    KGRAB::WriteLogEntry("ReadRecHeader: NumberOfSequences = " + std::to_string(h.NumberOfSequences) + " in >" +
                             fileName + "< limited to 0.." + std::to_string(kMaxSequences),
                         -1);
    // 20 becomes 16 and -3 becomes 0. This must come before the table is prepared and the loop
    // indexes it by this count.
    h.NumberOfSequences = std::clamp(h.NumberOfSequences, 0, kMaxSequences);
  }

  EnsureSequenceTable(h);
  const std::optional<double> baseDate = CamControl::TryParseDateText(vb::Trim(h.BaseTime));
  for (int32_t i = 0; i < h.NumberOfSequences; ++i) {
    RawSequenceInfo& s = h.Sequences[static_cast<size_t>(i)];
    s.NumberofFrames = WholeNumber(SequenceValue(SequenceKey("NumberofFrames", i), file));
    s.TriggerFrameNumber = WholeNumber(SequenceValue(SequenceKey("TriggerFrameNumber", i), file));
    s.Reftime = DotNumber(SequenceValue(SequenceKey("Reftime", i), file));
    // Each sequence gets the same date and time, taken from the header's base time; if that cannot
    // be parsed, both texts keep their initial values. Hour 7, minute 8, second 9 give "07:08:09".
    if (baseDate) {
      const vb::DateParts d = vb::SplitDate(*baseDate);
      s.strDate = TwoDigits(d.day) + "." + TwoDigits(d.month) + "." + std::to_string(d.year);
      s.strTime = TwoDigits(d.hour) + ":" + TwoDigits(d.minute) + ":" + TwoDigits(d.second);
    }
  }

  // Values up to 0.2, zero and negative ones included, become 1.0, and that switches gamma off
  // below. The red value alone sets the gamma for this frame source.
  if (h.GammaRed <= 0.2) h.GammaRed = 1.0;
  Frames().SetGamma(kFrameSourceRecFile, h.GammaRed);
  Frames().BuildGammaTable(h.GammaRed, kFrameSourceRecFile);
  Frames().SetGammaEnabled(kFrameSourceRecFile, h.GammaRed != 1.0);
  // Stored last, so the shared header holds the corrected values.
  FilesMod().gudtRawHeaderRead = h;
  return result;
}

// On each failure, result is -1 and the returned header is an empty one with its sequence table
// prepared, so callers can index it either way.
RawHeader ReadBinaryRecHeader(const std::string& fileName, int32_t& result) {
  RawHeader empty;
  EnsureSequenceTable(empty);
  result = -1;
  if (vb::Trim(fileName).empty()) return empty;
  const std::filesystem::path path = qv::platform::LocalPath(fileName);
  ReadFile file(path);
  std::array<uint8_t, LegacyHeader::SIZE> bytes{};
  // A file shorter than the record is no read error: the rest arrives as zeros and is decoded as
  // such.
  if (!file.Open() || !file.ReadAt(LegacyHeader::OFFSET, bytes.data(), bytes.size())) return empty;
  RawHeader h = LegacyHeader::Decode(bytes.data());
  std::error_code ec;
  const auto length = std::filesystem::file_size(path, ec);
  // If the size cannot be found, it counts as 0, and then an offset of 0 is the one value that
  // passes the check below.
  const double fileLength = ec ? 0.0 : static_cast<double>(length);
  const bool usable = h.FrameHeightInPixel >= 0 && h.FrameHeightInPixel <= kLegacyMaxHeight &&
                      h.FrameWidthInPixel >= 0 && h.FrameWidthInPixel <= kLegacyMaxWidth && h.OffsetToFirstFrame >= 0 &&
                      h.OffsetToFirstFrame <= fileLength && h.BitsPerPixel >= 0 && h.BitsPerPixel <= kLegacyMaxBits;
  if (!usable) return empty;
  h.NumberOfSequences = std::clamp(h.NumberOfSequences, 0, kMaxSequences);
  result = 0;
  return h;
}

// Returns 0 when a complete text header or a usable binary one was taken, and -20 for a text
// header taken without its end marker. framesInFile comes from the text header even when the
// binary one supplies RawHeader.
int32_t ChooseRecHeader(const std::string& fileName, int32_t& framesInFile) {
  FilesState& st = FilesMod();
  const int32_t rc = ReadRecHeader(fileName);
  const bool textRead = rc == 0 || rc == -20;
  int32_t result = rc;
  // The small tolerance lets a version of 1.0001 pass despite rounding in its conversion; 1.0 does
  // not.
  const bool textTaken = textRead && st.gudtRawHeaderRead.HeaderVersion >= kTextHeaderVersion - 1e-9;
  if (textTaken) {
    st.RawHeader = st.gudtRawHeaderRead;
  } else {
    // Replaces the text reader's code in result with 0 or -1. On -1 the shared RawHeader keeps its
    // earlier contents.
    RawHeader legacy = ReadBinaryRecHeader(fileName, result);
    if (result == 0) st.RawHeader = legacy;
  }
  framesInFile = 0;
  if (textRead) {
    RawHeader& read = st.gudtRawHeaderRead;
    // Summed in 64 bits: two sequences of 2,000,000,000 frames make 4,000,000,000, more than 32
    // bits signed can hold.
    int64_t total = 0;
    for (int32_t i = 0; i < read.NumberOfSequences; ++i) total += read.Sequences[static_cast<size_t>(i)].NumberofFrames;
    if (total <= std::numeric_limits<int32_t>::max()) {
      // A count below 1 leaves the state record's count in force.
      framesInFile = static_cast<int32_t>(std::max<int64_t>(total, 0));
    } else {
      // More frames than the file's 32-bit frame count holds: a damaged
      // header, which the reader refuses as one without a frame geometry.
      KGRAB::WriteLogEntry("ChooseRecHeader: the sequences of >" + fileName + "< count " + std::to_string(total) +
                               " frames: file header damaged",
                           -1);
      // read refers to the shared gudtRawHeaderRead, so the cleared geometry is seen there too.
      read.FrameWidthInPixel = 0;
      read.FrameHeightInPixel = 0;
      read.NumberOfSequences = 0;
      // RawHeader was copied before the count was checked, so it is replaced here. A binary header
      // already chosen stays valid, since the damage lies in the text header.
      if (textTaken) {
        st.RawHeader = read;
        result = kDamagedHeader;
      }
    }
  }
  return result;
}

}  // namespace DeclaretionsMod
