#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ControlKind.h"

// The controls of a form without widgets, as its code sees them: one entry
// per control (members of a control array by name and Index), with the
// properties the code sets and reads, in twips. Setting a value from code
// runs the control's handler as the platform's controls do: a check box's
// Click when its value changes, an option button's Click when it becomes
// the selected one of its container (the others of the container are
// deselected), a text box's Change when its text changes, a slider's Change
// when its value changes. Each property change is marked until the window
// has shown it, so that the window writes only what the code changed and
// leaves what other code set on the widgets. User-interface thread only.
class SetupControls {
 public:
  using Kind = qv::ui::ControlKind;
  // The properties the window shows, one bit each.
  enum Property : uint32_t {
    P_CAPTION = 1u << 0,
    P_VALUE = 1u << 1,
    P_RANGE = 1u << 2,  // Min, Max, SmallChange, LargeChange
    P_VISIBLE = 1u << 3,
    P_ENABLED = 1u << 4,
    P_GEOMETRY = 1u << 5,
    P_HELP = 1u << 6,  // HelpContextID
    P_COLOURS = 1u << 7,
    P_BORDER = 1u << 8,
    P_MOUSE_POINTER = 1u << 9,
    P_TAG = 1u << 10,
    P_TOOLTIP = 1u << 11,
    P_WHATS_THIS = 1u << 12,  // WhatsThisHelpID
    P_ALL = (1u << 13) - 1,
  };

  struct Control {
    std::string name;
    int index = -1;  // -1: not an array member
    Kind kind = Kind::Label;
    std::string parent;  // the container's key, empty for the form
    std::string caption;  // caption, or a text box's text
    int32_t value = 0;    // check box 0/1, option 1 selected, slider value
    int32_t min = 0, max = 10, smallChange = 1, largeChange = 1;
    bool visible = true, enabled = true;
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t helpContextId = 0, whatsThisHelpId = 0;
    uint32_t foreColor = 0x80000012, backColor = 0x8000000F, borderColor = 0;
    int16_t borderStyle = 1;
    int16_t mousePointer = 0;
    std::string tag;
    std::string toolTip;
    std::vector<std::string> items;  // a combo box's list
    int32_t listIndex = -1;
    std::string picture;  // the image whose picture an image or picture box shows
    // A text box's selection the code set (shown at the next showing, then
    // selStart is -1 again); a slider's selection, shown while selLength > 0.
    int32_t selStart = -1, selLength = 0;
    int32_t interval = 0;  // a timer's, ms
    bool checked = false;  // a menu item's check mark (a check box's is its value)
    uint32_t dirty = P_ALL & ~P_TOOLTIP;
    int32_t Bottom() const { return top + height; }
  };
  using Handler = std::function<void(int index)>;
  // A key typed into a text box: the key to let through (0 swallows it).
  using KeyHandler = std::function<int16_t(int index, int16_t keyAscii)>;
  // A key pressed on a slider: the platform's key code and shift state.
  using KeyDownHandler = std::function<void(int index, int16_t keyCode, int16_t shift)>;
  // A mouse event on a picture box: down, move or up, the buttons (1 left),
  // the shift state and the position in the control's own pixels.
  enum class MouseEvent { Down, Move, Up };
  using MouseHandler =
      std::function<void(int index, MouseEvent event, int16_t button, int16_t shift, double x, double y)>;

  // "name" or "name(i)".
  static std::string Key(const std::string& name, int index = -1);

  void Add(const std::string& name, int index, Kind kind, const std::string& parent, int32_t left, int32_t top,
           int32_t width, int32_t height, const std::string& caption = {});
  bool Has(const std::string& name, int index = -1) const;
  // The control; a missing one is a fault of the code (std::out_of_range).
  const Control& operator()(const std::string& name, int index = -1) const;
  const std::vector<std::string>& Keys() const { return m_order; }
  const Control& ByKey(const std::string& key) const { return m_controls.at(key); }
  // The control of that key for code that writes its fields itself (no
  // handler runs): every property is marked to be shown anew. A missing one
  // is a fault of the code (std::out_of_range).
  Control& Mutable(const std::string& key);

  // Handlers: Click (check boxes, options, buttons) and Change (text boxes,
  // sliders) run when the value or text changes, from code or the user.
  void OnClick(const std::string& name, Handler handler) { m_click[name] = std::move(handler); }
  void OnChange(const std::string& name, Handler handler) { m_change[name] = std::move(handler); }
  void OnLostFocus(const std::string& name, Handler handler) { m_lostFocus[name] = std::move(handler); }
  void OnKeyPress(const std::string& name, KeyHandler handler) { m_keyPress[name] = std::move(handler); }
  void OnKeyDown(const std::string& name, KeyDownHandler handler) { m_keyDown[name] = std::move(handler); }
  void OnMouse(const std::string& name, MouseHandler handler) { m_mouse[name] = std::move(handler); }
  // The operator's keys and focus; KeyPress returns the key let through.
  int16_t KeyPress(const std::string& name, int index, int16_t keyAscii);
  void KeyDown(const std::string& name, int index, int16_t keyCode, int16_t shift);
  void LostFocus(const std::string& name, int index = -1);
  void Mouse(const std::string& name, int index, MouseEvent event, int16_t button, int16_t shift, double x, double y);
  bool HasMouseHandler(const std::string& name) const { return m_mouse.count(name) != 0; }

  // Values: a check box or slider value, a text box's text, an option
  // selected; each runs the handler as said above. A slider value is
  // limited to its range.
  void SetValue(const std::string& name, int index, int32_t value);
  void SetValue(const std::string& name, int32_t value) { SetValue(name, -1, value); }
  int32_t Value(const std::string& name, int index = -1) const { return (*this)(name, index).value; }
  void Select(const std::string& name, int index);  // an option button
  void SetText(const std::string& name, int index, const std::string& text);
  void SetText(const std::string& name, const std::string& text) { SetText(name, -1, text); }
  const std::string& Text(const std::string& name, int index = -1) const { return (*this)(name, index).caption; }
  // A button's press (the operator's only).
  void Press(const std::string& name, int index = -1);

  // Properties that run no handler. A new range limits the value without a
  // Change (as the platform slider does).
  void SetCaption(const std::string& name, int index, const std::string& caption);
  void SetCaption(const std::string& name, const std::string& caption) { SetCaption(name, -1, caption); }
  void SetVisible(const std::string& name, int index, bool visible);
  void SetVisible(const std::string& name, bool visible) { SetVisible(name, -1, visible); }
  void SetEnabled(const std::string& name, int index, bool enabled);
  void SetEnabled(const std::string& name, bool enabled) { SetEnabled(name, -1, enabled); }
  void SetRange(const std::string& name, int index, std::optional<int32_t> min, std::optional<int32_t> max,
                std::optional<int32_t> smallChange = std::nullopt, std::optional<int32_t> largeChange = std::nullopt);
  void SetLeft(const std::string& name, int index, int32_t twips);
  void SetTop(const std::string& name, int index, int32_t twips);
  void SetWidth(const std::string& name, int index, int32_t twips);
  void SetHeight(const std::string& name, int index, int32_t twips);
  void SetHelp(const std::string& name, int index, std::optional<int32_t> helpContextId,
               std::optional<int32_t> whatsThisHelpId);
  void SetForeColor(const std::string& name, int index, uint32_t colour);
  void SetBackColor(const std::string& name, int index, uint32_t colour);
  void SetBorderColor(const std::string& name, int index, uint32_t colour);
  void SetBorderStyle(const std::string& name, int index, int16_t style);
  void SetMousePointer(const std::string& name, int index, int16_t pointer);
  void SetTag(const std::string& name, int index, const std::string& tag);
  void SetToolTip(const std::string& name, int index, const std::string& text);

  // The window has shown every marked property.
  void ClearDirty();

 private:
  Control& At(const std::string& name, int index);
  void Run(std::map<std::string, Handler>& handlers, const Control& control);

  std::map<std::string, Control> m_controls;
  std::vector<std::string> m_order;
  std::map<std::string, Handler> m_click;
  std::map<std::string, Handler> m_change;
  std::map<std::string, Handler> m_lostFocus;
  std::map<std::string, KeyHandler> m_keyPress;
  std::map<std::string, KeyDownHandler> m_keyDown;
  std::map<std::string, MouseHandler> m_mouse;
};

#include "misc/CorrectSlider.h"

// A slider of SetupControls as the key correction sees it; setting its value
// runs its Change handler.
class SetupSlider : public SliderControl {
 public:
  SetupSlider(SetupControls& controls, std::string name, int index = -1)
      : m_controls(controls), m_name(std::move(name)), m_index(index) {}
  int32_t Value() const override { return m_controls(m_name, m_index).value; }
  void SetValue(int32_t value) override { m_controls.SetValue(m_name, m_index, value); }
  int32_t Min() const override { return m_controls(m_name, m_index).min; }
  int32_t Max() const override { return m_controls(m_name, m_index).max; }
  int32_t SmallChange() const override { return m_controls(m_name, m_index).smallChange; }
  int32_t LargeChange() const override { return m_controls(m_name, m_index).largeChange; }

 private:
  SetupControls& m_controls;
  std::string m_name;
  int m_index;
};
