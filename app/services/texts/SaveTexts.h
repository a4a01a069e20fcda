#pragma once

#include <string>

#include "SaveOutcome.h"

namespace KGRAB {

// What a save counts: the frames of one file (.rec, AVI) or the files of a
// series (bitmaps).
enum class SaveUnit { FRAMES, FILES };

// The words of a save's end in the current language: "File saved." (text
// 356), the counted text (465 frames, 466 files) and the causes (467..473).
qv::ui::SaveOutcome::Words SaveWords(SaveUnit unit);

// The outcome in the current language's words.
std::string SaveOutcomeText(const qv::ui::SaveOutcome& outcome, SaveUnit unit);

}  // namespace KGRAB
