#pragma once

#include <cstdint>
#include <string>

// The auto-save settings file "AutoSave.ini" of the data folder, section
// "AutoSave_Params": loading every key into AutoSaveParam with its default
// and conversion, and storing one key or all. Neither stops on a failure; a
// file that cannot be written is reported once (log/WriteFailures.h), and a
// negative count of frames before the trigger loads as 0. User-interface
// thread only.
namespace modAutoSave {

constexpr const char* SECTION = "AutoSave_Params";

// gstrDataPath + "\AutoSave.ini".
std::string GetAutoSaveIniPath();
void LoadAutoSaveParams();
// One AutoSaveKey, or ASK_ALL (True) for every key in key order.
void SaveAutoSaveParams(int16_t key);

}  // namespace modAutoSave
