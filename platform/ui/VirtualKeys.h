#pragma once

// The platform's key and mouse codes that the forms' event handlers take:
// virtual-key codes (13 Enter, 27 Esc, 33 PageUp ... 40 Down, 65 'A', 112 F1,
// ...), the shift state (1 Shift, 2 Ctrl, 4 Alt) and the mouse buttons (1 left,
// 2 right, 4 middle), worked out from Qt's key events. Plain functions.

#include <Qt>
#include <cstdint>

#include "QvExport.h"

class QKeyEvent;

namespace qv::ui {

namespace vk {
constexpr int16_t BACK = 8;
constexpr int16_t TAB = 9;
constexpr int16_t RETURN = 13;
constexpr int16_t SHIFT = 16;
constexpr int16_t CONTROL = 17;
constexpr int16_t MENU = 18;
constexpr int16_t ESCAPE = 27;
constexpr int16_t SPACE = 32;
constexpr int16_t PRIOR = 33;  // PageUp
constexpr int16_t NEXT = 34;   // PageDown
constexpr int16_t END = 35;
constexpr int16_t HOME = 36;
constexpr int16_t LEFT = 37;
constexpr int16_t UP = 38;
constexpr int16_t RIGHT = 39;
constexpr int16_t DOWN = 40;
constexpr int16_t INSERT = 45;
constexpr int16_t DELETE_KEY = 46;
constexpr int16_t F1 = 112;
}  // namespace vk

// The virtual-key code of a Qt key (keypad keys with the keypad modifier get
// the keypad codes); 0 for keys the platform had no code for.
QV_EXPORT int16_t VirtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
QV_EXPORT int16_t VirtualKeyCode(const QKeyEvent& event);

// 1 Shift, 2 Ctrl, 4 Alt, added up.
QV_EXPORT int16_t ShiftState(Qt::KeyboardModifiers modifiers);

// 1 left, 2 right, 4 middle, added up.
QV_EXPORT int16_t MouseButtonCode(Qt::MouseButtons buttons);

// The character code a key press gives a text box's KeyPress handler:
// 13 for Return or Enter, 8 for Backspace, 27 for Esc, else the key's first
// character below 256; 0 for keys without one, for Tab and Shift+Tab, which
// move the focus, and for the other control characters: the editing keys
// (Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z, ...) put no character into the
// box, so that no key filter, which judges the characters a box gets,
// swallows them.
QV_EXPORT int16_t KeyAscii(const QKeyEvent& key);

}  // namespace qv::ui
