#pragma once

#include <cstdint>

class CameraSetup;

// The option controls of the camera setup dialog that are neither exposure
// nor gain: IRIG-B, sync input and its edge, trigger edge, sync or ARM
// output and the ARM edge (sent at once), the camera entry, the frame-rate
// mode, scale mode, double speed, frame-rate slider and pixel-clock factor
// (applied by Assign). Part of the dialog's code; user-interface thread
// only.
class OptionControls {
 public:
  explicit OptionControls(CameraSetup& dialog) : f(dialog) {}
  void Register();

  void handleArmActiveControls();
  void setScaleDependencies(int32_t eScaleType);

  // Handlers.
  void chkIRIG_B_Click();
  void chkSyncIn_Click();
  void optEdge_Click(int index);
  void optTriggerEdge_Click(int index);
  void optSyncOrARM_Click(int index);
  void optARMEdge_Click(int index);
  void optCamName_Click(int index);
  void optFrameRate_Click(int index);
  void optScale_Click(int index);
  void chkDoubleSpeed_Click();
  void sldFramerate_Change();
  void txtPixelFaktor_Change();

 private:
  bool NewerType() const;
  CameraSetup& f;
};
