#pragma once

// The Device page (template 107 "Device"): edits the application's
// configuration list one entry at a time (the entry chosen in "Device ID" is
// always the configuration's current entry), finds devices with the device
// finder, chooses the camera type, connects the application's grabber to the
// entry and makes the camera object when the page is applied or left
// (QvDeviceConnection.cpp), opens the multicasting, serial port and time-out
// dialogs, and carries out File > New and Open and dropped files. It
// translates the accelerator keys aimed at it into commands to itself and
// passes Save and Save As to the application. UI thread only.

#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "DeviceRules.h"
#include "TavrelPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QvConfig;

namespace qv::ui {
class IPAddressEdit;
class UpDown;
}  // namespace qv::ui

namespace tavrel {

class QvDeviceDlg : public TavrelPage {
  Q_OBJECT

 public:
  static constexpr int IDD = 107;
  static constexpr uint32_t kNoEntry = 65535;

  // Control ids of template 107.
  enum : int {
    IDC_STATUS = 1107,
    IDC_DEVICE_ID = 1001,
    IDC_DEVICE_NAME = 1166,
    IDC_DEVICE_INFO = 1157,
    IDC_CAMERA = 1003,
    IDC_SELECT_CAMERA = 1006,
    IDC_IP_ADDRESS = 1168,
    IDC_IP_NAME = 1155,
    IDC_ADAPTER = 1024,
    IDC_MODE = 1160,
    IDC_MULTICASTING = 1026,
    IDC_SERIAL_LINK = 1068,
    IDC_FORCE_IP = 1115,
    IDC_ANSWER_TIMEOUT = 1186,
    IDC_FIRST_PACKET_TIMEOUT = 1187,
    IDC_PACKET_TIMEOUT = 1188,
    IDC_REQUEST_TIMEOUT = 1189,
    IDC_PACKET_SIZE = 1190,
    IDC_PACKET_SIZE_SPIN = 1018,
    IDC_CALCULATE_TIMEOUTS = 1043,
    IDC_DETECT = 1219,
    IDC_ADD = 5,
    IDC_DELETE = 4,
    IDC_TEST = 3,
    IDC_RECONNECT = 6,
  };
  static constexpr int kMacIds[6] = {1156, 1158, 1159, 1161, 1162, 1163};

  explicit QvDeviceDlg(QvApp& app);
  ~QvDeviceDlg() override;

  bool OnCommand(int id) override;
  bool TranslatesAccelerators() const override { return true; }

  // Members in the order of the page's data model.
  QComboBox* m_adapterCombo = nullptr;
  qv::ui::UpDown* m_packetSizeSpin = nullptr;
  QComboBox* m_modeCombo = nullptr;
  QLineEdit* m_packetSizeEdit = nullptr;
  QLineEdit* m_deviceInfoEdit = nullptr;
  QLabel* m_statusText = nullptr;
  QComboBox* m_deviceIdCombo = nullptr;
  qv::ui::IPAddressEdit* m_ipAddressCtrl = nullptr;
  uint32_t m_answerTimeout;
  uint32_t m_firstPacketTimeout;
  int m_modeIndex = 0;
  uint32_t m_packetTimeout;
  uint32_t m_requestTimeout;
  std::string m_ipName;
  std::string m_deviceName;
  std::string m_cameraName;
  uint32_t m_packetSize;
  MacFields m_mac;
  bool m_forceIP;
  uint8_t m_deviceId = 1;
  uint8_t m_moduleId = 0;
  uint8_t m_subModuleId = 0;
  bool m_multicastEnabled = false;
  bool m_multicastMaster = false;
  bool m_multicastNoJoin = false;
  std::string m_multicastAddress;
  bool m_modified = false;
  bool m_applyOnSelect = true;
  uint32_t m_shownIndex = kNoEntry;

  // The framework's data exchange: the members into the controls, or
  // (save) the controls into the members with the page's checks; false when
  // a value was refused (the focus is then on its field).
  bool DoDataExchange(bool save);
  void SetPageModified(bool modified);
  void ShowEntry();
  void EnableControls(bool enable);
  void FillAdapterList();
  static int FindComboItem(const QComboBox* combo, const QString& text);
  void SetMACFields(const std::string& text);
  std::string GetMACText() const;
  bool CanForceIP() const;

  // Handlers.
  void OnDetect();
  void OnAddDevice();
  void OnDeleteDevice();
  void OnSelectCamera();
  void OnCalculateTimeouts();
  void OnModeChange();
  void OnPacketSizeSpin(int direction);
  void OnFileNew();
  void OnFileOpen();
  // A file dropped on the page (the first of those dropped).
  void OnDropFiles(const QString& file);

  // The connection operations (QvDeviceConnection.cpp).
  bool ApplyConfiguration();
  void OnTest();
  void OnReconnect();
  // The connect flags for the current entry of `config`; sets the
  // application's m_multicastNoData.
  uint32_t GetConnectFlags(const QvConfig& config);
  void PauseChannels();
  void ResumeChannels();
  // The fields into the current entry of `config`, results unchecked.
  void WriteFieldsInto(QvConfig& config) const;

  // The multicasting and serial port dialogs.
  void OnMulticasting();
  void OnSerialPortLink();

 protected:
  void OnInitDialog() override;
  bool OnKillActive() override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildControls();
  QLineEdit* MacEdit(int index) const { return m_macEdits[static_cast<size_t>(index)]; }
  // The six MAC edits into m_mac and back.
  void ReadMacEdits();
  void WriteMacEdits();
  bool IpAddressIsZero() const;
  // Empties the page after the last entry went or a new configuration began.
  void ResetCamera();
  // Loads `file` into the configuration list and shows its entry; false when
  // the document did not load.
  bool LoadConfiguration(const std::string& file, bool dropped);
  // "Camera configuration has changed, but not saved.\nContinue without
  // saving?" with Yes/No/Cancel: false for Cancel; No saves first.
  bool AskToContinueWithoutSaving();
  // Handlers of the fields' changes (none while the page fills them).
  void OnIPAddressChanged();
  void OnIPNameChanged();
  void OnMACChanged();
  void OnFieldChanged();

  QLineEdit* m_nameEdit = nullptr;
  QLineEdit* m_cameraEdit = nullptr;
  QLineEdit* m_ipNameEdit = nullptr;
  std::array<QLineEdit*, 6> m_macEdits{};
  QCheckBox* m_forceIPCheck = nullptr;
  QLineEdit* m_answerEdit = nullptr;
  QLineEdit* m_firstPacketEdit = nullptr;
  QLineEdit* m_packetTimeoutEdit = nullptr;
  QLineEdit* m_requestEdit = nullptr;
  // The device information text and the ids.
  void ShowIdentity(uint8_t deviceId, uint8_t moduleId, uint8_t subModuleId);

  std::map<int, QPushButton*> m_buttons;
  int m_filling = 0;
  // The pause record of one Apply or Reconnect: per channel index, whether
  // grabbing ran and whether its sub-display was displaying.
  std::map<uint16_t, bool> m_pausedGrabbing;
  std::map<uint16_t, bool> m_pausedDisplaying;
};

}  // namespace tavrel
