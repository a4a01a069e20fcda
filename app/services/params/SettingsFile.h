#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The camera settings file: one section "<camera type>/<set text>" per
// parameter set, one key=value line per parameter in row order.
namespace KGRAB {

// gaCamTypeNames(typeIndex) + "/" + the set text of gaCamPar column `column`.
std::string GetSettingsSection(int16_t typeIndex, int16_t column);

// Writes every parameter set of every camera type (type indices 0 to
// gintCamTypeCount - 1) into the file; 0, or the error number of the first
// refused write, after which nothing more is written.
int32_t WriteSettings(const std::string& strFilename);

// Test equipment: told the file's name at every WriteSettings, before it
// writes; null for none. Inert unless a test sets it.
void SetSettingsWriteObserverForTest(std::function<void(const std::string& file)> observer);

// The text of a settings-file number: as Str without its blank, never in
// exponent form (up to 15 significant digits).
std::string SettingsNumberText(double value);

// The open text of the grabber: settings file ";" section of the first set
// of camera type 0 ";" the data folder's hpxgb.ini.
std::string GetGrabberOpenString();

}  // namespace KGRAB
