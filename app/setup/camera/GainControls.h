#pragma once

#include <cstdint>

class CameraSetup;

// The gain frame fraGain of the camera setup dialog: the gain steps and the
// register-A black level of camera types 1 to 5, the gain, slope and black
// level of types 6 and 7 (picVymar). Each edit is stored into the active
// set and sent at once. Part of the dialog's code; user-interface thread
// only.
class GainControls {
 public:
  explicit GainControls(CameraSetup& dialog) : f(dialog) {}
  void Register();

  void InitGainControls();
  void ShowGains();
  double txtGainCheckSend();
  int32_t txtSlopeCheckSend();
  int32_t txtBlacklevelVymarCheckSend();

  // Handlers.
  void optGain_Click(int index);
  void txtGain_LostFocus();
  void sldGain_Change();
  void txtRegA_Change(int index);
  void txtRegA_LostFocus(int index);
  void sldRegA_Change(int index);
  void txtSlope_LostFocus();
  void sldSlope_Change();
  void txtBlacklevelVymar_LostFocus();
  void sldBlacklevelVymar_Change();

 private:
  CameraSetup& f;
  bool m_regABusy = false;
};
