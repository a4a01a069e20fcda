/*
 * Holds the shape on show and one saved shape. During a wait SetShape writes only the saved one,
 * so WaitOn at shape 3, SetShape(5), then WaitOff ends on 5.
 */
#include "PictorCursor.h"

bool PictorCursor::SetShape(int32_t shape) {
  if (shape < 0 || shape > kLastShape) return false;
  if (m_waitActive) {
    m_saved = shape;
    return true;
  }
  if (shape != m_shape) Show(shape);
  return true;
}

void PictorCursor::Show(int32_t shape) {
  m_shape = shape;
  if (m_apply) m_apply(shape);
}

void PictorCursor::WaitOn() {
  if (!m_waitEnabled || m_shape == kHourglass) return;
  m_saved = m_shape;
  Show(kHourglass);
  m_waitActive = true;
}

void PictorCursor::WaitOff() {
  if (m_shape != kHourglass) return;
  m_waitActive = false;
  Show(m_saved);
}

void PictorCursor::SetWaitEnabled(bool enabled) {
  m_waitEnabled = enabled;
  if (!enabled) WaitOff();
}
