#pragma once

#include <cstdint>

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

  // trigger::ShowFrameNumberInPlayForm: shows the number in the play-list
  // form when it is open.
  virtual void ShowFrameNumberInPlayForm(int32_t frame) { (void)frame; }

  // trigger::GetSequenceCount: the sequences of the recording layout
  // (gudtImageInfo.lngRecSeqCount).
  virtual int32_t GetSequenceCount() { return 0; }
};
