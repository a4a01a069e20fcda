#pragma once

#include "neighbours/TriggerDialog.h"

// The trigger module as the services and camera control reach it through
// their TriggerDialog neighbour: the recording layout and, as they are
// built, the sequence bar, the frame ranges and the trigger dialog. The
// program installs one; tests install it in place of a fake.
// User-interface thread only.
class TriggerModule : public TriggerDialog {
 public:
  int32_t GetSequenceCount() override;
  void SetFramesBeforeRelative(const std::string& percent) override;
  int32_t HandleImageInfo(int16_t mode, int32_t& frame, int32_t& sequence, int32_t& value) override;
  int32_t HandleImageInfoRead(const uint8_t* iif, size_t length) override;
  int32_t HandleImageInfoOfFrame(intptr_t buffer) override;
  void ResetImageInfoChecks() override;
  // What the layout reader found wrong: the total of all recordings, the
  // errors and the error mark since the last reset of the checks, and the
  // last line-length, line-count and write-pointer texts.
  IifErrorCounts IifErrors() const override;
  void ResetWrongIifs() override;
  int32_t AccessSequenceRefTime(int16_t mode, int32_t& frame, int32_t& sequence, int32_t& triggerFrame,
                                double& refTime) override;
  int16_t HandleSequenceBar(int16_t mode, int32_t& value, int32_t& value2) override;
  int32_t AccessFrameRange(int16_t mode) override;
  void StoreFrameRange(int16_t mode, int32_t value) override;
  int16_t HandleFramesBeforeRelative(int16_t mode, double& value) override;
  void ShowFrameNumberInPlayForm(int32_t frame) override;
  void ReloadAdjustCamParFormIfOpen() override;
  void MoveGlintraRoiOnDisplay(bool hide) override;

  // The dialog frmTrigger: the registry's form when one is made (its view),
  // else the model on its own.
  int16_t getfrmTriggerWidth(bool bolWithAutoSavePanel) override;
  bool IsLoaded() const override;
  void Load() override;
  void Unload() override;
  int32_t FramesBeforeMax() const override;
  void SetFramesBeforeMax(int32_t value) override;
  int32_t FramesBeforeMin() const override;
  int32_t FramesBeforeValue() const override;
  void SetFramesBeforeValue(int32_t value) override;
  void SetFramesBeforeText(const std::string& text) override;
  void SetRangeLabels(const std::string& maxCaption, const std::string& minCaption) override;
  std::string MaxLabel() const override;
  std::string MinLabel() const override;
  void ShowFramesBeforeRelative() override;
  void SendTriggerValues(int16_t setBase, int16_t bolFirst, int16_t bolSecond, int16_t bolThird) override;
  void CompactCameraFormLabels() override;
  void RefreshGlintraRoiOnDisplay() override;
  void ReloadTriggerFormIfOpen() override;
  void ReloadCameraFormsIfOpen() override;
  void ReloadAboutFormIfOpen() override;
  void ReloadSetTakeGeoFormIfOpen() override;
  RecordedSequenceInfo RecordedSequence(int32_t index) override;
  // The image trigger of the dialog (its area control while it is loaded)
  // and the count of failed re-arm requests, which a reconnect clears.
  void moveGT(int32_t X1, int32_t y1, int32_t x2, int32_t y2) override;
  void RoiDataToGlintra() override;
  int32_t RoiDataToGlintra(int32_t state) override;
  void ResetGlintraEventCount() override;
  // The dialog's check box when it is loaded, else the setting it shows.
  bool AutoSaveDisplayChecked() const override;
};
