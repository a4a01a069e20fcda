#pragma once

// What a display window reaches of its display beyond the public operations:
// the creation and destruction notices (protected in QvDisplayEx, as only the
// window sends them) and the device, under the display's gate, so that a
// window paints the device's primary while no draw changes it.

#include "QvDisplayEx.h"
#include "QvExport.h"

class CDisplay;

class QV_EXPORT QvDisplayWindowAccess {
 public:
  static bool Created(QvDisplayEx& display) { return display.OnCreate(); }
  static void Closed(QvDisplayEx& display) { display.OnClose(); }

  // Runs `use` with the display's device (null while there is none) while
  // holding the display's gate.
  template <typename Use>
  static void WithDevice(QvDisplayEx& display, Use&& use) {
    display.m_gate.Enter();
    try {
      use(display.m_device);
    } catch (...) {
      display.m_gate.Leave();
      throw;
    }
    display.m_gate.Leave();
  }
};
