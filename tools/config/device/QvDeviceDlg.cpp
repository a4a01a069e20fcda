/*
 * Shows one configuration entry at a time on a form, lets the user edit it and drives detection,
 * entry handling and file loading around it. ShowEntry copies the current entry into members, and
 * DoDataExchange moves them to the widgets or reads the widgets back with checks. Edits reach the
 * configuration through ApplyConfiguration, which also connects. Code that fills widgets raises
 * m_filling so that change handlers do not mark the page as modified, and m_shownIndex remembers
 * which entry is loaded. Whoever replaces the entries has to reset it to kNoEntry before calling
 * ShowEntry.
 */
#include "QvDeviceDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <functional>

#include "CommandIds.h"
#include "DataExchange.h"
#include "FileDialogRequest.h"
#include "IPAddressEdit.h"
#include "Messages.h"
#include "QvAdapterID.h"
#include "QvApp.h"
#include "QvCameraInterface.h"
#include "QvCameraRegistry.h"
#include "QvConfig.h"
#include "QvDeviceFinder.h"
#include "QvGrabber.h"
#include "QtText.h"
#include "QvTimeoutDialog.h"
#include "QvXMLDocument.h"
#include "TemplateForm.h"
#include "UiServices.h"
#include "UpDown.h"

namespace tavrel {

using qv::ui::MessageBoxStyle;

namespace {

constexpr const char* kNotConnected = "Not connected...";
constexpr const char* kContinueWithoutSaving = "Camera configuration has changed, but not saved.\nContinue without saving?";
constexpr size_t kMaxDroppedPath = 4096;

// The whole text of an entry value, read through a buffer grown until it
// fits (the getters refuse a buffer that is too small with 4).
std::string EntryText(const std::function<uint32_t(char*, unsigned)>& getter) {
  // The buffer doubles from 128 bytes up to 1 MiB. A text of 200 characters is refused at 128 and
  // fits at 256. Any result other than 0 or 4, or a text too long even for the last size, gives an
  // empty string, which callers cannot tell from an empty value.
  for (unsigned size = 128; size <= (1u << 20); size *= 2) {
    std::string buffer(size, '\0');
    const uint32_t result = getter(buffer.data(), size);
    if (result == 4) continue;
    if (result != 0) return std::string();
    // Built from the C string so that the unused zero bytes of the buffer do not become part of
    // the text.
    return std::string(buffer.c_str());
  }
  return std::string();
}

using qv::ui::Q;
std::string S(const QString& text) { return text.toStdString(); }

}  // namespace

// Starts the time-outs and packet size from the application's defaults, which stay in force until
// an entry is shown. The widgets are created here but get their values later, from DoDataExchange
// in OnInitDialog.
QvDeviceDlg::QvDeviceDlg(QvApp& app)
    : TavrelPage(app, QStringLiteral("Device"), IDD),
      m_answerTimeout(app.m_defaultAnswerTimeout),
      m_firstPacketTimeout(app.m_defaultFirstPacketTimeout),
      m_packetTimeout(app.m_defaultPacketTimeout),
      m_requestTimeout(app.m_defaultRequestTimeout),
      m_packetSize(app.m_defaultPacketSize),
      m_forceIP(app.Profile().ReadInt("", "ForceIPOnConnect", 0) != 0) {
  setObjectName(QStringLiteral("Device"));
  BuildControls();
}

// Stores the choice the constructor read. It lives in the application's profile and not in a
// configuration entry, so it holds for whichever entry is connected.
QvDeviceDlg::~QvDeviceDlg() { App().Profile().WriteInt("", "ForceIPOnConnect", m_forceIP ? 1 : 0); }

// Creates the controls group by group and connects their signals last. The handlers reach across
// groups, for example from the IP name to the address, the MAC fields and the check box, so no
// signal may arrive before those exist.
void QvDeviceDlg::BuildControls() {
  TemplateForm form(this, 404, 283);
  form.Group(QStringLiteral("Device Information"), 7, 4, 390, 92);
  form.Label(0, QStringLiteral("Status"), 14, 18, 60);
  m_statusText = form.Label(IDC_STATUS, QString::fromLatin1(kNotConnected), 80, 18, 200);
  form.Label(0, QStringLiteral("Device ID"), 14, 34, 60);
  m_deviceIdCombo = form.DropList(IDC_DEVICE_ID, {}, 80, 32, 50);
  form.Label(0, QStringLiteral("Device Name"), 142, 34, 52);
  m_nameEdit = form.Edit(IDC_DEVICE_NAME, 196, 32, 194);
  form.Label(0, QStringLiteral("Device Information"), 14, 50, 64);
  m_deviceInfoEdit = form.ReadOnlyEdit(IDC_DEVICE_INFO, 80, 48, 310);
  form.Label(0, QStringLiteral("Camera"), 14, 66, 60);
  m_cameraEdit = form.ReadOnlyEdit(IDC_CAMERA, 80, 64, 230);
  m_buttons[IDC_SELECT_CAMERA] = form.Button(IDC_SELECT_CAMERA, QStringLiteral("Se&lect camera..."), 316, 63, 74);

  form.Group(QStringLiteral("IP Information"), 7, 100, 250, 134);
  form.Label(0, QStringLiteral("IP address"), 14, 115, 70);
  m_ipAddressCtrl = form.IpAddress(IDC_IP_ADDRESS, 88, 113, 100);
  form.Label(0, QStringLiteral("IP name (optional):"), 14, 131, 72);
  m_ipNameEdit = form.Edit(IDC_IP_NAME, 88, 129, 162);
  form.Label(0, QStringLiteral("MAC address"), 14, 147, 70);
  for (int i = 0; i < 6; ++i) {
    m_macEdits[static_cast<size_t>(i)] = form.Edit(kMacIds[i], 88 + 24 * i, 145, 20);
    // Two characters are also the most MacFieldReads takes from a field.
    m_macEdits[static_cast<size_t>(i)]->setMaxLength(2);
  }
  form.Label(0, QStringLiteral("Adapter ID"), 14, 163, 70);
  m_adapterCombo = form.DropList(IDC_ADAPTER, {}, 88, 161, 162);
  form.Label(0, QStringLiteral("Communication mode:"), 14, 179, 74);
  // The item order is a contract with AccessModeOfIndex: item 0 is MODE_DRV, item 1 MODE_UDP and
  // item 2 MODE_FILTER. Reordering the texts alone would store the wrong mode.
  m_modeCombo = form.DropList(IDC_MODE,
                              {QStringLiteral("UDP over Device Driver"), QStringLiteral("UDP over Windows Stack"),
                               QStringLiteral("UDP over Filter Driver")},
                              88, 177, 162);
  m_buttons[IDC_MULTICASTING] = form.Button(IDC_MULTICASTING, QStringLiteral("M&ulticasting..."), 14, 195, 76);
  m_buttons[IDC_SERIAL_LINK] = form.Button(IDC_SERIAL_LINK, QStringLiteral("Enable Serial Port Link..."), 96, 195, 106);
  m_forceIPCheck = form.Check(IDC_FORCE_IP, QStringLiteral("Setup device IP address at connect time"), 14, 216, 236);

  form.Group(QStringLiteral("Time-outs && Packets"), 263, 100, 134, 134);
  const auto timeoutRow = [&form](int id, const char* label, int y) {
    form.Label(0, QString::fromLatin1(label), 270, y + 2, 66);
    QLineEdit* edit = form.NumberEdit(id, 338, y, 38);
    form.Label(0, QStringLiteral("ms"), 380, y + 2, 12);
    return edit;
  };
  m_answerEdit = timeoutRow(IDC_ANSWER_TIMEOUT, "Answer Timeout", 113);
  m_firstPacketEdit = timeoutRow(IDC_FIRST_PACKET_TIMEOUT, "First Packet Timeout", 129);
  m_packetTimeoutEdit = timeoutRow(IDC_PACKET_TIMEOUT, "Packet Timeout", 145);
  m_requestEdit = timeoutRow(IDC_REQUEST_TIMEOUT, "Request Timeout", 161);
  form.Label(0, QStringLiteral("Packet Size"), 270, 179, 66);
  m_packetSizeEdit = form.NumberEdit(IDC_PACKET_SIZE, 338, 177, 38);
  m_packetSizeSpin = form.UpDownFor(IDC_PACKET_SIZE_SPIN, m_packetSizeEdit, false);
  m_buttons[IDC_CALCULATE_TIMEOUTS] =
      form.Button(IDC_CALCULATE_TIMEOUTS, QStringLiteral("Calculate t&imeouts..."), 270, 197, 120);

  form.Group(QStringLiteral("Device Actions"), 7, 238, 390, 38);
  const std::pair<int, const char*> actions[] = {{IDC_DETECT, "D&etect..."}, {IDC_ADD, "&Add"}, {IDC_DELETE, "&Delete"},
                                                 {IDC_TEST, "&Test"},        {IDC_RECONNECT, "&Reconnect"}};
  for (int i = 0; i < 5; ++i) {
    // Buttons 66 wide at a pitch of 74: the last starts at 22 + 74 * 4 = 318 and ends at 384,
    // inside the group's right edge at 397. A sixth would not fit.
    m_buttons[actions[i].first] = form.Button(actions[i].first, QString::fromLatin1(actions[i].second), 22 + 74 * i, 254, 66);
  }

  connect(m_buttons[IDC_DETECT], &QPushButton::clicked, this, &QvDeviceDlg::OnDetect);
  connect(m_buttons[IDC_ADD], &QPushButton::clicked, this, &QvDeviceDlg::OnAddDevice);
  connect(m_buttons[IDC_DELETE], &QPushButton::clicked, this, &QvDeviceDlg::OnDeleteDevice);
  connect(m_buttons[IDC_SELECT_CAMERA], &QPushButton::clicked, this, &QvDeviceDlg::OnSelectCamera);
  connect(m_buttons[IDC_CALCULATE_TIMEOUTS], &QPushButton::clicked, this, &QvDeviceDlg::OnCalculateTimeouts);
  connect(m_buttons[IDC_TEST], &QPushButton::clicked, this, &QvDeviceDlg::OnTest);
  connect(m_buttons[IDC_RECONNECT], &QPushButton::clicked, this, &QvDeviceDlg::OnReconnect);
  connect(m_buttons[IDC_MULTICASTING], &QPushButton::clicked, this, &QvDeviceDlg::OnMulticasting);
  connect(m_buttons[IDC_SERIAL_LINK], &QPushButton::clicked, this, &QvDeviceDlg::OnSerialPortLink);
  // `activated` is sent for a choice by the user, not for setCurrentIndex. Code that changes the
  // selection therefore has to call ShowEntry itself.
  connect(m_deviceIdCombo, &QComboBox::activated, this, [this] { ShowEntry(); });
  connect(m_modeCombo, &QComboBox::activated, this, &QvDeviceDlg::OnModeChange);
  connect(m_adapterCombo, &QComboBox::activated, this, &QvDeviceDlg::OnFieldChanged);
  connect(m_packetSizeSpin, &qv::ui::UpDown::Stepped, this, &QvDeviceDlg::OnPacketSizeSpin);
  connect(m_ipAddressCtrl, &qv::ui::IPAddressEdit::Changed, this, &QvDeviceDlg::OnIPAddressChanged);
  connect(m_ipNameEdit, &QLineEdit::textChanged, this, &QvDeviceDlg::OnIPNameChanged);
  for (QLineEdit* edit : m_macEdits) connect(edit, &QLineEdit::textChanged, this, &QvDeviceDlg::OnMACChanged);
  connect(m_forceIPCheck, &QCheckBox::clicked, this, [this](bool checked) { m_forceIP = checked; });
  // textChanged also fires when code sets a text, which is why handlers look at m_filling. The
  // camera field is read-only for the user but listed here, so a name set by OnSelectCamera counts
  // as a change.
  for (QLineEdit* edit :
       {m_nameEdit, m_cameraEdit, m_answerEdit, m_firstPacketEdit, m_packetTimeoutEdit, m_requestEdit, m_packetSizeEdit}) {
    connect(edit, &QLineEdit::textChanged, this, &QvDeviceDlg::OnFieldChanged);
  }
}

bool QvDeviceDlg::OnCommand(int id) {
  switch (id) {
    case ID_FILE_NEW:
      OnFileNew();
      return true;
    case ID_FILE_OPEN:
      OnFileOpen();
      return true;
    case ID_FILE_SAVE:
      App().OnFileSave();
      return true;
    case ID_FILE_SAVE_AS:
      App().OnFileSaveAs();
      return true;
    default:
      return false;
  }
}

// ---- Data exchange ----

void QvDeviceDlg::ReadMacEdits() {
  for (size_t i = 0; i < 6; ++i) m_mac[i] = S(m_macEdits[i]->text());
}

void QvDeviceDlg::WriteMacEdits() {
  for (size_t i = 0; i < 6; ++i) m_macEdits[i]->setText(Q(m_mac[i]));
}

// With `save` false it writes the members to the widgets and returns true. With `save` true it
// reads and checks the fields in turn and stops at the first bad one; members read before that
// point already hold their new values. IP address and adapter are not exchanged here: ShowEntry
// fills them and WriteFieldsInto reads them from the widgets.
bool QvDeviceDlg::DoDataExchange(bool save) {
  if (!save) {
    ++m_filling;
    m_answerEdit->setText(QString::number(m_answerTimeout));
    m_firstPacketEdit->setText(QString::number(m_firstPacketTimeout));
    // An index outside the list shows as no selection.
    m_modeCombo->setCurrentIndex(m_modeIndex >= 0 && m_modeIndex < m_modeCombo->count() ? m_modeIndex : -1);
    m_packetTimeoutEdit->setText(QString::number(m_packetTimeout));
    m_requestEdit->setText(QString::number(m_requestTimeout));
    m_ipNameEdit->setText(Q(m_ipName));
    m_nameEdit->setText(Q(m_deviceName));
    m_cameraEdit->setText(Q(m_cameraName));
    m_packetSizeEdit->setText(QString::number(m_packetSize));
    WriteMacEdits();
    m_forceIPCheck->setChecked(m_forceIP);
    --m_filling;
    return true;
  }
  qv::ui::DataExchange dx(this, QString::fromLatin1(kAppName), true);
  // Takes each time-out until its range check has passed, so a refused text leaves the member at
  // its old value.
  uint32_t value = 0;
  if (!dx.Unsigned(m_answerEdit, value) ||
      !dx.MinMaxUnsigned(m_answerEdit, value, QvConfig::MIN_ANSWER_TIMEOUT, QvConfig::MAX_ANSWER_TIMEOUT))
    return false;
  m_answerTimeout = value;
  if (!dx.Unsigned(m_firstPacketEdit, value) ||
      !dx.MinMaxUnsigned(m_firstPacketEdit, value, 0, QvConfig::MAX_FIRST_PACKET_TIMEOUT))
    return false;
  m_firstPacketTimeout = value;
  m_modeIndex = m_modeCombo->currentIndex();
  if (!dx.Unsigned(m_packetTimeoutEdit, value) ||
      !dx.MinMaxUnsigned(m_packetTimeoutEdit, value, 0, QvConfig::MAX_PACKET_TIMEOUT))
    return false;
  m_packetTimeout = value;
  if (!dx.Unsigned(m_requestEdit, value) ||
      !dx.MinMaxUnsigned(m_requestEdit, value, QvConfig::MIN_REQUEST_TIMEOUT, QvConfig::MAX_REQUEST_TIMEOUT))
    return false;
  m_requestTimeout = value;
  m_ipName = S(m_ipNameEdit->text());
  m_deviceName = S(m_nameEdit->text());
  m_cameraName = S(m_cameraEdit->text());
  if (!dx.Unsigned(m_packetSizeEdit, value)) return false;
  m_packetSize = value;
  ReadMacEdits();
  m_forceIP = m_forceIPCheck->isChecked();
  // 1500 leaves a remainder of 28 and is refused, while 1504 is 47 * 32 and passes on to the range
  // check. Values set with the spin are multiples already, so this meets typed numbers.
  if (!dx.Check(m_packetSizeEdit, m_packetSize % 32 == 0, QStringLiteral("Packet size must be a multiple of 32")) ||
      !dx.MinMaxUnsigned(m_packetSizeEdit, m_packetSize, QvConfig::MIN_PACKET_SIZE, QvConfig::MAX_PACKET_SIZE_UDP))
    return false;
  if (!dx.Check(m_nameEdit, !m_deviceName.empty(), QStringLiteral("Invalid Device Name"))) return false;
  // The MAC address is optional as a whole but not in part. Six blank fields pass; once one is
  // filled, the first field that does not read as a hexadecimal number is reported.
  bool allEmpty = true;
  for (const std::string& field : m_mac) allEmpty = allEmpty && field.empty();
  if (!allEmpty) {
    for (int i = 0; i < 6; ++i) {
      unsigned byte = 0;
      const bool reads = MacFieldReads(m_mac[static_cast<size_t>(i)], &byte) && byte <= 255;
      if (!dx.Check(MacEdit(i), reads, QStringLiteral("Invalid Device MAC address"))) return false;
    }
  }
  return true;
}

void QvDeviceDlg::SetPageModified(bool modified) {
  SetModified(modified);
  // Kept besides the base page's own state because OnKillActive decides by this member whether to
  // apply.
  m_modified = modified;
}

// ---- MAC and IP fields ----

void QvDeviceDlg::SetMACFields(const std::string& text) {
  // Text that holds no six numbers empties all the fields, so no byte of the previous address
  // survives. The guard keeps OnMACChanged from marking the page as modified, while it still
  // updates the force-IP check box.
  m_mac = MacFieldsOf(text);
  ++m_filling;
  WriteMacEdits();
  --m_filling;
}

std::string QvDeviceDlg::GetMACText() const {
  MacFields fields;
  // Reads the widgets and not m_mac, which lags behind typing until the next exchange. CanForceIP
  // depends on that to react to each keystroke.
  for (size_t i = 0; i < 6; ++i) fields[i] = S(m_macEdits[i]->text());
  return MacTextOf(fields);
}

bool QvDeviceDlg::IpAddressIsZero() const { return m_ipAddressCtrl->Text() == QStringLiteral("0.0.0.0"); }

// Setting a device's IP at connect time needs a complete MAC address to find it by and an IP
// address with no blank field.
bool QvDeviceDlg::CanForceIP() const {
  if (GetMACText().empty()) return false;
  for (int i = 0; i < qv::ui::IPAddressEdit::FIELD_COUNT; ++i) {
    if (m_ipAddressCtrl->IsBlank(i)) return false;
  }
  return true;
}

// Together with OnIPNameChanged this keeps the numeric address and the IP name exclusive: the name
// can be edited while the address is zero, the address and MAC while the name is empty. The
// enabling also runs when code fills the fields; only the modified mark is held back.
void QvDeviceDlg::OnIPAddressChanged() {
  if (m_filling == 0) SetPageModified(true);
  m_ipNameEdit->setEnabled(IpAddressIsZero());
  m_forceIPCheck->setEnabled(CanForceIP());
}

void QvDeviceDlg::OnIPNameChanged() {
  if (m_filling == 0) SetPageModified(true);
  const bool nameEmpty = m_ipNameEdit->text().isEmpty();
  m_ipAddressCtrl->setEnabled(nameEmpty);
  for (QLineEdit* edit : m_macEdits) edit->setEnabled(nameEmpty);
  m_forceIPCheck->setEnabled(CanForceIP());
}

void QvDeviceDlg::OnMACChanged() {
  if (m_filling == 0) SetPageModified(true);
  m_forceIPCheck->setEnabled(CanForceIP());
}

void QvDeviceDlg::OnFieldChanged() {
  if (m_filling == 0) SetPageModified(true);
}

// ---- Opening, showing and enabling ----

void QvDeviceDlg::OnInitDialog() {
  QvApp& app = App();
  DoDataExchange(false);
  setAcceptDrops(true);
  // The form starts disabled, and is enabled once an entry has been shown. With no entries it
  // stays that way, apart from the controls EnableControls does not touch, such as Detect and Add.
  EnableControls(false);
  if (app.m_config.GetCount() > 0) {
    for (unsigned i = 0; i < app.m_config.GetCount(); ++i) m_deviceIdCombo->addItem(QString::number(i));
    m_deviceIdCombo->setCurrentIndex(app.m_config.GetIndex());
    ShowEntry();
    EnableControls(true);
  } else {
    ResetCamera();
  }
  // The same limits as the range check in DoDataExchange.
  m_packetSizeSpin->SetRange(QvConfig::MIN_PACKET_SIZE, QvConfig::MAX_PACKET_SIZE_UDP);
  m_buttons[IDC_DETECT]->setFocus();
  // Queued so that the page finishes opening before the search for devices begins.
  if (app.m_detectOnStartup) QMetaObject::invokeMethod(this, &QvDeviceDlg::OnDetect, Qt::QueuedConnection);
}

void QvDeviceDlg::ResetCamera() {
  App().m_camera.reset();
  App().m_sheet.MenuItem(ID_CAMERA_RESET)->setEnabled(false);
}

// The question is whether to continue without saving, so No means save first and then go on. Yes
// goes on without saving, and Cancel alone returns false and stops the caller.
bool QvDeviceDlg::AskToContinueWithoutSaving() {
  const int answer = AppMessageBox(QString::fromLatin1(kContinueWithoutSaving), MessageBoxStyle::MB_YESNOCANCEL, this);
  if (answer == MessageBoxStyle::IDCANCEL) return false;
  if (answer == MessageBoxStyle::IDNO) App().OnFileSave();
  return true;
}

void QvDeviceDlg::ShowEntry() {
  QvApp& app = App();
  QvConfig& config = app.m_config;
  const int sel = m_deviceIdCombo->currentIndex();
  // Choosing the entry already shown does nothing, which keeps edits in the fields. To force a
  // reload of the same index, m_shownIndex has to be kNoEntry first, as LoadConfiguration does.
  if (sel < 0 || static_cast<uint32_t>(sel) == m_shownIndex) return;
  // The getters below read the current entry, so the configuration moves along with the list. If
  // the user then cancels, both have to go back together, or later writes would land in an entry
  // that is not on display.
  if (config.SetIndex(static_cast<unsigned>(sel)) != 0) return;
  if (app.m_cameraConfigModified && !AskToContinueWithoutSaving()) {
    // Back to the entry shown, in the list and in the configuration.
    if (m_shownIndex != kNoEntry) {
      m_deviceIdCombo->setCurrentIndex(static_cast<int>(m_shownIndex));
      config.SetIndex(m_shownIndex);
    } else {
      m_deviceIdCombo->setCurrentIndex(-1);
    }
    return;
  }
  app.m_cameraConfigModified = false;

  m_deviceName = EntryText([&](char* b, unsigned n) { return config.GetName(b, n); });
  m_cameraName = EntryText([&](char* b, unsigned n) { return config.GetDeviceType(b, n); });
  const std::string address = EntryText([&](char* b, unsigned n) { return config.GetAddress(b, n); });
  ++m_filling;
  // A leading bracket marks a numeric address; other text is an IP name. One of the two is always
  // emptied, matching the exclusive editing of the fields.
  if (!address.empty() && address.front() == '[') {
    std::string ip = address.substr(1);
    while (!ip.empty() && ip.back() == ']') ip.pop_back();
    m_ipAddressCtrl->SetText(Q(ip));
    m_ipName.clear();
  } else {
    m_ipName = address;
    m_ipAddressCtrl->Clear();
  }
  --m_filling;
  SetMACFields(EntryText([&](char* b, unsigned n) { return config.GetMACAddress(b, n); }));
  config.GetMulticast(&m_multicastEnabled, &m_multicastMaster);
  // Not read from the entry, so the choice is dropped whenever another entry is shown.
  m_multicastNoJoin = false;
  m_multicastAddress = EntryText([&](char* b, unsigned n) { return config.GetMulticastAddress(b, n); });
  QvConfig::AccessMode mode = QvConfig::MODE_UDP;
  if (config.GetAccessMode(&mode) == 0) {
    if (const std::optional<int> index = IndexOfAccessMode(mode)) m_modeIndex = *index;
  }
  config.GetAnswerTimeOut(&m_answerTimeout);
  config.GetFirstPacketTimeOut(&m_firstPacketTimeout);
  config.GetPacketTimeOut(&m_packetTimeout);
  config.GetRequestTimeOut(&m_requestTimeout);
  config.GetPacketSize(&m_packetSize);
  QvAdapterID adapter;
  config.GetAdapterID(&adapter);
  m_deviceInfoEdit->clear();
  // Placeholder ids until a device has answered and ShowIdentity replaces them.
  m_deviceId = 1;
  m_moduleId = 0;
  m_subModuleId = 0;

  // The order matters: the exchange selects the mode, the adapter list is filled for that mode,
  // and only then can the entry's adapter be looked up. An adapter missing from the list leaves
  // nothing selected.
  DoDataExchange(false);
  FillAdapterList();
  m_adapterCombo->setCurrentIndex(FindComboItem(m_adapterCombo, Q(adapter.GetIdentifier())));
  // Choosing an entry normally connects to it as well. OnAddDevice and OnDeleteDevice switch this
  // off around their call.
  if (m_applyOnSelect) ApplyConfiguration();
  // Set even when applying failed, because the fields do show this entry by now.
  m_shownIndex = static_cast<uint32_t>(sel);
}

// Derives the state of the controls from `enable`, the connection, the camera and the address
// fields. Callers run it after changing any of these. It also rebuilds the adapter list, so an
// adapter has to be selected after this call, as OnDetect does.
void QvDeviceDlg::EnableControls(bool enable) {
  QvApp& app = App();
  const bool hasCamera = enable && app.m_camera != nullptr;
  const bool connected = enable && app.m_grabber->IsConnected();
  // Taken from the member and not the widget, so m_ipName has to be up to date before the call.
  const bool nameEmpty = enable && m_ipName.empty();
  const bool ipZero = enable && IpAddressIsZero();
  for (QWidget* control : std::initializer_list<QWidget*>{
           m_nameEdit, m_cameraEdit, m_modeCombo, m_adapterCombo, m_buttons[IDC_MULTICASTING], m_answerEdit,
           m_firstPacketEdit, m_packetTimeoutEdit, m_requestEdit, m_buttons[IDC_CALCULATE_TIMEOUTS], m_packetSizeEdit,
           m_packetSizeSpin,
           m_buttons[IDC_DELETE], m_buttons[IDC_TEST], m_deviceIdCombo, m_buttons[IDC_SELECT_CAMERA]}) {
    control->setEnabled(enable);
  }
  m_ipAddressCtrl->setEnabled(nameEmpty);
  for (QLineEdit* edit : m_macEdits) edit->setEnabled(nameEmpty);
  m_forceIPCheck->setEnabled(nameEmpty && CanForceIP());
  m_ipNameEdit->setEnabled(ipZero);
  QvDevice& device = app.m_grabber->GetDevice();
  m_buttons[IDC_SERIAL_LINK]->setEnabled(enable && device.IsConnected());
  m_buttons[IDC_RECONNECT]->setEnabled(connected);
  m_buttons[IDC_SERIAL_LINK]->setText(device.IsSystemSerialPortEnabled() ? QStringLiteral("Disable Serial Port Link")
                                                                         : QStringLiteral("Enable Serial Port Link..."));
  app.m_sheet.EnableConfigure(hasCamera);
  FillAdapterList();
}

// Compares the whole text exactly. The -1 for no match can go straight to setCurrentIndex, where
// it selects nothing.
int QvDeviceDlg::FindComboItem(const QComboBox* combo, const QString& text) {
  for (int i = 0; i < combo->count(); ++i) {
    if (combo->itemText(i) == text) return i;
  }
  return -1;
}

// Lists the adapters available for the mode selected in the combo, which may be newer than
// m_modeIndex. The selected text is remembered because clearing loses it and the same adapter may
// come back at another position. If it does not come back, the first adapter is selected, or none
// in an empty list.
void QvDeviceDlg::FillAdapterList() {
  const std::optional<QvConfig::AccessMode> mode = AccessModeOfIndex(m_modeCombo->currentIndex());
  const QString remembered = m_adapterCombo->currentIndex() >= 0 ? m_adapterCombo->currentText() : QString();
  ++m_filling;
  m_adapterCombo->clear();
  int keep = -1;
  if (mode) {
    QvAdapterID adapter;
    // Counts up until GetIdentifier reports that there is no adapter with that number.
    for (unsigned long n = 0; QvAdapterID::GetIdentifier(*mode, n, adapter); ++n) {
      const QString text = Q(adapter.GetIdentifier());
      m_adapterCombo->addItem(text);
      if (keep < 0 && text == remembered) keep = m_adapterCombo->count() - 1;
    }
  }
  m_adapterCombo->setCurrentIndex(keep >= 0 ? keep : (m_adapterCombo->count() > 0 ? 0 : -1));
  --m_filling;
}

// ---- Detect, Add, Delete, Select camera ----

void QvDeviceDlg::OnDetect() {
  QvApp& app = App();
  QvDeviceFinder finder;
  QvDeviceFinder::DeviceEntry entry;
  // A cancelled or failed selection returns before anything on the page has changed.
  if (finder.SelectDevice(entry, static_cast<QWidget*>(this)) != 0) return;
  // Needs to come before the fields are filled: OnAddDevice ends in ShowEntry, which would
  // overwrite the detected values with those of the new entry.
  if (app.m_config.GetCount() == 0) OnAddDevice();
  if (!entry.name.empty()) m_deviceName = entry.name;
  SetMACFields(entry.macAddress);
  if (const std::optional<int> index = IndexOfAccessMode(entry.accessMode)) m_modeIndex = *index;
  ++m_filling;
  // The finder's address is in brackets, and "[a.b.c.d]" loses its first and last character. Fewer
  // than two characters leave nothing to strip, and the length would wrap around.
  if (entry.ipAddress.size() < 2) {
    m_ipAddressCtrl->Clear();
  } else {
    m_ipAddressCtrl->SetText(Q(entry.ipAddress.substr(1, entry.ipAddress.size() - 2)));
  }
  --m_filling;
  m_ipName.clear();
  if (DetectedMulticast(entry.versionMajor, entry.versionMinor, entry.multicastAddress)) {
    m_multicastEnabled = true;
    m_multicastAddress = entry.multicastAddress;
  } else {
    m_multicastEnabled = false;
    m_multicastAddress.clear();
  }
  m_multicastMaster = false;
  m_multicastNoJoin = false;
  m_deviceInfoEdit->setText(Q(DeviceInformationText(entry.deviceID, entry.moduleID, entry.subModuleID)));
  m_deviceId = entry.deviceID;
  m_moduleId = entry.moduleID;
  m_subModuleId = entry.subModuleID;
  {
    QvCameraRegistry registry;
    const uint32_t id = QvCameraRegistry::GetCameraID(entry.moduleID, entry.subModuleID);
    std::string name;
    // Only an unambiguous match sets the camera. With none or several registered for these ids,
    // the name shown before stays and the user can pick one.
    if (registry.CountCameras(id) == 1 && registry.FindCamera(id) == 0 && registry.GetName(name) == 0) {
      m_cameraName = name;
    }
  }
  m_answerTimeout = app.m_defaultAnswerTimeout;
  m_firstPacketTimeout = app.m_defaultFirstPacketTimeout;
  m_packetTimeout = app.m_defaultPacketTimeout;
  m_requestTimeout = app.m_defaultRequestTimeout;
  m_packetSize = app.m_defaultPacketSize;
  // Both UDP modes cap the application's default packet size at the UDP default; the driver mode
  // keeps it as it is.
  if ((entry.accessMode == QvConfig::MODE_UDP || entry.accessMode == QvConfig::MODE_FILTER) &&
      m_packetSize > QvConfig::DEFAULT_PACKET_SIZE_UDP) {
    m_packetSize = QvConfig::DEFAULT_PACKET_SIZE_UDP;
  }
  DoDataExchange(false);
  SetPageModified(true);
  EnableControls(true);
  // Selected last, because EnableControls has just refilled the list and would otherwise keep the
  // earlier choice or fall back to the first adapter.
  m_adapterCombo->setCurrentIndex(FindComboItem(m_adapterCombo, Q(entry.adapterID.GetIdentifier())));
  m_buttons[IDC_SELECT_CAMERA]->setFocus();
  // Queued so that this handler has finished before the camera selection opens.
  if (app.m_selectCameraAfterDetect) QMetaObject::invokeMethod(this, &QvDeviceDlg::OnSelectCamera, Qt::QueuedConnection);
}

void QvDeviceDlg::OnAddDevice() {
  QvApp& app = App();
  QvConfig& config = app.m_config;
  if (app.m_cameraConfigModified) {
    if (AppMessageBox(QString::fromLatin1(kContinueWithoutSaving), MessageBoxStyle::MB_OKCANCEL, this) ==
        MessageBoxStyle::IDCANCEL)
      return;
    // Cleared so that ShowEntry below does not ask the same question a second time.
    app.m_cameraConfigModified = false;
  }
  // The first entry is created without asking, which also lets OnDetect add one silently to an
  // empty configuration.
  if (config.GetCount() > 0 &&
      AppMessageBox(QStringLiteral("Do you want to create a new camera entry?"), MessageBoxStyle::MB_YESNO, this) !=
          MessageBoxStyle::IDYES)
    return;
  config.AddDevice();
  config.GoLast();
  char name[128] = {};
  config.GetName(name, sizeof name);
  m_nameEdit->setText(QString::fromLocal8Bit(name));
  // The label is the count before adding, so labels equal entry indexes: the first is "0", the
  // next "1".
  m_deviceIdCombo->addItem(QString::number(m_deviceIdCombo->count()));
  m_deviceIdCombo->setCurrentIndex(m_deviceIdCombo->count() - 1);
  // A new entry holds no device settings of the user's yet, so it is shown without trying to
  // connect.
  m_applyOnSelect = false;
  ShowEntry();
  m_applyOnSelect = true;
  EnableControls(true);
}

// Removes the last entry, whichever is shown, so the indexes of the others and their labels stay
// valid. With three entries the message says number 3, which is index 2. After No the page still
// moves to the last entry.
void QvDeviceDlg::OnDeleteDevice() {
  QvApp& app = App();
  QvConfig& config = app.m_config;
  if (m_deviceIdCombo->count() == 0) return;
  const int answer = AppMessageBox(QStringLiteral("Deleting last camera (number %1)").arg(m_deviceIdCombo->count()),
                                   MessageBoxStyle::MB_YESNO, this);
  if (answer == MessageBoxStyle::IDYES) {
    config.GoLast();
    config.DeleteDevice();
    m_deviceIdCombo->removeItem(m_deviceIdCombo->count() - 1);
    SetPageModified(true);
  }
  if (m_deviceIdCombo->count() == 0) {
    m_deviceName.clear();
    m_ipName.clear();
    m_cameraName.clear();
    app.m_sheet.setWindowTitle(QString::fromLatin1(kAppName));
    m_modeIndex = 0;
    m_deviceInfoEdit->clear();
    m_deviceId = 1;
    m_moduleId = 0;
    m_subModuleId = 0;
    ResetCamera();
    ++m_filling;
    m_ipAddressCtrl->Clear();
    --m_filling;
    m_mac = MacFields{};
    DoDataExchange(false);
    m_multicastEnabled = m_multicastMaster = m_multicastNoJoin = false;
    m_multicastAddress.clear();
    // Otherwise a new first entry, again index 0, could be taken for the one already shown and its
    // values would not be loaded.
    m_shownIndex = kNoEntry;
    EnableControls(false);
    m_deviceIdCombo->setCurrentIndex(-1);
    app.m_grabber->GetDevice().Disconnect();
    return;
  }
  EnableControls(true);
  m_deviceIdCombo->setCurrentIndex(m_deviceIdCombo->count() - 1);
  m_applyOnSelect = false;
  // Returns at once if the last remaining entry is already the one shown; otherwise it loads that
  // entry without connecting.
  ShowEntry();
  m_applyOnSelect = true;
}

void QvDeviceDlg::OnSelectCamera() {
  QvApp& app = App();
  QvCameraRegistry registry;
  const std::string current = S(m_cameraEdit->text());
  if (!current.empty()) registry.FindCamera(current);
  // The list is limited to cameras fitting the module ids last shown or detected, except for
  // module 4, which passes 0.
  const uint32_t filter = m_moduleId == 4 ? 0 : QvCameraRegistry::GetCameraID(m_moduleId, m_subModuleId);
  if (registry.SelectCamera(static_cast<QWidget*>(this), filter) != 0) return;
  std::string name;
  registry.GetName(name);
  m_cameraEdit->setText(Q(name));
  m_cameraName = name;
  EnableControls(true);
  SetPageModified(true);
  app.m_sheet.ApplyButton()->setFocus();
  if (app.m_connectAfterCameraSelection) {
    // Presses Apply through the event queue, so the connection attempt starts after this handler
    // has returned.
    QMetaObject::invokeMethod(
        &app.m_sheet, [&app] { app.m_sheet.ApplyButton()->click(); }, Qt::QueuedConnection);
  }
}

// ---- Time-outs, mode and packet size ----

void QvDeviceDlg::OnCalculateTimeouts() {
  QvTimeoutDialog dialog(this);
  // Read without checks or messages: a blank field counts as 0, so the dialog opens even while the
  // page holds values DoDataExchange would refuse.
  dialog.m_packetSizeValue = NumberOf(S(m_packetSizeEdit->text()));
  dialog.m_linkType = m_modeCombo->currentIndex();
  dialog.m_maxRequestTime = NumberOf(S(m_requestEdit->text()));
  dialog.m_imageSize = 0;
  if (qv::ui::Ui().RunModal(dialog) != QDialog::Accepted) return;
  // The results go to the fields alone. Setting them marks the page as modified, and the members
  // follow at the next DoDataExchange(true), where the limits are checked.
  m_firstPacketEdit->setText(QString::number(dialog.m_firstPacketResult));
  m_packetTimeoutEdit->setText(QString::number(dialog.m_packetResult));
  m_requestEdit->setText(QString::number(dialog.m_requestResult));
}

// Caps the packet size and lists the adapters of the new mode. m_modeIndex is left alone until the
// next exchange reads the combo, so FillAdapterList has to look at the widget.
void QvDeviceDlg::OnModeChange() {
  SetPageModified(true);
  m_packetSizeEdit->setText(QString::number(PacketSizeAfterModeChange(S(m_packetSizeEdit->text()))));
  FillAdapterList();
}

void QvDeviceDlg::OnPacketSizeSpin(int direction) {
  m_packetSizeEdit->setText(QString::number(SteppedPacketSize(S(m_packetSizeEdit->text()), direction)));
}

// ---- New, Open and drop ----

void QvDeviceDlg::OnFileNew() {
  QvApp& app = App();
  QvConfig& config = app.m_config;
  if (config.GetCount() == 0) return;
  const int answer = AppMessageBox(QStringLiteral("All your current settings will be lost!\nSave?"),
                                   MessageBoxStyle::MB_YESNOCANCEL, this);
  if (answer == MessageBoxStyle::IDCANCEL) return;
  // Saving has to come first, since both the entries and the path of the file are cleared below.
  if (answer == MessageBoxStyle::IDYES) app.OnFileSave();
  // The count is asked again in each round, because every deletion shortens the list.
  while (config.GetCount() > 0) {
    config.GoFirst();
    config.DeleteDevice();
  }
  app.m_configPath.clear();
  m_deviceIdCombo->clear();
  m_deviceName.clear();
  m_ipName.clear();
  m_cameraName.clear();
  app.m_sheet.setWindowTitle(QString::fromLatin1(kAppName));
  m_modeIndex = 0;
  ResetCamera();
  ++m_filling;
  m_ipAddressCtrl->Clear();
  --m_filling;
  m_mac = MacFields{};
  DoDataExchange(false);
  m_multicastEnabled = m_multicastMaster = m_multicastNoJoin = false;
  m_multicastAddress.clear();
  m_statusText->setText(QString::fromLatin1(kNotConnected));
  m_shownIndex = kNoEntry;
  if (app.m_grabber->GetDevice().IsConnected()) app.m_grabber->GetDevice().Disconnect();
  EnableControls(false);
  m_deviceIdCombo->setCurrentIndex(-1);
}

// Replaces the configuration with the one in `file` and shows an entry of it. A document that
// cannot be loaded is reported and leaves the current entries and the list as they were.
bool QvDeviceDlg::LoadConfiguration(const std::string& file, bool dropped) {
  QvApp& app = App();
  QvXMLDocument document(file);
  if (document.LoadDocument() != 0) {
    ShowFailure("", document, this);
    return false;
  }
  app.m_config.LoadFromXML(document);
  // The entry named "Default" is opened if there is one, else the first.
  if (app.m_config.FindDeviceByName("Default") != 0) app.m_config.SetIndex(0);
  m_deviceIdCombo->clear();
  for (unsigned i = 0; i < app.m_config.GetCount(); ++i) m_deviceIdCombo->addItem(QString::number(i));
  // The new entry may have the same index as the old one, and ShowEntry would then skip loading
  // it.
  m_shownIndex = kNoEntry;
  // Set before ShowEntry, because applying reads the camera's settings from this path. OnFileOpen
  // has already set it for its own case.
  if (dropped) app.m_configPath = file;
  m_deviceIdCombo->setCurrentIndex(app.m_config.GetIndex());
  ShowEntry();
  EnableControls(app.m_config.GetCount() > 0);
  return true;
}

void QvDeviceDlg::OnFileOpen() {
  // Exceptions end here with a message, because Qt does not support letting them pass out of an
  // event handler.
  try {
    QvApp& app = App();
    if (app.m_cameraConfigModified) {
      if (!AskToContinueWithoutSaving()) return;
      app.m_cameraConfigModified = false;
    }
    qv::ui::FileDialogRequest request;
    request.defaultExtension = QStringLiteral("XML");
    request.filter = QStringLiteral("Configuration Files (*.xml)|*.xml|All files (*.*)|*.*||");
    request.flags = qv::ui::FileDialogRequest::HIDE_READ_ONLY;
    const qv::ui::FileDialogResult chosen = qv::ui::Ui().GetOpenFileName(this, request);
    if (!chosen.accepted) return;
    app.m_configPath = S(chosen.path);
    LoadConfiguration(app.m_configPath, false);
  } catch (...) {
    qv::ui::Ui().MessageBox(this, QStringLiteral("Unexpected exception"), QStringLiteral("Error"), MessageBoxStyle::MB_OK);
  }
}

void QvDeviceDlg::OnDropFiles(const QString& file) {
  try {
    QvApp& app = App();
    if (app.m_cameraConfigModified) {
      if (!AskToContinueWithoutSaving()) return;
      // Answered already, so ShowEntry does not ask again while the file is loading.
      app.m_cameraConfigModified = false;
    }
    if (file.isEmpty()) return;
    LoadConfiguration(S(file.left(static_cast<int>(kMaxDroppedPath))), true);
  } catch (...) {
    qv::ui::Ui().MessageBox(this, QStringLiteral("Unexpected exception"), QStringLiteral("Error"), MessageBoxStyle::MB_OK);
  }
}

void QvDeviceDlg::dragEnterEvent(QDragEnterEvent* event) {
  // Accepts a drag with any URLs; whether one of them is a local file is looked at in dropEvent.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void QvDeviceDlg::dropEvent(QDropEvent* event) {
  // Takes the first local file and ignores the rest. Without one the path stays empty, and
  // OnDropFiles loads nothing.
  QString file;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) {
      file = url.toLocalFile();
      break;
    }
  }
  event->acceptProposedAction();
  OnDropFiles(file);
}

// ---- Leaving the page ----

bool QvDeviceDlg::OnKillActive() {
  // False refuses to leave the page: the other pages need at least one entry to work on.
  if (App().m_config.GetCount() == 0) return false;
  if (m_modified && !ApplyConfiguration()) return false;
  // Runs even when nothing was modified or Apply has just succeeded, so the page is left only with
  // fields that pass the checks.
  return DoDataExchange(true);
}

}  // namespace tavrel
