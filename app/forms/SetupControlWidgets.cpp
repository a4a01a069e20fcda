/*
 * Brings a Qt widget in line with its SetupControls record. ShowCommon goes by the record's dirty
 * bits and writes just the properties marked there, while ShowColours looks at no bit and rebuilds
 * the palette at each call, so its caller decides when colours are due. Neither clears a bit; that
 * is left to SetupControls::ClearDirty.
 */
#include "SetupControlWidgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPalette>
#include <algorithm>

#include "CommonSlider.h"
#include "ControlRef.h"

namespace SetupControlWidgets {

using qv::ui::ControlWidgetTree;

void ShowCommon(const SetupControls::Control& control, QWidget* widget) {
  const uint32_t dirty = control.dirty;
  if (dirty & SetupControls::P_GEOMETRY) {
    const QRect pixels = ControlWidgetTree::Pixels(control.left, control.top, control.width, control.height);
    // A control with no width or height still gets one pixel each way.
    widget->setGeometry(pixels.x(), pixels.y(), std::max(pixels.width(), 1), std::max(pixels.height(), 1));
  }
  if (dirty & SetupControls::P_CAPTION) ControlWidgetTree::SetCaption(widget, QString::fromStdString(control.caption));
  if (dirty & (SetupControls::P_VALUE | SetupControls::P_RANGE)) {
    if (auto* slider = qobject_cast<qv::ui::CommonSlider*>(widget)) {
      // The record may hold Min above Max, so the ends are passed in order: Min 10 and Max 0 go as
      // 0 and 10.
      ControlWidgetTree::SetSlider(*slider, std::min(control.min, control.max), std::max(control.min, control.max),
                                   control.smallChange, control.largeChange, control.value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget); button != nullptr && button->isCheckable()) {
      // setChecked emits toggled but not clicked, so showing a value does not look like an
      // operator's click.
      button->setChecked(control.value != 0);
    }
  }
  if (dirty & SetupControls::P_VISIBLE) widget->setVisible(control.visible);
  if (dirty & SetupControls::P_ENABLED) widget->setEnabled(control.enabled);
  qv::ui::ControlRef ref(widget);
  if (dirty & SetupControls::P_TAG) ref.SetTag(QString::fromStdString(control.tag));
  if (dirty & SetupControls::P_TOOLTIP) widget->setToolTip(QString::fromStdString(control.toolTip));
}

void ShowColours(const SetupControls::Control& control, QWidget* widget) {
  QPalette palette = widget->palette();
  // The application's palette for this kind of widget, not the widget's own, which may still hold
  // a colour set earlier.
  const QPalette system = QApplication::palette(widget);
  const auto show = [&](QPalette::ColorRole role, uint32_t colour) {
    if (!ControlWidgetTree::SystemColour(colour)) {
      palette.setColor(role, ControlWidgetTree::Colour(colour));
      return;
    }
    // Copied group by group, since setColor without a group would give disabled text the same
    // colour as active text.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      palette.setColor(group, role, system.color(group, role));
  };
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    show(role, control.foreColor);
  if (control.kind != SetupControls::Kind::Frame) {
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button}) show(role, control.backColor);
    if (!ControlWidgetTree::SystemColour(control.backColor)) widget->setAutoFillBackground(true);
  }
  widget->setPalette(palette);
}

}  // namespace SetupControlWidgets
