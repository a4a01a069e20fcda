#pragma once

// The multicasting dialog (template 139 "Multicasting"): whether the entry
// multicasts, its group address 224.64.x.y (x 16-254, y 1-254), whether this
// application is the master and whether the master stays out of the group.
// The Device page presets the members, runs it modally and reads them after
// OK. UI thread only.

#include <QDialog>
#include <array>
#include <cstdint>

class QCheckBox;

namespace qv::ui {
class IPAddressEdit;
}

namespace tavrel {

class QvMulticastingDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 139;

  explicit QvMulticastingDialog(QWidget* parent = nullptr);
  ~QvMulticastingDialog() override;

  QCheckBox* m_noJoinButton = nullptr;            // 1128
  QCheckBox* m_masterButton = nullptr;            // 1029
  QCheckBox* m_enabledButton = nullptr;           // 1028
  qv::ui::IPAddressEdit* m_addressCtrl = nullptr;  // 1027
  bool m_enabled = false;
  bool m_master = true;
  bool m_noJoin = false;
  std::array<uint8_t, 4> m_groupAddress{224, 64, 16, 1};

  void OnEnabledClicked();
  void OnMasterClicked();

 protected:
  void showEvent(QShowEvent* event) override;
  // OK: the boxes and the four bytes (a blank field reads 0).
  void accept() override;

 private:
  void OnInitDialog();

  bool m_initialized = false;
};

}  // namespace tavrel
