#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <map>
#include <string>

#include "ControlKind.h"
#include "QvExport.h"

class QKeyEvent;

namespace qv::ui {

class CommonSlider;

// The widgets a form's view makes for the controls of its control tree, kept
// under each control's key: made for the control's kind inside its container
// (the form where the container has none), named as the form's code knows the
// control (array members with an Index), found again by key, and by widget from
// the view's event filter. Also what the views share to show a control's
// properties. Owned by the form's view; user-interface thread only.
class QV_EXPORT ControlWidgetTree {
 public:
  // The kind of the control a widget is made for.
  using Kind = ControlKind;

  explicit ControlWidgetTree(QWidget& form) : m_form(form) {}

  // A new widget of that kind inside `container`: a plain frame for a kind
  // the tree does not make.
  static QWidget* Make(Kind kind, QWidget* container);

  // Where a control inside `containerKey` goes: that control's widget, else
  // (no container, or one without a widget) the form.
  QWidget* Container(const std::string& containerKey) const;
  // Names `widget` (with an Index when `index` >= 0) and keeps it under `key`.
  void Add(const std::string& key, QWidget* widget, const QString& name, int index = -1);
  // Another object that stands for the control of `key` in the event filter
  // (the text box of a combo box).
  void AddPart(QObject* part, const std::string& key);

  // The widget kept under `key`; null when there is none (or it is gone).
  QWidget* Widget(const std::string& key) const;
  // The key of the control a widget or part stands for; null when none.
  const std::string* KeyOf(const QObject* object) const;

  // A rectangle in twips in pixels.
  static QRect Pixels(int32_t left, int32_t top, int32_t width, int32_t height);
  // A caption: a group box's title, a text box's text (left as it is when the
  // same, so that the cursor stays), a label's or a button's text.
  static void SetCaption(QWidget* widget, const QString& text);
  static void SetSlider(CommonSlider& slider, int32_t min, int32_t max, int32_t smallChange, int32_t largeChange,
                        int32_t value);
  // A colour as the form's code stores it (0x00BBGGRR); with the high bit set
  // it is one of the system's colours.
  static QColor Colour(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
  static bool SystemColour(uint32_t colour) { return (colour & 0x80000000u) != 0; }

 private:
  QWidget& m_form;
  std::map<std::string, QPointer<QWidget>> m_widgets;
  std::map<const QObject*, std::string> m_keys;
};

}  // namespace qv::ui
