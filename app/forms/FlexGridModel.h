#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The state of a flexible grid as the selection dialogs use it, without a
// widget: rows (row 0 the header row), columns and their widths, the texts
// of the cells, the height of a row and the grid's own size (twips), the
// vertical scroll bar, the current row and the highlighted range, the tool
// tip. The dialog's view shows it in a table widget. User-interface thread
// only.
class FlexGridModel {
 public:
  static constexpr int32_t DEFAULT_ROW_HEIGHT = 285;

  int32_t Rows() const { return static_cast<int32_t>(m_cells.size()); }
  int32_t Cols() const { return m_cols; }
  // Rows added get empty cells; rows cut lose theirs. At least one row.
  void SetRows(int32_t rows);
  void SetCols(int32_t cols);
  // An empty grid of that shape (texts, current row and highlight cleared).
  void Clear(int32_t rows, int32_t cols);

  // The text of a cell; empty outside the grid.
  std::string TextMatrix(int32_t row, int32_t col) const;
  // Nothing outside the grid.
  void SetTextMatrix(int32_t row, int32_t col, const std::string& text);

  int32_t ColWidth(int32_t col) const;
  void SetColWidth(int32_t col, int32_t twips);
  // Sum of the column widths.
  int32_t ContentWidth() const;
  int32_t RowHeight() const { return m_rowHeight; }
  void SetRowHeight(int32_t twips) { m_rowHeight = twips; }

  // The grid's size (twips) and its placement in its container.
  int32_t left = 0, top = 0, width = 0, height = 0;
  // Width = sum of the column widths, height = row height times the rows.
  void SizeToContent();

  bool verticalScrollBar = false;
  std::string toolTip;

  // The current row, and the highlighted cells of it (columns from
  // highlightFrom to the last; -1 none).
  int32_t row = 1;
  int32_t highlightFrom = -1;
  // Makes `r` the current row, highlighted from column `fromCol` to the
  // last.
  void HighlightRow(int32_t r, int32_t fromCol);

 private:
  int32_t m_cols = 1;
  int32_t m_rowHeight = DEFAULT_ROW_HEIGHT;
  std::vector<std::vector<std::string>> m_cells = {{""}};
  std::vector<int32_t> m_colWidths = {0};
};
