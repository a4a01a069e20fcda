/*
 * Checks how a log line is formatted and where it goes: to the log window, to the log file or to
 * both. The fixture controls the clock, so complete lines can be compared. The window takes lines
 * only after Form_Load and keeps a limited number of them, whereas the file is filtered by
 * category and renamed when it grows too large.
 */
#include <gtest/gtest.h>

#include "AppState.h"
#include "log/LogEntry.h"
#include "log/LogFlags.h"
#include "log/WriteLog.h"
#include "testing/ServicesFixture.h"

namespace {

class LogTest : public ServicesFixture {
 protected:
  std::filesystem::path LogFile() const { return dataFolder / "qktest.log"; }
  void LoadWindow() { App().frmLog.Form_Load(); }
};

TEST_F(LogTest, LineIsTimeTwoBlanksCounterAndText) {
  // 723.007 seconds are 12 minutes and 3.007 seconds. A counter of 0 is left out, smaller ones are
  // filled up to three digits, and 1234 is shown in full.
  struct Case {
    double seconds;
    int32_t counter;
    const char* line;
  } cases[] = {
      {0.0, 0, "0,000  text"},           {5.02, 0, "5,020  text"},           {723.007, 4, "12:03,007  (004) text"},
      {3600.25, 0, "1:00:00,250  text"}, {59.9994, 7, "59,999  (007) text"}, {61.0, 1234, "1:01,000  (1234) text"},
  };
  for (const Case& c : cases) {
    SetElapsedSeconds(c.seconds);
    EXPECT_EQ(modWritelog::WriteLog("text", c.counter, "", 0), c.line) << c.seconds;
  }
}

TEST_F(LogTest, ElapsedMsRoundsHalvesToEven) {
  counterMicroseconds = 2500;  // 2.5 ms
  EXPECT_EQ(modWritelog::ElapsedMs(false), 2);
  counterMicroseconds = 3500;
  EXPECT_EQ(modWritelog::ElapsedMs(false), 4);
  // The time in microseconds stays unrounded; only the milliseconds are rounded.
  EXPECT_DOUBLE_EQ(modWritelog::ElapsedTime(true), 3500.0);
}

TEST_F(LogTest, FormatElapsedSplitsAfterRoundingTo100Microseconds) {
  // 59999990 microseconds are 599999.9 steps of 100 and round to 600000, one full minute.
  // Splitting before rounding would leave 60 in the seconds place. 250 is 2.5 steps and goes to
  // the even 2.
  struct Case {
    double us;
    const char* text;
  } cases[] = {
      {-2000000, "-2,0000[s]"}, {3600000000.0, "1:00:00,0000"}, {1500000, "1,5000[s]"}, {83250000, "1:23,2500"},
      {1999960, "2,0000[s]"},   {59999990, "1:00,0000"},        {0, "0,0000[s]"},       {149, "0,0001[s]"},
      {250, "0,0002[s]"},
  };
  for (const Case& c : cases) EXPECT_EQ(modWritelog::FormatElapsed(c.us), c.text) << c.us;
}

TEST_F(LogTest, CategoryDecidesWhetherTheLineReachesTheFile) {
  // With every flag set the window-only category still stays out of the file, and with none set
  // LOG_ALWAYS still gets in. The two hexadecimal categories have more than one bit set, and a
  // single flag is enough for them.
  struct Case {
    int32_t flags;
    int32_t category;
    bool toFile;
  } cases[] = {
      {-1, LOG_WINDOW_ONLY, false}, {0, LOG_ALWAYS, true},     {0, LOG_GRAB, false},         {LOG_GRAB, LOG_GRAB, true},
      {LOG_ERROR, 0xC00, true},     {LOG_CAMERA, 0x201, true}, {LOG_DEBUG, LOG_GRAB, false},
  };
  LoadWindow();
  size_t lines = 0;
  for (const Case& c : cases) {
    // Removed for each case, so that the file's existence tells about this entry alone.
    std::filesystem::remove(LogFile());
    App().gLogFlags = c.flags;
    KGRAB::WriteLogEntry("entry", c.category, 0, LogFile().string(), 0);
    EXPECT_EQ(std::filesystem::exists(LogFile()), c.toFile) << c.flags << " " << c.category;
    EXPECT_EQ(App().frmLog.Lines().size(), ++lines);  // the window takes every line
  }
  // An empty log-file argument writes to the window only.
  std::filesystem::remove(LogFile());
  KGRAB::WriteLogEntry("entry", LOG_ALWAYS, 0, "", 0);
  EXPECT_FALSE(std::filesystem::exists(LogFile()));
}

TEST_F(LogTest, WindowNotLoadedGetsNothingAndKeeps25001Lines) {
  modWritelog::WriteLog("before load", 0, "", 0);
  EXPECT_TRUE(App().frmLog.Lines().empty());
  LoadWindow();
  for (int i = 0; i < 25001; ++i) modWritelog::WriteLog("line " + std::to_string(i), 0, "", 0);
  ASSERT_EQ(App().frmLog.Lines().size(), 25001u);
  modWritelog::WriteLog("newest", 0, "", 0);
  EXPECT_EQ(App().frmLog.Lines().size(), 25001u);
  EXPECT_EQ(App().frmLog.Lines().front(), "0,000  line 1");
  EXPECT_EQ(App().frmLog.Lines().back(), "0,000  newest");
  EXPECT_EQ(App().frmLog.ListIndex(), 25000);
}

TEST_F(LogTest, FileLineHasTheGeneralDateAndIsWindows1252WithCrLf) {
  SetElapsedSeconds(5.02);
  modWritelog::WriteLog(
      "Gr\xc3\xb6\xc3\x9f"
      "e",
      0, LogFile().string(), 1000);
  modWritelog::WriteLog("zwei", 3, LogFile().string(), 1000);
  // The UTF-8 pairs C3 B6 and C3 9F each become one byte, F6 and DF. The date comes first, then
  // the elapsed time, and the counter only where it is not 0.
  EXPECT_EQ(ReadFile(LogFile()),
            "12/15/24 7:54:00 AM 5,020  Gr\xf6\xdf"
            "e\r\n"
            "12/15/24 7:54:00 AM 5,020  (003) zwei\r\n");
}

TEST_F(LogTest, FileAboveTheLimitBecomesTheOldFileOnTheNextLine) {
  const std::string line = "12/15/24 7:54:00 AM 0,000  x\r\n";  // 30 bytes
  std::filesystem::path old = LogFile().string() + ".old";
  WriteFile(old, "older");
  modWritelog::WriteLog("x", 0, LogFile().string(), 1000);
  modWritelog::WriteLog("x", 0, LogFile().string(), 1000);
  // The size is compared before the line is added, so the file may end up above the limit, here at
  // 90 bytes.
  modWritelog::WriteLog("x", 0, LogFile().string(), 60);  // 60 bytes: exactly at the limit, kept
  EXPECT_EQ(ReadFile(LogFile()), line + line + line);
  EXPECT_EQ(ReadFile(old), "older");
  // The full file replaces the older ".old" file, and the new line starts an empty log.
  modWritelog::WriteLog("x", 0, LogFile().string(), 89);  // 90 bytes: one above
  EXPECT_EQ(ReadFile(old), line + line + line);
  EXPECT_EQ(ReadFile(LogFile()), line);
}

}  // namespace
