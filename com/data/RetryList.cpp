#include "RetryList.h"

#include <algorithm>

#include "RetryEngine.h"

RetryList::RetryList(uint32_t context) : m_context(context) {}

void RetryList::Reset(uint32_t capacity) {
  m_capacity = std::clamp<uint32_t>(capacity, 2, MAX_CAPACITY);
  m_head = m_tail = m_cursor = 0;
  m_imageId = 0;
  m_payloadSize = 0;
}

bool RetryList::Push(uint16_t packet) {
  uint32_t next = Next(m_tail);
  if (next == m_head) {
    Reset(MAX_CAPACITY);
    return false;
  }
  m_entries[m_tail] = packet;
  m_tail = next;
  return true;
}

bool RetryList::AddRange(uint16_t first, uint16_t last) {
  bool ok = Push(first);
  for (uint16_t p = first; ok && p != last;) {
    ++p;
    ok = Push(p);
  }
  SendPending();
  return ok;
}

bool RetryList::Remove(uint16_t packet) {
  uint32_t at = m_head;
  while (at != m_cursor && m_entries[at] != packet) at = Next(at);
  if (at == m_cursor) return false;
  // The entries in front of it were asked for but have not come: they move to
  // the tail, behind the cursor, and are asked for again.
  while (m_head != at) {
    uint16_t entry = m_entries[m_head];
    m_head = Next(m_head);
    m_entries[m_tail] = entry;
    m_tail = Next(m_tail);
  }
  m_head = Next(m_head);
  SendPending();
  return true;
}

void RetryList::RewindRequests() {
  m_cursor = m_head;
  SendPending();
}

void RetryList::SendPending() {
  if (!m_engine) return;
  while (m_cursor != m_tail) {
    uint8_t* p = m_engine->AllocatePacket(RESEND_REQUEST_SIZE, m_context);
    if (!p) return;
    uint16_t packet = m_entries[m_cursor];
    uint32_t offsetId = m_imageId + static_cast<uint32_t>(packet) * m_payloadSize;
    p[0] = 9;  // module command
    p[1] = 1;  // request flags
    p[2] = 0;  // resend request id: stamped by the link
    p[3] = 0;
    p[4] = 0;  // length
    p[5] = 0;
    p[6] = 0x1D;  // address, low half
    p[7] = 0x00;
    p[8] = static_cast<uint8_t>(packet);  // address, high half: the packet number
    p[9] = static_cast<uint8_t>(packet >> 8);
    for (int i = 0; i < 4; ++i) {
      p[10 + i] = static_cast<uint8_t>(m_imageId >> (8 * i));
      p[14 + i] = static_cast<uint8_t>(offsetId >> (8 * i));
    }
    m_cursor = Next(m_cursor);
    m_engine->SendPacket(p, RESEND_REQUEST_SIZE);
  }
}

uint16_t RetryList::GetLowest() const {
  uint16_t lowest = 0xFFFF;
  for (uint32_t at = m_head; at != m_tail; at = Next(at)) lowest = std::min(lowest, m_entries[at]);
  return lowest;
}
