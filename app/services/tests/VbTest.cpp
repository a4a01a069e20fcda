/*
 * Pins down how the vb helpers convert, format and parse, mostly with tables of inputs and results
 * that follow the rules of Visual Basic. Failures arrive as VbError exceptions, which
 * ErrorNumberOf turns into numbers for comparison. The default QLocale and the random source are
 * shared by the whole process, so tests that depend on the locale set it first.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "vb/VbDate.h"
#include "vb/VbError.h"
#include "vb/VbFormat.h"
#include "vb/VbNumbers.h"
#include "vb/VbRandom.h"
#include "vb/VbRegional.h"
#include "vb/VbText.h"

namespace {

// Takes a plain function pointer, so only lambdas without captures fit. 0 means that no VbError
// was thrown; exceptions of other types pass through.
int32_t ErrorNumberOf(void (*call)()) {
  try {
    call();
  } catch (const vb::VbError& e) {
    return e.Number();
  }
  return 0;
}

TEST(VbNumbers, ConversionsRoundHalvesToEvenAndOverflowWithError6) {
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range is checked after
  // rounding, so 32767.4 still fits.
  struct Case {
    double in;
    int16_t out;
  } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {0.5, 0}, {1.5, 2}, {32767.4, 32767}};
  for (const Case& c : cases) EXPECT_EQ(vb::CInt(c.in), c.out) << c.in;
  EXPECT_EQ(vb::CLng(2147483647.0), 2147483647);
  EXPECT_EQ(vb::CLng(-0.5), 0);
  EXPECT_EQ(ErrorNumberOf([] { vb::CInt(40000); }), vb::VB_ERR_OVERFLOW);
  EXPECT_EQ(ErrorNumberOf([] { vb::CInt(32767.5); }), vb::VB_ERR_OVERFLOW);  // rounds to 32768
  EXPECT_EQ(ErrorNumberOf([] { vb::CInt(-32768.5); }), 0);                   // rounds to -32768
  EXPECT_EQ(ErrorNumberOf([] { vb::CLng(2147483648.0); }), vb::VB_ERR_OVERFLOW);
  EXPECT_EQ(ErrorNumberOf([] { vb::CheckedInteger(32768); }), vb::VB_ERR_OVERFLOW);
  // 0.125 and 0.375 are exact in binary and thus true halves; the even last digit wins, giving
  // 0.12 and 0.38.
  EXPECT_EQ(vb::Round(0.125, 2), 0.12);
  EXPECT_EQ(vb::Round(0.375, 2), 0.38);
}

TEST(VbNumbers, FixIntAndIntegerDivision) {
  // Fix cuts towards zero while Int goes down to the next lower whole number. IntDiv cuts like
  // Fix, and Mod takes the sign of the dividend.
  EXPECT_EQ(vb::Fix(-2.7), -2.0);
  EXPECT_EQ(vb::Int(-2.7), -3.0);
  EXPECT_EQ(vb::IntDiv(7, 2), 3);
  EXPECT_EQ(vb::IntDiv(-7, 2), -3);
  EXPECT_EQ(vb::IntDiv(7.5, 2), 4);  // 7.5 rounds to 8 before the division
  EXPECT_EQ(vb::Mod(-7, 3), -1);
  // The divisor is rounded first as well: 0.4 becomes 0, hence the division error.
  EXPECT_EQ(ErrorNumberOf([] { vb::IntDiv(1, 0.4); }), vb::VB_ERR_DIVISION_BY_ZERO);
  EXPECT_EQ(vb::ToVbBool(true), -1);
}

TEST(VbText, ValReadsTheLongestNumberSkippingBlanksAnywhere) {
  // Hexadecimal numbers of up to four digits are read as signed 16 bits, so &HFFFF is -1, while
  // &H10000 needs 32 bits and is 65536. D works as an exponent letter like E. An exponent without
  // digits is dropped, so "5e" is 5.
  struct Case {
    const char* in;
    double out;
  } cases[] = {
      {" 12ab", 12},  {"1 2", 12},        {"&H1F", 31},       {"&h1f", 31},
      {"&HFFFF", -1}, {"&H8000", -32768}, {"&H10000", 65536}, {"&HFFFFFFFF", -1},
      {"&O17", 15},   {"-3.5e2", -350},   {"2.5D1", 25},      {"1.2.3", 1.2},
      {"", 0},        {"abc", 0},         {"+ 7", 7},         {"\t5\n", 5},
      {".5", 0.5},    {"5e", 5},          {"&X1", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(vb::Val(c.in), c.out) << '"' << c.in << '"';
  EXPECT_EQ(ErrorNumberOf([] { vb::Val("&H123456789"); }), vb::VB_ERR_OVERFLOW);
}

TEST(VbText, StrPutsABlankBeforeNonNegativeNumbers) {
  // The blank takes the place of the sign. Str also drops the zero before the point, which CStr
  // keeps.
  EXPECT_EQ(vb::Str(5), " 5");
  EXPECT_EQ(vb::Str(-402), "-402");
  EXPECT_EQ(vb::Str(0), " 0");
  EXPECT_EQ(vb::Str(0.5), " .5");
  EXPECT_EQ(vb::Str(-0.25), "-.25");
  EXPECT_EQ(vb::Str(1.5), " 1.5");
  EXPECT_EQ(vb::Str(1e15), " 1E+15");
  EXPECT_EQ(vb::Str(0.00001), " 1E-05");
  EXPECT_EQ(vb::CStr(0.5), "0.5");
  EXPECT_EQ(vb::CStr(-3), "-3");
}

TEST(VbText, HexOfIntegerAndLongAndTrim) {
  EXPECT_EQ(vb::Hex16(-1), "FFFF");
  EXPECT_EQ(vb::Hex32(-1), "FFFFFFFF");
  EXPECT_EQ(vb::Hex32(171), "AB");
  EXPECT_EQ(vb::Hex16(0), "0");
  // Only blanks are trimmed: the tab stays, and so does the blank in front of it.
  EXPECT_EQ(vb::Trim("  a b \t "), "a b \t");
  // The length is given because the string holds a null that would otherwise end it at "ab".
  EXPECT_EQ(vb::TrimAtNull(std::string("ab\0cd", 5)), "ab");
}

TEST(VbFormat, DigitMasks) {
  // Halves go away from zero here, unlike in CInt: 2.5 gives 3. 2.675 gives 2.68 although the
  // stored double lies slightly below it, so the decimal digits decide. The sign is dropped when
  // the result rounds to zero, and it goes before literal text, as in -[5]. A mask without digit
  // places is returned as it is.
  struct Case {
    double value;
    const char* mask;
    const char* out;
  } cases[] = {
      {-2.5, "0000.0", "-0002.5"},
      {0.75, "#.####", ".75"},
      {7, "000", "007"},
      {1234, "000", "1234"},
      {5, "0", "5"},
      {3, "00", "03"},
      {2.5, "0", "3"},
      {-2.5, "0", "-3"},
      {2.25, "###0.0", "2.3"},
      {1234.56, "###0.0", "1234.6"},
      {0.04, "###0.0", "0.0"},
      {0.12345, "#.####", ".1235"},
      {2.675, "0.00", "2.68"},
      {-0.01, "0.0", "0.0"},
      {9.99, "0.0", "10.0"},
      {1, "#.####", "1."},
      {100, "####0 ", "100 "},
      {71, " ####0 ", " 71 "},
      {0, " ####0 ", " 0 "},
      {-5, "[0]", "-[5]"},
      {2.5, "0.0 fps", "2.5 fps"},
      {3, "none", "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(vb::Format(c.value, c.mask), c.out) << c.value << " " << c.mask;
}

TEST(VbDate, DaysSince30December1899AndGeneralDate) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(vb::DateSerial(1899, 12, 30), 0.0);
  EXPECT_EQ(vb::DateSerial(1900, 1, 1), 2.0);
  EXPECT_EQ(vb::DateSerial(2024, 12, 15), 45641.0);
  // A month past 12 runs on into the next year.
  EXPECT_EQ(vb::DateSerial(2024, 13, 1), vb::DateSerial(2025, 1, 1));
  vb::DateParts p = vb::SplitDate(45641.75);
  EXPECT_EQ(p.year, 2024);
  EXPECT_EQ(p.month, 12);
  EXPECT_EQ(p.day, 15);
  // The fraction is the part of the day: 0.75 of 24 hours is 18.
  EXPECT_EQ(p.hour, 18);
  EXPECT_EQ(vb::GeneralDate(45641.0 + vb::TimeSerial(7, 54, 3)), "12/15/24 7:54:03 AM");
  // A time of midnight is left out, and so is the date when the day number is 0; 0.0 itself shows
  // as midnight.
  EXPECT_EQ(vb::GeneralDate(45641.0), "12/15/24");
  EXPECT_EQ(vb::GeneralDate(vb::TimeSerial(13, 0, 0)), "1:00:00 PM");
  EXPECT_EQ(vb::GeneralDate(0.0), "12:00:00 AM");
}

// The numeric forms, whatever the locale: the first 10 characters are the
// whole date, the last 8 the time.
TEST(VbDate, TheNumericFormsKeepTheirPositions) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const double morning = vb::DateSerial(2026, 12, 17) + vb::TimeSerial(7, 4, 3);
  EXPECT_EQ(vb::NumericDateTime(morning), "17.12.2026 07:04:03");
  // NumericDateTime keeps the time even at midnight, so its text always has both parts, while
  // NumericGeneralDate drops the part that is zero.
  EXPECT_EQ(vb::NumericDateTime(vb::DateSerial(2026, 12, 17)), "17.12.2026 00:00:00");
  EXPECT_EQ(vb::NumericGeneralDate(morning), "17.12.2026 07:04:03");
  EXPECT_EQ(vb::NumericGeneralDate(vb::DateSerial(2026, 12, 17)), "17.12.2026");
  EXPECT_EQ(vb::NumericGeneralDate(vb::TimeSerial(13, 0, 0)), "13:00:00");
  EXPECT_EQ(vb::NumericGeneralDate(0.0), "00:00:00");
}

}  // namespace

namespace {

// The regional number format: the user's separator out, either one in.
TEST(VbRegional, NumbersGoOutWithTheUsersSeparatorAndComeBackWithEither) {
  // The default locale outlives the test, so it is kept here and put back at the end.
  const QLocale old;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(vb::DecimalSeparator(), ',');
  EXPECT_EQ(vb::CStrRegional(2.5), "2,5");
  EXPECT_EQ(vb::FormatRegional(5, "#.00"), "5,00");
  EXPECT_EQ(vb::CStrRegional(3), "3");
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(vb::DecimalSeparator(), '.');
  EXPECT_EQ(vb::CStrRegional(2.5), "2.5");
  EXPECT_EQ(vb::FormatRegional(5, "#.00"), "5.00");
  // Either separator is read whatever the locale, but grouping is not: "1,000.5" has both and is
  // refused. Text that is not a number as a whole gives no value rather than 0.
  struct Case {
    const char* text;
    std::optional<double> value;
  } cases[] = {{"2,5", 2.5}, {"2.5", 2.5}, {" -0,25 ", -0.25}, {"+7", 7}, {"1e3", 1000},
               {"", std::nullopt}, {"abc", std::nullopt}, {"1,000.5", std::nullopt}, {"2,5x", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(vb::CDblRegional(c.text), c.value) << c.text;
  QLocale::setDefault(old);
}

TEST(VbRandom, GeneratorStaysBelowOneAndATestSourceTakesItsPlace) {
  bool varied = false;
  const double first = vb::Rnd();
  for (int i = 0; i < 1000; ++i) {
    const double r = vb::Rnd();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    // One value that differs from the first is enough to show that the generator is not stuck.
    varied = varied || r != first;
  }
  EXPECT_TRUE(varied);
  vb::SetRandomSource([] { return 0.25; });
  EXPECT_EQ(vb::Rnd(), 0.25);
  // An empty source brings the generator back; otherwise later callers would keep getting 0.25.
  vb::SetRandomSource({});
  EXPECT_LT(vb::Rnd(), 1.0);
}

}  // namespace
