#pragma once

#include <QWidget>
#include <functional>

#include "FormView.h"
#include "SetupControls.h"

class FlexGridModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;
struct ControlState;
struct TwipsRect;

// What the selection dialogs' windows share to show their dialog's state.

// The grid state in its table widget: the header row as the column
// headers, the other rows as the table's rows, widths and heights from
// twips (a column of width 0 hidden), the vertical scroll bar, the
// highlighted row and the tool tip. Texts are set only where they differ,
// so the operator's scrolling stays.
void ShowGrid(const FlexGridModel& grid, QTableWidget& table);

// A table widget made to behave as the dialogs' grid: no row headers, no
// editing or selecting by the operator (the code highlights), no
// horizontal scroll bar, no wrapping.
void PrepareGrid(QTableWidget& table);

// A control's place and size from twips.
void PlaceControl(QWidget& control, const TwipsRect& rect);

// Caption or text (set only when it differs, so the cursor stays), enabled
// state, place and size.
void ShowControl(QLabel& label, const ControlState& state);
void ShowControl(QPushButton& button, const ControlState& state);
void ShowControl(QLineEdit& box, const ControlState& state);

// The window of a selection dialog: a form window (FormView) without
// controls of the form's own kind. The close box unloads the form once the
// current event is handled, and the operator's actions run through Run,
// which shows a run-time failure and then the dialog's state anew; Refresh
// shows the dialog's state (asked again while it does, it does nothing),
// then sizes the window to the dialog's form.
class SelectionWindow : public FormView {
 public:
  explicit SelectionWindow(std::function<void()> unloadLater);

 protected:
  // Shows the dialog's controls.
  virtual void ShowState() = 0;
  // The window's size in pixels.
  virtual QSize FormSize() const = 0;
  void AfterRefresh() override;

 private:
  SetupControls m_none;
};

// The keys of a selection grid, as a list's: Up, Down, Page Up, Page Down,
// Home and End move to a row and `click` it (the grid's row, from 1) as a
// click on it does; Return and Enter `choose` the current row as a double
// click does. Installed on `table`, which owns it.
void ConnectGridKeys(QTableWidget& table, std::function<void(int row)> click, std::function<void(int row)> choose);

// Runs an event handler of a dialog; a run-time failure in it is shown in a
// message box (the handler's marks are cleared by their scopes), then
// `after` runs.
void RunHandler(const std::function<void()>& handler, const std::function<void()>& after);

// The 8-point font the dialogs' sizes in twips are made for.
void UseDialogFont(QWidget& window);

// Names a control as the dialog's code knows it.
template <typename T>
T* Named(T* control, const char* name) {
  control->setObjectName(name);
  return control;
}
