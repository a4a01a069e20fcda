#pragma once

#include <string>

// The path helpers of the file functions: text functions on paths as the
// application composes them, Windows style ("C:\data\take.rec") or Linux
// style ("/srv/data/take.rec"); "/" counts wherever "\" does. They return
// texts; LocalPath (platform) turns a composed text into the path to open.
namespace DeclaretionsMod {

// Every doubled separator ("\\" or "//") made single.
std::string RemoveDoubleBackslash(const std::string& path);

// The trimmed path without its extension when that is 4 characters long
// and is ".rec" or ".bmp" or contains `extension` (case ignored).
std::string GetFileExtensionPart(const std::string& path, const std::string& extension);

// The path up to and including its last ":"; "/" for a Linux path (one that
// begins with "/": its drive is the root, so that no folder the program
// saves into or loads from has an empty drive); else `fallback`.
std::string GetDrivePart(const std::string& path, const std::string& fallback);

// The folder part of a path, without drive: of a ".rec" or ".bmp" file the
// text before its last separator (a lone separator for a file at the root),
// of a folder the folder without a trailing separator.
std::string GetDirectoryPart(const std::string& path);

// The text after the last separator, or the path when it has none.
std::string GetFileNamePart(const std::string& path);

// The text without one leading separator.
std::string StripLeadingBackslash(const std::string& text);

// The path a last-path file's first line holds: the text between its first
// two double quotes; `fallback` when the line has no such pair.
std::string LastPathOfLine(const std::string& line, const std::string& fallback);

}  // namespace DeclaretionsMod
