#pragma once

#include "RecFileBackend.h"

// Files on the local file system: O_DIRECT with the alignment statx reports
// where the file system supports direct I/O, buffered writes with
// fdatasync elsewhere.
class PosixRecFileBackend : public RecFileBackend {
 public:
  // With allowDirect false every file is buffered (tests of the fallback).
  explicit PosixRecFileBackend(bool allowDirect = true) : allowDirect_(allowDirect) {}

  std::unique_ptr<RecFile> Open(const std::string& name, int32_t disposition, bool unbuffered, int* error) override;
  bool QueryDisk(const std::string& path, RecDiskInfo& info) override;

 private:
  bool allowDirect_;
};
