#pragma once

#include <string>
#include <vector>

// A list box of a service form as its code sees it: its lines and the
// selected one (-1 none). User-interface thread only.
struct ServiceList {
  std::vector<std::string> items;
  int listIndex = -1;
  // Adds a last line and selects it.
  void Add(const std::string& line) {
    items.push_back(line);
    listIndex = static_cast<int>(items.size()) - 1;
  }
  void Clear() {
    items.clear();
    listIndex = -1;
  }
};
