#pragma once

// "Set Name": shows the device's MAC address and the name to give it; no
// check. UI thread only.

#include <QDialog>
#include <string>

class QLineEdit;

class QvSetNameDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int TEMPLATE_ID = 175;

  QvSetNameDialog(const std::string& name, const std::string& mac, QWidget* parent);

  std::string Name() const;
  std::string Mac() const;

 private:
  QLineEdit* mac_ = nullptr;
  QLineEdit* name_ = nullptr;
};
