/*
 * Steps through UTF-8 text by whole characters, a lead byte together with its continuation bytes,
 * so that counting, cutting and replacing never split one. Conversion to Windows-1252 is checked
 * by converting back and comparing.
 */
#include "rec/HeaderText.h"

#include "TextCodec.h"

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The byte length of the character that starts at text[i].
size_t CharacterLength(const std::string& text, size_t i) {
  // Starting at 1 keeps the callers' loops moving even on a stray continuation byte; a length of 0
  // would never end them.
  size_t n = 1;
  while (i + n < text.size() && IsContinuation(static_cast<unsigned char>(text[i + n]))) ++n;
  return n;
}

}  // namespace

size_t CharacterCount(const std::string& text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); i += CharacterLength(text, i)) ++count;
  return count;
}

std::string CutCharacters(const std::string& text, size_t count) {
  size_t i = 0;
  for (size_t n = 0; n < count && i < text.size(); ++n) i += CharacterLength(text, i);
  return text.substr(0, i);
}

bool ToWindows1252(const std::string& text, std::string& bytes) {
  bytes = qv::platform::Utf8ToCp1252(text);
  // A character lost on the way makes the round trip differ; `bytes` is filled even then.
  return qv::platform::Cp1252ToUtf8(bytes) == text;
}

namespace DeclaretionsMod {

std::string ReplaceNonAscii(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i += CharacterLength(text, i)) {
    out.push_back(static_cast<unsigned char>(text[i]) < 128 ? text[i] : '?');
  }
  return out;
}

std::string SpellOutMicroseconds(const std::string& text) {
  static const std::string micro = "\xC2\xB5";  // the micro sign
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, micro.size(), micro) == 0) {
      out += "microseconds";
      i += micro.size();
      // "5 µs" becomes "5 microseconds": the unit's own "s" is already in the word.
      if (i < text.size() && (text[i] == 's' || text[i] == 'S')) ++i;
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

}  // namespace DeclaretionsMod
