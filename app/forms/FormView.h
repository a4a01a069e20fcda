#pragma once

#include <QPointF>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "ControlWidgetTree.h"
#include "SetupControls.h"

class QEvent;
namespace qv::ui {
class FocusHandlers;
}

// The window of a form over its control tree: one widget per control,
// under the control's name (arrays by Index), placed in twips; it shows what
// the form's code changed (and nothing else, so that what other code set on
// the widgets stays) and hands the operator's clicks, typing, keys, focus
// changes, slider moves and mouse events on picture boxes to the code; a
// run-time failure of a handler is shown in a message box. Every change of a
// text box's text by the operator (a key, Backspace, Delete, a cut, a paste,
// a selection typed over, a drop, undo) is the box's Change before anything
// else the operator does runs, and the focus handlers of a click run before
// its Click, so that a click after typing acts once. A derived window
// adds only its own widgets through the hooks. User-interface thread only.
class FormView : public QWidget {
  Q_OBJECT

 public:
  explicit FormView(std::function<void()> unloadLater);
  ~FormView() override;

  // Shows what the code changed.
  void Refresh();
  // The widget of a control; null when there is none.
  QWidget* Control(const std::string& name, int index = -1) const;
  // The text of a text box (or an editable combo box, by its inner box) as
  // the form's code holds it; none for a widget that is no such control.
  std::optional<std::string> CodeText(const QWidget* box) const;

 protected:
  // Makes the widgets of the tree.
  void Build(SetupControls& controls);
  SetupControls& Controls() const { return *m_controls; }
  void UnloadLater() { m_unloadLater(); }
  // Runs an operator's handler: a failure is shown, then what it changed.
  // The focus handlers that wait (a mouse press moved the focus) run first.
  void Run(const std::function<void()>& handler);
  // Runs the got- or lost-focus handler of `focus` now or, when a mouse
  // press moved the focus, once that press has been handled.
  void RunFocus(const QEvent& focus, std::function<void()> handler);
  bool Refreshing() const { return m_refreshing; }
  qv::ui::ControlWidgetTree& Tree() { return m_tree; }

  // The widget of a control the window makes its own way; null for the
  // kind's widget. `none` set: the control has no widget.
  virtual QWidget* MakeOwn(const SetupControls::Control& control, QWidget* parent, bool& none);
  // Connects a widget of the window's own; true when it did.
  virtual bool ConnectOwn(const SetupControls::Control& control, QWidget* widget);
  // Shows a control's changed properties the common way does not.
  virtual void ApplyOwn(const SetupControls::Control& control, QWidget* widget);
  // Shows the control's colours; true when the window did it its own way.
  virtual bool ColoursOwn(const SetupControls::Control& control, QWidget* widget);
  // A mouse event as the form's code takes it: down, move or up, the
  // buttons (1 left, 2 right, 4 middle), the shift state, the position in
  // the widget's own pixels.
  struct Mouse {
    SetupControls::MouseEvent kind = SetupControls::MouseEvent::Move;
    int16_t button = 0, shift = 0;
    QPointF at;
  };
  static Mouse MouseOf(QEvent* event);
  // A press, move or release on a picture box with a mouse handler; true
  // when the window took the event.
  virtual bool MouseEvent(const SetupControls::Control& control, QWidget* widget, QEvent* event);
  // After the controls were shown: the window's own parts and its size.
  virtual void AfterRefresh() {}
  // Whether what a handler changed shows at once (the operator's next key
  // sees it), besides the showing after a failure.
  virtual bool RefreshAfterRun() const { return false; }

  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Connect(const SetupControls::Control& control, QWidget* widget);
  void Apply(const SetupControls::Control& control, QWidget* widget);

  std::function<void()> m_unloadLater;
  SetupControls* m_controls = nullptr;
  qv::ui::ControlWidgetTree m_tree{*this};
  bool m_refreshing = false;
  qv::ui::FocusHandlers* m_focus;
};
