/*
 * Gives widgets, menu entries and hosted controls one set of properties, looked up by name. The
 * typed accessors are thin wrappers over Get and Set, which try the object's declared properties
 * and fall back on ReadQt and WriteQt for what Qt calls by another name. Menus are handled through
 * their QAction rather than as widgets, so Action() is passed along with the object. When the
 * object is gone, reads give empty values and writes do nothing.
 */
#include "ControlRef.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMetaProperty>
#include <QWidget>
#include <algorithm>

#include "FormControls.h"

namespace qv::ui {

namespace {

// These strings are also the property names looked up on the object, so their spelling and case
// must match what a hosted control declares.
constexpr const char* CAPTION = "Caption";
constexpr const char* ENABLED = "Enabled";
constexpr const char* VISIBLE = "Visible";
constexpr const char* TOOL_TIP_TEXT = "ToolTipText";
constexpr const char* HELP_CONTEXT_ID = "HelpContextID";
constexpr const char* WHATS_THIS_HELP_ID = "WhatsThisHelpID";
constexpr const char* TAG = "Tag";
constexpr const char* INDEX = "Index";

// Finds declared properties, inherited ones included, but not dynamic ones. The name is
// case-sensitive, so Qt's own "enabled" does not answer for "Enabled".
bool HasOwnProperty(const QObject* object, const char* name) {
  return object->metaObject()->indexOfProperty(name) >= 0;
}

// The Qt property a control's property stands for, read or written; false
// when Qt has none for this kind of control.
bool ReadQt(const QObject* object, const QAction* action, const char* name, QVariant& value) {
  const auto* widget = qobject_cast<const QWidget*>(object);
  const auto is = [name](const char* what) { return qstrcmp(name, what) == 0; };
  // Comes before the widget branch because a QMenu is a QWidget too, and its own hidden flag would
  // otherwise answer instead of its entry's.
  if (action != nullptr) {
    if (is(CAPTION))
      value = action->text();
    else if (is(ENABLED))
      value = action->isEnabled();
    else if (is(VISIBLE))
      value = action->isVisible();
    else if (is(TOOL_TIP_TEXT))
      value = action->toolTip();
    else
      return false;
    return true;
  }
  if (widget == nullptr) return false;
  // A widget with no text of this sort, such as a line edit inside a form, returns false, and its
  // Caption then lives in a dynamic property.
  if (is(CAPTION)) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
      value = button->text();
    else if (const auto* label = qobject_cast<const QLabel*>(widget))
      value = label->text();
    else if (const auto* frame = qobject_cast<const QGroupBox*>(widget))
      value = frame->title();
    else if (widget->isWindow())
      value = widget->windowTitle();
    else
      return false;
  } else if (is(ENABLED)) {
    // The flag that setEnabled(false) puts on this widget itself; isEnabled() would also be false
    // under a disabled parent.
    value = !widget->testAttribute(Qt::WA_ForceDisabled);
  } else if (is(VISIBLE)) {
    // isVisible() would be false in a hidden parent, so the widget's own hidden flag is read.
    value = !widget->isHidden();
  } else if (is(TOOL_TIP_TEXT)) {
    value = widget->toolTip();
  } else {
    return false;
  }
  return true;
}

// Must cover the same names and kinds as ReadQt: a value written to Qt here but not read there
// would seem lost to Get. False sends Set on to a dynamic property.
bool WriteQt(QObject* object, QAction* action, const char* name, const QVariant& value) {
  auto* widget = qobject_cast<QWidget*>(object);
  const auto is = [name](const char* what) { return qstrcmp(name, what) == 0; };
  if (action != nullptr) {
    if (is(CAPTION))
      action->setText(value.toString());
    else if (is(ENABLED))
      action->setEnabled(value.toBool());
    else if (is(VISIBLE))
      action->setVisible(value.toBool());
    else if (is(TOOL_TIP_TEXT))
      action->setToolTip(value.toString());
    else
      return false;
    return true;
  }
  if (widget == nullptr) return false;
  if (is(CAPTION)) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
      button->setText(value.toString());
    else if (auto* label = qobject_cast<QLabel*>(widget))
      label->setText(value.toString());
    else if (auto* frame = qobject_cast<QGroupBox*>(widget))
      frame->setTitle(value.toString());
    else if (widget->isWindow())
      widget->setWindowTitle(value.toString());
    else
      return false;
  } else if (is(ENABLED)) {
    // Under a disabled parent, true only clears the widget's own flag: Enabled reads true while
    // the control stays unusable.
    widget->setEnabled(value.toBool());
  } else if (is(VISIBLE)) {
    widget->setVisible(value.toBool());
  } else if (is(TOOL_TIP_TEXT)) {
    widget->setToolTip(value.toString());
  } else {
    return false;
  }
  return true;
}

QRect ToTwips(const QRect& r) {
  const int t = ControlRef::TWIPS_PER_PIXEL;
  return {r.x() * t, r.y() * t, r.width() * t, r.height() * t};
}

// Division drops the fraction towards zero: 100 twips become 6 pixels. Whole pixels turned into
// twips come back unchanged.
QRect ToPixels(const QRect& r) {
  const int t = ControlRef::TWIPS_PER_PIXEL;
  return {r.x() / t, r.y() / t, r.width() / t, r.height() / t};
}

}  // namespace

ControlRef::ControlRef(QObject* object) : object_(object) {}

QWidget* ControlRef::Widget() const { return qobject_cast<QWidget*>(object_.data()); }

QAction* ControlRef::Action() const {
  // A QMenu is no QAction, so it needs this step before the plain cast.
  if (auto* menu = qobject_cast<QMenu*>(object_.data())) return menu->menuAction();
  return qobject_cast<QAction*>(object_.data());
}

QString ControlRef::Name() const { return object_ ? object_->objectName() : QString(); }

std::optional<int> ControlRef::Index() const {
  const QVariant index = Get(INDEX);
  // Tells a control without an index from the array member with index 0.
  if (!index.isValid()) return std::nullopt;
  return index.toInt();
}

QVariant ControlRef::Get(const char* name) const {
  if (!object_) return {};
  if (HasOwnProperty(object_, name)) return object_->property(name);
  // The name is not declared here, so property() can answer only from a dynamic property.
  QVariant value = object_->property(name);
  if (value.isValid()) return value;
  // The result can be ignored: on false the value stays invalid, which is what Get returns for an
  // unknown name.
  ReadQt(object_, Action(), name, value);
  return value;
}

void ControlRef::Set(const char* name, const QVariant& value) {
  if (!object_) return;
  // Checked first because setProperty on an undeclared name adds a dynamic property instead of
  // reaching the Qt one.
  if (HasOwnProperty(object_, name)) {
    object_->setProperty(name, value);
    return;
  }
  if (WriteQt(object_, Action(), name, value)) return;
  object_->setProperty(name, value);
}

QString ControlRef::Caption() const { return Get(CAPTION).toString(); }
void ControlRef::SetCaption(const QString& caption) { Set(CAPTION, caption); }
bool ControlRef::Enabled() const { return Get(ENABLED).toBool(); }
void ControlRef::SetEnabled(bool enabled) { Set(ENABLED, enabled); }
bool ControlRef::Visible() const { return Get(VISIBLE).toBool(); }
void ControlRef::SetVisible(bool visible) { Set(VISIBLE, visible); }
QString ControlRef::ToolTipText() const { return Get(TOOL_TIP_TEXT).toString(); }
void ControlRef::SetToolTipText(const QString& text) { Set(TOOL_TIP_TEXT, text); }
// A control without the property gives 0, which ContextHelp::HelpIdFor takes as no id and goes on
// to the parent.
uint32_t ControlRef::HelpContextID() const { return Get(HELP_CONTEXT_ID).toUInt(); }
void ControlRef::SetHelpContextID(uint32_t id) { Set(HELP_CONTEXT_ID, QVariant::fromValue(id)); }
uint32_t ControlRef::WhatsThisHelpID() const { return Get(WHATS_THIS_HELP_ID).toUInt(); }
void ControlRef::SetWhatsThisHelpID(uint32_t id) { Set(WHATS_THIS_HELP_ID, QVariant::fromValue(id)); }
QString ControlRef::Tag() const { return Get(TAG).toString(); }
void ControlRef::SetTag(const QString& tag) { Set(TAG, tag); }

// Counts the form's controls that come before this one in the focus chain. The chain is a ring, so
// the walk starts after the form and ends on coming back to it.
int ControlRef::TabIndex() const {
  QWidget* widget = Widget();
  if (widget == nullptr || qobject_cast<QMenu*>(widget) != nullptr || widget->isWindow()) return -1;
  QWidget* form = FormOf(widget);
  if (form == nullptr) return -1;
  std::vector<QWidget*> controls;
  for (const ControlRef& control : FormControls(form)) {
    if (QWidget* w = control.Widget(); w != nullptr && qobject_cast<QMenu*>(w) == nullptr) controls.push_back(w);
  }
  int place = 0;
  for (QWidget* w = form->nextInFocusChain(); w != nullptr && w != form; w = w->nextInFocusChain()) {
    // The chain also holds widgets that are not in the form's list of controls; they take no
    // number. With A, an unlisted widget and B in that order, B has place 1.
    if (std::find(controls.begin(), controls.end(), w) == controls.end()) continue;
    if (w == widget) return place;
    ++place;
  }
  return -1;
}

// An empty rectangle for a menu, although it is a widget, and for anything that is not one.
QRect ControlRef::Geometry() const {
  QWidget* widget = Widget();
  if (widget == nullptr || qobject_cast<QMenu*>(widget) != nullptr) return {};
  return widget->isWindow() ? widget->frameGeometry() : widget->geometry();
}

void ControlRef::SetGeometry(const QRect& pixels) {
  QWidget* widget = Widget();
  if (widget == nullptr || qobject_cast<QMenu*>(widget) != nullptr) return;
  if (!widget->isWindow()) {
    widget->setGeometry(pixels);
    return;
  }
  // A window is placed by its frame: move() takes the frame's corner, the
  // size is the frame less its margins.
  const QRect frame = widget->frameGeometry();
  const QRect client = widget->geometry();
  // A frame of 416 by 339 around a client area of 400 by 300 gives 16 by 39, so a request for 816
  // by 639 resizes the client to 800 by 600.
  const QSize margins = frame.size() - client.size();
  widget->move(pixels.topLeft());
  widget->resize(pixels.size() - margins);
}

QRect ControlRef::GeometryTwips() const { return ToTwips(Geometry()); }
void ControlRef::SetGeometryTwips(const QRect& twips) { SetGeometry(ToPixels(twips)); }

}  // namespace qv::ui
