#pragma once

#include <array>
#include <cstdint>
#include <string>

// The record file class's state record, kept in a raw sequence file's head
// area at byte 4158 (record 22 of length 198): 198 bytes, little-endian, no
// padding. Reserved fields are neither set nor read; they are written as
// zero bytes. Plain data, used by one owner at a time.
struct RecStreamState {
  static constexpr size_t SIZE = 198;
  static constexpr int RECORD = 22;  // of length SIZE: bytes 4158 .. 4355
  static constexpr uint64_t OFFSET = (RECORD - 1) * SIZE;
  static constexpr size_t DATE_LENGTH = 25;

  int32_t Recording_mode = 0;
  int32_t frames_after_trigger = 0;
  int32_t frames_before_trigger = 0;
  int32_t offset_in_grabber = 0;
  int32_t lFramesRecorded = 0;
  int32_t GrabberCameraLineLen = 0;
  int32_t GrabberCameraNumLin = 0;
  int32_t frmMainLblSeqEnd = 0;
  int32_t CamVersLngWriteFrameLast = 0;
  int16_t CamVersbolWrapAround = 0;  // -1 true
  int32_t S_FRATE = 0;
  double dblS_FRATE = 0;
  int32_t FirstRecord = 0;
  int32_t LastRecord = 0;
  std::string PARAM_FRAMES_DATE;  // at most 25 characters, blank-padded in the file
  int32_t lngendoftest = 0;
  int16_t Sequencen = 0;
  int32_t RingBufferRecordSize = 0;
  int32_t RingBufferRecords = 0;

  std::array<uint8_t, SIZE> Encode() const;
  // Any 198 bytes decode; the date keeps its blanks.
  static RecStreamState Decode(const uint8_t* bytes);
};
