#pragma once

// "Set IP Address": shows the device's MAC address and an address to give
// it, checks the four fields and sends the address (QvDeviceFinder::SetIP)
// through the way the device was found. Ends with OK only when the address
// went out. The rules are SetIPRules; this is the view. UI thread only.

#include <QDialog>
#include <string>

#include "DeviceFinderDialogEntry.h"
#include "QvAdapterID.h"
#include "QvConfig.h"

class QLineEdit;

namespace qv::ui {
class IPAddressEdit;
}

class QvSetIPDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int TEMPLATE_ID = 174;

  QvSetIPDialog(const DeviceFinderDialogContext& context, QWidget* parent);

  // The way to the device, its MAC text and the IP text to show ("[a.b.c.d]"
  // or empty).
  void Prepare(QvConfig::AccessMode mode, const QvAdapterID& adapter, const std::string& mac, const std::string& ip);
  // The address sent, "[a.b.c.d]" (after OK).
  const std::string& IPText() const { return ipText_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnInitDialog();
  void OnOK();

  DeviceFinderDialogContext context_;
  QvConfig::AccessMode mode_ = QvConfig::MODE_UDP;
  QvAdapterID adapter_;
  std::string ipText_;
  int focusField_ = 0;
  bool focusPending_ = true;
  QLineEdit* mac_ = nullptr;
  qv::ui::IPAddressEdit* address_ = nullptr;
};
