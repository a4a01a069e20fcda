#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "vb/VbError.h"

// The command list of one request: 21 texts sent in index order, the first
// `count` of them. The request dispatcher's list holds camera commands,
// pauses ("waitMS" + milliseconds) and empty entries (skipped); the memory
// request dispatcher's empty entries are 250 ms pauses. Built afresh by
// every request; one user at a time.
struct CommandList {
  static constexpr int16_t CAPACITY = 21;
  std::array<std::string, CAPACITY> entries;
  int16_t count = 0;

  // Appends an entry; a full list fails with VbError 9 (nothing is added).
  void Add(const std::string& entry) {
    if (count >= CAPACITY) throw vb::VbError(vb::VB_ERR_SUBSCRIPT_OUT_OF_RANGE, "command list full");
    entries[static_cast<size_t>(count++)] = entry;
  }
  void Clear() {
    entries = {};
    count = 0;
  }
};
