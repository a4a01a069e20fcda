#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "dialogs/DialogModel.h"

class GlintraHost;

// The trigger dialog frmTrigger without its widgets: its controls (a
// DialogModel), its form state and its procedures by their own names; the
// view (TriggerFormView) shows the controls and hands the user's actions to
// the event handlers. Procedures of the image-trigger part, of the frames
// and burst handlers and of the auto-save panel are members too; those not
// built yet do nothing. Code that changes a check box, option button or the
// mode box's list index runs its Click handler, as the controls do; the
// suppress-events flag keeps the handlers quiet while the dialog fills its
// own controls. User-interface thread only.
class TriggerForm : public DialogEvents {
 public:
  static constexpr int32_t FORM_WIDTH = 6105;

  TriggerForm();

  DialogModel& Controls() { return m_c; }
  // Runs after every public procedure, so that a view shows the change.
  void SetRefresh(std::function<void()> refresh) { m_refresh = std::move(refresh); }

  // Load and unload as the form's own code has them.
  void Form_Load();
  void Form_Unload();
  void Form_Terminate();
  bool IsOpen() const { return m_open; }

  void ActivateFields();
  int16_t BurstValue2RadioButton(int32_t lngBurstvalue) const;
  void GetModeDescr(int16_t ind);
  void setfrmTriggerHeight(int16_t mode);
  int32_t WorkNewFrameBefore(int32_t iFB);
  void checkSequenceLimits(bool bolCheckFramesBefore = false);
  void handleFrameBeforeTxt();
  void en_dis_ableTriggerControls(bool bolEnabled);
  void initSequenceCountCombo();

  // Handlers.
  void cmbTrigger_Click();
  void cmbTrigger_KeyPress(int16_t& keyAscii);
  void cmbSequenceCount_Click();
  void cmbSequenceCount_KeyPress(int16_t& keyAscii);
  void cmbSequenceCount_LostFocus();
  void cmdStoreProfile_Click();
  void cmdAutoAdjust_Click();
  void chkPowerOnRecording_Click();
  void chkAutosave_Click();
  void chkAutoSave2SD_Click();
  void chkStandby_Click();
  void cmdClose_Click();
  void Form_MouseMove();

  // The image trigger: the area control IGlintraControl1 set up from the
  // camera and its parameters, the area drawn on the live picture taken
  // over, the area of the current frame handed to the control, the trigger
  // switched off, and the control's four events stored and sent to the
  // camera. The view gives the dialog its control (null: none; every call
  // of it is skipped).
  void SetGlintraHost(GlintraHost* host) { m_glintra = host; }
  GlintraHost* Glintra() const { return m_glintra; }
  void setImageTriggerParams();
  void moveGT(int32_t X1, int32_t y1, int32_t x2, int32_t y2);
  int32_t RoiDataToGlintra(int32_t& state);
  void DeactivateGT();
  void IGlintraControl1_RegionOfInterestChanged(int16_t int_Left, int16_t int_Top, int16_t int_Width,
                                                int16_t int_Height);
  void IGlintraControl1_ThresholdValueChanged(int16_t value);
  void IGlintraControl1_ReleaseConditionChanged(int16_t value);
  void IGlintraControl1_StoreReferenceImageNow();
  void setChkTriggerSrcValue();
  // Frames before the trigger, the share in percent, bursts and trigger
  // sources.
  void checkStoreFrameBefore(int32_t lngValue);
  void checkTxtFrameBeforeInput();
  void txtFrameBefore_KeyPress(int16_t& keyAscii);
  void vsbFrameBefore_Event(const std::string& event, int keyCode);
  void optBefore_Click(int index);
  void txtFrameBeforeRelativ_KeyPress(int16_t& keyAscii);
  void CheckAndStoretxtFrameBeforeRelativInput();
  void optBurstTrigger_Click(int index);
  void txtFramesPerTrigger_KeyPress(int16_t& keyAscii);
  void txtFramesPerTrigger_LostFocus();
  void CheckAndStoretxtFramesPerTrigger();
  void sldFramesInBurst_Event(const std::string& event, int keyCode);
  void chkTriggerSource_Click(int index);
  void chkShowTriggerLine_Click();
  void ShowTriggerLines();
  // Selects the whole text of a text box (on focus).
  void generalTxtGotFocus(const std::string& textBox);
  // The auto-save panel on the right: shown while auto-save is on, with the
  // target file, the frames around the trigger to save and their numbers.
  void enableCheckBoxesAfterRec();
  void ShowAutoSavePar();
  int16_t getfrmTriggerWidth(bool bolWithAutoSavePanel) const;
  void setLanguageStringsInAutoSave();
  void Setsliders_min_max();
  void load_autosave();
  void unload_autosave();
  void txtSelectRange_KeyPress(int index, int16_t& keyAscii);
  void txtSelectRange_LostFocus(int index);
  void sldFrameBefore_Event(const std::string& event, int keyCode);
  void sldFrameAfter_Event(const std::string& event, int keyCode);
  void picOpen_MouseMove();
  void picOpen_MouseDown();
  void picOpen_MouseUp();
  void picOpen_LostFocus();
  void chkAutoSaveDisplay_Click();
  void chkMbBlocks_Click();
  void txtMbBlocks_LostFocus();

  // DialogEvents.
  void Click(const std::string& control) override;
  void KeyPress(const std::string& control, int16_t& keyAscii) override;
  void Change(const std::string& control) override;
  void GotFocus(const std::string& control) override;
  void LostFocus(const std::string& control) override;
  void MouseMove(const std::string& control) override;
  void MouseDown(const std::string& control, int button, int shift) override;
  void MouseUp(const std::string& control, int button, int shift) override;
  void SliderEvent(const std::string& control, const std::string& event, int keyCode, int shift) override;

  // Form state (tests read it).
  bool suppressEvents = false;
  bool recordSettingsChanged = false;
  bool sequenceCountEdited = false;
  bool typedFlag = false;         // txtFrameBefore or txtFramesPerTrigger typed in, emptied or pasted into
  bool typedPercentFlag = false;  // a key typed into txtFrameBeforeRelativ (set by other forms too)
  bool keyHeldBefore = false, keyHeldBurst = false;
  int32_t mouseDownValue = 0, lastSliderValue = 0;

  // Code's writes to controls that run their Click handler when the value
  // changes (check boxes, option buttons, a combo box's list index).
  void SetCheck(const std::string& control, int32_t value);
  void SetOption(const std::string& option, int index);
  void SetListIndex(const std::string& combo, int32_t index);

 private:
  void Build();
  void Refresh() const {
    if (m_refresh) m_refresh();
  }
  void ApplySequenceCount();
  void SaveRecordSettingsIfChanged();
  void Request(int32_t request, int32_t number = 0);
  void ProfileRequest(int32_t number);
  void sldFrameBefore_Change();
  void sldFrameAfter_Change();
  void chooseAutoSaveFile();

  DialogModel m_c;
  GlintraHost* m_glintra = nullptr;
  // The busy markers of moveGT and of the area event, and the error number
  // of the first failed set-up of the release method (the version warning
  // is shown once).
  bool m_moveBusy = false;
  bool m_regionBusy = false;
  int32_t m_glintraVersionError = 0;
  bool m_open = false;
  int16_t m_workBusy = 0;
  // The busy flags of Setsliders_min_max and txtSelectRange_LostFocus.
  bool m_slidersBusy = false;
  bool m_rangeBusy = false;
  std::function<void()> m_refresh;
};

// The one trigger dialog of the application.
TriggerForm& frmTrigger();
