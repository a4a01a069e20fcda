/*
 * Runs the compressor choice window from a library loaded on demand, and hands back a choice only
 * when the window reports success.
 */
#include "CompressorChoice.h"

#include <atomic>
#include <mutex>

#include "DialogLibrary.h"

namespace qv::avi {

namespace {

CompressorChoiceEntry LoadedEntry() {
  static std::mutex mutex;
  static CompressorChoiceEntry entry = nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  // A failed load leaves entry null, so the next call tries again; a found entry is kept.
  if (entry == nullptr)
    entry = reinterpret_cast<CompressorChoiceEntry>(qv::platform::LoadEntryBeside(
        reinterpret_cast<const void*>(&RunCompressorChoice), kCompressorChoiceLibrary, kCompressorChoiceEntryName));
  return entry;
}

}  // namespace

bool RunCompressorChoice(CompressorChoiceContext& context, void* owner) {
  if (!qv::platform::WidgetsLoaded()) return false;
  CompressorChoiceEntry run = LoadedEntry();
  if (run == nullptr) return false;
  // The window works on a copy, so a cancelled choice leaves the caller's context untouched.
  CompressorChoiceContext working = context;
  if (run(working, owner) != 0) return false;
  context = working;
  return true;
}

}  // namespace qv::avi
