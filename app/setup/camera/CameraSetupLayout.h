#pragma once

class SetupControls;

// The controls of the camera setup dialog frmCamera as its design has them:
// every container and control of the dialog's control tree (arrays by
// Index), the design captions, sizes and places in twips, what the design
// hides, and the design ranges of the sliders.
void BuildCameraSetupControls(SetupControls& controls);
