/*
 * Keeps one FilesState for the program; a reset assigns a fresh record into the same object, so
 * references to it stay valid.
 */
#include "FilesState.h"

namespace {
FilesState& Instance() {
  static FilesState state;
  return state;
}
}  // namespace

FilesState& FilesMod() { return Instance(); }

void ResetFilesState() { Instance() = FilesState(); }
