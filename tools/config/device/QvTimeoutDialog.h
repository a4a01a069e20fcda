#pragma once

// The time-out calculator (template 141 "Timeout Calculator"): proposes the
// first-packet, packet and request time-outs from the image size, the link
// type, the longest request time, the packet size and, for line-scan cameras,
// the lines per image, computing again at every change of an input. The
// caller presets the members before running it modally and reads the three
// results after OK. UI thread only.

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace qv::ui {
class UpDown;
}

namespace tavrel {

class QvTimeoutDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 141;

  explicit QvTimeoutDialog(QWidget* parent = nullptr);
  ~QvTimeoutDialog() override;

  // Members in the order of the dialog's data model.
  QCheckBox* m_lineScanButton = nullptr;      // 1054
  qv::ui::UpDown* m_linesSpin = nullptr;      // 1056
  QLabel* m_linesLabel = nullptr;             // 1057
  QLineEdit* m_linesEdit = nullptr;           // 1055
  QLineEdit* m_requestTimeEdit = nullptr;     // 1047
  QLineEdit* m_packetEdit = nullptr;          // 1052
  QComboBox* m_linkCombo = nullptr;           // 1044
  QLineEdit* m_imageSizeEdit = nullptr;       // 1045
  qv::ui::UpDown* m_requestTimeSpin = nullptr;  // 1048
  qv::ui::UpDown* m_packetSpin = nullptr;       // 1053
  qv::ui::UpDown* m_imageSizeSpin = nullptr;    // 1046
  uint32_t m_firstPacketResult = 0;
  uint32_t m_imageSize = 0;
  int m_linkType = 0;
  uint32_t m_packetResult = 0;
  uint32_t m_requestResult = 0;
  uint32_t m_packetSizeValue = 0;
  uint32_t m_maxRequestTime = 0;
  bool m_lineScan = false;
  uint32_t m_lines = 1;
  bool m_ready = false;

  void ComputeTimeouts();
  void OnInputChanged();

 protected:
  void showEvent(QShowEvent* event) override;
  // OK: the values read back with their checks.
  void accept() override;

 private:
  void OnInitDialog();
  // The members into the controls.
  void Fill();
  static void SetNumber(QLineEdit* edit, uint32_t value);

  QLineEdit* m_firstPacketEdit = nullptr;  // 1049
  QLineEdit* m_packetResultEdit = nullptr;  // 1051
  QLineEdit* m_requestResultEdit = nullptr;  // 1050
  bool m_initialized = false;
  int m_filling = 0;
};

}  // namespace tavrel
