/*
 * Ends the process through _Exit, which runs no destructors or exit handlers and need not write
 * out buffered streams, hence the flush of all C streams before it.
 */
#include "exit/EndProgram.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace KGRAB {

namespace {

std::function<void(int)>& Hook() {
  static std::function<void(int)> hook;
  return hook;
}

}  // namespace

void EndProgram(int status) {
  if (Hook()) {
    Hook()(status);
    return;
  }
  std::fflush(nullptr);
  std::_Exit(status);
}

void SetEndProgramHookForTest(std::function<void(int status)> hook) { Hook() = std::move(hook); }

}  // namespace KGRAB
