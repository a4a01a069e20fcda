/*
 * Makes Qt widgets for control kinds and keeps two maps, from a key to its widget and from an
 * object back to its key. A widget can be looked up only once Add has registered it, so a
 * container has to be added before Container is asked for its key; until then the form is
 * returned. The static helpers use neither map.
 */
#include "ControlWidgetTree.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "CommonSlider.h"
#include "ControlRef.h"
#include "FormControls.h"

namespace qv::ui {

QWidget* ControlWidgetTree::Make(Kind kind, QWidget* container) {
  switch (kind) {
    case Kind::Frame:
      return new QGroupBox(container);
    case Kind::Label:
      return new QLabel(container);
    case Kind::Button:
      return new QPushButton(container);
    case Kind::CheckBox:
      return new QCheckBox(container);
    case Kind::Option: {
      auto* option = new QRadioButton(container);
      // Radio buttons with the same parent uncheck each other by default; with this off, checking
      // one leaves its siblings as they are.
      option->setAutoExclusive(false);
      return option;
    }
    case Kind::TextBox:
      return new QLineEdit(container);
    case Kind::Slider:
      return new CommonSlider(Qt::Horizontal, container);
    case Kind::VerticalSlider:
      return new CommonSlider(Qt::Vertical, container);
    default:
      break;
  }
  return new QFrame(container);
}

QWidget* ControlWidgetTree::Container(const std::string& containerKey) const {
  QWidget* container = containerKey.empty() ? nullptr : Widget(containerKey);
  return container != nullptr ? container : &m_form;
}

void ControlWidgetTree::Add(const std::string& key, QWidget* widget, const QString& name, int index) {
  // Index 0 is a real array member; only a negative index means that there is none.
  NameControl(widget, name, index >= 0 ? std::optional<int>(index) : std::nullopt);
  m_widgets[key] = widget;
  m_keys[widget] = key;
}

void ControlWidgetTree::AddPart(QObject* part, const std::string& key) { m_keys[part] = key; }

QWidget* ControlWidgetTree::Widget(const std::string& key) const {
  auto it = m_widgets.find(key);
  // The QPointer turns null when its widget is destroyed, so an entry that is still in the map can
  // give null here.
  return it != m_widgets.end() ? it->second.data() : nullptr;
}

const std::string* ControlWidgetTree::KeyOf(const QObject* object) const {
  auto it = m_keys.find(object);
  return it != m_keys.end() ? &it->second : nullptr;
}

QRect ControlWidgetTree::Pixels(int32_t left, int32_t top, int32_t width, int32_t height) {
  constexpr int kTwips = ControlRef::TWIPS_PER_PIXEL;
  // Each figure loses its fraction on its own, so left + width in pixels can come out one less
  // than the converted right edge.
  return {left / kTwips, top / kTwips, width / kTwips, height / kTwips};
}

void ControlWidgetTree::SetCaption(QWidget* widget, const QString& text) {
  if (auto* box = qobject_cast<QGroupBox*>(widget)) {
    box->setTitle(text);
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    if (edit->text() != text) edit->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(text);
  }
}

void ControlWidgetTree::SetSlider(CommonSlider& slider, int32_t min, int32_t max, int32_t smallChange,
                                  int32_t largeChange, int32_t value) {
  // The range goes in before the value, so that the value meets the new limits and not the
  // previous ones.
  slider.SetMin(min);
  slider.SetMax(max);
  slider.SetSmallChange(smallChange);
  slider.SetLargeChange(largeChange);
  slider.SetValue(value);
}

}  // namespace qv::ui
