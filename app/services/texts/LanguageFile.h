#pragma once

#include <cstdint>
#include <string>

namespace KGRAB {

// Fills gaLangText(gLanguage, n) from the "#" lines and gaToolTipText(n)
// from the "*" lines of gstrLangTextFile (Windows-1252, lines ended by CR LF
// or CR). Both language columns are cleared first; tool tips the file does
// not name keep their text. 0 when the file was read, -1 when it cannot be
// opened.
int16_t LoadLanguageFile();

// The language of the choice file "LANG.DAT" in the data folder: 1 (German)
// when it holds the number 1, else 0 (English), also when it is missing.
int16_t ReadLanguageChoice();

// The language text file of a language: the program folder and
// "CORVAeng.txt" (0) or "CORVAger.txt" (1).
std::string LanguageTextFilePath(int16_t language);

}  // namespace KGRAB
