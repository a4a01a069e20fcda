#pragma once

// "Rescaler calculation" (template 124): the wanted rate as speed (units/s)
// times resolution (counts/unit); the product is shown as it is typed and
// OK is enabled only while it is above 0. OK checks both as numbers. UI
// thread only.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class QvRescalerComputationDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr uint32_t TEMPLATE_ID = 124;
  enum : uint32_t { IDC_SPEED = 1122, IDC_RESOLUTION = 1123, IDC_RESULT = 1126 };

  QvRescalerComputationDialog(const QString& title, QWidget* parent);

  // The product of two typed numbers (0 for a text that is not one) as
  // "%.3f"; `positive` tells whether it is above 0.
  static QString ResultText(const QString& speed, const QString& resolution, bool& positive);
  void UpdateResult();

  double m_speed = 1.0;
  double m_resolution = 1.0;

 protected:
  void accept() override;

 private:
  QString title_;
  QLineEdit* speed_;
  QLineEdit* resolution_;
  QLabel* result_;
  QPushButton* ok_;
};
