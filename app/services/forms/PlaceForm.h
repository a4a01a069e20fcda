#pragma once

#include <cstdint>

#include "forms/Form.h"

namespace KGRAB {

// Puts a dialog at the right edge of the main window, number n 100 twips
// further left than number 0 (the trigger dialog, 4, by its width with the
// auto-save panel), 400 twips below the main window's top; only while the
// main window is in its normal state. Then sets the form's help ids.
void PlaceForm(Form& form, int16_t formNumber);

// Unloads and loads a loaded form again at its place, then shows it owned by
// the main window, or hides it. Nothing when bolLoaded is False.
void ReloadFormKeepPosition(Form& form, bool bolHide, bool bolLoaded);

// Reloads the gamma correction window in place when it is loaded.
void ReloadFrmGammaCorrection();

}  // namespace KGRAB
