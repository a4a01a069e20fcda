// The Device page's side of the multicasting and serial port dialogs.

#include <QPushButton>
#include <cstdio>

#include "Messages.h"
#include "QvApp.h"
#include "QvDevice.h"
#include "QvDeviceDlg.h"
#include "QvGrabber.h"
#include "QvMulticastingDialog.h"
#include "QvSerialConfigDialog.h"
#include "UiServices.h"

namespace tavrel {

void QvDeviceDlg::OnMulticasting() {
  QvMulticastingDialog dialog(this);
  // The dialog works on copies, and the page's members change only after it is accepted. A
  // cancelled dialog therefore leaves the multicast settings and the modified mark alone.
  dialog.m_enabled = m_multicastEnabled;
  dialog.m_master = m_multicastMaster;
  dialog.m_noJoin = m_multicastNoJoin;
  if (m_multicastEnabled) {
    unsigned bytes[4];
    // Parsed only when multicasting is on, since the address may be empty otherwise.
    if (std::sscanf(m_multicastAddress.c_str(), "[%u.%u.%u.%u]", &bytes[0], &bytes[1], &bytes[2], &bytes[3]) != 4) {
      AppMessageBox(QStringLiteral("Invalid multicasting address in QvConfig"), qv::ui::MessageBoxStyle::MB_OK, this);
      return;
    }
    // The remainder keeps each number within a byte: 300 becomes 44.
    for (size_t i = 0; i < 4; ++i) dialog.m_groupAddress[i] = static_cast<uint8_t>(bytes[i] % 256);
  }
  if (qv::ui::Ui().RunModal(dialog) != QDialog::Accepted) return;
  m_multicastEnabled = dialog.m_enabled;
  m_multicastMaster = dialog.m_master;
  m_multicastNoJoin = dialog.m_noJoin;
  char text[32];
  std::snprintf(text, sizeof text, "[%u.%u.%u.%u]", dialog.m_groupAddress[0], dialog.m_groupAddress[1],
                dialog.m_groupAddress[2], dialog.m_groupAddress[3]);
  m_multicastAddress = text;
  // The new values sit in the page until ApplyConfiguration writes them to the entry.
  SetPageModified(true);
}

// Toggles the link by asking the device for its state, not by reading the button. The text changes
// only after the device call succeeded, and EnableControls sets the same two texts.
void QvDeviceDlg::OnSerialPortLink() {
  QvDevice& device = App().m_grabber->GetDevice();
  QPushButton* button = m_buttons[IDC_SERIAL_LINK];
  if (device.IsSystemSerialPortEnabled()) {
    if (device.DisableSystemSerialPort() != 0) {
      ShowFailure("Could not stop system serial port because ", device, this);
      return;
    }
    button->setText(QStringLiteral("Enable Serial Port Link..."));
    return;
  }
  QvSerialConfigDialog dialog(this);
  if (qv::ui::Ui().RunModal(dialog) != QDialog::Accepted) return;
  const std::string settings = dialog.LineSettings();
  // The dialog's port index counts from 0 and the port number from 1, so index 0 opens port 1.
  if (device.EnableSystemSerialPort(QvDevice::PORT_SERIAL_0, static_cast<unsigned short>(dialog.m_portIndex + 1),
                                    settings.c_str()) != 0) {
    ShowFailure("Could not start system serial port because ", device, this);
    return;
  }
  button->setText(QStringLiteral("Disable Serial Port Link"));
}

}  // namespace tavrel
