#pragma once

// The recording settings file "PaRecSer.DAT" in the data folder: recording
// mode, frames after and frames before the trigger, one quoted label and a
// number per line.
namespace KGRAB {

// Writes the three lines; every error is ignored.
void SaveRecordSettingsFile();

// Reads the lines back by their labels (exact, with the trailing blank);
// a missing file changes nothing, a malformed line ends the reading there.
void LoadRecordSettingsFile();

}  // namespace KGRAB
