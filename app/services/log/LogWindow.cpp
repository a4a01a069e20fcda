/*
 * Holds the log lines and the selected row as plain data and tells a view about changes through
 * optional callbacks. Lines and index change before the matching callback runs, so the view can
 * read the new state back. A new line also takes the selection, which keeps the newest one in
 * sight.
 */
#include "LogWindow.h"

#include "AppState.h"

void LogWindow::Form_Load() {
  m_caption = App().gstrMainTitle + " Show Logs";
  if (m_listener.captionChanged) m_listener.captionChanged(m_caption);
  App().gbolLogFormLoaded = true;
}

void LogWindow::Form_Unload() {
  App().gbolLogFormLoaded = false;
  m_lines.clear();
  m_listIndex = -1;
  if (m_listener.cleared) m_listener.cleared();
}

void LogWindow::AddLine(const std::string& line) {
  // The test comes before the add, so a full list settles at 25001 lines: 25000 grow to 25001, and
  // from then on one is dropped per add.
  if (m_lines.size() > MAX_LINES) {
    m_lines.pop_front();
    if (m_listIndex >= 0) --m_listIndex;
    if (m_listener.removedFirst) m_listener.removedFirst();
  }
  m_lines.push_back(line);
  if (m_listener.added) m_listener.added();
  SetListIndex(static_cast<int>(m_lines.size()) - 1);
}

void LogWindow::SetListIndex(int index) {
  if (index < -1 || index >= static_cast<int>(m_lines.size())) return;
  m_listIndex = index;
  if (m_listener.selected) m_listener.selected(index);
}

void LogWindow::lstLog_DblClick() {
  if (m_listIndex < 0 || !m_setClipboard) return;
  m_setClipboard(m_lines[m_listIndex]);
}

void LogWindow::lstLog_KeyPress(int keyAscii) {
  if (m_listIndex < 0) return;
  switch (keyAscii) {
    case KEY_CTRL_C:
      if (m_setClipboard) m_setClipboard(m_lines[m_listIndex]);
      break;
    case KEY_CTRL_X: {
      if (m_setClipboard) m_setClipboard(m_lines[m_listIndex]);
      // The row is kept aside because m_listIndex is already -1 when the view is told which line
      // went.
      size_t index = static_cast<size_t>(m_listIndex);
      m_lines.erase(m_lines.begin() + m_listIndex);
      // The list selects no line after a removal.
      m_listIndex = -1;
      if (m_listener.removedAt) m_listener.removedAt(index);
      if (m_listener.selected) m_listener.selected(-1);
      break;
    }
    case KEY_CTRL_Y:
      m_lines.clear();
      m_listIndex = -1;
      if (m_listener.cleared) m_listener.cleared();
      break;
    default:
      break;
  }
}
