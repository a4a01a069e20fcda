#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

// The log window frmLog without its widgets: the caption, the lines of its
// list lstLog, the selected line and the handlers of the list's keys. The
// log appends to it while the window is loaded; a view (LogWindowView)
// mirrors it through the listener. Used on the user-interface thread only.
class LogWindow {
 public:
  // Lines kept: adding to a list of more than this many drops the oldest.
  static constexpr size_t MAX_LINES = 25000;
  static constexpr int KEY_CTRL_C = 3;
  static constexpr int KEY_CTRL_X = 24;
  static constexpr int KEY_CTRL_Y = 25;

  // What a view must redo after a change.
  struct Listener {
    std::function<void()> added;                  // one line at the end
    std::function<void()> removedFirst;           // the oldest line
    std::function<void(size_t index)> removedAt;  // one line
    std::function<void()> cleared;
    std::function<void(int index)> selected;  // -1: none
    std::function<void(const std::string&)> captionChanged;
  };

  void SetListener(Listener listener) { m_listener = std::move(listener); }
  void SetClipboard(std::function<void(const std::string&)> setText) { m_setClipboard = std::move(setText); }

  // Form_Load: caption from the main title, loaded flag set.
  void Form_Load();
  // Form_Unload: the lines go with the window.
  void Form_Unload();

  // The log's step: drop the oldest line above the limit, add, select it.
  void AddLine(const std::string& line);

  void lstLog_Click() {}
  void lstLog_DblClick();
  void lstLog_KeyPress(int keyAscii);

  // ListIndex of lstLog; setting it selects a line (-1: none).
  int ListIndex() const { return m_listIndex; }
  void SetListIndex(int index);

  const std::deque<std::string>& Lines() const { return m_lines; }
  const std::string& Caption() const { return m_caption; }

 private:
  std::deque<std::string> m_lines;
  int m_listIndex = -1;
  std::string m_caption;
  Listener m_listener;
  std::function<void(const std::string&)> m_setClipboard;
};
