#pragma once

// The keys every window of the program answers as the desktop's windows do,
// whatever its own code is: Return (and Enter) on a focused push button
// presses it, as Space does; Return that no control of a window took (a
// one-line box passes it on, a multi-line box keeps it) presses the window's
// default button; Esc in a window with a cancel button presses that button,
// as a click on it would, before any control of the window sees the key. One filter on the application, installed by the first window
// that asks for it; user-interface thread only.

#include "QvExport.h"

class QAbstractButton;
class QPushButton;
class QObject;
class QEvent;

namespace qv::ui {

// Installs the filter on the running application (once; nothing without
// one).
QV_EXPORT void UseDesktopKeys();

// Makes `button` the cancel button of its window: Esc presses it while it
// is visible and enabled. Installs the filter.
QV_EXPORT void MarkCancelButton(QAbstractButton& button);

// Makes `button` the default button of its window: Return where no button
// has the focus presses it while it is visible and enabled, once the
// focused control had the key (a box's own Return handling and its edits
// come first). Installs the filter.
QV_EXPORT void MarkDefaultButton(QPushButton& button);

// What the filter does with an event `watched` receives: true when it
// pressed a button and the event goes no further.
QV_EXPORT bool DesktopKey(QObject* watched, QEvent* event);

}  // namespace qv::ui
