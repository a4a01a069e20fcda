#pragma once

// Accelerator table 128: Ctrl+N, Ctrl+O, Ctrl+S and Ctrl+V and their
// commands. A key matches only with Ctrl alone held (Shift and Alt up), as
// the system's accelerator tables match their modifiers. Plain data; any
// thread.

#include <Qt>
#include <optional>

namespace tavrel {

class AcceleratorTable {
 public:
  // The command of a key press, or none.
  std::optional<int> Translate(int key, Qt::KeyboardModifiers modifiers) const;

  // The program's one table.
  static const AcceleratorTable& Table128();
};

}  // namespace tavrel
