#pragma once

// The process-wide state of the display library: the display table (each
// display and whether it draws into a caller's window), the number of own
// display windows that exist, and the system display list with its current
// entry. The table has a mutex of its own; the count and the current entry
// are atomics; the list is built once, at its first use, and then only read.

#include <cstdint>
#include <vector>

class QvDisplayEx;

namespace display_registry {

// The display table.
void Enter(const QvDisplayEx* display);
void Remove(const QvDisplayEx* display);
void SetExternal(const QvDisplayEx* display, bool external);
bool IsExternal(const QvDisplayEx* display);

// The open window count.
void WindowCreated();
// Counts one window less while above 0.
void WindowClosed();
uint32_t OpenWindowCount();

// One entry of the system display list: the system's primary display, or
// screen `screen` of the backend.
struct SystemDisplay {
  bool isDefault = true;
  uint16_t screen = 0;
};
const std::vector<SystemDisplay>& SystemDisplays();
uint16_t CurrentSystemDisplay();
void SetCurrentSystemDisplay(uint16_t index);

}  // namespace display_registry
