/*
 * Checks how error codes become texts and whole message lines. The fixture fills the language
 * texts 260 to 289 with their own numbers, so a wrong pairing of code and text shows which entry
 * was hit.
 */
#include <gtest/gtest.h>

#include "AppState.h"
#include "testing/ServicesFixture.h"
#include "texts/ErrorTexts.h"

namespace {

class ErrorTextsTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    for (int n = 260; n <= 289; ++n) App().gaLangText[0][n] = "text" + std::to_string(n);
  }
};

TEST_F(ErrorTextsTest, CodesPairWithTheirTextsInTableOrder) {
  struct Case {
    int32_t code;
    // Within a run the text number rises as the code falls: -120 to -125 use 260 to 265.
    int textNumber;
  } cases[] = {{-120, 260}, {-125, 265}, {-200, 266}, {-204, 270}, {-400, 271},
               {-405, 276}, {-413, 284}, {-2, 285},   {-500, 289}};
  for (const Case& c : cases) EXPECT_EQ(KGRAB::ErrorCodeToText(c.code), "text" + std::to_string(c.textNumber));
  for (int32_t code : {-126, -205, -399, -414, 0, -1}) EXPECT_EQ(KGRAB::ErrorCodeToText(code), "") << code;
  // The runs have 6, 5 and 14 codes; with the two single codes -2 and -500 that makes 27.
  EXPECT_EQ(KGRAB::ErrorTextTable.size(), 27u);
}

TEST_F(ErrorTextsTest, MessageLines) {
  EXPECT_EQ(KGRAB::GetErrorText(-120), "Error: text260, Error-Code = -120");
  EXPECT_EQ(KGRAB::GetErrorText(-402), "Error: text273, Error-Code = -402");
  EXPECT_EQ(KGRAB::GetErrorText(-413), "Error: text284, Error-Code = -413");
  EXPECT_EQ(KGRAB::GetErrorText(-2), "Error: text285, Error-Code = -2");
  // These two codes give the bare text with an exclamation mark, without the word Error or the
  // number.
  EXPECT_EQ(KGRAB::GetErrorText(-500), "text289!");
  EXPECT_EQ(KGRAB::GetErrorText(-405), "text276!");
  // A number that is not negative carries a blank in place of the sign, hence two blanks before
  // the 5.
  EXPECT_EQ(KGRAB::GetErrorText(5), "Error, Error-Code =  5");
  EXPECT_EQ(KGRAB::GetErrorText(-126), "Error, Error-Code = -126");
  App().gaLangText[0][276].clear();
  EXPECT_EQ(KGRAB::GetErrorText(-405), "!");
}

TEST_F(ErrorTextsTest, GermanTextsKeepTheEnglishWords) {
  App().gLanguage = 1;
  App().gaLangText[1][273] = "Keine Verbindung zur Kamera";
  EXPECT_EQ(KGRAB::GetErrorText(-402), "Error: Keine Verbindung zur Kamera, Error-Code = -402");
  // An empty German text does not fall back to the English column, which is filled here; the line
  // looks like that of an unknown code.
  EXPECT_EQ(KGRAB::GetErrorText(-403), "Error, Error-Code = -403");  // German column empty
}

}  // namespace
