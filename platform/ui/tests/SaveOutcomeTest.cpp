// The one rule of every save's end: the word for success only when every
// frame asked for was written; else how many of how many and why.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "SaveOutcome.h"

namespace {

using qv::ui::SaveOutcome;

SaveOutcome::Words Words() {
  SaveOutcome::Words words;
  words.complete = "File saved.";
  words.counted = "%1 of %2 frames saved: %3";
  words.why[SaveOutcome::SHORT_NO_ANSWER] = "the camera did not answer";
  words.why[SaveOutcome::SHORT_DISK_FULL] = "the disk is full";
  words.why[SaveOutcome::SHORT_NOT_WRITTEN] = "the file could not be written";
  words.why[SaveOutcome::SHORT_STOPPED] = "the save was stopped";
  return words;
}

TEST(SaveOutcome, SuccessOnlyForEveryFrameAskedForElseHowManyAndWhy) {
  struct Case {
    int64_t asked, written;
    std::vector<std::pair<SaveOutcome::Shortfall, std::string>> endings;
    const char* text;
  } cases[] = {
      {40, 40, {}, "File saved."},
      // A stop after the last frame takes nothing away.
      {40, 40, {{SaveOutcome::SHORT_STOPPED, ""}}, "File saved."},
      {0, 0, {}, "File saved."},
      {40, 8, {{SaveOutcome::SHORT_NO_ANSWER, ""}}, "8 of 40 frames saved: the camera did not answer"},
      // The first cause counts.
      {40, 10, {{SaveOutcome::SHORT_DISK_FULL, ""}, {SaveOutcome::SHORT_STOPPED, ""}},
       "10 of 40 frames saved: the disk is full"},
      // The system's description stands for the cause's words.
      {3, 0, {{SaveOutcome::SHORT_NOT_WRITTEN, "File too large"}}, "0 of 3 frames saved: File too large"},
      // Short without a cause: not written.
      {5, 4, {}, "4 of 5 frames saved: the file could not be written"},
  };
  for (const Case& c : cases) {
    SaveOutcome outcome(c.asked);
    outcome.SetWritten(c.written);
    for (const auto& [why, detail] : c.endings) outcome.EndedBy(why, detail);
    EXPECT_EQ(outcome.Complete(), c.written >= c.asked) << c.text;
    EXPECT_EQ(outcome.Text(Words()), c.text);
  }
}

}  // namespace
