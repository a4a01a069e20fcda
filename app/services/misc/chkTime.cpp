/*
 * Subtracts two time-of-day readings; the start stays, so repeated ends work.
 */
#include "chkTime.h"

#include "vb/VbDate.h"
#include "vb/VbFormat.h"

void chkTime::getBegin() { m_start = vb::Timer(); }

double chkTime::getEnd() {
  double now = vb::Timer();
  m_end = now;
  m_elapsed = now - m_start;
  // Start 86390, now 5: 86400 - 86390 + 5 = 15.
  if (m_elapsed < 0) m_elapsed = 86400 - m_start + now;
  strResult = vb::Format(m_elapsed, "#.####");
  return m_elapsed;
}
