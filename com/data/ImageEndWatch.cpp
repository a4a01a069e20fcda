/*
 * Moves an image end from come to due, then clears it once a later block is taken.
 */
#include "ImageEndWatch.h"

void ImageEndWatch::RingEmpty(uint64_t taken) {
  if (!m_came) return;
  m_came = false;
  m_due = true;
  m_taken = taken;
}

bool ImageEndWatch::AwaitsBlock(uint64_t taken) {
  if (m_due && taken > m_taken) m_due = false;
  return m_came || m_due;
}

void ImageEndWatch::Reset() {
  m_came = false;
  m_due = false;
}
