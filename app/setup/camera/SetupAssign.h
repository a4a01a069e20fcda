#pragma once

#include <cstdint>

class CameraSetup;

// The core of the camera setup dialog's parameter sets: Assign (the edits
// collected in the change flags applied, the settings file written once and
// the settings stored in the camera once), the profile applied to the
// camera, the trailer count, the defaults of the Default button and the
// main window's layout after a size change. Part of the dialog's code; its
// camera requests let window messages run. User-interface thread only.
class SetupAssign {
 public:
  explicit SetupAssign(CameraSetup& dialog) : f(dialog) {}

  void cmdAssign_Click();
  void ApplyProfile();
  void AdjustTrailercount(int16_t intIndex);
  void SetDefaultParams(bool bolSetAllRegs_ax);
  void AktParameter();

 private:
  CameraSetup& f;
};
