#pragma once

// The dialog "Compute Inter-Packet Delay" (template 148): derives the
// inter-packet delay from the total data rate the operator types and the
// link speed chosen, showing the figures on the way. The caller presets the
// delay, runs it modally and reads the delay after OK. UI thread only.

#include <QDialog>
#include <cstdint>

#include "QvConfig.h"

class QComboBox;
class QLineEdit;
class QvImageBuffer;

namespace tavrel {

class QvInterPacketDelayDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 148;

  QvInterPacketDelayDialog(QvImageBuffer& buffer, uint32_t packetSize, QvConfig::AccessMode mode,
                           QWidget* parent = nullptr);
  ~QvInterPacketDelayDialog() override;

  // Fields in the dialog's order.
  QLineEdit* m_delayEdit = nullptr;     // 1130
  QComboBox* m_linkSpeedList = nullptr;  // 1126
  QLineEdit* m_dataRateEdit = nullptr;  // 1132
  double m_framesPerSecond = 0;
  uint32_t m_packetSize = 0;
  double m_packetTransmitTime = 0;
  double m_packetsPerSecond = 0;
  double m_timePerPacket = 0;
  int m_linkSpeed = 1;
  uint16_t m_interPacketDelay = 0;

  void ComputeDelay();

 protected:
  void showEvent(QShowEvent* event) override;
  void accept() override;

 private:
  void OnInitDialog();
  // The fields into their controls.
  void Fill();

  QvImageBuffer* m_buffer;
  QLineEdit* m_framesEdit = nullptr;       // 1134
  QLineEdit* m_packetSizeEdit = nullptr;   // 1052
  QLineEdit* m_transmitEdit = nullptr;     // 1055
  QLineEdit* m_packetsEdit = nullptr;      // 1053
  QLineEdit* m_timePerPacketEdit = nullptr;  // 1054
  bool m_initialized = false;
  int m_filling = 0;
};

}  // namespace tavrel
