/*
 * Sums the bytes read and restarts from zero at each permitted judgement; a capacity of 0 permits
 * every one.
 */
#include "BacklogWatch.h"

bool BacklogWatch::MayJudge(bool full, uint64_t bytes) {
  m_read += bytes;
  if (full && m_read < m_capacity) return false;
  m_read = 0;
  return true;
}
