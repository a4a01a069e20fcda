/*
 * Turns error codes into messages: the table maps a code to a text number, LangText fetches the
 * text, and GetErrorText adds the code.
 */
#include "ErrorTexts.h"

#include "AppState.h"
#include "vb/VbText.h"

namespace KGRAB {

const std::array<ErrorTextEntry, 27> ErrorTextTable = {{
    {-120, 260}, {-121, 261}, {-122, 262}, {-123, 263}, {-124, 264}, {-125, 265}, {-200, 266}, {-201, 267}, {-202, 268},
    {-203, 269}, {-204, 270}, {-400, 271}, {-401, 272}, {-402, 273}, {-403, 274}, {-404, 275}, {-405, 276}, {-406, 277},
    {-407, 278}, {-408, 279}, {-409, 280}, {-410, 281}, {-411, 282}, {-412, 283}, {-413, 284}, {-2, 285},   {-500, 289},
}};

std::string ErrorCodeToText(int32_t code) {
  for (const ErrorTextEntry& entry : ErrorTextTable) {
    if (entry.code == code) return LangText(entry.textNumber);
  }
  // An unknown code gives empty text, which GetErrorText takes as its sign to show the number
  // alone.
  return {};
}

std::string GetErrorText(int32_t code) {
  std::string text = ErrorCodeToText(code);
  // These two read as plain notices, without the "Error" prefix and the code.
  if (code == -405 || code == -500) return text + "!";
  if (!text.empty()) return "Error: " + text + "," + " Error-Code = " + vb::Str(code);
  return "Error," + std::string(" Error-Code = ") + vb::Str(code);
}

}  // namespace KGRAB
