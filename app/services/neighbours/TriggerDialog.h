#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What the services use of the trigger dialog and the recording layout
// (frmTrigger, module trigger). The trigger module implements it; the
// default answers as a dialog that is not there. User-interface thread only.
class TriggerDialog {
 public:
  virtual ~TriggerDialog() = default;

  // frmTrigger::getfrmTriggerWidth: the dialog's width in twips, with the
  // auto-save panel when asked.
  virtual int16_t getfrmTriggerWidth(bool bolWithAutoSavePanel) {
    (void)bolWithAutoSavePanel;
    return 0;
  }

  // trigger::AccessFrameRange: mode 2 the first, mode 3 the last frame of the
  // current frame source, each at least 1.
  virtual int32_t AccessFrameRange(int16_t mode) {
    (void)mode;
    return 1;
  }

  // trigger::AccessFrameRange modes 0 and 1: stores the first (0) or the
  // last (1) frame of the current frame source.
  virtual void StoreFrameRange(int16_t mode, int32_t value) { (void)mode, (void)value; }

  // trigger::ShowFrameNumberInPlayForm: shows the number in the play-list
  // form when it is open.
  virtual void ShowFrameNumberInPlayForm(int32_t frame) { (void)frame; }

  // trigger::GetSequenceCount: the sequences of the recording layout
  // (gudtImageInfo.lngRecSeqCount).
  virtual int32_t GetSequenceCount() { return 0; }
  // trigger::ReloadAdjustCamParFormIfOpen: reloads the trigger dialog's
  // camera-parameter form in place when it is open.
  virtual void ReloadAdjustCamParFormIfOpen() {}

  // trigger::HandleImageInfo: mode 1 returns the camera-memory address of
  // `frame` and sets `sequence` to its sequence (ring and sequence
  // wrap-around handled), mode 2 the frame count of the recording; mode 0
  // reads the last recording's layout from its information field.
  virtual int32_t HandleImageInfo(int16_t mode, int32_t& frame, int32_t& sequence, int32_t& value) {
    (void)mode, (void)frame, (void)sequence, (void)value;
    return 0;
  }
  // trigger::HandleImageInfo mode 0 with the information field at hand:
  // `length` bytes at `iif` (null: none). The frame count of the recording,
  // or a negative error.
  virtual int32_t HandleImageInfoRead(const uint8_t* iif, size_t length) {
    (void)iif, (void)length;
    return 0;
  }
  // trigger::AccessSequenceRefTime: mode 0 gives the sequence and trigger
  // frame of `frame` and its reference time, True (-1) while that is still
  // to be read; mode 1 stores the time of `sequence`.
  virtual int32_t AccessSequenceRefTime(int16_t mode, int32_t& frame, int32_t& sequence, int32_t& triggerFrame,
                                        double& refTime) {
    (void)mode, (void)frame, (void)sequence, (void)triggerFrame, (void)refTime;
    return 0;
  }
  // trigger::HandleImageInfo with mode 0 on a frame in the program's memory:
  // the recording layout read from the information field at `buffer` (a
  // whole frame, its field of 108 bytes first; 0: none); negative on a
  // failed check.
  virtual int32_t HandleImageInfoOfFrame(intptr_t buffer) {
    (void)buffer;
    return 0;
  }
  // Clears the layout-check counters and texts that HandleImageInfo keeps
  // (at the start of live and of a recording).
  virtual void ResetImageInfoChecks() {}
  // trigger::MoveGlintraRoiOnDisplay: creates, places (hide False) or
  // removes the image-trigger area's region on the main picture
  // (App().glngGlintraRoiId holds its id).
  virtual void MoveGlintraRoiOnDisplay(bool hide) { (void)hide; }
  // The dialog's check box chkAutoSaveDisplay (frames shown while an
  // automatic save runs), and whether its automatic adjustment of the image
  // trigger runs.
  virtual bool AutoSaveDisplayChecked() const { return false; }
  virtual bool AutomaticAdjustmentRunning() const { return false; }

  // One sequence of the recording's layout, gudtImageInfo.audtSeq(index):
  // its first frame and its frames (numbered over the whole recording), the
  // frames before its trigger, its trigger frame and its reference time in
  // microseconds. An index outside the layout gives an empty sequence.
  struct RecordedSequenceInfo {
    int32_t lngFirstFrame = 0;
    int32_t lngFrames = 0;
    int32_t lngFramesBeforeTrigger = 0;
    int32_t lngTriggerFrame = 0;
    double dblRefTime = 0;
  };
  virtual RecordedSequenceInfo RecordedSequence(int32_t index) {
    (void)index;
    return {};
  }

  // trigger::HandleFramesBeforeRelative: mode 2 recomputes the frames
  // before the trigger; True (-1) when they changed.
  virtual int16_t HandleFramesBeforeRelative(int16_t mode, double& value) {
    (void)mode, (void)value;
    return 0;
  }
  // trigger::HandleSequenceBar: mode 0 with the sequence count resets the
  // main window's sequence controls.
  virtual int16_t HandleSequenceBar(int16_t mode, int32_t& value, int32_t& value2) {
    (void)mode, (void)value, (void)value2;
    return 0;
  }

  // What a camera connection asks of the trigger module:
  // trigger::ShowFramesBeforeRelative (shows the kept relative share of the
  // frames before the trigger), trigger::RefreshGlintraRoiOnDisplay (the
  // image-trigger area placed on the main picture again), the reloads in
  // place of the open trigger dialog, camera setup and dead-pixel windows,
  // about box and take-geometry window, and the reset of the image-trigger
  // control's event counter.
  // trigger::SendTriggerValues: the three groups of image-trigger values
  // of the set (each for a flag of True, -1); trigger::CompactCameraFormLabels:
  // frmCamera's trigger labels joined for cameras without a trigger edge of
  // its own.
  virtual void SendTriggerValues(int16_t setBase, int16_t bolFirst, int16_t bolSecond, int16_t bolThird) {
    (void)setBase, (void)bolFirst, (void)bolSecond, (void)bolThird;
  }
  virtual void CompactCameraFormLabels() {}
  // frmTrigger::moveGT: the image-trigger area dragged on the main picture
  // (picture pixels; left and top within the frame) becomes the set's area,
  // stored and sent; frmTrigger::RoiDataToGlintra: the dialog's
  // image-trigger control takes the set's area of the current frame as its
  // reference picture.
  virtual void moveGT(int32_t left, int32_t top, int32_t width, int32_t height) {
    (void)left, (void)top, (void)width, (void)height;
  }
  virtual void RoiDataToGlintra() {}
  virtual void ShowFramesBeforeRelative() {}
  virtual void RefreshGlintraRoiOnDisplay() {}
  virtual void ReloadTriggerFormIfOpen() {}
  virtual void ReloadCameraFormsIfOpen() {}
  virtual void ReloadAboutFormIfOpen() {}
  virtual void ReloadSetTakeGeoFormIfOpen() {}
  virtual void ResetGlintraEventCount() {}
  // frmTrigger::RoiDataToGlintra with a picture kind: 0 the reference (as
  // above), 1 a comparison picture, 2 the last one of an adjustment. The
  // control's result, -1 when the stored area does not lie in the frame.
  virtual int32_t RoiDataToGlintra(int32_t state) {
    (void)state;
    return 0;
  }

  // The image-information checks of the recordings read back: the wrong
  // fields noticed in all read-backs (glngWrongIifs), those of the last one
  // (glngIifErrors), whether one was seen (gbolIifErrorSeen) and the three
  // error texts as they stand. ResetWrongIifs sets the total back to 0.
  struct IifErrorCounts {
    int32_t wrongIifs = 0;
    int32_t iifErrors = 0;
    bool seen = false;
    std::string texts[3];
  };
  virtual IifErrorCounts IifErrors() const { return {}; }
  virtual void ResetWrongIifs() {}
  // frmTrigger: the frames before the trigger made relative (optBefore(1)),
  // the box txtFrameBeforeRelativ set to `percent` and marked edited, and
  // CheckAndStoretxtFrameBeforeRelativInput (stored and sent to the camera).
  virtual void SetFramesBeforeRelative(const std::string& percent) { (void)percent; }

  // The dialog frmTrigger itself: whether it is loaded, loading (addressing
  // it) and unloading it; its frames-before scroll bar vsbFrameBefore (Max,
  // Min, value), the text box that shows the frames before, and the two
  // labels that show the scroll bar's range (their captions read back). The
  // default keeps what it is given.
  virtual bool IsLoaded() const { return m_loaded; }
  virtual void Load() { m_loaded = true; }
  virtual void Unload() { m_loaded = false; }
  virtual int32_t FramesBeforeMax() const { return m_max; }
  virtual void SetFramesBeforeMax(int32_t value) { m_max = value; }
  virtual int32_t FramesBeforeMin() const { return m_min; }
  virtual int32_t FramesBeforeValue() const { return m_value; }
  virtual void SetFramesBeforeValue(int32_t value) { m_value = value; }
  virtual void SetFramesBeforeText(const std::string& text) { (void)text; }
  virtual void SetRangeLabels(const std::string& maxCaption, const std::string& minCaption) {
    m_maxLabel = maxCaption;
    m_minLabel = minCaption;
  }
  virtual std::string MaxLabel() const { return m_maxLabel; }
  virtual std::string MinLabel() const { return m_minLabel; }

 private:
  bool m_loaded = false;
  int32_t m_max = 0, m_min = 0, m_value = 0;
  std::string m_maxLabel, m_minLabel;
};
