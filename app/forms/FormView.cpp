/*
 * Links a tree of controls to Qt widgets in both directions. Build makes and connects a widget for
 * each control; a signal or filtered event then goes through Run to the matching method of the
 * tree. Refresh takes the way back: it shows the controls marked dirty, clears the marks and calls
 * AfterRefresh. While it works, m_refreshing keeps slider changes and filtered events from being
 * taken for the operator's. Build has to come first, since m_controls is null until then.
 */
#include "FormView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "CommonSlider.h"
#include "ControlRef.h"
#include "DesktopKeys.h"
#include "DialogSupport.h"
#include "FocusHandlers.h"
#include "SelectionControls.h"
#include "SetupControlWidgets.h"
#include "VirtualKeys.h"

namespace {

using Kind = SetupControls::Kind;
using qv::ui::ControlWidgetTree;

}  // namespace

FormView::FormView(std::function<void()> unloadLater)
    : m_unloadLater(std::move(unloadLater)), m_focus(new qv::ui::FocusHandlers(this)) {
  UseDialogFont(*this);
  qv::ui::UseDesktopKeys();
}

FormView::~FormView() = default;

QWidget* FormView::Control(const std::string& name, int index) const {
  return m_tree.Widget(SetupControls::Key(name, index));
}

std::optional<std::string> FormView::CodeText(const QWidget* box) const {
  if (m_controls == nullptr || box == nullptr) return std::nullopt;
  const std::string* key = m_tree.KeyOf(box);
  // The inner edit field of a combo box has no key of its own, so its parent is looked up instead.
  if (key == nullptr && box->parentWidget() != nullptr) key = m_tree.KeyOf(box->parentWidget());
  if (key == nullptr) return std::nullopt;
  const SetupControls::Control& control = m_controls->ByKey(*key);
  // Other kinds have a caption too, but it is not text the operator edits.
  if (control.kind != Kind::TextBox && control.kind != Kind::ComboBox) return std::nullopt;
  return control.caption;
}

void FormView::Build(SetupControls& controls) {
  m_controls = &controls;
  for (const std::string& key : controls.Keys()) {
    const SetupControls::Control& control = controls.ByKey(key);
    QWidget* parent = m_tree.Container(control.parent);
    bool none = false;
    QWidget* widget = MakeOwn(control, parent, none);
    // A control without a widget stays out of the tree; Refresh finds nothing under its key and
    // passes over it.
    if (none) continue;
    if (widget == nullptr) widget = ControlWidgetTree::Make(control.kind, parent);
    m_tree.Add(key, widget, QString::fromStdString(control.name), control.index);
    Connect(control, widget);
  }
  // Esc presses the form's Cancel; a form without one closes with Esc as
  // its Close (or Exit) does.
  for (const char* name : {"cmdCancel", "CancelButton", "cmdClose", "cmdExit"}) {
    // The first name that belongs to a push button wins, so with both cmdCancel and cmdClose
    // present Esc presses cmdCancel.
    if (auto* cancel = qobject_cast<QPushButton*>(Control(name))) {
      qv::ui::MarkCancelButton(*cancel);
      break;
    }
  }
}

QWidget* FormView::MakeOwn(const SetupControls::Control&, QWidget*, bool&) { return nullptr; }
bool FormView::ConnectOwn(const SetupControls::Control&, QWidget*) { return false; }
void FormView::ApplyOwn(const SetupControls::Control&, QWidget*) {}
bool FormView::ColoursOwn(const SetupControls::Control&, QWidget*) { return false; }

void FormView::Run(const std::function<void()>& handler) {
  // A handler may unload the form and delete this window with it.
  const QPointer<FormView> alive(this);
  // A waiting focus handler can unload the form just as the handler itself can, hence the check of
  // `alive` before going on.
  m_focus->RunWaiting();
  if (!alive) return;
  // This callback runs only after a failure. Without one, the changes are shown here only if
  // RefreshAfterRun says so; otherwise they stay marked dirty until the next Refresh.
  RunHandler(handler, [this, alive] {
    if (alive) Refresh();
  });
  if (alive && RefreshAfterRun()) Refresh();
}

void FormView::RunFocus(const QEvent& focus, std::function<void()> handler) {
  // The handler is moved into the closure because it may run after this call has returned.
  m_focus->Handle(focus, [this, handler = std::move(handler)] { Run(handler); });
}

// Wires a widget to the tree by its kind. The closures copy name and index rather than hold the
// control, as they live as long as the connection. For check boxes, options and text boxes the
// signals used (clicked, textEdited) are those Qt sends for the operator's actions and not for
// setChecked or setText, so Refresh does not set off handlers through them.
void FormView::Connect(const SetupControls::Control& control, QWidget* widget) {
  if (ConnectOwn(control, widget)) return;
  const std::string name = control.name;
  const int index = control.index;
  const std::string key = SetupControls::Key(name, index);
  switch (control.kind) {
    case Kind::Button:
      connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this,
              [this, name, index] { Run([&] { m_controls->Press(name, index); }); });
      break;
    case Kind::CheckBox:
      connect(static_cast<QCheckBox*>(widget), &QCheckBox::clicked, this, [this, name, index](bool checked) {
        Run([&] { m_controls->SetValue(name, index, checked ? 1 : 0); });
      });
      break;
    case Kind::Option:
      connect(static_cast<QRadioButton*>(widget), &QRadioButton::clicked, this, [this, name, index, key] {
        Run([&] { m_controls->Select(name, index); });
        // A click on the selected option leaves it selected.
        if (auto* option = qobject_cast<QRadioButton*>(Control(name, index)))
          option->setChecked(m_controls->ByKey(key).value != 0);
      });
      break;
    case Kind::TextBox:
      connect(static_cast<QLineEdit*>(widget), &QLineEdit::textEdited, this, [this, name, index](const QString& text) {
        Run([&] { m_controls->SetText(name, index, text.toStdString()); });
      });
      // The filter supplies what the signal does not: key presses before the box takes them, and
      // the loss of focus.
      widget->installEventFilter(this);
      break;
    case Kind::Slider: {
      // A derived window may have made another widget for a slider, such as a progress bar; that
      // one has no such signals and stays unconnected.
      auto* slider = qobject_cast<qv::ui::CommonSlider*>(widget);
      if (slider == nullptr) break;
      connect(slider, &qv::ui::CommonSlider::Change, this, [this, slider, name, index] {
        // Refresh moving the slider must not come back as a change by the operator.
        if (m_refreshing) return;
        Run([&] { m_controls->SetValue(name, index, slider->Value()); });
      });
      connect(slider, &qv::ui::CommonSlider::KeyDown, this, [this, name, index](int code, int shift) {
        Run([&] { m_controls->KeyDown(name, index, static_cast<int16_t>(code), static_cast<int16_t>(shift)); });
      });
      break;
    }
    case Kind::PictureBox:
      if (m_controls->HasMouseHandler(name)) {
        widget->installEventFilter(this);
        // Without tracking, Qt reports moves only while a button is held down.
        widget->setMouseTracking(true);
      }
      break;
    default:
      break;
  }
}

// The caller must pass a mouse event, since the cast is unchecked; any type other than press and
// move counts as a release.
FormView::Mouse FormView::MouseOf(QEvent* event) {
  using Event = SetupControls::MouseEvent;
  auto* mouse = static_cast<QMouseEvent*>(event);
  Mouse m;
  m.at = mouse->position();
  // A move has no button that caused it, so the buttons held down are taken instead.
  m.button = qv::ui::MouseButtonCode(event->type() == QEvent::MouseMove ? mouse->buttons() : mouse->button());
  m.shift = qv::ui::ShiftState(mouse->modifiers());
  m.kind = event->type() == QEvent::MouseButtonPress ? Event::Down
           : event->type() == QEvent::MouseMove      ? Event::Move
                                                     : Event::Up;
  return m;
}

bool FormView::MouseEvent(const SetupControls::Control& control, QWidget*, QEvent* event) {
  const Mouse m = MouseOf(event);
  Run([&] { m_controls->Mouse(control.name, control.index, m.kind, m.button, m.shift, m.at.x(), m.at.y()); });
  // True ends the event here; the picture box itself does not get it.
  return true;
}

bool FormView::eventFilter(QObject* watched, QEvent* event) {
  const std::string* key = m_tree.KeyOf(watched);
  if (key != nullptr && !m_refreshing && m_controls != nullptr) {
    const SetupControls::Control& control = m_controls->ByKey(*key);
    if (control.kind == Kind::PictureBox &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
         event->type() == QEvent::MouseButtonRelease)) {
      return MouseEvent(control, static_cast<QWidget*>(watched), event);
    }
    if (event->type() == QEvent::KeyPress) {
      const int16_t ascii = qv::ui::KeyAscii(*static_cast<QKeyEvent*>(event));
      if (ascii != 0) {
        // Starts as the key itself, so that a handler that fails before giving a result lets the
        // key through.
        int16_t result = ascii;
        Run([&] { result = m_controls->KeyPress(control.name, control.index, ascii); });
        // A result of 0 swallows the key: the text box never sees it and its text stays as it was.
        if (result == 0) return true;
      }
    } else if (event->type() == QEvent::FocusOut) {
      // Copied because RunFocus may keep the handler until the mouse press has been handled. The
      // event itself still goes on to the widget below.
      const std::string name = control.name;
      const int index = control.index;
      RunFocus(*event, [this, name, index] { m_controls->LostFocus(name, index); });
    }
  }
  return QWidget::eventFilter(watched, event);
}

void FormView::Apply(const SetupControls::Control& control, QWidget* widget) {
  const uint32_t dirty = control.dirty;
  SetupControlWidgets::ShowCommon(control, widget);
  if (dirty & SetupControls::P_COLOURS) {
    // The derived window is asked first; the common colours are the fallback.
    if (!ColoursOwn(control, widget)) SetupControlWidgets::ShowColours(control, widget);
  }
  ApplyOwn(control, widget);
}

void FormView::Refresh() {
  // A Refresh asked for while one runs does nothing, which also ends any recursion from ApplyOwn
  // or AfterRefresh.
  if (m_refreshing || m_controls == nullptr) return;
  m_refreshing = true;
  for (const std::string& key : m_controls->Keys()) {
    const SetupControls::Control& control = m_controls->ByKey(key);
    if (control.dirty == 0) continue;
    if (QWidget* widget = m_tree.Widget(key)) Apply(control, widget);
  }
  // Marks are cleared only once every control has been shown, and before AfterRefresh, which
  // therefore cannot go by them.
  m_controls->ClearDirty();
  AfterRefresh();
  m_refreshing = false;
}

void FormView::closeEvent(QCloseEvent* event) {
  // Refusing the close keeps Qt from closing the window itself; the unload callback decides when
  // it goes.
  event->ignore();
  m_unloadLater();
}
