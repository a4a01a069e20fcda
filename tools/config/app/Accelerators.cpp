/*
 * Maps Ctrl key presses to command ids by searching a fixed table.
 */
#include "Accelerators.h"

#include "CommandIds.h"

namespace tavrel {

namespace {

struct Entry {
  int key;
  int command;
};

constexpr Entry kTable128[] = {
    {Qt::Key_N, ID_FILE_NEW},
    {Qt::Key_O, ID_FILE_OPEN},
    {Qt::Key_S, ID_FILE_SAVE},
    {Qt::Key_V, ID_FILE_SAVE_AS},
};

}  // namespace

std::optional<int> AcceleratorTable::Translate(int key, Qt::KeyboardModifiers modifiers) const {
  // Other modifier bits, such as the keypad's, are dropped first so they cannot spoil the match;
  // Ctrl+Shift+S still gives no command.
  const Qt::KeyboardModifiers held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (held != Qt::ControlModifier) return std::nullopt;
  for (const Entry& entry : kTable128) {
    if (entry.key == key) return entry.command;
  }
  return std::nullopt;
}

const AcceleratorTable& AcceleratorTable::Table128() {
  static const AcceleratorTable table;
  return table;
}

}  // namespace tavrel
