#pragma once

// The keys every window of the program answers as the desktop's windows do,
// whatever its own code is: Return (and Enter) on a focused push button
// presses it, as Space does; Esc in a window with a cancel button presses
// that button, as a click on it would, before any control of the window sees
// the key. One filter on the application, installed by the first window
// that asks for it; user-interface thread only.

#include "QvExport.h"

class QAbstractButton;
class QObject;
class QEvent;

namespace qv::ui {

// Installs the filter on the running application (once; nothing without
// one).
QV_EXPORT void UseDesktopKeys();

// Makes `button` the cancel button of its window: Esc presses it while it
// is visible and enabled.
QV_EXPORT void MarkCancelButton(QAbstractButton& button);

// What the filter does with an event `watched` receives: true when it
// pressed a button and the event goes no further.
QV_EXPORT bool DesktopKey(QObject* watched, QEvent* event);

}  // namespace qv::ui
