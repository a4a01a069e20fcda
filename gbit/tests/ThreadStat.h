#pragma once

// The fields of /proc/self/task/<id>/stat of every thread of this process,
// by thread id, from the third on (fields[0] is the state, fields[11] user
// time, fields[12] system time, fields[16] the nice value).

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace gbittest {

inline std::map<std::string, std::vector<std::string>> ThreadStats() {
  std::map<std::string, std::vector<std::string>> stats;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream in(task.path() / "stat");
    std::string line;
    std::getline(in, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(line.substr(close + 2));
    auto& row = stats[task.path().filename().string()];
    for (std::string field; fields >> field;) row.push_back(field);
  }
  return stats;
}

}  // namespace gbittest
