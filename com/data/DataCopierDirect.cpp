/*
 * Places payload one to one for settings without copy steps, cuts it off at the output limit and
 * returns true once that limit is reached.
 */
#include "DataCopierDirect.h"

#include <cstring>

#include "DataReceiverSetting.h"

bool DataCopierDirect::Accepts(const DataReceiverSetting& setting) { return setting.copyStepCount == 0; }

bool DataCopierDirect::Copy(const uint8_t* source, uint32_t length, uint32_t wireOffset) {
  uint32_t limit = OutputLimit();
  if (wireOffset >= limit) return true;
  uint32_t room = limit - wireOffset;
  // Payload that the link received straight into its place needs no copy.
  const bool inPlace = source == m_output + wireOffset;
  // A piece that exactly fills the room goes past this branch and reports the output as full.
  if (length < room) {
    if (!inPlace) std::memcpy(m_output + wireOffset, source, length);
    return false;
  }
  if (!inPlace) std::memcpy(m_output + wireOffset, source, room);
  return true;
}
