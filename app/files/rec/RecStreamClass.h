#pragma once

#include <cstdint>
#include <string>

#include "rec/RecStreamState.h"

// One raw sequence file: its state record (the properties below), opening
// it for writing through RecStream with a ring of buffers, writing blocks
// with flow control, closing it and writing its head area, and reading
// single frames back. For writing an object lives from
// SetrecstreamFileName(name, true) to RecStreamClose and RecStream holds the
// file meanwhile; for reading SetrecstreamFileName(name) loads the header
// into RawHeader and ReadRSFile / RSRecStream_FreeRecord follow per frame.
// Its members raise vb::VbError when RecStream cannot be bound.
// User-interface thread only.
class RecStreamClass {
 public:
  RecStreamClass();

  // Keeps the trimmed name and loads its state record (a missing file is
  // not created: the record is empty then); when not writing, also chooses
  // the header (RawHeader). -1 (writing, or an empty name), or the result
  // of the header taken.
  int32_t SetrecstreamFileName(const std::string& strFilename, bool bolWriteRecFile = false);
  std::string GetrecstreamFileName() const { return m_fileName; }

  // Replaces the file and opens it for writing: 0, -1, or -1099 for a name
  // of fewer than two characters after its leading blanks.
  int32_t OpenRecStream();
  // Writes one block: the frames still free in the ring, -11111, or
  // RecStream's own negative code.
  int32_t RecStreamWrite(const void* lngData, int32_t lngDataLength);
  // Free bytes of the ring after waiting `lngWait` ms.
  uint32_t RingBufferStatus(uint32_t lngWait);
  // Closes the file and writes its head area: 0, or RecStream's negative
  // close code (the head area is written all the same).
  int32_t RecStreamClose();
  std::string RSretcode2String(int32_t retcode, int16_t langauge) const;
  // Reads frame record `record` (record 2 is frame 1) of `strRawFileName`
  // with RawHeader's geometry. 0 with the address of RecStream's cached
  // buffer; -21 no name, -22 no geometry, -20 the file cannot be opened, -31
  // the frame is not wholly in the file (address null then).
  int32_t ReadRSFile(int32_t record, const std::string& strRawFileName, const uint8_t*& address);
  void RSRecStream_FreeRecord();

  // The moment the object was made (a date value).
  double Created() const { return m_created; }

  // The state record's fields.
  int32_t Recording_mode() const { return m_state.Recording_mode; }
  void Recording_mode(int32_t v) { m_state.Recording_mode = v; }
  int32_t frames_after_trigger() const { return m_state.frames_after_trigger; }
  void frames_after_trigger(int32_t v) { m_state.frames_after_trigger = v; }
  int32_t frames_before_trigger() const { return m_state.frames_before_trigger; }
  void frames_before_trigger(int32_t v) { m_state.frames_before_trigger = v; }
  int32_t offset_in_grabber() const { return m_state.offset_in_grabber; }
  void offset_in_grabber(int32_t v) { m_state.offset_in_grabber = v; }
  // Below 1, the count is read again from the file's state record.
  int32_t lFramesRecorded();
  void lFramesRecorded(int32_t v) { m_state.lFramesRecorded = v; }
  int32_t GrabberCameraLineLen() const { return m_state.GrabberCameraLineLen; }
  void GrabberCameraLineLen(int32_t v) { m_state.GrabberCameraLineLen = v; }
  int32_t GrabberCameraNumLin() const { return m_state.GrabberCameraNumLin; }
  void GrabberCameraNumLin(int32_t v) { m_state.GrabberCameraNumLin = v; }
  int32_t frmMainLblSeqEnd() const { return m_state.frmMainLblSeqEnd; }
  void frmMainLblSeqEnd(int32_t v) { m_state.frmMainLblSeqEnd = v; }
  int32_t CamVersLngWriteFrameLast() const { return m_state.CamVersLngWriteFrameLast; }
  void CamVersLngWriteFrameLast(int32_t v) { m_state.CamVersLngWriteFrameLast = v; }
  bool CamVersbolWrapAround() const { return m_state.CamVersbolWrapAround != 0; }
  void CamVersbolWrapAround(bool v) { m_state.CamVersbolWrapAround = v ? -1 : 0; }
  int32_t S_FRATE() const { return m_state.S_FRATE; }
  void S_FRATE(int32_t v) { m_state.S_FRATE = v; }
  double dblS_FRATE() const { return m_state.dblS_FRATE; }
  void dblS_FRATE(double v) { m_state.dblS_FRATE = v; }
  int32_t FirstRecord() const { return m_state.FirstRecord; }
  void FirstRecord(int32_t v) { m_state.FirstRecord = v; }
  int32_t LastRecord() const { return m_state.LastRecord; }
  void LastRecord(int32_t v) { m_state.LastRecord = v; }
  std::string PARAM_FRAMES_DATE() const { return m_state.PARAM_FRAMES_DATE; }
  void PARAM_FRAMES_DATE(const std::string& v);
  int32_t lngendoftest() const { return m_state.lngendoftest; }
  void lngendoftest(int32_t v) { m_state.lngendoftest = v; }
  int32_t Sequencen() const { return m_state.Sequencen; }
  void Sequencen(int32_t v) { m_state.Sequencen = static_cast<int16_t>(v); }
  int32_t RingBufferRecordSize() const { return m_state.RingBufferRecordSize; }
  void RingBufferRecordSize(int32_t v) { m_state.RingBufferRecordSize = v; }
  int32_t RingBufferRecords() const { return m_state.RingBufferRecords; }
  void RingBufferRecords(int32_t v) { m_state.RingBufferRecords = v; }

  const RecStreamState& State() const { return m_state; }

 private:
  // The file's state record (empty where the file is short or missing).
  RecStreamState ReadState() const;

  RecStreamState m_state;
  std::string m_fileName;
  double m_created = 0;
};
