/*
 * Gives run-time failures their number and text, and translates the system's errno values into the
 * same numbers, so that callers handle file failures and other errors alike.
 */
#include "VbError.h"

#include <cerrno>

namespace vb {

namespace {

std::string DefaultDescription(int32_t number) {
  switch (number) {
    case VB_ERR_OVERFLOW:
      return "Overflow";
    case VB_ERR_SUBSCRIPT_OUT_OF_RANGE:
      return "Subscript out of range";
    case VB_ERR_DIVISION_BY_ZERO:
      return "Division by zero";
    case VB_ERR_TYPE_MISMATCH:
      return "Type mismatch";
    case VB_ERR_BAD_FILE_NAME_OR_NUMBER:
      return "Bad file name or number";
    case VB_ERR_FILE_NOT_FOUND:
      return "File not found";
    case VB_ERR_DISK_FULL:
      return "Disk full";
    case VB_ERR_INPUT_PAST_END:
      return "Input past end of file";
    case VB_ERR_PERMISSION_DENIED:
      return "Permission denied";
    case VB_ERR_PATH_FILE_ACCESS:
      return "Path/File access error";
    case VB_ERR_PATH_NOT_FOUND:
      return "Path not found";
    default:
      return "Run-time error " + std::to_string(number);
  }
}

}  // namespace

// A description passed in takes precedence; an empty one is replaced by the number's standard
// text. Numbers without a case of their own get a general text, such as "Run-time error 5" for
// VB_ERR_INVALID_CALL.
VbError::VbError(int32_t number, const std::string& description)
    : std::runtime_error(description.empty() ? DefaultDescription(number) : description), m_number(number) {}

int32_t FileErrorNumber(int errnoValue, bool creating) {
  switch (errnoValue) {
    case ENOENT:
      // When creating, the file itself need not exist, so ENOENT points to a missing folder.
      return creating ? VB_ERR_PATH_NOT_FOUND : VB_ERR_FILE_NOT_FOUND;
    case ENOTDIR:
      return VB_ERR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
      return VB_ERR_PERMISSION_DENIED;
    case ENOSPC:
      return VB_ERR_DISK_FULL;
    default:
      return VB_ERR_PATH_FILE_ACCESS;
  }
}

}  // namespace vb
