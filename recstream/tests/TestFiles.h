/*
 * Gives each test scratch files on disk and repeatable contents to put in them. A TestFolder makes
 * its directory when constructed and deletes it with everything inside when destroyed, so paths
 * from File() are good for the folder's lifetime. The free functions write bytes, read them back
 * and describe a mismatch.
 */
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A folder of its own for one test, removed afterwards.
class TestFolder {
 public:
  explicit TestFolder(const std::string& tag) {
    static int counter = 0;
    // The process id keeps test programs running side by side apart, the counter keeps folders
    // with the same tag apart within one process.
    path_ = std::filesystem::temp_directory_path() /
            ("qv-recstream-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(path_);
  }
  ~TestFolder() {
    // With an error code remove_all reports a failed removal instead of throwing, which in a
    // destructor would end the process.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Bytes that differ from block to block and from byte to byte.
inline std::vector<uint8_t> Pattern(size_t length, uint32_t seed) {
  std::vector<uint8_t> bytes(length);
  // Unsigned arithmetic wraps, so a seed gives the same bytes on every run, and a shorter pattern
  // is the start of a longer one.
  uint32_t x = seed * 2654435761u + 12345u;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return bytes;
}

inline std::vector<uint8_t> ReadWholeFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Where two byte strings first differ, for failure messages.
inline std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // When one string is the start of the other, this ends at the shorter size; equal strings give
  // their common size.
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
         std::to_string(i);
}

inline void WriteWholeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
