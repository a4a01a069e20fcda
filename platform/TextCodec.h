#pragma once

#include <string>
#include <string_view>

namespace qv::platform {

// Text files of the system (ini files, language texts, headers) are kept in
// Windows-1252 on disk; in memory everything is UTF-8. These convert at the
// boundary. Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, unassigned in 1252, map
// to the C1 controls of the same value so that nothing is lost on a round
// trip; a character 1252 cannot hold becomes '?'.
std::string Cp1252ToUtf8(std::string_view cp1252);
std::string Utf8ToCp1252(std::string_view utf8);

}  // namespace qv::platform
