/*
 * Turns the 1574 bytes of an old file's binary header into a RawHeader, taking each field from its
 * fixed byte offset. Nothing is checked for range here, so damaged values pass through as they
 * are, and `b` has to hold the whole record.
 */
#include "rec/LegacyHeader.h"

#include "TextCodec.h"
#include "rec/ByteFields.h"

namespace LegacyHeader {

namespace {

// `length` counts file bytes, one per character in Windows-1252; the UTF-8 result may be longer in
// bytes.
std::string Text(const uint8_t* b, size_t at, size_t length) {
  return qv::platform::Cp1252ToUtf8(GetText(b, at, length));
}

}  // namespace

RawHeader Decode(const uint8_t* b) {
  RawHeader h;
  h.FormatIdentifier = Text(b, 0, RawHeader::FORMAT_ID_LENGTH);
  h.HeaderVersion = GetF64(b, 4);
  h.VendorId = Text(b, 12, RawHeader::VENDOR_ID_LENGTH);
  h.OffsetToFirstFrame = GetI32(b, 28);
  h.ColorMode = GetI32(b, 32);
  h.FrameWidthInPixel = GetI32(b, 36);
  h.FrameHeightInPixel = GetI32(b, 40);
  h.BitsPerPixel = GetI32(b, 44);
  h.BayerFilterStart = GetI32(b, 48);
  h.BayerFilterRed = GetF64(b, 52);
  h.BayerFilterGreen = GetF64(b, 60);
  h.BayerFilterBlue = GetF64(b, 68);
  h.GammaRed = GetF64(b, 76);
  h.GammaGreen = GetF64(b, 84);
  h.GammaBlue = GetF64(b, 92);
  h.Param_1 = GetF64(b, 100);
  h.Param_2 = GetF64(b, 108);
  h.Param_3 = GetF64(b, 116);
  h.FrameRate = GetF64(b, 124);
  h.TimerBasis_mics = GetF64(b, 132);
  h.BaseTime = Text(b, 140, RawHeader::BASE_TIME_LENGTH);
  h.Reserved = Text(b, 160, RawHeader::INFO_LENGTH);
  h.CompleteFixedInfoPart = Text(b, 256, RawHeader::INFO_LENGTH);
  h.InfoText = Text(b, 352, RawHeader::INFO_LENGTH);
  h.NumberOfSequences = GetI32(b, 448);
  // Sized by the constant, not by the count just read from the file, so a damaged count cannot
  // size the table.
  h.Sequences.resize(RawHeader::MIN_SEQUENCE_TABLE);
  h.SequenceTableSize = RawHeader::MIN_SEQUENCE_TABLE;
  for (size_t i = 0; i < h.Sequences.size(); ++i) {
    // Entry 0 starts at byte 452, entry 15 at 1442.
    const size_t at = SEQUENCE_TABLE_OFFSET + i * SEQUENCE_ENTRY_SIZE;
    RawSequenceInfo& s = h.Sequences[i];
    s.NumberofFrames = GetI32(b, at);
    s.TriggerFrameNumber = GetI32(b, at + 4);
    s.Reftime = GetF64(b, at + 8);
    s.strDate = Text(b, at + 24, 10);
    s.strTime = Text(b, at + 34, 8);
    s.strRefTime = Text(b, at + 42, 24);
  }
  return h;
}

}  // namespace LegacyHeader
