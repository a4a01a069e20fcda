#include "AppState.h"
#include "CamState.h"
#include "commands/MemoryCommands.h"
#include "memory/MemoryCall.h"
#include "requests/CameraRequest.h"

namespace CamControl {

namespace {

int32_t A() { return Cam().CamVers.lngMemoryConfig; }

std::string R1(int32_t value) { return BuildMemoryCommand(MEMCMD_SET_ADDRESS, value, 0, ""); }
std::string R2(int16_t selector, int32_t value) { return BuildMemoryCommand(MEMCMD_SET_BASE, value, selector, ""); }
std::string R3(int32_t value) { return BuildMemoryCommand(MEMCMD_SET_CONTROL, value, 0, ""); }

// R2(0, 0), R2(64, 0), R2(128, F), R2(192, F).
void AddBasePointers(MemoryCall& call) {
  call.list.Add(R2(BASE_SELECTOR_0, 0));
  call.list.Add(R2(BASE_SELECTOR_1, 0));
  call.list.Add(R2(BASE_SELECTOR_2, call.frameUnits));
  call.list.Add(R2(BASE_SELECTOR_3, call.frameUnits));
}

}  // namespace

void BuildMemoryRequest(MemoryCall& call) {
  auto& vers = Cam().CamVers;
  switch (call.request) {
    case REQ_SETUP_MEMORY_FULL:
      CompletePendingGrab();
      vers.lngControlMode = 0;
      call.list.Add(R3(0));
      call.list.Add(R1(A() & ~19));
      AddBasePointers(call);
      break;
    default:
      break;
  }
}

int32_t ParseMemoryReply(MemoryCall&, const std::string&, int32_t) { return 0; }

}  // namespace CamControl
