/*
 * Checks the conversion between Windows-1252 and UTF-8 in both directions.
 */
#include <gtest/gtest.h>

#include "TextCodec.h"

using namespace qv::platform;

TEST(TextCodec, EveryWindows1252ByteSurvivesARoundTrip) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  // Includes the five bytes without a Windows-1252 character, such as 0x81, which must survive
  // too.
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(TextCodec, KnownCharactersAndUnmappableOnes) {
  EXPECT_EQ(Cp1252ToUtf8("\x80\x9F\xE4"), "\xE2\x82\xAC\xC5\xB8\xC3\xA4");  // euro, Y diaeresis, a umlaut
  EXPECT_EQ(Utf8ToCp1252("\xE2\x84\xA2"), "\x99");                          // trade mark
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD|\xF0\x9F\x98\x80|\xC3"), "?|?|?");   // CJK, emoji, cut sequence
}
