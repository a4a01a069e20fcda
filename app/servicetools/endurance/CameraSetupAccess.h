#pragma once

#include <string>
#include <utility>
#include <vector>

// The camera setup dialog frmCamera as the endurance test steps the camera's
// frame rate and geometry through it: the dialog is loaded, not shown, when
// it is not loaded yet. Tests put a recording stand-in in its place.
// User-interface thread only.
class CameraSetupAccess {
 public:
  virtual ~CameraSetupAccess() = default;
  // The text of txtSensorParams(index): 0 width, 1 height, 2 frame rate.
  virtual std::string SensorParamText(int index);
  // optFrameRate(1) selected and chkCenter checked (a centred window).
  virtual void SelectCentredWindow();
  // bolApplyText on, the boxes given their texts, the geometry marked as
  // changed, cmdAssign_Click (sent to the camera and stored), bolApplyText
  // off again.
  virtual void Assign(const std::vector<std::pair<int, std::string>>& texts);
};
