#pragma once

// "Enter zoom ratio" (template 125): the ratio of a sub-display, checked
// between 0.001 and 1000 with the framework's range message when confirmed;
// a value out of range keeps the dialog open. UI thread only.

#include <QDialog>

class QLineEdit;

class QvZoomRatioDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int TEMPLATE_ID = 125;
  static constexpr int IDC_RATIO = 1097;

  QvZoomRatioDialog(double ratio, QWidget* parent);

  double Ratio() const { return m_ratio; }

 public slots:
  void accept() override;

 private:
  double m_ratio = 0;
  QLineEdit* m_edit = nullptr;
};
