/*
 * Writes numbers with the user's decimal separator and reads them back. Output is made with a
 * point by CStr or Format and converted afterwards; input goes the other way, with its separator
 * turned into a point before parsing.
 */
#include "VbRegional.h"

#include <QLocale>
#include <QString>
#include <cctype>
#include <charconv>

#include "VbFormat.h"
#include "VbText.h"

namespace vb {

namespace {

std::string WithSeparator(std::string text) {
  const char separator = DecimalSeparator();
  if (separator != '.') {
    for (char& c : text) {
      if (c == '.') c = separator;
    }
  }
  return text;
}

}  // namespace

char DecimalSeparator() {
  const QString point = QLocale().decimalPoint();
  return point == QStringLiteral(",") ? ',' : '.';
}

std::string CStrRegional(double value) { return WithSeparator(CStr(value)); }

std::string FormatRegional(double value, std::string_view mask) { return WithSeparator(Format(value, mask)); }

std::optional<double> CDblRegional(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  std::string number(text.substr(begin, end - begin));
  if (number.empty()) return std::nullopt;
  int separators = 0;
  for (char& c : number) {
    if (c == ',' || c == '.') {
      c = '.';
      ++separators;
    }
  }
  // A grouped number such as "1.234,5" has two separators and gives nothing.
  if (separators > 1) return std::nullopt;
  const char* first = number.data();
  // from_chars accepts a leading minus but no plus, so the plus is stepped over.
  if (*first == '+') ++first;
  double value = 0;
  const auto [last, error] = std::from_chars(first, number.data() + number.size(), value);
  // The whole text must be used up: "12a" gives nothing, not 12.
  if (error != std::errc() || last != number.data() + number.size()) return std::nullopt;
  return value;
}

}  // namespace vb
