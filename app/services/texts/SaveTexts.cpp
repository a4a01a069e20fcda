/*
 * Collects the words for a save's end from the language texts and lets SaveOutcome build the
 * sentence from them.
 */
#include "texts/SaveTexts.h"

#include "AppState.h"

namespace KGRAB {

namespace {

constexpr int kFileSaved = 356;
constexpr int kFramesSaved = 465;
constexpr int kFilesSaved = 466;
constexpr int kFirstCause = 467;  // texts of SHORT_NO_ANSWER .. SHORT_KEPT in order

}  // namespace

qv::ui::SaveOutcome::Words SaveWords(SaveUnit unit) {
  using Outcome = qv::ui::SaveOutcome;
  Outcome::Words words;
  words.complete = LangText(kFileSaved);
  words.counted = LangText(unit == SaveUnit::FILES ? kFilesSaved : kFramesSaved);
  for (int why = Outcome::SHORT_NO_ANSWER; why < Outcome::SHORT_COUNT; ++why) {
    // The first cause takes text 467 and each following one the next number, so the order of the
    // enumerators must match the order of the texts.
    words.why[static_cast<size_t>(why)] = LangText(kFirstCause + why - Outcome::SHORT_NO_ANSWER);
  }
  return words;
}

std::string SaveOutcomeText(const qv::ui::SaveOutcome& outcome, SaveUnit unit) {
  return outcome.Text(SaveWords(unit));
}

}  // namespace KGRAB
