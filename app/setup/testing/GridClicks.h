#pragma once

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableWidget>
#include <QTest>

// Test equipment: the operator's clicks on a cell of a dialog's grid
// (table row r is the grid's row r + 1), and what a cell shows.
inline bool ClickCell(QTableWidget* table, int row, int col, bool twice = false) {
  if (table == nullptr || row >= table->rowCount() || col >= table->columnCount()) {
    ADD_FAILURE() << "no cell " << row << "," << col;
    return false;
  }
  const QPoint at = table->visualRect(table->model()->index(row, col)).center();
  if (!table->viewport()->rect().contains(at)) {
    ADD_FAILURE() << "cell " << row << "," << col << " is not in view";
    return false;
  }
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
  if (twice) QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
  return true;
}

inline QString CellText(QTableWidget* table, int row, int col) {
  QTableWidgetItem* item = table != nullptr ? table->item(row, col) : nullptr;
  return item != nullptr ? item->text() : QString("(none)");
}

inline QString HeaderText(QTableWidget* table, int col) {
  QTableWidgetItem* item = table != nullptr ? table->horizontalHeaderItem(col) : nullptr;
  return item != nullptr ? item->text() : QString("(none)");
}

// True when every row of the table lies wholly in its viewport.
inline bool AllRowsShown(QTableWidget* table) {
  for (int r = 0; r < table->rowCount(); ++r) {
    const QRect cell = table->visualRect(table->model()->index(r, 1));
    if (!table->viewport()->rect().contains(cell)) return false;
  }
  return true;
}
