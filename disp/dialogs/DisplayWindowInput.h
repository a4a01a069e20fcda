#pragma once

// The display window's input rules, without widgets: which sub-display the
// pointer is over, the command and hover sub-displays, double clicks, drags,
// the wheel, the keys by their virtual-key codes, the context menu's states
// and the menu commands that need no dialog. QvWindow feeds it the events in
// client coordinates and runs the dialogs it asks for. GUI thread only.

#include <cstdint>

class QvDisplayEx;

class DisplayWindowInput {
 public:
  // Context menus and their commands.
  static constexpr uint32_t MENU_UNFOCUSED = 122;
  static constexpr uint32_t MENU_FOCUSED = 123;
  static constexpr uint32_t ID_PROPERTIES = 40001;
  static constexpr uint32_t ID_ZOOM_FIT = 40002;
  static constexpr uint32_t ID_ZOOM_FULL_RESOLUTION = 40003;
  static constexpr uint32_t ID_ZOOM_IN = 40004;
  static constexpr uint32_t ID_ZOOM_OUT = 40005;
  static constexpr uint32_t ID_ZOOM_USER = 40006;
  static constexpr uint32_t ID_FOCUS = 40007;
  static constexpr uint32_t ID_RECENTER = 40009;
  static constexpr uint32_t ID_LOCK_ON_CENTER = 40010;
  static constexpr uint32_t ID_BACKGROUND = 40011;
  static constexpr uint32_t ID_RESIZE_WINDOW = 40012;
  static constexpr uint32_t ID_CLOSE_PROPERTIES = 32769;

  // Virtual-key codes of the keys the window acts on.
  static constexpr uint32_t VK_ESCAPE = 27;
  static constexpr uint32_t VK_PRIOR = 33;
  static constexpr uint32_t VK_NEXT = 34;
  static constexpr uint32_t VK_HOME = 36;
  static constexpr uint32_t VK_LEFT = 37;
  static constexpr uint32_t VK_UP = 38;
  static constexpr uint32_t VK_RIGHT = 39;
  static constexpr uint32_t VK_DOWN = 40;
  static constexpr uint32_t VK_EXECUTE = 43;
  static constexpr uint32_t VK_INSERT = 45;
  static constexpr uint32_t VK_ADD = 107;
  static constexpr uint32_t VK_SUBTRACT = 109;
  static constexpr uint32_t VK_OEM_PLUS = 187;
  static constexpr uint32_t VK_OEM_MINUS = 189;

  // The context menu to show: which one, and its items' states.
  struct Menu {
    uint32_t id = MENU_UNFOCUSED;
    bool propertiesEnabled = true;  // 40001
    bool focusEnabled = true;       // 40007
    bool lockChecked = false;       // 40010
    bool resizeEnabled = true;      // 40012
  };
  // What a command leaves to the window.
  enum class Dialog { None, ZoomRatio, Background, Properties, CloseProperties };
  // What a key leaves to the window.
  enum class KeyAction { None, Close };

  DisplayWindowInput(QvDisplayEx& display, bool fullScreen);

  uint16_t CommandSubDisplay() const { return m_command; }
  uint16_t HoverSubDisplay() const { return m_hover; }
  // The hover field, which the properties dialog reads at every refresh.
  const uint16_t* HoverField() const { return &m_hover; }
  bool IsDragging() const { return m_dragging; }

  // The sub-display under a point of the client area: false when there is
  // none (off the area, or in a strip that belongs to no sub-display).
  bool SubDisplayAt(int x, int y, uint16_t& sub) const;

  void LeftDoubleClick(int x, int y);
  void LeftPress(int x, int y);
  void LeftRelease(int x, int y);
  void MouseMove(int x, int y, bool leftHeld);
  void Wheel(int x, int y, int delta);
  KeyAction KeyDown(uint32_t virtualKey);
  // The menu for a right click at (x, y): false (no menu) when the point lies
  // on no sub-display; else it becomes the command sub-display.
  bool ContextMenuAt(int x, int y, bool propertiesOpen, Menu& menu);
  // Runs a menu command on the command sub-display.
  Dialog Command(uint32_t id);

  // The virtual-key code of a Qt key (Qt::Key value; `keypad` when it came
  // from the numeric keypad); 0 for the keys the window does not act on.
  static uint32_t VirtualKeyOf(int qtKey, bool keypad);

 private:
  QvDisplayEx& m_display;
  bool m_fullScreen;
  uint16_t m_command = 0;
  uint16_t m_hover = 0;
  bool m_dragging = false;
  int m_lastX = 0;
  int m_lastY = 0;
};
