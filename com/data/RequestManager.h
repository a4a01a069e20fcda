#pragma once

#include <cstdint>

class QvResultEvent;

// Completion of a data receiver's requests: called once per request, strictly
// in the order the requests were added. The owning data link implements it.
class RequestManager {
 public:
  virtual ~RequestManager() = default;
  virtual void RequestDone(QvResultEvent* event, uint32_t result, uint32_t size) = 0;
};
