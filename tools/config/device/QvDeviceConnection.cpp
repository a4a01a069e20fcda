// The Device page's connection operations: the connect flags, pausing and
// resuming the application's grabbing and displays, writing the fields into
// an entry, Apply, Test and Reconnect.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <thread>

#include "CommandIds.h"
#include "IPAddressEdit.h"
#include "Messages.h"
#include "QvAdapterID.h"
#include "QvApp.h"
#include "QvCameraInterface.h"
#include "QvCameraRegistry.h"
#include "QvConfig.h"
#include "QvDeviceDlg.h"
#include "QvGrabber.h"
#include "QvImageBuffer.h"
#include "QvXMLDocument.h"
#include "WaitCursor.h"

namespace tavrel {

namespace {

constexpr const char* kNotConnected = "Not connected...";
constexpr const char* kConnected = "Connected to device...";
// The one result of the camera's LoadFromXML, besides 0, that ApplyConfiguration passes over
// without a message.
constexpr uint32_t kNotFound = 25;

// The pause after a disconnection before the next connection.
void PauseAfterDisconnect() { std::this_thread::sleep_for(std::chrono::milliseconds(500)); }

}  // namespace

// Builds the flags for a Connect with the same `config`. It also sets the application's
// m_multicastNoData, so it belongs directly before that Connect and is not a plain query. The
// address and MAC come from `config`, but the force-IP and multicast choices come from the page's
// members.
uint32_t QvDeviceDlg::GetConnectFlags(const QvConfig& config) {
  QvApp& app = App();
  uint32_t flags = 0;
  if (m_forceIP) {
    char address[256] = {};
    char mac[256] = {};
    int ip[4];
    unsigned bytes[6];
    // Setting the IP needs both a numeric address and a MAC to assign it to. A host name has no
    // leading bracket, so the scan fails and the flag stays off.
    if (config.GetAddress(address, sizeof address) == 0 && config.GetMACAddress(mac, sizeof mac) == 0 &&
        std::sscanf(address, "[%d.%d.%d.%d]", &ip[0], &ip[1], &ip[2], &ip[3]) == 4 &&
        std::sscanf(mac, "%02X:%02X:%02X:%02X:%02X:%02X", &bytes[0], &bytes[1], &bytes[2], &bytes[3], &bytes[4],
                    &bytes[5]) == 6) {
      flags = QvDevice::FLAG_SET_IP_ON_CONNECT;
    }
  }
  // Cleared first because the value outlives the connection; otherwise a choice made for an
  // earlier connect would still hold for this one.
  app.m_multicastNoData = false;
  if (m_multicastEnabled && m_multicastMaster && m_multicastNoJoin) {
    app.m_multicastNoData = true;
    flags |= QvDevice::FLAG_MULTICAST_NO_DATA;
  }
  return flags;
}

// Stops what runs on each channel and notes it by channel index for ResumeChannels. It has to run
// before Disconnect, while the running state can still be read. Clearing both maps first drops
// notes left by an earlier pause, perhaps of a device with more channels.
void QvDeviceDlg::PauseChannels() {
  QvApp& app = App();
  QvDevice& device = app.m_grabber->GetDevice();
  m_pausedGrabbing.clear();
  m_pausedDisplaying.clear();
  const uint16_t count = device.GetChannelCount();
  for (uint16_t i = 0; i < count; ++i) {
    const QvChannel& channel = device.GetChannel(i);
    const bool grabbing = app.m_grabber->IsStarted(channel);
    // Noted before the stop, since asking afterwards would answer that nothing was running.
    m_pausedGrabbing[i] = grabbing;
    if (grabbing) app.m_grabber->StopGrabbing(channel);
    const bool displaying = app.m_display.IsDisplaying(i);
    m_pausedDisplaying[i] = displaying;
    if (displaying) app.m_display.StopDisplaying(i);
  }
}

// Restarts what the last PauseChannels noted. The loop follows the channel count of the device
// connected now: a channel that did not exist at the pause has no note and stays stopped, and a
// note for a channel that is gone is never reached. Grabber and display get the same image buffer,
// so the display shows what the grabber fills.
void QvDeviceDlg::ResumeChannels() {
  QvApp& app = App();
  QvDevice& device = app.m_grabber->GetDevice();
  const uint16_t count = device.GetChannelCount();
  for (uint16_t i = 0; i < count; ++i) {
    const QvChannel& channel = device.GetChannel(i);
    const auto grabbing = m_pausedGrabbing.find(i);
    const auto displaying = m_pausedDisplaying.find(i);
    if (grabbing != m_pausedGrabbing.end() && grabbing->second) {
      app.m_grabber->StartGrabbing(channel, app.GetImageBuffer(channel));
    }
    if (displaying != m_pausedDisplaying.end() && displaying->second) {
      app.m_display.StartDisplaying(app.GetImageBuffer(channel), i, app.m_displayFlags);
    }
  }
}

// Writes the page into the current entry of `config`. Name, mode, time-outs and packet size come
// from the members, while IP address, MAC and adapter are read from the widgets. Callers therefore
// run DoDataExchange(true) first, or the members would lag behind the fields.
void QvDeviceDlg::WriteFieldsInto(QvConfig& config) const {
  config.SetName(m_deviceName.c_str());
  config.SetDeviceType(m_cameraName.c_str());
  const QString ip = m_ipAddressCtrl->Text();
  // An all-zero address counts as none, and the IP name is stored in its place. The brackets are
  // what lets ShowEntry tell a numeric address from a name later.
  if (ip != QStringLiteral("0.0.0.0")) {
    config.SetAddress(("[" + ip.toStdString() + "]").c_str());
  } else {
    config.SetAddress(m_ipName.c_str());
  }
  config.SetMACAddress(GetMACText().c_str());
  // With no mode selected the index is -1, and the entry keeps the access mode it had.
  if (const std::optional<QvConfig::AccessMode> mode = AccessModeOfIndex(m_modeIndex)) config.SetAccessMode(*mode);
  config.SetAnswerTimeOut(m_answerTimeout);
  config.SetFirstPacketTimeOut(m_firstPacketTimeout);
  config.SetPacketTimeOut(m_packetTimeout);
  config.SetRequestTimeOut(m_requestTimeout);
  config.SetPacketSize(m_packetSize);
  const QString adapter = m_adapterCombo->currentIndex() >= 0 ? m_adapterCombo->currentText() : QString();
  config.SetAdapterID(QvAdapterID(adapter.toStdString()));
}

void QvDeviceDlg::ShowIdentity(uint8_t deviceId, uint8_t moduleId, uint8_t subModuleId) {
  m_deviceInfoEdit->setText(QString::fromStdString(DeviceInformationText(deviceId, moduleId, subModuleId)));
  // Kept beyond the display: the module and sub-module ids choose the camera in ApplyConfiguration
  // and filter the list in OnSelectCamera.
  m_deviceId = deviceId;
  m_moduleId = moduleId;
  m_subModuleId = subModuleId;
}

// Takes the page all the way to a running camera: read the fields, pause, disconnect, write the
// entry, connect, identify the device, create the camera, load its settings, send them and resume.
// Each step needs the one before it. The modified mark is cleared only at the end, so after a
// failure OnKillActive still sees pending changes.
bool QvDeviceDlg::ApplyConfiguration() {
  QvApp& app = App();
  QvConfig& config = app.m_config;
  QvDevice& device = app.m_grabber->GetDevice();
  const auto deleteCamera = [&app] {
    app.m_camera.reset();
    app.m_sheet.MenuItem(ID_CAMERA_RESET)->setEnabled(false);
  };
  if (!DoDataExchange(true)) {
    deleteCamera();
    return false;
  }
  WaitCursor wait;
  // Paused before the camera object goes: deleting it stops its grabbing,
  // which would leave nothing to resume.
  PauseChannels();
  deleteCamera();
  if (app.m_grabber->IsConnected()) {
    app.m_grabber->Disconnect();
    PauseAfterDisconnect();
  }
  const int sel = m_deviceIdCombo->currentIndex();
  // The setters in WriteFieldsInto act on the configuration's current entry, so the selected one
  // has to be made current first.
  if (config.GetCount() == 0 || sel < 0 || config.SetIndex(static_cast<unsigned>(sel)) != 0) return false;
  WriteFieldsInto(config);
  config.SetMulticast(m_multicastEnabled, m_multicastMaster);
  config.SetMulticastAddress(m_multicastAddress.c_str());
  m_statusText->setText(QString::fromLatin1(kNotConnected));
  if (app.m_grabber->Connect(config, GetConnectFlags(config)) != 0) {
    wait.Restore();
    ShowFailure("Could not connect to device because ", *app.m_grabber, this);
    return false;
  }
  m_statusText->setText(QString::fromLatin1(kConnected));

  unsigned char id[3] = {};
  unsigned char mac[6] = {};
  if (device.GetDeviceInfo(&id[0], &id[1], &id[2], nullptr, &mac[0], &mac[1], &mac[2], &mac[3], &mac[4], &mac[5],
                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) == 0) {
    ShowIdentity(id[0], id[1], id[2]);
    char text[32];
    // The address the device itself reports replaces the typed one in both the fields and the
    // entry, so an entry reached by IP name gains its MAC too.
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    SetMACFields(text);
    config.SetMACAddress(text);
  }

  QvCameraRegistry registry;
  // Without a chosen camera, the module ids just read from the device decide, but only when
  // exactly one registered camera matches. FindCamera has to come before GetName, which reads the
  // name of the camera found.
  if (m_cameraName.empty()) {
    const uint32_t cameraId = QvCameraRegistry::GetCameraID(m_moduleId, m_subModuleId);
    std::string name;
    if (registry.CountCameras(cameraId) == 1 && registry.FindCamera(cameraId) == 0 && registry.GetName(name) == 0) {
      m_cameraName = name;
      DoDataExchange(false);
    } else {
      wait.Restore();
      AppMessageBox(QStringLiteral("Invalid Camera Name"), qv::ui::MessageBoxStyle::MB_OK, this);
      return false;
    }
  }
  QvCameraInterface* made = nullptr;
  if (registry.CreateCamera(m_cameraName, &made, app.m_grabber.get()) != 0 || made == nullptr) {
    wait.Restore();
    ShowFailure("Could not create camera because ", registry, this);
    return false;
  }
  // The application's smart pointer owns the new camera from here on.
  app.m_camera.reset(made);
  app.m_sheet.MenuItem(ID_CAMERA_RESET)->setEnabled(true);

  {
    QvXMLDocument document(app.m_configPath);
    if (document.LoadDocument() == 0) {
      const uint32_t loaded = app.m_camera->LoadFromXML(document);
      // A failed load is reported but does not stop Apply; the camera is still updated with the
      // settings it has. A document that cannot be loaded at all is passed over silently.
      if (loaded != 0 && loaded != kNotFound) {
        ShowFailure("Could not read camera information because ", *app.m_camera, this);
      }
    }
  }
  if (app.m_camera->UpdateToCamera(false) != 0) {
    wait.Restore();
    ShowFailure("Could not update camera because ", *app.m_camera, this);
    return false;
  }
  ResumeChannels();
  app.m_sheet.setWindowTitle(m_deviceName.empty() ? QString::fromLatin1(kAppName)
                                                  : QString::fromStdString(m_deviceName) + QStringLiteral(" - ") +
                                                        QString::fromLatin1(kAppName));
  EnableControls(true);
  SetPageModified(false);
  if (app.m_acquisitionAfterConnect) {
    // Queued because Apply may itself be running inside a page change, through OnKillActive; the
    // switch waits until that has returned.
    QMetaObject::invokeMethod(&app.m_sheet, [&app] { app.m_sheet.SetActivePage(1); }, Qt::QueuedConnection);
  }
  return true;
}

void QvDeviceDlg::OnTest() {
  QvApp& app = App();
  if (!DoDataExchange(true)) return;
  if (app.m_grabber->IsConnected()) {
    app.m_grabber->Disconnect();
    PauseAfterDisconnect();
  }
  // A throwaway configuration with a single entry takes the fields, so a test leaves the stored
  // entries untouched.
  QvConfig trial;
  trial.AddDevice();
  WriteFieldsInto(trial);
  if (app.m_camera) app.m_grabber->UnlinkFrom(*app.m_camera);
  m_statusText->setText(QString::fromLatin1(kNotConnected));
  if (app.m_grabber->Connect(trial, GetConnectFlags(trial)) != 0) {
    ShowFailure("Could not connect to device because ", *app.m_grabber, this);
    return;
  }
  AppMessageBox(QStringLiteral("Connected to the device..."), qv::ui::MessageBoxStyle::MB_OK, this);
  app.m_grabber->Disconnect();
  // The trial connection is closed again: the status says so.
  m_statusText->setText(QString::fromLatin1(kNotConnected));
  if (app.m_camera) app.m_grabber->LinkTo(*app.m_camera);
  // The device is left disconnected and the fields are not in the entry, so the page counts as
  // modified and leaving it applies and connects again.
  SetPageModified(true);
  EnableControls(true);
}

// Connects again with the stored entry. The fields are not read, so edits not yet applied do not
// reach the connection. Unlike ApplyConfiguration it keeps the existing camera object and sends
// its settings to the device again.
void QvDeviceDlg::OnReconnect() {
  QvApp& app = App();
  QvDevice& device = app.m_grabber->GetDevice();
  WaitCursor wait;
  PauseChannels();
  if (app.m_grabber->IsConnected()) {
    app.m_grabber->Disconnect();
    PauseAfterDisconnect();
  }
  if (app.m_camera) app.m_grabber->UnlinkFrom(*app.m_camera);
  m_statusText->setText(QString::fromLatin1(kNotConnected));
  if (app.m_grabber->Connect(app.m_config, GetConnectFlags(app.m_config)) != 0) {
    wait.Restore();
    ShowFailure("Could not connect to device because ", *app.m_grabber, this);
    EnableControls(true);
    return;
  }
  m_statusText->setText(QString::fromLatin1(kConnected));
  if (app.m_camera) {
    if (app.m_camera->UpdateToCamera(false) != 0) {
      wait.Restore();
      ShowFailure("Could not update camera because ", *app.m_camera, this);
      EnableControls(true);
      return;
    }
    app.m_grabber->LinkTo(*app.m_camera);
  }
  unsigned char id[3] = {};
  // Asked again because another device may now answer at the same address.
  if (device.GetId(&id[0], &id[1], &id[2]) == 0) ShowIdentity(id[0], id[1], id[2]);
  ResumeChannels();
  EnableControls(true);
}

}  // namespace tavrel
