#pragma once

// How a class library reaches the windows it keeps in a library of their own
// (a library on Qt that the class library never links): the windows' library
// is loaded by name beside the class library's own file, else from the
// program's folder, and one exported entry is looked up in it. Nothing is
// loaded in a process without Qt's widgets (so without a QApplication).

namespace qv::platform {

// Qt's widgets library is loaded in this process.
bool WidgetsLoaded();

// The address of `entry` in the library file `file`, loaded from the folder
// of the library that holds `anchor` (an address inside the caller's library)
// or, when it is not there, from the program's folder. The library stays
// loaded for the rest of the process; null when neither can be loaded or
// exports the entry.
void* LoadEntryBeside(const void* anchor, const char* file, const char* entry);

}  // namespace qv::platform
