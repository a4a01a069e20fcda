#pragma once

#include <cstdint>
#include <string>

#include "requests/CommandList.h"
#include "requests/SkipOnFault.h"

// One call of the memory request dispatcher as its request table and reply
// parsers see it: the arguments, the frame size F and frame area start S of
// its parameter set, the list, the reply length (0: none), the result and
// the number of the first run-time fault met. Lives for one call.
namespace CamControl {

struct MemoryCall {
  int16_t set = 0;
  int16_t port = 0;
  int32_t request = 0;
  int32_t* value1 = nullptr;
  int32_t* value2 = nullptr;
  std::string* text = nullptr;
  int32_t frameUnits = 0;  // F
  int32_t startUnits = 0;  // S
  CommandList list;
  int16_t replyLength = 0;
  int32_t result = 0;
  int32_t faultNumber = 0;  // 0 while no run-time fault happened
  bool sendFailed = false;
  std::string lastSent;
};

void LogSkippedMemoryStep(const MemoryCall& call, const std::string& step, int32_t number, const char* what);

// Runs one step; a run-time fault skips it, leaves its target as it was,
// is logged and remembered in the call. True when the step ran to its end.
template <typename Step>
bool RunMemoryStep(MemoryCall& call, const std::string& name, Step&& step) {
  return SkipOnFault(step, [&](int32_t number, const char* what) {
    if (call.faultNumber == 0) call.faultNumber = number != 0 ? number : -1;
    LogSkippedMemoryStep(call, name, number, what);
  });
}

// The request table: the request's list, reply length and effects, with
// the requests it runs first (CamControl::DoMemoryRequest runs the list).
void BuildMemoryRequest(MemoryCall& call);
// The parse of a reply of the right length: the request's result (>= 0),
// or -1 for a wrong one, which is retried.
int32_t ParseMemoryReply(MemoryCall& call, const std::string& reply, int32_t count);
// Request 222: the recording state read back into CamVers; 2, 3 or 0.
int32_t ReadRecordState(MemoryCall& call);
// A grab the frame read-out started is waited for first.
void CompletePendingGrab();

}  // namespace CamControl
