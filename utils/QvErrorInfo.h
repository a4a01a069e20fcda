#pragma once

// The record of one failure: message, result code, source file and line, and
// the system's error value. A plain structure, copied whole and thrown by value
// by code below a public operation; the operation stores it in its object
// (QvErrorInterface) and returns the code.

#include <cstdint>

#include "QvExport.h"

struct QV_EXPORT QvErrorInfo {
  // Empty record: both texts empty, all numbers 0.
  QvErrorInfo();
  // Filled record. A null text is taken as empty; a text longer than 255
  // characters is cut to its first 255.
  QvErrorInfo(const char* message, uint32_t code, const char* file, uint32_t line, uint32_t systemError);

  char Message[256];
  uint32_t ResultCode;
  char SourceFile[256];
  uint32_t SourceLine;
  uint32_t SystemError;
};
