/*
 * Gathers the metadata of one AVI export in an AviIniData record and turns it into an INI file.
 * Command 0 of buildIniData fills the general fields from the camera state or a .rec header,
 * command 1 counts a written frame into its sequence, and WriteAviIniFile puts the result on disk.
 * The frame's sequence, date and trigger come from the AviFrameInfo record shared with the frame
 * read-out, so that record must describe the frame before command 1 is given. Command 0 has to
 * come first, because it clears both the sequences and the shared record.
 */
#include "AviMetadata.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "AppState.h"
#include "CamState.h"
#include "FilesState.h"
#include "TextCodec.h"
#include "conversions/ExposureConversion.h"
#include "frames/FrameRanges.h"
#include "ini/IniFile.h"
#include "neighbours/FrameReadout.h"
#include "neighbours/Neighbours.h"
#include "params/CamParTable.h"
#include "vb/VbNumbers.h"
#include "vb/VbText.h"

namespace AviMetadata {

namespace {

// Mid$ of a Windows-1252 text (1-based start, at most `length` characters).
std::string Mid(const std::string& text, size_t start, size_t length) {
  // Start 0 would wrap to a huge offset and make substr throw, so it gives an empty text, as does
  // a start behind the end.
  if (start < 1 || start > text.size()) return {};
  return text.substr(start - 1, length);
}

// The .rec file's fixed info part: shutter time, camera type and serial
// number. Positions count characters, so the text is taken in its 8-bit form.
void FromFixedInfo(AviIniData& data, const std::string& fixedInfo) {
  const std::string s = qv::platform::Utf8ToCp1252(fixedInfo);
  const size_t hz = s.find("Hz");
  // hz counts from 0 and Mid from 1, so hz + 1 is the "H" and 4 more skip "Hz" and two characters.
  // In "500Hz, 200" followed by the unit, hz is 3 and Mid starts at position 8, the "2", which
  // gives 200. Without both units ShutterTime stays as Reset left it.
  if (hz != std::string::npos && s.find("\xB5s") != std::string::npos)
    data.ShutterTime = vb::CLng(vb::Val(Mid(s, hz + 1 + 4, std::string::npos)));
  const size_t star = s.find('*');
  if (star == std::string::npos) return;
  const size_t p = star + 1;
  const size_t hash = s.find('#');
  const size_t q = hash == std::string::npos ? 0 : hash + 1;
  // Signed on purpose: without a '#' q is 0 and n turns negative, which selects the fixed 12
  // characters below. With '*' at index 10 and '#' at index 20, p is 11, q is 21 and n is 6, so
  // the type is positions 15 to 20, up to the character before the '#'.
  const long n = static_cast<long>(q) - static_cast<long>(p + 4);
  data.CameraType = qv::platform::Cp1252ToUtf8(Mid(s, p + 4, n < 1 ? 12 : static_cast<size_t>(n)));
  if (q > 0) data.CameraSerialNumber = qv::platform::Cp1252ToUtf8(Mid(s, q + 1, 5));
}

void Reset(AviIniData& data, int32_t sourceType) {
  data = AviIniData{};
  if (sourceType != 2) {
    try {
      const int16_t set = KGRAB::GetCamParSetBase();
      // Both values share one try: a frame rate that fails to convert also skips the exposure
      // time, leaving 0 and -1.
      data.FrameRate = vb::CLng(App().gaCamPar(set, CP_FrameRate));
      data.ShutterTime = CamControl::GetExposureTime(set);
    } catch (...) {
      // A value that cannot be read keeps the field's value.
    }
    data.InfoText = App().gstrInfoText;
    data.CameraType = Cam().gstrCameraTitle;
    data.CameraSerialNumber = Cam().CamVers.strSerialNumber;
    data.FirmwareVersion = Cam().CamVers.strFirmware;
  } else {
    const RawHeader& header = FilesMod().RawHeader;
    try {
      data.FrameRate = vb::CLng(header.FrameRate);
    } catch (...) {
    }
    data.InfoText = header.InfoText;
    // Stands when the fixed info part names no shutter time.
    data.ShutterTime = -1;
    FromFixedInfo(data, header.CompleteFixedInfoPart);
  }
  data.NumberOfSequences = 0;
  try {
    data.VendorId = LangText(163);
  } catch (...) {
  }
  data.VarnoxVersion = App().gstrAppVersion;
  // Frame data left from before the export must not be counted into its first sequence.
  Frames().AviFrameInfoRecord() = AviFrameInfo{};
}

void AddFrame(AviIniData& data, int32_t frameNumber) {
  const AviFrameInfo& info = Frames().AviFrameInfoRecord();
  const int32_t s = info.sequenceNumber;
  if (s < 0 || s >= static_cast<int32_t>(data.Sequences.size())) return;
  AviIniSequence& entry = data.Sequences[static_cast<size_t>(s)];
  // SequenceNumber -1 marks an unused entry, so the first frame of a sequence sets its start, date
  // and trigger, and later ones just raise the count.
  if (entry.SequenceNumber == -1) {
    entry.FirstFrameNumber = frameNumber;
    entry.SequenceNumber = s;
    // The text is cut from both ends: of the 19 characters "dd.mm.yyyy hh:mm:ss" the first 10 are
    // the date and the last 8, from index 11, the time. A shorter text is taken as far as it goes.
    entry.Date = info.dateTimeText.substr(0, 10);
    entry.Time = info.dateTimeText.size() > 8 ? info.dateTimeText.substr(info.dateTimeText.size() - 8)
                                              : info.dateTimeText;
    entry.TriggerFrameNumber = info.triggerFrameNumber;
  }
  // This is the highest index plus one, not a count of used entries: frames in sequences 0 and 3
  // give 4, and entries 1 and 2 are written with their defaults.
  data.NumberOfSequences = static_cast<int16_t>(std::max<int32_t>(data.NumberOfSequences, s + 1));
  ++entry.NumberOfFrames;
}

// Control characters would break the file's lines: they become blanks.
std::string Clean(std::string value) {
  // The unsigned cast keeps bytes from 0x80 up, as in UTF-8 text, from comparing as negative and
  // being blanked.
  for (char& c : value)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return value;
}

// The try surrounds a single key, so one failure does not cost the keys after it.
void Write(const std::string& section, const std::string& key, const std::string& value, const std::string& file) {
  try {
    IniFile::WriteIniString(section, key, Clean(value), file);
  } catch (...) {
    // A key that cannot be written is missing from the file.
  }
}

}  // namespace

int32_t buildIniData(AviIniData& data, int32_t command, int32_t frameNumber, int32_t, int32_t sourceType) {
  if (command == 0) Reset(data, sourceType);
  if (command == 1) AddFrame(data, frameNumber);
  return 0;
}

std::string IniFileName(const std::string& aviName) {
  std::string name = aviName;
  // A name that is nothing but ".avi" is kept whole: "Clip.AVI" gives "Clip.ini", ".avi" gives
  // ".avi.ini".
  if (name.size() > 4) {
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    if (tail == ".avi") name.resize(name.size() - 4);
  }
  return name + ".ini";
}

int32_t WriteAviIniFile(const AviIniData& data, const std::string& aviName, int32_t frameWidth,
                        int32_t frameHeight) {
  const std::string file = IniFileName(aviName);
  std::error_code ignored;
  // Keys are written one by one into the file, so entries of an earlier export with more sequences
  // would otherwise survive. A missing file is no error.
  std::filesystem::remove(file, ignored);
  const std::string general = "AviGeneral";
  Write(general, "FrameWidthInPixel", std::to_string(frameWidth), file);
  Write(general, "FrameHeightInPixel", std::to_string(frameHeight), file);
  Write(general, "NumberOfSequences", std::to_string(data.NumberOfSequences), file);
  Write(general, "Version", "1.1", file);
  Write(general, "FrameRate", std::to_string(data.FrameRate), file);
  Write(general, "ShutterTimeMikroSeconds", std::to_string(data.ShutterTime), file);
  Write(general, "InfoText", data.InfoText, file);
  Write(general, "VendorId", data.VendorId, file);
  Write(general, "VarnoxVersion", data.VarnoxVersion, file);
  Write(general, "FirmwareVersion", data.FirmwareVersion, file);
  Write(general, "CameraType", data.CameraType, file);
  Write(general, "CameraSerialNumber", data.CameraSerialNumber, file);
  for (int i = 0; i < data.NumberOfSequences && i < static_cast<int>(data.Sequences.size()); ++i) {
    const AviIniSequence& entry = data.Sequences[static_cast<size_t>(i)];
    char nn[16];
    // Two digits, from "_00" to "_15" for the 16 entries.
    std::snprintf(nn, sizeof nn, "_%02d", i);
    Write("Sequences", std::string("NumberOfFrames") + nn, std::to_string(entry.NumberOfFrames), file);
    Write("Sequences", std::string("FirstFrameNumber") + nn, std::to_string(entry.FirstFrameNumber), file);
    Write("Sequences", std::string("TriggerFrameNumber") + nn, std::to_string(entry.TriggerFrameNumber), file);
    Write("Sequences", std::string("TriggerFrameLocalDate") + nn, entry.Date, file);
    Write("Sequences", std::string("TriggerFrameLocalTime") + nn, entry.Time, file);
  }
  return 0;
}

}  // namespace AviMetadata
