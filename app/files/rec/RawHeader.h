#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One sequence of a raw sequence file: its frames, the trigger frame's
// number within the file, the reference time in microseconds and its date,
// time and reference-time texts (10, 8 and 24 characters).
struct RawSequenceInfo {
  int32_t NumberofFrames = 0;
  int32_t TriggerFrameNumber = 0;
  double Reftime = 0;
  std::string strDate;
  std::string strTime;
  std::string strRefTime;
};

// The header of a raw sequence file as the application keeps it: what the
// saver fills before it opens a file, what the text header (or an old
// file's binary header) read back gives. Texts of fixed length hold exactly
// their number of characters, padded with blanks, as the file format keeps
// them. Every module reads and writes it on the user-interface thread;
// there is no lock.
struct RawHeader {
  static constexpr size_t FORMAT_ID_LENGTH = 4;
  static constexpr size_t VENDOR_ID_LENGTH = 16;
  static constexpr size_t BASE_TIME_LENGTH = 20;
  static constexpr size_t INFO_LENGTH = 96;
  static constexpr int MIN_SEQUENCE_TABLE = 16;

  std::string FormatIdentifier;
  double HeaderVersion = 0;
  std::string VendorId;
  int32_t OffsetToFirstFrame = 0;
  int32_t ColorMode = 0;
  int32_t FrameWidthInPixel = 0;
  int32_t FrameHeightInPixel = 0;
  int32_t BitsPerPixel = 0;
  int32_t BayerFilterStart = 0;
  double BayerFilterRed = 0;
  double BayerFilterGreen = 0;
  double BayerFilterBlue = 0;
  double GammaRed = 0;
  double GammaGreen = 0;
  double GammaBlue = 0;
  double Param_1 = 0;
  double Param_2 = 0;
  double Param_3 = 0;
  double FrameRate = 0;
  double TimerBasis_mics = 0;
  std::string BaseTime;
  std::string Reserved;
  std::string CompleteFixedInfoPart;
  std::string InfoText;
  int32_t NumberOfSequences = 0;
  std::vector<RawSequenceInfo> Sequences;  // the sequence table, from 0
  int16_t SequenceTableSize = 0;           // the size it was grown to
  std::string CameraTypeText;
  int32_t CameraType = 0;  // 1 to 7, from CameraTypeText
  int32_t CameraKind = 0;  // the model within the type, from CameraTypeText
  bool IrigBEnabled = false;
};

namespace DeclaretionsMod {

// Grows the sequence table (keeping its entries) to at least
// NumberOfSequences and at least 16 entries; a table large enough is left.
void EnsureSequenceTable(RawHeader& header);

// `text` cut or padded with blanks to `length` characters.
std::string FixedText(const std::string& text, size_t length);

}  // namespace DeclaretionsMod
