/*
 * Translates Qt key, modifier and mouse button values into Windows-style numeric codes. Key codes
 * come from arithmetic for digits, letters and function keys, and from two tables for the rest.
 * KeyAscii is separate: it yields the character a key press types, not the key's code. In both, 0
 * means there is nothing to report.
 */
#include "VirtualKeys.h"

#include <QKeyEvent>

namespace qv::ui {

namespace {

struct KeyPair {
  int qt;
  int16_t code;
};

constexpr KeyPair KEYS[] = {
    {Qt::Key_Backspace, vk::BACK}, {Qt::Key_Tab, vk::TAB},        {Qt::Key_Backtab, vk::TAB},
    {Qt::Key_Return, vk::RETURN},  {Qt::Key_Enter, vk::RETURN},   {Qt::Key_Shift, vk::SHIFT},
    {Qt::Key_Control, vk::CONTROL}, {Qt::Key_Alt, vk::MENU},      {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},        {Qt::Key_Escape, vk::ESCAPE},  {Qt::Key_Space, vk::SPACE},
    {Qt::Key_PageUp, vk::PRIOR},   {Qt::Key_PageDown, vk::NEXT},  {Qt::Key_End, vk::END},
    {Qt::Key_Home, vk::HOME},      {Qt::Key_Left, vk::LEFT},      {Qt::Key_Up, vk::UP},
    {Qt::Key_Right, vk::RIGHT},    {Qt::Key_Down, vk::DOWN},      {Qt::Key_Print, 44},
    {Qt::Key_Insert, vk::INSERT},  {Qt::Key_Delete, vk::DELETE_KEY}, {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},     {Qt::Key_Semicolon, 186},      {Qt::Key_Equal, 187},
    {Qt::Key_Comma, 188},          {Qt::Key_Minus, 189},          {Qt::Key_Period, 190},
    {Qt::Key_Slash, 191},          {Qt::Key_QuoteLeft, 192},      {Qt::Key_BracketLeft, 219},
    {Qt::Key_Backslash, 220},      {Qt::Key_BracketRight, 221},   {Qt::Key_Apostrophe, 222},
};

// Searched before KEYS, because minus, period and slash stand in both tables: minus gives 109 on
// the keypad but 189 elsewhere.
constexpr KeyPair KEYPAD[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107}, {Qt::Key_Minus, 109}, {Qt::Key_Period, 110}, {Qt::Key_Slash, 111},
};

}  // namespace

int16_t VirtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers) {
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  // Relies on Qt numbering these keys consecutively: Key_7 gives 48 + 7 = 55, or 96 + 7 = 103 on
  // the keypad.
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
    return static_cast<int16_t>((keypad ? 96 : 48) + (qtKey - Qt::Key_0));
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<int16_t>(65 + (qtKey - Qt::Key_A));
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return static_cast<int16_t>(vk::F1 + (qtKey - Qt::Key_F1));
  // A keypad key absent from this table falls through to KEYS, so the keypad's Enter still gives
  // RETURN.
  if (keypad) {
    for (const KeyPair& pair : KEYPAD)
      if (pair.qt == qtKey) return pair.code;
  }
  for (const KeyPair& pair : KEYS)
    if (pair.qt == qtKey) return pair.code;
  return 0;
}

int16_t VirtualKeyCode(const QKeyEvent& event) { return VirtualKeyCode(event.key(), event.modifiers()); }

// The bits add up: Shift with Alt gives 1 + 4 = 5.
int16_t ShiftState(Qt::KeyboardModifiers modifiers) {
  int16_t state = 0;
  if (modifiers.testFlag(Qt::ShiftModifier)) state |= 1;
  if (modifiers.testFlag(Qt::ControlModifier)) state |= 2;
  if (modifiers.testFlag(Qt::AltModifier)) state |= 4;
  return state;
}

int16_t MouseButtonCode(Qt::MouseButtons buttons) {
  int16_t code = 0;
  if (buttons.testFlag(Qt::LeftButton)) code |= 1;
  if (buttons.testFlag(Qt::RightButton)) code |= 2;
  if (buttons.testFlag(Qt::MiddleButton)) code |= 4;
  return code;
}

int16_t KeyAscii(const QKeyEvent& key) {
  // Tab moves the focus on to the next control; it never reaches a box.
  if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) return 0;
  // Answered from the key itself, before the text is looked at, so the result doesn't depend on
  // what text the event carries.
  if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) return 13;
  if (key.key() == Qt::Key_Backspace) return 8;
  if (key.text().isEmpty()) return 0;
  // A chord with Ctrl (not AltGr, which some layouts give as Ctrl+Alt) puts
  // no character into the box, whatever text the key carries.
  const Qt::KeyboardModifiers held = key.modifiers();
  // Ctrl+C therefore gives 0, while Ctrl+Alt goes on to the character in the text.
  if (held.testFlag(Qt::ControlModifier) && !held.testFlag(Qt::AltModifier)) return 0;
  const char16_t first = key.text().at(0).unicode();
  // Must precede the control character test below, which would turn Escape into 0.
  if (first == 27) return 27;
  // The editing keys arrive as control characters; the box acts on them.
  if (first < 32 || first == 127) return 0;
  // Only characters up to 255 are passed on: é (U+00E9) gives 233, while € (U+20AC) gives 0.
  if (first < 256) return static_cast<int16_t>(first);
  return 0;
}

}  // namespace qv::ui
