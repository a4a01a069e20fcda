#pragma once

#include <cstddef>
#include <string>

// Texts of the raw sequence file's head area: in memory UTF-8, in the file
// Windows-1252, counted in characters as the file counts them.

// The characters (code points) of a UTF-8 text; a stray byte counts as one.
size_t CharacterCount(const std::string& text);
// The first `count` characters.
std::string CutCharacters(const std::string& text, size_t count);
// The text in Windows-1252; false when a character has no form there.
bool ToWindows1252(const std::string& text, std::string& bytes);

namespace DeclaretionsMod {

// Every character from code 128 on becomes "?".
std::string ReplaceNonAscii(const std::string& text);
// Every micro sign becomes "microseconds"; an "s" (either case) right after
// it is dropped.
std::string SpellOutMicroseconds(const std::string& text);

}  // namespace DeclaretionsMod
