#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vb {

// The run-time error numbers the application's rules rely on.
enum VbErrorNumber : int32_t {
  VB_ERR_INVALID_CALL = 5,
  VB_ERR_OVERFLOW = 6,
  VB_ERR_SUBSCRIPT_OUT_OF_RANGE = 9,
  VB_ERR_DIVISION_BY_ZERO = 11,
  VB_ERR_TYPE_MISMATCH = 13,
  VB_ERR_BAD_FILE_NAME_OR_NUMBER = 52,
  VB_ERR_FILE_NOT_FOUND = 53,
  VB_ERR_DISK_FULL = 61,
  VB_ERR_INPUT_PAST_END = 62,
  VB_ERR_PERMISSION_DENIED = 70,
  VB_ERR_PATH_FILE_ACCESS = 75,
  VB_ERR_PATH_NOT_FOUND = 76,
  VB_ERR_DLL_NOT_FOUND = 48,
  VB_ERR_DLL_ENTRY_NOT_FOUND = 453,
};

// A run-time failure carrying its error number (Err.Number). Routines whose
// rule is "a failure abandons the line" or "the error number is returned"
// catch it at that step; it never leaves the application's libraries.
class VbError : public std::runtime_error {
 public:
  explicit VbError(int32_t number, const std::string& description = {});
  int32_t Number() const { return m_number; }

 private:
  int32_t m_number;
};

// The error number of a failed file open in the application's terms: a
// missing file is 53 when reading and 76 (path not found) when creating,
// a refused access 70, a full disk 61, anything else 75.
int32_t FileErrorNumber(int errnoValue, bool creating);

}  // namespace vb
