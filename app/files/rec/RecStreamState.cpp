/*
 * Converts the state record between its fields and its fixed byte layout. Encode and Decode share
 * one table of offsets, so a field added or moved has to change in the table and in both methods,
 * and files already written keep the old places.
 */
#include "rec/RecStreamState.h"

#include <cstring>

#include "TextCodec.h"
#include "rec/ByteFields.h"

namespace {

// Field offsets of the record.
enum : size_t {
  kRecordingMode = 0,
  kFramesAfter = 4,
  kFramesBefore = 8,
  kOffsetInGrabber = 12,
  kFramesRecorded = 16,
  kLineLen = 20,
  kNumLin = 24,
  kSeqEnd = 28,
  // Two bytes wide, so the fields behind it are not aligned to four bytes; a plain struct laid
  // over the record would get padding here and miss them.
  kWriteFrameLast = 32,
  kWrapAround = 36,
  kFrameRate = 38,
  kFrameRateDouble = 42,
  kFirstRecord = 50,
  kLastRecord = 54,
  // The next field starts at 83, which leaves 25 bytes for the text.
  kDate = 58,
  kEndOfTest = 83,
  kSequence = 128,
  kRingRecordSize = 140,
  kRingRecords = 144,
};

}  // namespace

std::array<uint8_t, RecStreamState::SIZE> RecStreamState::Encode() const {
  // Zeroed, so the gaps between fields, such as bytes 87 to 127, are written as zeros.
  std::array<uint8_t, SIZE> b{};
  PutI32(b.data(), kRecordingMode, Recording_mode);
  PutI32(b.data(), kFramesAfter, frames_after_trigger);
  PutI32(b.data(), kFramesBefore, frames_before_trigger);
  PutI32(b.data(), kOffsetInGrabber, offset_in_grabber);
  PutI32(b.data(), kFramesRecorded, lFramesRecorded);
  PutI32(b.data(), kLineLen, GrabberCameraLineLen);
  PutI32(b.data(), kNumLin, GrabberCameraNumLin);
  PutI32(b.data(), kSeqEnd, frmMainLblSeqEnd);
  PutI32(b.data(), kWriteFrameLast, CamVersLngWriteFrameLast);
  PutI16(b.data(), kWrapAround, CamVersbolWrapAround);
  PutI32(b.data(), kFrameRate, S_FRATE);
  PutF64(b.data(), kFrameRateDouble, dblS_FRATE);
  PutI32(b.data(), kFirstRecord, FirstRecord);
  PutI32(b.data(), kLastRecord, LastRecord);
  // Converted before it is placed, because the field's length counts Windows-1252 bytes, not UTF-8
  // ones.
  PutText(b.data(), kDate, DATE_LENGTH, qv::platform::Utf8ToCp1252(PARAM_FRAMES_DATE));
  PutI32(b.data(), kEndOfTest, lngendoftest);
  PutI16(b.data(), kSequence, Sequencen);
  PutI32(b.data(), kRingRecordSize, RingBufferRecordSize);
  PutI32(b.data(), kRingRecords, RingBufferRecords);
  return b;
}

// Reads up to byte 147, so `b` must reach at least that far.
RecStreamState RecStreamState::Decode(const uint8_t* b) {
  RecStreamState s;
  s.Recording_mode = GetI32(b, kRecordingMode);
  s.frames_after_trigger = GetI32(b, kFramesAfter);
  s.frames_before_trigger = GetI32(b, kFramesBefore);
  s.offset_in_grabber = GetI32(b, kOffsetInGrabber);
  s.lFramesRecorded = GetI32(b, kFramesRecorded);
  s.GrabberCameraLineLen = GetI32(b, kLineLen);
  s.GrabberCameraNumLin = GetI32(b, kNumLin);
  s.frmMainLblSeqEnd = GetI32(b, kSeqEnd);
  s.CamVersLngWriteFrameLast = GetI32(b, kWriteFrameLast);
  s.CamVersbolWrapAround = GetI16(b, kWrapAround);
  s.S_FRATE = GetI32(b, kFrameRate);
  s.dblS_FRATE = GetF64(b, kFrameRateDouble);
  s.FirstRecord = GetI32(b, kFirstRecord);
  s.LastRecord = GetI32(b, kLastRecord);
  s.PARAM_FRAMES_DATE = qv::platform::Cp1252ToUtf8(GetText(b, kDate, DATE_LENGTH));
  s.lngendoftest = GetI32(b, kEndOfTest);
  s.Sequencen = GetI16(b, kSequence);
  s.RingBufferRecordSize = GetI32(b, kRingRecordSize);
  s.RingBufferRecords = GetI32(b, kRingRecords);
  return s;
}
