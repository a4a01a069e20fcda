#pragma once

#include <cstdint>

class RetryEngine;

// The packet numbers of one image that wait for a resend: a ring of up to
// 4096 entries (a ring of capacity n holds n - 1). Entries from the head to the
// send cursor have been asked for; the rest are still to be sent.
class RetryList {
 public:
  static constexpr uint32_t MAX_CAPACITY = 4096;
  static constexpr uint32_t RESEND_REQUEST_SIZE = 18;

  explicit RetryList(uint32_t context = 0);

  void SetRetryEngine(RetryEngine* engine) { m_engine = engine; }
  // The image and packet size the resend requests are built for.
  void SetImage(uint32_t imageId, uint32_t payloadBytesPerPacket) {
    m_imageId = imageId;
    m_payloadSize = payloadBytesPerPacket;
  }

  // Empty, capacity clamp(n, 2, 4096), image id and payload size 0.
  void Reset(uint32_t capacity);
  // Appends p; a full ring resets the list to capacity 4096 and fails.
  bool Push(uint16_t packet);
  // Pushes a ... b, then sends what is pending; any failed push fails.
  bool AddRange(uint16_t first, uint16_t last);
  // Looks for p among the entries already asked for; the entries before it are
  // asked for again. False when p was not asked for.
  bool Remove(uint16_t packet);
  // Asks for every outstanding entry again.
  void RewindRequests();
  // Sends one resend request per entry not yet asked for; stops when the
  // engine gives no packet memory.
  void SendPending();
  // The smallest entry, 0xFFFF when empty.
  uint16_t GetLowest() const;

  bool IsEmpty() const { return m_head == m_tail; }
  uint32_t GetCount() const { return (m_tail + m_capacity - m_head) % m_capacity; }
  uint32_t GetCapacity() const { return m_capacity; }

 private:
  uint32_t Next(uint32_t index) const { return index + 1 == m_capacity ? 0 : index + 1; }

  uint16_t m_entries[MAX_CAPACITY];
  uint32_t m_capacity = MAX_CAPACITY;
  uint32_t m_head = 0;
  uint32_t m_tail = 0;
  uint32_t m_cursor = 0;
  uint32_t m_imageId = 0;
  uint32_t m_payloadSize = 0;
  uint32_t m_context;
  RetryEngine* m_engine = nullptr;
};
