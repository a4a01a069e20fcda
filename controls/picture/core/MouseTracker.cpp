/*
 * Turns mouse presses, moves and releases into hit tests, drags, pans and events. A press records
 * the position, the hit code and the id of the object grabbed; a later move looks that id up
 * again, applies the step since the recorded position and records the new one; the release drops
 * the grab. Lines are tested before regions and both lists from the back, so the last entry counts
 * as topmost. The last reported position is shared between controls, so a drag step can change an
 * object without a move event.
 */
#include "MouseTracker.h"

#include <algorithm>
#include <cmath>

namespace {

// Shared by every control of the process (one thread).
int32_t g_lastReportedX = -1;
int32_t g_lastReportedY = -1;

// Lines are compared with this value as well as regions, so it has to match the "nothing" code of
// both hit tests.
constexpr int kNothing = 12;

}  // namespace

int32_t MouseTracker::LastReportedX() { return g_lastReportedX; }
int32_t MouseTracker::LastReportedY() { return g_lastReportedY; }

// Stores the position as a side effect, so call it only where a true result leads to an event;
// otherwise the next real report of that position is swallowed.
bool MouseTracker::NewPosition(int32_t x, int32_t y) {
  if (x == g_lastReportedX && y == g_lastReportedY) return false;
  g_lastReportedX = x;
  g_lastReportedY = y;
  return true;
}

// Indexed by hit code: 8 (top left) gives shape 8, 9 (top right) gives 6. Codes outside 0 to 12
// fall back to the arrow.
int MouseTracker::CursorOf(int hitCode) {
  // 2 size all, 3 cross, 6 NE-SW, 7 N-S, 8 NW-SE, 9 W-E, 0 arrow.
  static const int kShapes[] = {2, 2, 9, 3, 9, 3, 7, 7, 8, 6, 6, 8, 0};
  return hitCode >= 0 && hitCode <= 12 ? kShapes[hitCode] : 0;
}

bool MouseTracker::HasPicture(const Context& context) const {
  const PictorView::Geometry& g = context.view.GetGeometry();
  return g.imageWidth > 0 && g.imageRows > 0;
}

// Confine(false) goes out only if a grab was in force, so repeated calls are harmless. The hit
// code stays until the next left or right press resets it.
void MouseTracker::EndDrag(bool full) {
  m_grabbedRoi = 0;
  m_grabbedLine = 0;
  if (m_confined) {
    m_confined = false;
    m_events.Confine(false);
  }
  if (full) m_dragging = false;
}

void MouseTracker::Grab(const Context& context) {
  const PictorRect& image = context.view.ImageRect();
  m_confinement = PictorRect{image.left - 1, image.top - 1, image.right + 1, image.bottom + 1};
  m_confined = true;
  m_events.Confine(true);
}

// The rectangle's right and bottom are exclusive: an image spanning 10 to 110 gives a confinement
// of 9 to 111, so x is held within 9 to 110.
void MouseTracker::ClampToConfinement(int32_t& x, int32_t& y) const {
  if (!m_confined) return;
  x = std::clamp(x, m_confinement.left, m_confinement.right - 1);
  y = std::clamp(y, m_confinement.top, m_confinement.bottom - 1);
}

void MouseTracker::Press(Context& context, int32_t x, int32_t y, int button, int shift) {
  if (!context.handleMouse) {
    m_events.MouseDown(button, shift, x, y);
    return;
  }
  if (context.histogram || !HasPicture(context)) return;
  const PictorView& view = context.view;
  const double z = view.Zoom();
  const int32_t x0 = view.ImageRect().left, y0 = view.ImageRect().top;
  const int32_t column = view.Column(x), row = view.Row(y);
  // Set before the hit tests, so a right press on an object, which grabs nothing, still lets the
  // following moves pan.
  if (button == kLeft || button == kRight) {
    m_lastX = x, m_lastY = y;
    m_dragging = true;
    m_grabbedRoi = m_grabbedLine = 0;
    m_hitCode = kNothing;
  }
  for (auto it = context.lines.rbegin(); it != context.lines.rend(); ++it) {
    const int code = (*it)->HitTest(x, y, z, x0, y0);
    if (code == kNothing) continue;
    m_events.LinePtMouseDown((*it)->Id(), button, shift, column, row);
    if (button == kLeft) {
      m_grabbedLine = (*it)->Id();
      m_hitCode = code;
      Grab(context);
    }
    return;
  }
  for (auto it = context.regions.rbegin(); it != context.regions.rend(); ++it) {
    const int code = (*it)->HitTest(x, y, z, x0, y0);
    if (code == kNothing) continue;
    m_events.RoiMouseDown((*it)->Id(), button, shift, column, row);
    if (button == kLeft) {
      m_grabbedRoi = (*it)->Id();
      m_hitCode = code;
      Grab(context);
    } else if (button == kRight) {
      // The hovered region goes below all others.
      MoveToHead(context.regions, m_hoveredRoi);
    }
    return;
  }
  if (view.ImageRect().Contains(x, y)) {
    m_events.MouseDown(button, shift, column, row);
  } else if (button == kRight) {
    m_events.Recentre();
  }
}

void MouseTracker::Move(Context& context, int32_t x, int32_t y, int buttons, int shift) {
  // Switching mouse handling off in mid-drag takes effect here: the next move drops the grab and
  // the confinement.
  if (!context.handleMouse) {
    m_events.MouseMove(buttons, shift, x, y);
    m_events.SetCursorShape(0);
    EndDrag(true);
    return;
  }
  if (context.histogram || !HasPicture(context)) {
    m_events.SetCursorShape(0);
    EndDrag(true);
    return;
  }
  ClampToConfinement(x, y);
  PictorView& view = context.view;
  // Remembered before the ids are cleared, so that leaving an object restores the arrow and
  // repaints once.
  const bool wasHovered = m_hoveredRoi != 0 || m_hoveredLine != 0;
  m_hoveredRoi = m_hoveredLine = 0;
  const bool left = (buttons & kLeft) != 0, right = (buttons & kRight) != 0;
  // The difference of two quotients, not the quotient of the difference: successive steps then add
  // up to the whole way, and slow moves at high zoom are not lost to rounding.
  const int32_t dx = view.ColumnQuotient(x) - view.ColumnQuotient(m_lastX);
  const int32_t dy = view.RowQuotient(y) - view.RowQuotient(m_lastY);

  if (left && m_grabbedLine != 0 && m_dragging) {
    CLinePt* line = FindObject(context.lines, m_grabbedLine);
    // The object may have left the list since the press; its id then finds nothing and the drag
    // ends.
    if (line == nullptr) {
      EndDrag(true);
      return;
    }
    m_hoveredLine = line->Id();
    // The ends of the line named by handleLinePt move only horizontally; a hit elsewhere on it
    // keeps the vertical step.
    const bool sideways = line->Id() == context.handleLinePt &&
                          (m_hitCode == CLinePt::kFirstEnd || m_hitCode == CLinePt::kSecondEnd);
    if (line->DragStep(dx, sideways ? 0 : dy, m_hitCode)) m_events.Repaint();
    // Stored before the early return below, or the next move would apply this step again.
    m_lastX = x, m_lastY = y;
    const int32_t column = view.Column(x), row = view.Row(y);
    if (!NewPosition(column, row)) return;
    m_events.LinePtMouseMove(line->Id(), buttons, shift, column, row);
    m_events.MouseMoveUnder(column, row);
    m_events.LinePtChanged(*line);
    return;
  }
  if (left && m_grabbedRoi != 0 && m_dragging) {
    CRoi* roi = FindObject(context.regions, m_grabbedRoi);
    if (roi == nullptr) {
      EndDrag(true);
      return;
    }
    m_hoveredRoi = roi->Id();
    if (roi->DragStep(dx, dy, m_hitCode)) m_events.Repaint();
    m_lastX = x, m_lastY = y;
    const int32_t column = view.Column(x), row = view.Row(y);
    if (!NewPosition(column, row)) return;
    m_events.RoiMouseMove(roi->Id(), buttons, shift, column, row);
    m_events.MouseMoveUnder(column, row);
    m_events.RoiChanged(*roi);
    return;
  }
  // Only the confinement is lifted; m_dragging must survive for the pan below.
  if (m_confined) {
    m_confined = false;
    m_events.Confine(false);
  }
  if ((left || right) && m_dragging) {
    double f = 1.0;
    // At zoom 4 a mouse step of 3 pans by 12; at zoom 50 the factor stops at 20 and the step gives
    // 60.
    if (context.fastZoomedMove && view.Zoom() > 1.0) f = std::min(view.Zoom(), 20.0);
    view.PanBy(std::trunc((x - m_lastX) * f), std::trunc((y - m_lastY) * f));
    m_lastX = x, m_lastY = y;
    // Must come before ImageMoved, whose receiver expects a view already laid out.
    view.Layout();
    m_events.ImageMoved();
    m_events.Repaint();
    return;
  }
  // Without a left or right button held, a drag whose release never arrived ends here.
  EndDrag(true);
  const double z = view.Zoom();
  const int32_t x0 = view.ImageRect().left, y0 = view.ImageRect().top;
  const int32_t column = view.Column(x), row = view.Row(y);
  for (auto it = context.lines.rbegin(); it != context.lines.rend(); ++it) {
    const int code = (*it)->HitTest(x, y, z, x0, y0);
    if (code == kNothing) continue;
    m_events.SetCursorShape(CursorOf(code));
    m_hoveredLine = (*it)->Id();
    m_events.Repaint();
    if (NewPosition(column, row)) {
      m_events.LinePtMouseMove((*it)->Id(), buttons, shift, column, row);
      m_events.MouseMoveUnder(column, row);
    }
    return;
  }
  for (auto it = context.regions.rbegin(); it != context.regions.rend(); ++it) {
    const int code = (*it)->HitTest(x, y, z, x0, y0);
    if (code == kNothing) continue;
    m_events.SetCursorShape(CursorOf(code));
    m_hoveredRoi = (*it)->Id();
    m_events.Repaint();
    if (NewPosition(column, row)) {
      m_events.RoiMouseMove((*it)->Id(), buttons, shift, column, row);
      m_events.MouseMoveUnder(column, row);
    }
    return;
  }
  if (wasHovered) {
    m_events.SetCursorShape(0);
    m_events.Repaint();
  }
  // The containment test comes first, so a point outside the image does not overwrite the last
  // reported position.
  if (view.ImageRect().Contains(x, y) && NewPosition(column, row)) m_events.MouseMove(buttons, shift, column, row);
}

void MouseTracker::Release(Context& context, int32_t x, int32_t y, int button, int shift) {
  if (!context.handleMouse) {
    m_events.MouseUp(button, shift, x, y);
    return;
  }
  if (context.histogram || !HasPicture(context)) return;
  // Comes before the events, so their handlers already see the drag as over. The object under the
  // mouse gets the release, even if another one was grabbed.
  EndDrag(true);
  const PictorView& view = context.view;
  const double z = view.Zoom();
  const int32_t x0 = view.ImageRect().left, y0 = view.ImageRect().top;
  const int32_t column = view.Column(x), row = view.Row(y);
  for (auto it = context.lines.rbegin(); it != context.lines.rend(); ++it) {
    if ((*it)->HitTest(x, y, z, x0, y0) == kNothing) continue;
    m_events.LinePtMouseUp((*it)->Id(), button, shift, column, row);
    return;
  }
  for (auto it = context.regions.rbegin(); it != context.regions.rend(); ++it) {
    if ((*it)->HitTest(x, y, z, x0, y0) == kNothing) continue;
    m_events.RoiMouseUp((*it)->Id(), button, shift, column, row);
    return;
  }
  if (view.ImageRect().Contains(x, y)) m_events.MouseUp(button, shift, column, row);
}
