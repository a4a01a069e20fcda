#pragma once

#include <string>

namespace DeclaretionsMod {

// The creation date of the file as text ("General Date"; its birth time
// where the file system keeps one, else its last change), or "" when it
// cannot be opened. For the .rec file written last, its size goes into
// gdblLastRecFileSize (0 when it cannot be opened).
std::string GetFileDateCreated(const std::string& fileName);

}  // namespace DeclaretionsMod
