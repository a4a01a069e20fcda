#pragma once

#include <cstdint>
#include <functional>

// ==== test equipment ====
// An observer of every call of the request dispatcher (RemoteCamera) and
// of the memory request dispatcher (DoMemoryRequest), told before the call
// runs: nested calls too, in the order they are made. Inert unless a test
// sets one; user-interface thread only.
namespace CamControl {

struct ObservedRequest {
  bool memory = false;     // DoMemoryRequest, else RemoteCamera
  int32_t request = 0;
  int16_t set = 0;         // the parameter set's base
  int16_t bypassBusy = 0;  // RemoteCamera's flag
  int32_t argument = 0;    // RemoteCamera's argument, DoMemoryRequest's value1
  int32_t value2 = 0;      // DoMemoryRequest's value2
};

// Null puts the dispatchers back to observing nothing.
void SetRequestObserverForTest(std::function<void(const ObservedRequest&)> observer);
// Called by the dispatchers.
void TellRequestObserver(const ObservedRequest& call);

}  // namespace CamControl
// ==== end test equipment ====
