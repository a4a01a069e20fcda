/*
 * Keeps a form's controls as plain records in a map by key, and runs the form's handlers when
 * values change. Setters find the record through At, store the new state, mark its dirty bit and,
 * for values and texts, run the handler last, so that a handler already reads the new state. The
 * window's events come in through Press, KeyPress, KeyDown, Mouse and LostFocus, which leave the
 * record itself alone. Marks gather until ClearDirty.
 */
#include "SetupControls.h"

#include <algorithm>
#include <stdexcept>

// A negative index leaves the name as it is: ("opt", -1) gives "opt" and ("opt", 2) gives
// "opt(2)". A finished key can therefore be passed as a name with index -1.
std::string SetupControls::Key(const std::string& name, int index) {
  return index < 0 ? name : name + "(" + std::to_string(index) + ")";
}

void SetupControls::Add(const std::string& name, int index, Kind kind, const std::string& parent, int32_t left,
                        int32_t top, int32_t width, int32_t height, const std::string& caption) {
  Control c;
  c.name = name;
  c.index = index;
  c.kind = kind;
  c.parent = parent;
  c.left = left, c.top = top, c.width = width, c.height = height;
  c.caption = caption;
  const std::string key = Key(name, index);
  // A key added twice keeps its first control, and m_order lists it once.
  if (m_controls.emplace(key, c).second) m_order.push_back(key);
}

bool SetupControls::Has(const std::string& name, int index) const { return m_controls.count(Key(name, index)) != 0; }

const SetupControls::Control& SetupControls::operator()(const std::string& name, int index) const {
  auto it = m_controls.find(Key(name, index));
  if (it == m_controls.end()) throw std::out_of_range("no control " + Key(name, index));
  return it->second;
}

SetupControls::Control& SetupControls::Mutable(const std::string& key) {
  // The key already holds any index, so -1 passes it through Key unchanged.
  Control& c = At(key, -1);
  c.dirty = P_ALL;
  return c;
}

SetupControls::Control& SetupControls::At(const std::string& name, int index) {
  auto it = m_controls.find(Key(name, index));
  if (it == m_controls.end()) throw std::out_of_range("no control " + Key(name, index));
  return it->second;
}

// Handlers are stored by bare name, so the members of a control array share one and tell
// themselves apart by the index passed. A missing or empty handler is skipped.
void SetupControls::Run(std::map<std::string, Handler>& handlers, const Control& control) {
  auto it = handlers.find(control.name);
  if (it != handlers.end() && it->second) {
    // A copy: the handler may replace itself.
    Handler handler = it->second;
    handler(control.index);
  }
}

void SetupControls::SetValue(const std::string& name, int index, int32_t value) {
  Control& c = At(name, index);
  if (c.kind == Kind::Option) {
    if (value != 0) {
      // Selecting has to deselect the rest of the container, which Select does before it runs
      // Click. Setting 0 just clears this option and runs nothing.
      Select(name, index);
    } else if (c.value != 0) {
      c.value = 0;
      c.dirty |= P_VALUE;
    }
    return;
  }
  if (c.kind == Kind::Slider || c.kind == Kind::ProgressBar)
    value = std::clamp(value, std::min(c.min, c.max), std::max(c.min, c.max));
  // Compared after the clamp: with a range of 0 to 10 and the value at 10, setting 15 becomes 10
  // and runs no Change. This also ends the recursion when a handler sets the same value again.
  if (c.value == value) return;
  c.value = value;
  c.dirty |= P_VALUE;
  if (c.kind == Kind::CheckBox) Run(m_click, c);
  if (c.kind == Kind::Slider) Run(m_change, c);
}

// Makes the option the one selected in its container and runs its Click; if it is selected
// already, nothing happens.
void SetupControls::Select(const std::string& name, int index) {
  Control& c = At(name, index);
  if (c.value != 0) return;
  for (auto& [key, other] : m_controls) {
    // The group is formed by the parent key, not by the name, so options of different names in one
    // frame exclude each other. The ones deselected run no Click.
    if (other.kind == Kind::Option && other.parent == c.parent && other.value != 0) {
      other.value = 0;
      other.dirty |= P_VALUE;
    }
  }
  c.value = 1;
  c.dirty |= P_VALUE;
  Run(m_click, c);
}

void SetupControls::SetText(const std::string& name, int index, const std::string& text) {
  Control& c = At(name, index);
  // An equal text is no change, so a handler that writes the same text back does not call itself
  // again.
  if (c.caption == text) return;
  c.caption = text;
  c.dirty |= P_CAPTION;
  if (c.kind == Kind::TextBox) Run(m_change, c);
}

// Runs Click without touching the value and without looking at enabled or visible.
void SetupControls::Press(const std::string& name, int index) { Run(m_click, At(name, index)); }

int16_t SetupControls::KeyPress(const std::string& name, int index, int16_t keyAscii) {
  // Called for its check alone: an unknown control throws even when no handler is set.
  At(name, index);
  auto it = m_keyPress.find(name);
  // Without a handler the key goes through as typed.
  if (it == m_keyPress.end() || !it->second) return keyAscii;
  KeyHandler handler = it->second;
  return handler(index, keyAscii);
}

void SetupControls::KeyDown(const std::string& name, int index, int16_t keyCode, int16_t shift) {
  At(name, index);
  auto it = m_keyDown.find(name);
  if (it == m_keyDown.end() || !it->second) return;
  KeyDownHandler handler = it->second;
  handler(index, keyCode, shift);
}

void SetupControls::Mouse(const std::string& name, int index, MouseEvent event, int16_t button, int16_t shift,
                          double x, double y) {
  At(name, index);
  auto it = m_mouse.find(name);
  if (it == m_mouse.end() || !it->second) return;
  MouseHandler handler = it->second;
  handler(index, event, button, shift, x, y);
}

void SetupControls::LostFocus(const std::string& name, int index) { Run(m_lostFocus, At(name, index)); }

void SetupControls::SetCaption(const std::string& name, int index, const std::string& caption) {
  Control& c = At(name, index);
  // A text box keeps its text in caption, so this counts as an edit and runs Change when the text
  // differs.
  if (c.kind == Kind::TextBox) return SetText(name, index, caption);
  c.caption = caption;
  c.dirty |= P_CAPTION;
}

// Like the plain setters below, this marks the property even when the value is the same, so the
// window writes it again.
void SetupControls::SetVisible(const std::string& name, int index, bool visible) {
  Control& c = At(name, index);
  c.visible = visible;
  c.dirty |= P_VISIBLE;
}

void SetupControls::SetEnabled(const std::string& name, int index, bool enabled) {
  Control& c = At(name, index);
  c.enabled = enabled;
  c.dirty |= P_ENABLED;
}

void SetupControls::SetRange(const std::string& name, int index, std::optional<int32_t> min,
                             std::optional<int32_t> max, std::optional<int32_t> smallChange,
                             std::optional<int32_t> largeChange) {
  Control& c = At(name, index);
  if (min) c.min = *min;
  if (max) c.max = *max;
  if (smallChange) c.smallChange = *smallChange;
  if (largeChange) c.largeChange = *largeChange;
  // Limits the value to the new range whichever end is larger: a value of 8 with Max lowered to 5
  // becomes 5. It is stored directly and not through SetValue, which would run a slider's Change.
  const int32_t limited = std::clamp(c.value, std::min(c.min, c.max), std::max(c.min, c.max));
  if (limited != c.value) {
    c.value = limited;
    c.dirty |= P_VALUE;
  }
  c.dirty |= P_RANGE;
}

void SetupControls::SetLeft(const std::string& name, int index, int32_t twips) {
  Control& c = At(name, index);
  c.left = twips;
  c.dirty |= P_GEOMETRY;
}

void SetupControls::SetTop(const std::string& name, int index, int32_t twips) {
  Control& c = At(name, index);
  c.top = twips;
  c.dirty |= P_GEOMETRY;
}

void SetupControls::SetWidth(const std::string& name, int index, int32_t twips) {
  Control& c = At(name, index);
  c.width = twips;
  c.dirty |= P_GEOMETRY;
}

void SetupControls::SetHeight(const std::string& name, int index, int32_t twips) {
  Control& c = At(name, index);
  c.height = twips;
  c.dirty |= P_GEOMETRY;
}

void SetupControls::SetHelp(const std::string& name, int index, std::optional<int32_t> helpContextId,
                            std::optional<int32_t> whatsThisHelpId) {
  Control& c = At(name, index);
  // Each id has its own mark, so giving one leaves the other unmarked.
  if (helpContextId) {
    c.helpContextId = *helpContextId;
    c.dirty |= P_HELP;
  }
  if (whatsThisHelpId) {
    c.whatsThisHelpId = *whatsThisHelpId;
    c.dirty |= P_WHATS_THIS;
  }
}

void SetupControls::SetForeColor(const std::string& name, int index, uint32_t colour) {
  Control& c = At(name, index);
  c.foreColor = colour;
  c.dirty |= P_COLOURS;
}

void SetupControls::SetBackColor(const std::string& name, int index, uint32_t colour) {
  Control& c = At(name, index);
  c.backColor = colour;
  c.dirty |= P_COLOURS;
}

void SetupControls::SetBorderColor(const std::string& name, int index, uint32_t colour) {
  Control& c = At(name, index);
  c.borderColor = colour;
  c.dirty |= P_COLOURS;
}

void SetupControls::SetBorderStyle(const std::string& name, int index, int16_t style) {
  Control& c = At(name, index);
  c.borderStyle = style;
  c.dirty |= P_BORDER;
}

void SetupControls::SetMousePointer(const std::string& name, int index, int16_t pointer) {
  Control& c = At(name, index);
  c.mousePointer = pointer;
  c.dirty |= P_MOUSE_POINTER;
}

void SetupControls::SetTag(const std::string& name, int index, const std::string& tag) {
  Control& c = At(name, index);
  c.tag = tag;
  c.dirty |= P_TAG;
}

// Drops the marks of every control at once, so call it after the window has shown them all; a mark
// not yet shown would be lost.
void SetupControls::ClearDirty() {
  for (auto& [key, c] : m_controls) c.dirty = 0;
}

void SetupControls::SetToolTip(const std::string& name, int index, const std::string& text) {
  Control& c = At(name, index);
  c.toolTip = text;
  c.dirty |= P_TOOLTIP;
}
