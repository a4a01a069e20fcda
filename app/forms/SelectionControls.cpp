/*
 * Copies the plain state of the selection dialogs into Qt widgets, converting twips to pixels on
 * the way. The model counts the header as row 0 while the table keeps it apart, so model row r is
 * table row r - 1 throughout. Keys and clicks do not highlight anything by themselves: they report
 * a row, and the highlight appears when ShowGrid next shows the model. RunHandler is the common
 * frame in which FormView runs its handlers, and SelectionWindow hangs the dialogs' display onto
 * FormView's Refresh.
 */
#include "SelectionControls.h"

#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <string>

#include "ScreenFit.h"
#include "ControlRef.h"
#include "DialogSupport.h"
#include "AppState.h"
#include "FlexGridModel.h"
#include "forms/MessageBox.h"
#include "vb/VbError.h"

namespace {

constexpr int kTwips = qv::ui::ControlRef::TWIPS_PER_PIXEL;

// The division drops fractions, so a length under one pixel becomes 0; callers that need a visible
// size raise it to 1.
int Pixels(int32_t twips) { return twips / kTwips; }

void SetCellText(QTableWidget& table, int row, int col, const QString& text) {
  QTableWidgetItem* item = table.item(row, col);
  if (item == nullptr) {
    item = new QTableWidgetItem;
    // Setting just these two flags leaves out the editable one that a new item has by default.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    table.setItem(row, col, item);
  }
  if (item->text() != text) item->setText(text);
}

// The keys of a selection grid (ConnectGridKeys).
class GridKeys : public QObject {
 public:
  GridKeys(QTableWidget& table, std::function<void(int)> click, std::function<void(int)> choose)
      : QObject(&table), m_table(table), m_click(std::move(click)), m_choose(std::move(choose)) {}

 protected:
  // Turns keys into row moves and swallows those it handles, so the table's own key navigation
  // does not run as well. Other keys take their normal course.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &m_table || event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const int rows = m_table.rowCount();
    // The row chosen is the one highlighted (none before the first click or
    // key), not the table's own current cell.
    const QList<QTableWidgetSelectionRange> chosen = m_table.selectedRanges();
    const int current = chosen.isEmpty() ? -1 : chosen.front().topRow();
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Table rows count from 0 and grid rows from 1, so table row 2 is reported as 3. With no row
      // highlighted, Return does nothing but is still swallowed.
      if (current >= 0 && current < rows && m_choose) m_choose(current + 1);
      return true;
    }
    // One row less than fits, so that a row of the old page stays in sight: a viewport 200 pixels
    // high with rows of 19 holds 10, giving a page of 9. Both lower bounds guard against a row
    // height of 0 and a page of 0.
    const int page = std::max(1, m_table.viewport()->height() / std::max(1, m_table.rowHeight(0)) - 1);
    int row = current;
    switch (key->key()) {
      case Qt::Key_Up: row = current < 0 ? 0 : current - 1; break;
      case Qt::Key_Down: row = current + 1; break;
      case Qt::Key_PageUp: row = current - page; break;
      // With nothing highlighted, Page Down goes to the last row of the first page (page 9 gives
      // row 8); Up goes to the first row.
      case Qt::Key_PageDown: row = current < 0 ? page - 1 : current + page; break;
      case Qt::Key_Home: row = 0; break;
      case Qt::Key_End: row = rows - 1; break;
      default: return QObject::eventFilter(watched, event);
    }
    // Must precede the clamp, whose upper bound would be -1 in an empty table.
    if (rows == 0) return true;
    row = std::clamp(row, 0, rows - 1);
    // At the first or last row a further key changes nothing, so `click` is not run again for the
    // same row.
    if (row != current) {
      // currentColumn is -1 while there is no current cell, hence the lower bound of 0.
      m_table.setCurrentCell(row, std::max(0, m_table.currentColumn()));
      m_table.scrollToItem(m_table.item(row, 0));
      if (m_click) m_click(row + 1);
    }
    return true;
  }

 private:
  QTableWidget& m_table;
  std::function<void(int)> m_click;
  std::function<void(int)> m_choose;
};

}  // namespace

void PrepareGrid(QTableWidget& table) {
  table.verticalHeader()->hide();
  table.horizontalHeader()->setSectionsClickable(false);
  table.horizontalHeader()->setHighlightSections(false);
  table.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table.setEditTriggers(QAbstractItemView::NoEditTriggers);
  table.setSelectionMode(QAbstractItemView::NoSelection);
  table.setWordWrap(false);
}

void PlaceControl(QWidget& control, const TwipsRect& rect) {
  // At least one pixel each way, even for a size of 0 twips.
  control.setGeometry(Pixels(rect.left), Pixels(rect.top), std::max(Pixels(rect.width), 1),
                      std::max(Pixels(rect.height), 1));
}

void ShowGrid(const FlexGridModel& grid, QTableWidget& table) {
  // The header row is not a table row: a model of 4 rows fills 3.
  const int rows = grid.Rows() - 1;
  if (table.columnCount() != grid.Cols()) table.setColumnCount(grid.Cols());
  if (table.rowCount() != rows) table.setRowCount(rows);
  const int rowHeight = std::max(Pixels(grid.RowHeight()), 1);
  // Lowered so that the header's own minimum cannot keep rows taller than the model asks.
  table.verticalHeader()->setMinimumSectionSize(1);
  table.verticalHeader()->setDefaultSectionSize(rowHeight);
  table.horizontalHeader()->setFixedHeight(rowHeight);
  for (int c = 0; c < grid.Cols(); ++c) {
    const int width = Pixels(grid.ColWidth(c));
    // A width that rounds down to 0 pixels hides the column too, not just a width of 0 twips.
    table.setColumnHidden(c, width == 0);
    if (width > 0 && table.columnWidth(c) != width) table.setColumnWidth(c, width);
    QTableWidgetItem* header = table.horizontalHeaderItem(c);
    const QString text = QString::fromStdString(grid.TextMatrix(0, c));
    if (header == nullptr) {
      table.setHorizontalHeaderItem(c, new QTableWidgetItem(text));
    } else if (header->text() != text) {
      header->setText(text);
    }
  }
  for (int r = 1; r <= rows; ++r)
    for (int c = 0; c < grid.Cols(); ++c) SetCellText(table, r - 1, c, QString::fromStdString(grid.TextMatrix(r, c)));

  table.setVerticalScrollBarPolicy(grid.verticalScrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  // The geometry includes the frame on both sides; without this addition the frame would take its
  // room from the cells.
  const int frame = 2 * table.frameWidth();
  table.setGeometry(Pixels(grid.left), Pixels(grid.top), Pixels(grid.width) + frame, Pixels(grid.height) + frame);
  table.setToolTip(QString::fromStdString(grid.toolTip));

  // The highlight needs a row below the header. With row 3, highlightFrom 1 and 4 columns, the
  // range is table row 2, columns 1 to 3. It is set anew only when it differs from the one shown.
  if (grid.highlightFrom >= 0 && grid.row >= 1 && grid.row <= rows) {
    const QTableWidgetSelectionRange wanted(grid.row - 1, grid.highlightFrom, grid.row - 1, grid.Cols() - 1);
    const QList<QTableWidgetSelectionRange> ranges = table.selectedRanges();
    const bool same = ranges.size() == 1 && ranges[0].topRow() == wanted.topRow() &&
                      ranges[0].leftColumn() == wanted.leftColumn() &&
                      ranges[0].rightColumn() == wanted.rightColumn();
    if (!same) {
      table.clearSelection();
      table.setRangeSelected(wanted, true);
    }
  } else if (!table.selectedRanges().isEmpty()) {
    table.clearSelection();
  }
}

void UseDialogFont(QWidget& window) {
  QFont font = window.font();
  font.setPointSize(8);
  window.setFont(font);
}

void ShowControl(QLabel& label, const ControlState& state) {
  const QString text = QString::fromStdString(state.caption);
  if (label.text() != text) label.setText(text);
  label.setEnabled(state.enabled);
  PlaceControl(label, state.rect);
}

void ShowControl(QPushButton& button, const ControlState& state) {
  const QString text = QString::fromStdString(state.caption);
  if (button.text() != text) button.setText(text);
  button.setEnabled(state.enabled);
  PlaceControl(button, state.rect);
}

void ShowControl(QLineEdit& box, const ControlState& state) {
  const QString text = QString::fromStdString(state.caption);
  if (box.text() != text) box.setText(text);
  box.setEnabled(state.enabled);
  PlaceControl(box, state.rect);
}

// Catches vb::VbError alone; any other exception passes on to the caller. `after` runs once the
// message box call has returned, and not at all when the handler succeeds. It may be empty,
// `handler` may not.
void RunHandler(const std::function<void()>& handler, const std::function<void()>& after) {
  try {
    handler();
  } catch (const vb::VbError& error) {
    KGRAB::ShowMsgBox("Run-time error " + std::to_string(error.Number()) + ": " + error.what(), KGRAB::vbCritical,
                      App().gstrMsgTitle);
    if (after) after();
  }
}

SelectionWindow::SelectionWindow(std::function<void()> unloadLater) : FormView(std::move(unloadLater)) {
  // The empty tree makes no widgets but sets m_controls, without which Refresh would return before
  // reaching AfterRefresh.
  Build(m_none);
}

void SelectionWindow::AfterRefresh() {
  ShowState();
  // Asked after ShowState, so a size that depends on what was just shown is current.
  const QSize size = FormSize();
  qv::ui::ResizeOnScreen(*this, size);
}

// Either function may be empty; its keys are then handled without a report.
void ConnectGridKeys(QTableWidget& table, std::function<void(int row)> click, std::function<void(int row)> choose) {
  table.installEventFilter(new GridKeys(table, std::move(click), std::move(choose)));
}
