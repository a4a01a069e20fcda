/*
 * Shows columns of text, collected beforehand, as a read-only table. AddColumn() and AddRow() only
 * store strings; the first show event moves them into the table widget through OnInitDialog().
 * Rows added after that first show therefore do not appear.
 */
#include "QvDiagnosticInfoDlg.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include "TemplateForm.h"

namespace tavrel {

QvDiagnosticInfoDlg::QvDiagnosticInfoDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("QvDiagnosticInfoDlg"));
  setWindowTitle(QStringLiteral("Info"));
  TemplateForm form(this, 264, 190);
  m_list = new QTableWidget(this);
  form.Place(m_list, 1147, 7, 7, 250, 156);
  m_list->verticalHeader()->hide();
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  QPushButton* ok = form.Button(1, QStringLiteral("OK"), 107, 169, 50);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QvDiagnosticInfoDlg::~QvDiagnosticInfoDlg() = default;

// Columns are never removed, so the returned index stays valid for later AddRow() calls.
size_t QvDiagnosticInfoDlg::AddColumn(const QString& heading, int32_t width) {
  m_columns.push_back({heading, width, {}});
  return m_columns.size() - 1;
}

void QvDiagnosticInfoDlg::AddRow(size_t column, const QString& text) {
  // A row for an unknown column index is dropped silently.
  if (column < m_columns.size()) m_columns[column].rows << text;
}

void QvDiagnosticInfoDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A show event can come more than once; the flag keeps the table from being filled again.
  if (m_initialized) return;
  m_initialized = true;
  OnInitDialog();
}

void QvDiagnosticInfoDlg::OnInitDialog() {
  m_list->setShowGrid(true);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->setColumnCount(static_cast<int>(m_columns.size()));
  int rows = 0;
  for (const Column& column : m_columns) rows = std::max(rows, static_cast<int>(column.rows.size()));
  m_list->setRowCount(m_columns.empty() ? 0 : static_cast<int>(m_columns[0].rows.size()));
  for (size_t c = 0; c < m_columns.size(); ++c) {
    const Column& column = m_columns[c];
    auto* header = new QTableWidgetItem(column.heading);
    header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_list->setHorizontalHeaderItem(static_cast<int>(c), header);
    m_list->setColumnWidth(static_cast<int>(c), column.width);
    // The first column sets the table's row count. A longer column is cut there and a shorter one
    // leaves its last cells empty: with 3 and 2 entries, the third cell of the second column stays
    // blank.
    for (int r = 0; r < column.rows.size() && r < m_list->rowCount(); ++r) {
      m_list->setItem(r, static_cast<int>(c), new QTableWidgetItem(column.rows[r]));
    }
  }
  m_list->horizontalHeader()->setSectionsClickable(false);
  m_list->horizontalHeader()->setStretchLastSection(false);
}

}  // namespace tavrel
