/*
 * Checks the loader for captions and tool tips and the file that selects the language. A test
 * writes a small text file, points AppState at it, loads it and then looks at the tables. Captions
 * are kept in one column per language, while tool tips share a single table. A load starts with
 * empty captions but leaves tool tips it does not mention. The last test runs the loader on the
 * language files found by LanguageTextFilePath and requires the listed entries to be filled.
 */
#include <gtest/gtest.h>

#include "AppState.h"
#include "Environment.h"
#include "testing/ServicesFixture.h"
#include "texts/LanguageFile.h"

namespace {

class LanguageFileTest : public ServicesFixture {
 protected:
  // Loads a text file made of these lines, ended by CR LF.
  int16_t Load(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& l : lines) bytes += l + "\r\n";
    return LoadBytes(bytes);
  }
  // Takes the bytes unchanged, so a test can choose its own line ends and Windows-1252 characters.
  // The language has to be set before the call, because the captions go into its column.
  int16_t LoadBytes(const std::string& bytes) {
    std::filesystem::path file = root / "CORVAeng.txt";
    WriteFile(file, bytes);
    App().gstrLangTextFile = file.string();
    return KGRAB::LoadLanguageFile();
  }
  const std::string& Text(int n) const { return App().gaLangText[App().gLanguage][n]; }
};

TEST_F(LanguageFileTest, LineRules) {
  // The result is 0 in spite of the unusable lines: each is skipped by itself and loading goes on.
  // The order of the lines matters too, as a later line for the same number replaces the earlier
  // one.
  ASSERT_EQ(Load({
                "#5 \"a\"",                // six characters: stored
                "#6 \"\"",                 // nothing between the quotes: ignored
                "#7 \"open to the end  ",  // no closing quote: the rest, blanks too
                "#8 \"quoted\" trailing",  // only the quoted part
                "#478 \"too big\"",        // above 477
                "#-1 \"negative\"", "#0 \"zero\"",
                "#2.5 \"x\"",            // rounds to 2
                "#99999 \"abandoned\"",  // not an Integer: the line is abandoned
                "#9 \"after the failure\"",
                " #10 \"comment\"",  // not a kind character
                "#11\"",             // four characters
                "#12 no quote at all", "#  13 \"blanks before the number\"", "#\"no number is 0\"", "*7 \"first tip\"",
                "*7 \"second tip\"",
                "#14 \"\"x",  // a quote right after the opening one
            }),
            0);
  EXPECT_EQ(Text(5), "a");
  EXPECT_EQ(Text(6), "");
  EXPECT_EQ(Text(7), "open to the end  ");
  EXPECT_EQ(Text(8), "quoted");
  EXPECT_EQ(Text(478), "");
  EXPECT_EQ(Text(0), "no number is 0");  // the later line for 0 wins over "zero"
  // 2.5 lies halfway and goes to the even number, so the text is stored under 2 and not under 3.
  EXPECT_EQ(Text(2), "x");
  EXPECT_EQ(Text(9), "after the failure");
  EXPECT_EQ(Text(10), "");
  EXPECT_EQ(Text(11), "");
  EXPECT_EQ(Text(12), "");
  EXPECT_EQ(Text(13), "blanks before the number");
  EXPECT_EQ(App().gaToolTipText[7], "second tip");
  EXPECT_EQ(Text(14), "\"x");
  EXPECT_EQ(Text(7 /*caption*/), "open to the end  ");  // tips and captions are apart
}

TEST_F(LanguageFileTest, GermanFillsOnlyItsColumnAndTextsBecomeUtf8) {
  App().gLanguage = 1;
  // Stands in the English column while the German file is loaded. The loop at the end shows that
  // this column is emptied as well.
  App().gaLangText[0][3] = "stale";
  // The text is split after \xdf because a following "e" would be read as another hex digit of the
  // escape.
  ASSERT_EQ(LoadBytes("#3 \"Ger\xe4t\"\r#4 \"Stra\xdf"
                      "e\"\r\n"),
            0);  // CR alone ends a line too
  EXPECT_EQ(App().gaLangText[1][3], "Ger\xc3\xa4t");
  EXPECT_EQ(App().gaLangText[1][4],
            "Stra\xc3\x9f"
            "e");
  for (const std::string& t : App().gaLangText[0]) EXPECT_EQ(t, "");
}

TEST_F(LanguageFileTest, ToolTipsSurviveALoadThatDoesNotNameThem) {
  // Both tables hold an old text under 20, and the file names neither. Only the caption is
  // cleared.
  App().gaToolTipText[20] = "kept";
  App().gaLangText[0][20] = "cleared";
  ASSERT_EQ(Load({"*21 \"new\""}), 0);
  EXPECT_EQ(App().gaToolTipText[20], "kept");
  EXPECT_EQ(App().gaToolTipText[21], "new");
  EXPECT_EQ(Text(20), "");
}

TEST_F(LanguageFileTest, MissingFileGivesMinusOneWithEmptyTexts) {
  App().gaLangText[0][1] = "old";
  App().gstrLangTextFile = (root / "missing.txt").string();
  // The old captions are gone even though nothing could be read, so after a -1 no text of the
  // previous language is left.
  EXPECT_EQ(KGRAB::LoadLanguageFile(), -1);
  EXPECT_EQ(Text(1), "");
}

TEST_F(LanguageFileTest, LanguageChoiceFile) {
  struct Case {
    const char* content;
    int16_t language;
  } cases[] = {{" 1 \r\n", 1}, {" 2 \r\n", 0}, {" 0 \r\n", 0}, {"1", 1}, {"x", 0}};
  // Only the number 1, with or without blanks around it, selects language 1. The other contents
  // fall back to 0, as does a file that is not there.
  for (const Case& c : cases) {
    WriteFile(dataFolder / "LANG.DAT", c.content);
    EXPECT_EQ(KGRAB::ReadLanguageChoice(), c.language) << c.content;
  }
  std::filesystem::remove(dataFolder / "LANG.DAT");
  EXPECT_EQ(KGRAB::ReadLanguageChoice(), 0);
}

TEST_F(LanguageFileTest, ShippedFilesHoldTheTextsTheServicesShow) {
  for (int16_t language : {0, 1}) {
    App().gLanguage = language;
    App().gstrLangTextFile = KGRAB::LanguageTextFilePath(language);
    // Stops the test if a file cannot be loaded, since the checks below would then fail one by
    // one.
    ASSERT_EQ(KGRAB::LoadLanguageFile(), 0) << App().gstrLangTextFile;
    for (int n : {11, 12, 75, 151, 155, 159, 164, 183, 214, 225, 238, 253, 289, 292, 318, 342, 343, 376, 410, 436, 450})
      EXPECT_NE(Text(n), "") << n;
    for (int n :
         {3, 4, 23, 29, 33, 49, 70, 77, 102, 125, 131, 152, 176, 187, 188, 190, 192, 193, 194, 195, 200, 206, 207})
      EXPECT_NE(App().gaToolTipText[n], "") << n;
    for (int n = 260; n <= 285; ++n) EXPECT_NE(Text(n), "") << n;
  }
}

}  // namespace
