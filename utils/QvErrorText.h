#pragma once

// Copies an error text into one of the 256-character fields of QvErrorInfo.

#include <cstring>

namespace qv::utils {

// At most 255 characters of `text` (none for a null text), always terminated,
// so nothing of an earlier, longer text remains visible.
template <size_t N>
void CopyErrorText(char (&field)[N], const char* text) {
  size_t length = text ? strnlen(text, N - 1) : 0;
  if (length) {
    std::memmove(field, text, length);
  }
  field[length] = '\0';
}

}  // namespace qv::utils
