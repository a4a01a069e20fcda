#pragma once

// How a library finds out whether it may show a window, and what a window
// handle handed in by a caller stands for. Libraries never make a
// QApplication: without one they show nothing and return their "not shown"
// code.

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

}  // namespace qv::ui
