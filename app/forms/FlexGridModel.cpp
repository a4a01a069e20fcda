/*
 * Keeps a grid as rows of cell strings beside a list of column widths, both always m_cols wide.
 * Cell and width access checks its bounds, so an index outside the grid reads as empty or 0 and
 * writes nothing. The grid's size is worked out only when SizeToContent is called, so call it
 * after rows, widths or row height change.
 */
#include "FlexGridModel.h"

#include <algorithm>
#include <numeric>

void FlexGridModel::SetRows(int32_t rows) {
  m_cells.resize(static_cast<size_t>(std::max(rows, 1)), std::vector<std::string>(static_cast<size_t>(m_cols)));
  // Cutting rows pulls the current row back to the last one: cut from 6 rows to 3, row 5 becomes
  // 2.
  if (row >= Rows()) row = Rows() - 1;
}

void FlexGridModel::SetCols(int32_t cols) {
  m_cols = std::max(cols, 1);
  for (auto& cells : m_cells) cells.resize(static_cast<size_t>(m_cols));
  m_colWidths.resize(static_cast<size_t>(m_cols), 0);
}

void FlexGridModel::Clear(int32_t rows, int32_t cols) {
  m_cells.clear();
  // Columns come first because SetRows builds each new row with m_cols cells. Widths of columns
  // that remain are kept.
  SetCols(cols);
  SetRows(rows);
  // The first row below the header, or 0 when the header is the only row.
  row = std::min(1, Rows() - 1);
  highlightFrom = -1;
}

std::string FlexGridModel::TextMatrix(int32_t r, int32_t c) const {
  if (r < 0 || r >= Rows() || c < 0 || c >= m_cols) return {};
  return m_cells[static_cast<size_t>(r)][static_cast<size_t>(c)];
}

void FlexGridModel::SetTextMatrix(int32_t r, int32_t c, const std::string& text) {
  if (r < 0 || r >= Rows() || c < 0 || c >= m_cols) return;
  m_cells[static_cast<size_t>(r)][static_cast<size_t>(c)] = text;
}

int32_t FlexGridModel::ColWidth(int32_t c) const {
  return c >= 0 && c < m_cols ? m_colWidths[static_cast<size_t>(c)] : 0;
}

void FlexGridModel::SetColWidth(int32_t c, int32_t twips) {
  if (c >= 0 && c < m_cols) m_colWidths[static_cast<size_t>(c)] = std::max(twips, 0);
}

int32_t FlexGridModel::ContentWidth() const { return std::accumulate(m_colWidths.begin(), m_colWidths.end(), 0); }

void FlexGridModel::SizeToContent() {
  width = ContentWidth();
  height = m_rowHeight * Rows();
}

void FlexGridModel::HighlightRow(int32_t r, int32_t fromCol) {
  if (r < 0 || r >= Rows()) return;
  row = r;
  highlightFrom = fromCol;
}
