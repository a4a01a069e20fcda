#include "DataCopierDirect.h"

#include <cstring>

#include "DataReceiverSetting.h"

bool DataCopierDirect::Accepts(const DataReceiverSetting& setting) { return setting.copyStepCount == 0; }

bool DataCopierDirect::Copy(const uint8_t* source, uint32_t length, uint32_t wireOffset) {
  uint32_t limit = OutputLimit();
  if (wireOffset >= limit) return true;
  uint32_t room = limit - wireOffset;
  if (length < room) {
    std::memcpy(m_output + wireOffset, source, length);
    return false;
  }
  std::memcpy(m_output + wireOffset, source, room);
  return true;
}
