#pragma once

// "Serial Port Configuration" (template 116): the baud rate and parity of
// the terminal's line (the data and stop bits are shown, not chosen). The
// choices are list indexes; Cancel changes nothing. UI thread only.

#include <QDialog>
#include <cstdint>

class QComboBox;

class QvFreeFormSerialDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr uint32_t TEMPLATE_ID = 116;
  enum : uint32_t { IDC_BAUD = 1103, IDC_PARITY = 1104, IDC_BITS = 1105, IDC_STOP = 1106 };

  QvFreeFormSerialDialog(const QString& helpFile, QWidget* parent);

  int32_t m_baudChoice = -1;
  int32_t m_bitsChoice = -1;
  int32_t m_parityChoice = -1;
  int32_t m_stopChoice = -1;

 protected:
  void showEvent(QShowEvent* event) override;
  void accept() override;

 private:
  QComboBox* baud_;
  QComboBox* bits_;
  QComboBox* parity_;
  QComboBox* stop_;
};
