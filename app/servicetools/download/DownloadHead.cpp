#include "DownloadHead.h"

#include <cctype>

namespace {

// The value of up to eight hexadecimal digits; -1 when one is not a digit.
int64_t HeadHexDigits(const std::string& text) {
  if (text.empty()) return -1;
  int64_t value = 0;
  for (char ch : text) {
    const int c = std::toupper(static_cast<unsigned char>(ch));
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

DownloadHead ReadDownloadHead(const std::string& head) {
  DownloadHead parsed;
  parsed.kind = head.substr(0, 2);
  parsed.image = parsed.kind == ":e" || parsed.kind == ":h";
  parsed.flash = head.size() < 11 ? -1 : HeadHexDigits(head.substr(3, 8));
  return parsed;
}
