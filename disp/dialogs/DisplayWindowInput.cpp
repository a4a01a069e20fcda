/*
 * Mouse, wheel, key and menu input is turned into focus, zoom, pan and centring calls on the
 * display. m_command carries the target between events: clicks, the wheel and the context menu set
 * it, and keys and menu commands act on it, so a command applies to the sub-display its menu was
 * opened on. Whatever needs a dialog or closes the window is returned to the caller as a value.
 */
#include "DisplayWindowInput.h"

#include <Qt>

#include "QvDisplayEx.h"

DisplayWindowInput::DisplayWindowInput(QvDisplayEx& display, bool fullScreen)
    : m_display(display), m_fullScreen(fullScreen) {}

bool DisplayWindowInput::SubDisplayAt(int x, int y, uint16_t& sub) const {
  // Points outside the 16-bit range are refused before the casts, which would turn -1 into 65535.
  // On failure `sub` keeps its former value, and callers rely on that.
  if (x < 0 || y < 0 || x > 0xFFFF || y > 0xFFFF) return false;
  uint16_t index = 0;
  if (m_display.GetSubDisplayIndex(static_cast<uint16_t>(x), static_cast<uint16_t>(y), index) != 0) return false;
  // The strips right of the last column and below the last row give an
  // index at or above the count: no sub-display.
  if (index >= m_display.GetSubDisplayCount()) return false;
  sub = index;
  return true;
}

void DisplayWindowInput::LeftDoubleClick(int x, int y) {
  // A double click outside all sub-displays acts on the one used last, as m_command is then
  // unchanged.
  SubDisplayAt(x, y, m_command);
  if (m_display.GetSubDisplayCount() >= 2) {
    // With several sub-displays the double click toggles the focus; with a single one it switches
    // between fit and full resolution, and from a free ratio it goes to fit.
    m_display.FocusOnSubDisplay(m_command, !m_display.IsFocusedOnSubDisplay());
  } else if (m_display.GetSubDisplayInfo(m_command).zoomMode == QvDisplayInfo::ZOOM_FIT) {
    m_display.ZoomFullRes(m_command);
  } else {
    m_display.ZoomFit(m_command);
  }
}

void DisplayWindowInput::LeftPress(int x, int y) {
  if (!SubDisplayAt(x, y, m_command)) return;
  m_dragging = true;
  m_lastX = x;
  m_lastY = y;
}

void DisplayWindowInput::LeftRelease(int x, int y) {
  // A release outside the sub-displays leaves the drag set; the next MouseMove without the button
  // held ends it.
  if (SubDisplayAt(x, y, m_command)) m_dragging = false;
}

void DisplayWindowInput::MouseMove(int x, int y, bool leftHeld) {
  if (m_dragging) {
    if (leftHeld) {
      // The pan is the distance since the previous event, not since the press: from x 100 to 112
      // it is 12. The position is therefore stored after each event, dragging or not.
      m_display.Move(m_command, x - m_lastX, y - m_lastY);
    } else {
      m_dragging = false;
    }
  }
  m_lastX = x;
  m_lastY = y;
  SubDisplayAt(x, y, m_hover);
}

void DisplayWindowInput::Wheel(int x, int y, int delta) {
  if (!SubDisplayAt(x, y, m_command)) return;
  // Only the sign of the delta counts, so one event is one zoom step however large it is.
  if (delta > 0) {
    m_display.ZoomIn(m_command);
  } else {
    m_display.ZoomOut(m_command);
  }
}

DisplayWindowInput::KeyAction DisplayWindowInput::KeyDown(uint32_t key) {
  const uint16_t count = m_display.GetSubDisplayCount();
  switch (key) {
    case VK_ESCAPE:
      return m_fullScreen ? KeyAction::Close : KeyAction::None;
    case VK_PRIOR:
    case VK_NEXT:
      // The count is tested because it is the divisor below. With 4 sub-displays, next from 3
      // gives 0 and previous from 0 gives 3. With a single one the index stays the same, and
      // FocusOnSubDisplay refuses it as no change.
      if (m_display.IsFocusedOnSubDisplay() && count > 0) {
        const uint16_t focused = m_display.GetFocusedSubDisplay();
        const uint16_t next = key == VK_NEXT ? static_cast<uint16_t>((focused + 1) % count)
                                             : static_cast<uint16_t>(focused == 0 ? count - 1 : focused - 1);
        m_display.FocusOnSubDisplay(next, true);
      }
      break;
    case VK_HOME:
      m_display.Center(m_command);
      break;
    case VK_LEFT:
      // The arrow keys pan by 10 screen pixels; under centre lock the display ignores them.
      m_display.Move(m_command, -10, 0);
      break;
    case VK_UP:
      m_display.Move(m_command, 0, -10);
      break;
    case VK_RIGHT:
      m_display.Move(m_command, 10, 0);
      break;
    case VK_DOWN:
      m_display.Move(m_command, 0, 10);
      break;
    // Execute and Insert share their codes with the plus and minus
    // characters, and zoom as well.
    case VK_EXECUTE:
    case VK_ADD:
    case VK_OEM_PLUS:
      m_display.ZoomIn(m_command);
      break;
    case VK_INSERT:
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
      m_display.ZoomOut(m_command);
      break;
    default:
      break;
  }
  return KeyAction::None;
}

bool DisplayWindowInput::ContextMenuAt(int x, int y, bool propertiesOpen, Menu& menu) {
  // Also fixes the target for the command that the user then picks from the menu.
  if (!SubDisplayAt(x, y, m_command)) return false;
  const bool focused = m_display.IsFocusedOnSubDisplay();
  const uint16_t count = m_display.GetSubDisplayCount();
  menu.id = focused ? MENU_FOCUSED : MENU_UNFOCUSED;
  menu.propertiesEnabled = !propertiesOpen;
  menu.focusEnabled = count >= 2;
  bool locked = false;
  m_display.IsCenterLocked(m_command, locked);
  menu.lockChecked = locked;
  // Fitting the window to one image makes sense only while a single sub-display fills it; Command
  // applies the same condition.
  menu.resizeEnabled = focused || count < 2;
  return true;
}

DisplayWindowInput::Dialog DisplayWindowInput::Command(uint32_t id) {
  const uint16_t sub = m_command;
  switch (id) {
    case ID_FOCUS:
      // The count is tested here as well, since the command does not depend on the menu entry
      // having been enabled.
      if (m_display.GetSubDisplayCount() >= 2) m_display.FocusOnSubDisplay(sub, !m_display.IsFocusedOnSubDisplay());
      break;
    case ID_ZOOM_FIT:
      m_display.ZoomFit(sub);
      break;
    case ID_ZOOM_FULL_RESOLUTION:
      m_display.ZoomFullRes(sub);
      break;
    case ID_ZOOM_IN:
      m_display.ZoomIn(sub);
      break;
    case ID_ZOOM_OUT:
      m_display.ZoomOut(sub);
      break;
    case ID_ZOOM_USER:
      return Dialog::ZoomRatio;
    case ID_RECENTER:
      m_display.Center(sub);
      break;
    case ID_LOCK_ON_CENTER: {
      // Starts as false because IsCenterLocked leaves it alone when it fails.
      bool locked = false;
      m_display.IsCenterLocked(sub, locked);
      m_display.CenterLock(sub, !locked);
      break;
    }
    case ID_RESIZE_WINDOW:
      if (m_display.IsFocusedOnSubDisplay() || m_display.GetSubDisplayCount() < 2) {
        const QvDisplayInfo& record = m_display.GetSubDisplayInfo(sub);
        // Uses the size of the last image in its own pixels, whatever the current zoom.
        m_display.Resize(static_cast<uint16_t>(record.imageWidth), static_cast<uint16_t>(record.imageHeight));
      }
      break;
    case ID_BACKGROUND:
      return Dialog::Background;
    case ID_PROPERTIES:
      return Dialog::Properties;
    case ID_CLOSE_PROPERTIES:
      return Dialog::CloseProperties;
    default:
      break;
  }
  return Dialog::None;
}

// Maps Qt keys to the codes KeyDown switches on. A key without a use here gives 0, which falls to
// KeyDown's default and does nothing.
uint32_t DisplayWindowInput::VirtualKeyOf(int qtKey, bool keypad) {
  switch (qtKey) {
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Execute:
      return VK_EXECUTE;
    case Qt::Key_Insert:
      return VK_INSERT;
    // The main keyboard's plus key is the one of "=" and "+".
    case Qt::Key_Plus:
      // Qt reports the same key value for both plus keys, so the keypad flag has to tell them
      // apart; minus is treated likewise.
      return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Equal:
      return VK_OEM_PLUS;
    case Qt::Key_Minus:
      return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    default:
      return 0;
  }
}
