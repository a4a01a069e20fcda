#pragma once

#include <functional>

// "The program ends at once": the log is flushed and the process ends with
// the status, without unwinding the loops that are running. Tests install a
// recorder in its place (the call then returns to its caller).
namespace KGRAB {

void EndProgram(int status = 0);

// Test equipment: while set, EndProgram only calls the hook.
void SetEndProgramHookForTest(std::function<void(int status)> hook);

}  // namespace KGRAB
