#pragma once

// How a library finds out whether it may show a window, and what a window
// handle handed in by a caller stands for. Libraries never make a
// QApplication: without one they show nothing and return their "not shown"
// code.

#include <QLocale>

#include "QvExport.h"

class QWidget;

namespace qv::ui {

// True when the process runs a QApplication (widgets can be shown) and the
// caller is on its thread.
QV_EXPORT bool HasApplication();

// The widget an untyped owner handle stands for: the handle counts only when
// it is a live widget of this application (QApplication::allWidgets());
// anything else, null included, gives null (no owner).
QV_EXPORT QWidget* WidgetFromHandle(void* handle);

// Shows the texts of Qt's own windows (the buttons of the message boxes, the
// file and colour dialogs) in `language`, as the system's dialogs speak the
// user's language: installs Qt's translation for it in the running
// application, in place of the one installed before (English needs none).
// False when no application runs or the translation is not installed; the
// texts then stay English.
QV_EXPORT bool UseStandardTexts(QLocale::Language language);

// Waits, after the QApplication has gone, until the threads of Qt's global
// pool have ended, at most `limitMs`; false when one is still there then.
// Qt paints and converts large images on that pool and, at the
// application's end, waits for its threads to finish their work but not to
// end: they are detached and may still be on their way out while the process
// exits. Qt drops its per-thread data key when its library is unloaded at
// exit, and a thread that ends after that never frees its thread data (the
// leak check reports it). A program calls this just before it returns from
// main.
QV_EXPORT bool AwaitPooledThreadsEnd(int limitMs);

}  // namespace qv::ui
