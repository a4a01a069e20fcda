#pragma once

// The serial port configuration dialog (template 116 "Serial Port
// Configuration"): the line settings of the device's first serial port and
// the COM port it is bridged to. Opens on 9600 baud, no parity, 8 bits,
// 1 stop bit and COM 1; keeps nothing between runs. UI thread only.

#include <QDialog>
#include <cstdint>
#include <string>

class QComboBox;

namespace tavrel {

class QvSerialConfigDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 116;

  explicit QvSerialConfigDialog(QWidget* parent = nullptr);
  ~QvSerialConfigDialog() override;

  int m_baudIndex = 0;
  int m_bitsIndex = 1;
  int m_parityIndex = 0;
  int m_stopIndex = 0;
  int m_portIndex = 0;

  uint32_t GetBaudRate() const;
  uint32_t GetDataBits() const;
  char GetParity() const;
  uint32_t GetStopBits() const;
  // The line settings "%u%c%u-%u": data bits, parity, stop bits, baud.
  std::string LineSettings() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void accept() override;

 private:
  QComboBox* m_baud = nullptr;    // 1103
  QComboBox* m_parity = nullptr;  // 1104
  QComboBox* m_bits = nullptr;    // 1105
  QComboBox* m_stop = nullptr;    // 1106
  QComboBox* m_port = nullptr;    // 1069
  bool m_initialized = false;
};

}  // namespace tavrel
