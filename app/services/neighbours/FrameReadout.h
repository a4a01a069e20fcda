#pragma once

#include <cstdint>
#include <string>

// The frame commands of the frame read-out (CamControl::ReadAndShowFrame).
enum FrameCommand : int16_t {
  FC_SHOW_BUFFER = 0,
  FC_SHOW_FRAME = 1,
  FC_READ_FRAME = 2,
  FC_LIVE_START = 3,
  FC_LIVE_STOP = 4,
  FC_LIVE_NEXT = 5,
  FC_FORGET_FRAME = 6,
  FC_SOURCE_BITMAP = 7,
  FC_SOURCE_CAMERA = 8,
  FC_SOURCE_RECFILE = 9,
  FC_SOURCE_SDCARD = 10,
  FC_REDRAW_NEXT = 11,
  FC_SKIP_NEXT_LIVE = 12,
  FC_NO_SKIP_NEXT_LIVE = 13,
};

// The grab modes of CamControl::GrabFrame (the grabber library's
// GRAB_WAIT, GRAB_NOWAIT, GET_STATUS and GET_STATUS_WAIT).
enum GrabCommand : int16_t {
  GRAB_WAIT = 0,
  GRAB_NOWAIT = 1,
  GRAB_GET_STATUS = 2,
  GRAB_GET_STATUS_WAIT = 3,
};

// gAviFrameInfo: the frame fetched last as the AVI export's metadata sees
// it: its number, the trigger frame of its sequence, the sequence (-1 none)
// and a date-time text ("dd.mm.yyyy ... hh:mm:ss").
struct AviFrameInfo {
  int32_t frameNumber = -1;
  int32_t triggerFrameNumber = -1;
  int32_t sequenceNumber = -1;
  std::string dateTimeText;
};

// What the services use of the frame read-out and its grabber procedures:
// opening and closing the grabber, the frame on display, the frame read-out
// itself and the reconnect flag of the grab buffer. The frame read-out
// implements it; the default answers as if no grabber were there.
// User-interface thread only.
class FrameReadout {
 public:
  // The play range of the loaded bitmap series: glngBitmapFirstFrame,
  // glngBitmapLastFrame, glngBitmapFrameCount and glngBitmapActualFrame.
  struct BitmapPlayRange {
    int32_t first = 0;
    int32_t last = 0;
    int32_t count = 0;
    int32_t actual = 0;
  };

  virtual ~FrameReadout() = default;

  // CamControl::OpenGrabber: the camera lock, then kgrab_open; 0 open,
  // 1 open after a new IP address, -500 camera held elsewhere, else < 0.
  virtual int32_t OpenGrabber(const std::string& openText, int32_t deviceNumber, int32_t logCounter) {
    (void)openText, (void)deviceNumber, (void)logCounter;
    return -2;
  }
  // CamControl::CloseGrabber.
  virtual int32_t CloseGrabber(int32_t deviceNumber, int32_t logCounter) {
    (void)deviceNumber, (void)logCounter;
    return 0;
  }
  // CamControl::SetShownFramePtr and GetShownFramePtr: the frame buffer on
  // display (0 none).
  virtual intptr_t SetShownFramePtr(intptr_t address) { return m_shownFrame = address; }
  virtual intptr_t GetShownFramePtr() const { return m_shownFrame; }
  // The flag that the camera settings were applied anew; the frame read-out
  // takes it and refreshes its geometry-dependent state.
  virtual void SetSettingsApplied() {}
  // The live-restart flag: set by SetSettingsApplied, cleared by
  // FC_LIVE_START; the live loop starts live anew while it is set.
  virtual bool LiveRestartPending() const { return false; }
  // CamControl::ReadAndShowFrame with a frame command (other arguments 0).
  virtual int32_t ReadAndShowFrame(int32_t frame, int16_t command) {
    (void)frame, (void)command;
    return 0;
  }
  // One live frame on display: live started and its next frame shown; a
  // frame that did not come in time starts live and reads once more; then
  // live stopped.
  static constexpr int32_t LIVE_FRAME_TIMEOUT = -50;
  void ShowOneLiveFrame() {
    ReadAndShowFrame(0, FC_LIVE_START);
    if (ReadAndShowFrame(0, FC_LIVE_NEXT) == LIVE_FRAME_TIMEOUT) {
      ReadAndShowFrame(0, FC_LIVE_START);
      ReadAndShowFrame(0, FC_LIVE_NEXT);
    }
    ReadAndShowFrame(0, FC_LIVE_STOP);
  }
  // CamControl::IsGrabberOpen: True when the last kgrab_open gave 0 (the
  // grabber is open); the Camera Link reads and writes act only then.
  virtual bool IsGrabberOpen() const { return false; }
  // CamControl::GrabberOpenResultOk: True when the last kgrab_open result
  // was not positive; the Camera Link serial initialisation and close act
  // only then.
  virtual bool GrabberOpenResultOk() const { return true; }
  // CamControl::GrabFrame: with GRAB_GET_STATUS_WAIT waits for the grab the
  // frame read-out started and returns its result (0, -50 time-out, ...).
  virtual int32_t GrabFrame(int16_t command, int32_t deviceNumber) {
    (void)command, (void)deviceNumber;
    return 0;
  }
  // CamControl::CounterToTime: the count, unsigned 32-bit, times the timer
  // basis of the frame read-out (microseconds per count; the default 1).
  virtual double CounterToTime(int32_t counter) const { return static_cast<uint32_t>(counter); }
  // The byte count of the column table last read from the camera
  // (CamControl::HexStringToByteTable keeps it).
  virtual int32_t ColumnTableByteCount() const { return 0; }
  // CamControl::IIFToHexText: the hexadecimal dump of the information field
  // of the frame at `address`; label switch 0 also shows its words in the
  // main window's labels.
  virtual std::string IIFToHexText(intptr_t address, int32_t labelSwitch) {
    (void)address, (void)labelSwitch;
    return {};
  }
  // The gamma of a frame source (gaGamma, 0 camera .. 3 SD card), its
  // gamma-correction switch (gaGammaEnabled, mirrored by the main window's
  // mnuGammaCorrection) and modGammaCorrection::BuildGammaTable, which
  // fills the source's table (a gamma of 0 or less counts as 1). The
  // default keeps the values it is given.
  virtual double Gamma(int32_t source) const { return InRange(source) ? m_gamma[source] : 1.0; }
  virtual void SetGamma(int32_t source, double gamma) {
    if (InRange(source)) m_gamma[source] = gamma;
  }
  virtual bool GammaEnabled(int32_t source) const { return InRange(source) && m_gammaEnabled[source]; }
  virtual void SetGammaEnabled(int32_t source, bool enabled) {
    if (InRange(source)) m_gammaEnabled[source] = enabled;
  }
  virtual void BuildGammaTable(double gamma, int32_t source) { SetGamma(source, gamma > 0 ? gamma : 1.0); }
  // CamControl::ReadFrameRetry(frame, False, 0) as the savers call it: reads
  // and shows that frame of the current frame source, tried at most twice;
  // 0 read and shown, < 0 failed, > 0 the read-out ended without a frame.
  // After a read glngStoreFrameAddress holds the frame's buffer (frame size
  // bytes, the information field first); the savers set it to 0 before.
  virtual int32_t ReadFrameRetry(int32_t frame) {
    (void)frame;
    return -1;
  }
  virtual intptr_t StoreFrameAddress() const { return m_storeFrame; }
  virtual void SetStoreFrameAddress(intptr_t address) { m_storeFrame = address; }
  // What the start-up asks of the frame read-out and its filters: the gamma
  // values and the display filter modes of "Filter.ini"
  // (modFilter::LoadGammaSettings, LoadFilterModes), the hot-pixel search's
  // wanted count and frames (gBadPixelWanted, gDetectFrames), and the number
  // of the frame shown last.
  virtual void LoadGammaSettings() {}
  virtual void LoadFilterModes() {}
  virtual void PresetHotPixelSearch(int32_t wanted, int32_t frames) { (void)wanted, (void)frames; }
  virtual int32_t LastShownFrame() const { return 0; }
  // modPlay::ShowCutRangeOnSlider: the cut range as the frame slider's
  // selection.
  virtual void ShowCutRangeOnSlider() {}
  // gAviFrameInfo, which the frame reads fill (the default only keeps it).
  virtual AviFrameInfo& AviFrameInfoRecord() { return m_aviFrameInfo; }
  // The bitmap series' play range (above) and glngActualFrame, the frame
  // shown last. The default keeps the values it is given.
  virtual BitmapPlayRange& BitmapRange() { return m_bitmapRange; }
  virtual int32_t ActualFrame() const { return m_actualFrame; }
  virtual void SetActualFrame(int32_t frame) { m_actualFrame = frame; }
  // gbolGrabberReconnected: a frame taken across a reconnect is dropped.
  virtual void SetGrabberReconnected(bool reconnected) { m_reconnected = reconnected; }
  virtual bool GrabberReconnected() const { return m_reconnected; }

 private:
  static bool InRange(int32_t source) { return source >= 0 && source < 4; }
  double m_gamma[4] = {1.0, 1.0, 1.0, 1.0};
  bool m_gammaEnabled[4] = {};
  bool m_reconnected = false;
  intptr_t m_storeFrame = 0;
  intptr_t m_shownFrame = 0;
  AviFrameInfo m_aviFrameInfo;
  BitmapPlayRange m_bitmapRange;
  int32_t m_actualFrame = 0;
};
