#pragma once

#include <filesystem>

namespace qv::platform {

// True when the file exists and none of its write bits is set. Looks at the
// mode bits themselves: a check of write access would always pass for root.
bool IsReadOnlyFile(const std::filesystem::path& file);

}  // namespace qv::platform
