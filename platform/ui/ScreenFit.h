#pragma once

// The one rule of a form window's size on its screen. A form asks for the
// size its code lays out (its inside, without the frame); it gets that size
// where its frame fits in the available area of its screen. A form larger
// than the area gets as much of it as fits, and its content scrolls: the
// window's controls go into a canvas of the laid-out size inside a scroll
// area that fills the window (their places within the canvas are the places
// the form's code gave them); the side that is not cut gets room for the
// scroll bar of the cut side where the area has it. Controls made later on the window go into the
// canvas at the next resize. UI thread only.

#include <QRect>
#include <QSize>

#include "QvExport.h"

class QWidget;

namespace qv::ui {

// The inside size a window of `content` inside gets on an available area of
// `area` when its frame adds `frame`: each side the content's, cut to what
// leaves the frame within the area (at least 1 pixel).
QV_EXPORT QSize SizeOnArea(QSize content, QSize frame, QSize area);

// What the window's frame adds to its inside: the frame the window system
// gave it once it is shown, else the title bar and borders its style draws.
QV_EXPORT QSize FrameExtra(const QWidget& window);

// Gives the top-level `window` the inside `content` under the rule above, on
// the available area of the window's screen.
QV_EXPORT void ResizeOnScreen(QWidget& window, QSize content);

// The canvas that holds the window's controls while its content scrolls;
// null when the window holds them itself.
QV_EXPORT QWidget* ScrollCanvas(const QWidget& window);

}  // namespace qv::ui
