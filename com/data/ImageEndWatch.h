#pragma once

#include <cstdint>

// Tells the reception thread of a data link on the packet ring when to wait
// for the ring's blocks. The thread sleeps through the blocks of an image
// and wakes when the link's socket queues a copy of a datagram that ends an
// image; that datagram itself is in the ring's open block or before it,
// which the kernel hands over when the block is full or its retire time-out
// ends it. Once the ring has been read empty after the copy came, the next
// block it hands over holds every datagram that came before: until then the
// thread waits for blocks.
class ImageEndWatch {
 public:
  // Copies of image ends were taken from the socket, before the ring is
  // read again.
  void EndsCame() { m_came = true; }
  // The ring was read empty, having handed over `taken` blocks so far.
  void RingEmpty(uint64_t taken);
  // Whether an end that came may be in a block the ring has not handed
  // over yet, the ring having handed over `taken` blocks.
  bool AwaitsBlock(uint64_t taken);
  // Forgets every end (the ring drained or opened anew).
  void Reset();

 private:
  bool m_came = false;  // ends came since the ring was last read empty
  bool m_due = false;   // an end is in the block after m_taken
  uint64_t m_taken = 0;
};
