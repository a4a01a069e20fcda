#pragma once

#include <cstdint>
#include <exception>

#include "vb/VbError.h"

namespace CamControl {

// Runs one step of a request; a run-time fault (a VbError or another
// exception) skips the rest of the step and is handed to onFault with its
// error number (0 when it has none) and text. True when the step ran to its
// end. The request goes on with its next step either way.
template <typename Step, typename OnFault>
bool SkipOnFault(Step&& step, OnFault&& onFault) {
  try {
    step();
    return true;
  } catch (const vb::VbError& e) {
    onFault(e.Number(), e.what());
  } catch (const std::exception& e) {
    onFault(int32_t{0}, e.what());
  }
  return false;
}

// A statement whose run-time fault is skipped without a word, as the
// procedures that ignore their errors and go on with the next statement do.
template <typename Statement>
bool SkipQuietly(Statement&& statement) {
  return SkipOnFault(statement, [](int32_t, const char*) {});
}

}  // namespace CamControl
