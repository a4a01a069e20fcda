#pragma once

// The list dialog of the Diagnostic page (template 155 "Info"): one list
// (1147, grid lines, whole rows selected, headers that do not sort) of the
// columns its user appended before running it modally. UI thread only.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class QTableWidget;

namespace tavrel {

class QvDiagnosticInfoDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 155;

  struct Column {
    QString heading;
    int32_t width = 0;  // pixels
    QStringList rows;
  };

  explicit QvDiagnosticInfoDlg(QWidget* parent = nullptr);
  ~QvDiagnosticInfoDlg() override;

  // Appends a column and gives its index.
  size_t AddColumn(const QString& heading, int32_t width);
  void AddRow(size_t column, const QString& text);
  const std::vector<Column>& Columns() const { return m_columns; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnInitDialog();

  std::vector<Column> m_columns;
  QTableWidget* m_list = nullptr;
  bool m_initialized = false;
};

}  // namespace tavrel
