#pragma once

#include <cstdint>

// Tells the reception thread of a data link when the receiver's time-outs
// may be judged: once every datagram that waited when it woke has been read.
// A thread that woke late finds a backlog in its socket or ring, and the
// packet an image waits for (one asked for again) may sit behind it: judged
// after the first batch, on the clock of its reading, that image would be
// given up although its packet has come. A batch that took as many datagrams
// as it could leaves the judgement to a later one, until a batch finds less
// than it could take. A stream that comes faster than it is read never
// leaves less: once as many bytes as the queue holds have been read, the
// time-outs are judged all the same.
class BacklogWatch {
 public:
  // How many bytes the queue holds (the socket buffer the system granted,
  // or the ring's size).
  void SetCapacity(uint64_t bytes) { m_capacity = bytes; }
  // After a batch of `bytes`; `full` when it took as many datagrams as it
  // could take, so that more may wait.
  bool MayJudge(bool full, uint64_t bytes);

 private:
  uint64_t m_capacity = 0;
  uint64_t m_read = 0;  // bytes read since the last judgement
};
