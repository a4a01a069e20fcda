/*
 * Copies one environment variable into the caller's buffer, making each check before the first
 * write.
 */
#include "TavrelSoftwareLocation.h"

#include <cstring>

#include "Environment.h"
#include "QvResultCode.h"

uint32_t TavrelSoftwareLocation(char* buffer, uint32_t size) {
  std::optional<std::string> root = qv::platform::GetEnv("DRAVENOR_ROOT");
  if (!root || root->empty()) {
    return QV_RESULT_NOT_FOUND;
  }
  // Equality fails too: a ten-character value needs a size of eleven with its terminator.
  if (!buffer || root->size() >= size) {
    return QV_RESULT_BUFFER_TOO_SMALL;
  }
  std::memcpy(buffer, root->c_str(), root->size() + 1);
  return QV_RESULT_OK;
}
