#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "QvExport.h"

// Test equipment: a record, outside the serial test libraries, of what was
// done to them, so that it survives their unloading. Each test library tells
// it its loads, unloads and calls under its own name. One test thread uses it.
class QV_EXPORT SerialProbe {
 public:
  struct Call {
    std::string library;
    std::string function;
    uint32_t index = 0;         // clSerialInit's serial index
    void* ref = nullptr;        // the serial reference passed in
    char* buffer = nullptr;     // the buffer passed in
    uint32_t* count = nullptr;  // the address of the byte count passed in
    uint32_t countIn = 0;       // the byte count as it came in
    uint32_t timeoutMs = 0;
  };

  static SerialProbe& Get();

  void Loaded(const std::string& library);
  void Unloaded(const std::string& library);
  void Called(const Call& call) { calls_.push_back(call); }

  int Loads(const std::string& library) const;
  int Unloads(const std::string& library) const;
  const std::vector<Call>& Calls() const { return calls_; }
  // "load <library>" and "unload <library>" in the order they happened.
  const std::vector<std::string>& Events() const { return events_; }
  void Clear();

 private:
  std::map<std::string, int> loads_;
  std::map<std::string, int> unloads_;
  std::vector<Call> calls_;
  std::vector<std::string> events_;
};
