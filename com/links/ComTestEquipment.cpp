/*
 * Forwards to a static setter, so no link object is needed.
 */
#include "ComTestEquipment.h"

#include "LinkUDP.h"

void QvComSetBroadcastTarget(uint32_t target) { LinkUDP::SetBroadcastTarget(target); }
