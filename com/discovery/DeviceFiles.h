#pragma once

// Where the device names file (device_names.xml) and the device information
// file (devices.xml) live: the software root's "Binaries" folder, else the
// folder of this library's own module file. One process-wide gate for each
// file serialises its users.

#include <string>

#include "QvGate.h"

namespace devicefiles {

// The folder, without a trailing separator; empty when neither the root nor
// the module's folder can be found.
std::string Folder();
// The names file's path, formed once on first use; empty when no folder.
const std::string& NamesPath();
// The information file's path, formed anew on every call.
std::string InformationPath();

QvGate& NamesGate();
QvGate& InformationGate();

}  // namespace devicefiles
