#pragma once

// The owner rule of the windows: an owned window stays above the window that
// owns it, and a message box or common dialog belongs to the window it
// answers. Every modeless form gets its owner (the main window) as its Qt
// parent with the dialog window type, for which the window system keeps it
// above its owner (a plain Qt::Window child is not marked as transient and
// falls behind the owner as soon as that is raised, e.g. after a message
// box). Every window the program places is moved through PlaceWindow, which
// keeps its frame inside the available area of the screen it is placed on.
// UI thread only.

#include <QPoint>
#include <QRect>

#include "QvExport.h"

class QWidget;

namespace qv::ui {

// Makes `owner` the Qt parent of the top-level `window`, as a window of the
// dialog type that keeps its other window hints and its place. Nothing when
// the owner already is its parent that way; a null owner changes nothing.
QV_EXPORT void SetOwner(QWidget& window, QWidget* owner);

// The window a message box or common dialog asked for now answers: the
// modal dialog being run, else the application's active window, else
// `fallback`.
QV_EXPORT QWidget* AnsweredWindow(QWidget* fallback);

// The owner of a message box or common dialog asked for with `owner`: that
// owner, or the window it answers when it is asked for without one.
QV_EXPORT QWidget* BoxOwner(QWidget* owner);

// The top-left corner for a window frame of `frame`'s size asked at
// `frame`'s place so that it lies within `area`: moved left and up as far as
// it reaches past the right and bottom edges, and never left of or above
// the area's left and top edges (a frame larger than the area keeps its left
// or top edge inside).
QV_EXPORT QPoint FrameOnArea(const QRect& frame, const QRect& area);

// Moves the top-level `window`'s frame to `frameTopLeft`, kept within the
// available area of the screen that holds the frame's centre there (the
// window's own screen when no screen holds it).
QV_EXPORT void PlaceWindow(QWidget& window, QPoint frameTopLeft);

}  // namespace qv::ui
