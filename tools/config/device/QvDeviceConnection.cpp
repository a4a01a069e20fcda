// The Device page's connection operations: writing the fields into an entry
// and Apply.

#include "IPAddressEdit.h"
#include "QvAdapterID.h"
#include "QvApp.h"
#include "QvConfig.h"
#include "QvDeviceDlg.h"

#include <QComboBox>

namespace tavrel {

void QvDeviceDlg::WriteFieldsInto(QvConfig& config) const {
  config.SetName(m_deviceName.c_str());
  config.SetDeviceType(m_cameraName.c_str());
  const QString ip = m_ipAddressCtrl->Text();
  if (ip != QStringLiteral("0.0.0.0")) {
    config.SetAddress(("[" + ip.toStdString() + "]").c_str());
  } else {
    config.SetAddress(m_ipName.c_str());
  }
  config.SetMACAddress(GetMACText().c_str());
  if (const std::optional<QvConfig::AccessMode> mode = AccessModeOfIndex(m_modeIndex)) config.SetAccessMode(*mode);
  config.SetAnswerTimeOut(m_answerTimeout);
  config.SetFirstPacketTimeOut(m_firstPacketTimeout);
  config.SetPacketTimeOut(m_packetTimeout);
  config.SetRequestTimeOut(m_requestTimeout);
  config.SetPacketSize(m_packetSize);
  const QString adapter = m_adapterCombo->currentIndex() >= 0 ? m_adapterCombo->currentText() : QString();
  config.SetAdapterID(QvAdapterID(adapter.toStdString()));
}

bool QvDeviceDlg::ApplyConfiguration() {
  QvConfig& config = App().m_config;
  if (!DoDataExchange(true)) return false;
  const int sel = m_deviceIdCombo->currentIndex();
  if (config.GetCount() == 0 || sel < 0 || config.SetIndex(static_cast<unsigned>(sel)) != 0) return false;
  WriteFieldsInto(config);
  config.SetMulticast(m_multicastEnabled, m_multicastMaster);
  config.SetMulticastAddress(m_multicastAddress.c_str());
  SetPageModified(false);
  return true;
}

}  // namespace tavrel
