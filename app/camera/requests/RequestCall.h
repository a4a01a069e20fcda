#pragma once

#include <cstdint>
#include <string>

#include "registers/RegisterValues.h"
#include "requests/CommandList.h"
#include "requests/SkipOnFault.h"

// One call of the request dispatcher as its branches see it: the call's
// arguments, its status, its command list and the values every request
// computes. Lives for one call.
namespace CamControl {

struct RequestCall {
  int16_t set = 0;
  int16_t port = 0;
  int32_t request = 0;
  int32_t argument = 0;
  int32_t status = -1;
  CommandList list;
  RequestValues values;
  bool failureReported = false;  // the branch logged the failure itself: no general box
};

// Writes the LOG_ERROR line of a step that a run-time fault skipped.
void LogSkippedStep(const RequestCall& call, const std::string& step, int32_t number, const char* what);

// Runs one step of a request; a run-time fault skips it (the line above)
// and the request goes on. True when the step ran to its end.
template <typename Step>
bool RunStep(RequestCall& call, const std::string& name, Step&& step) {
  return SkipOnFault(step, [&](int32_t number, const char* what) { LogSkippedStep(call, name, number, what); });
}

// The branches of the reading requests: identify the camera (302), read
// its name and white-balance block (304).
void RunIdentifyCamera(RequestCall& call);
void RunReadName(RequestCall& call);
// Request 300: read the working set (types 1 to 5) or the settings (6, 7)
// into the set, and bring application and camera in line with it.
void RunReadWorkingSet(RequestCall& call);

// The command lists of the settings requests (the settings write 301 and
// the requests 305 to 353 that write settings) into call.list; false when
// the request has none.
bool BuildSettingsList(RequestCall& call);

}  // namespace CamControl
