#pragma once

#include "ControlWidgetTree.h"
#include "SetupControls.h"

class QWidget;

// What the windows over a SetupControls tree (the camera setup dialog, the
// service forms) show alike: the properties every such window shows the
// same way. User-interface thread only.
namespace SetupControlWidgets {

// Of the control's changed properties: its place (at least a pixel each
// way), caption, a slider's range and value or a check or option button's
// value, visibility, enabled state, tag and tool tip.
void ShowCommon(const SetupControls::Control& control, QWidget* widget);

// The control's fore colour (window text, text and button text) and, but for
// a frame, its back colour (window and button) in every colour group; a
// system colour is the style's own, so that a control set back to it from
// another colour takes the palette's colours again.
void ShowColours(const SetupControls::Control& control, QWidget* widget);

}  // namespace SetupControlWidgets
