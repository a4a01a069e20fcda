/*
 * Drives acquisition on the selected channel: grabbing, playback and recording, the display
 * window, frame saving, the colour filter, the packet delay and the statistics. OnStart reads the
 * controls into fields through DoDataExchange and branches by mode; OnStop reads the mode again to
 * end what was started. UpdateControls then matches the buttons to the running and saving state.
 * One timer notices a display window that has been closed, the other refreshes the statistics
 * while the page is active. Camera, grabber, display and image buffers are shared through App().
 */
#include "QvAcquisitionPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <string>

#include "AcquisitionStatistics.h"
#include "BufferSize.h"
#include "ColorAdjustmentDialog.h"
#include "FrameSaving.h"
#include "CommandIds.h"
#include "DataExchange.h"
#include "DeviceRules.h"
#include "InterPacketDelay.h"
#include "Messages.h"
#include "QvApp.h"
#include "QvCameraInterface.h"
#include "QvDevice.h"
#include "QvErrorInfo.h"
#include "QvGrabber.h"
#include "QvImageBuffer.h"
#include "QvInterPacketDelayDialog.h"
#include "QvPerfMonitor.h"
#include "QvPixelConverter.h"
#include "QvRGBFilter.h"
#include "QvResultCode.h"
#include "QvSignalDialog.h"
#include "QvMovieSelectionDialog.h"
#include "QvVideoCompressor.h"
#include "SavingThread.h"
#include "UiServices.h"
#include "TemplateForm.h"
#include "UpDown.h"

namespace tavrel {

namespace {

// Both timers use this period, so a closed window is noticed and the statistics are refreshed
// about twice a second.
constexpr int kTimerMs = 500;
constexpr uint32_t kMaxFramesToSave = 16777215;

// The configuration's device name, whole however long it is.
std::string DeviceName(const QvConfig& config) {
  // Result 4 leads to another try with twice the buffer, from 128 up to 1048576 bytes. Any other
  // failure, or running out of sizes, gives an empty name.
  for (unsigned size = 128; size <= (1u << 20); size *= 2) {
    std::string buffer(size, '\0');
    const uint32_t result = config.GetName(buffer.data(), size);
    if (result == 4) continue;
    // Going through c_str() cuts the text at its terminator; returning the buffer itself would
    // keep the zero padding as part of the name.
    return result == 0 ? std::string(buffer.c_str()) : std::string();
  }
  return std::string();
}

QLineEdit* StatisticsField(TemplateForm& form, int id, int y) {
  QLineEdit* edit = form.ReadOnlyEdit(id, 84, y, 306);
  edit->setAlignment(Qt::AlignCenter);
  return edit;
}

}  // namespace

QvAcquisitionPage::QvAcquisitionPage(QvApp& app) : TavrelPage(app, QStringLiteral("Acquisition"), IDD) {
  setObjectName(QStringLiteral("Acquisition"));
  BuildControls();
  // Both timers are only set up here. The display watch starts once an image is displayed, the
  // statistics timer in OnSetActive.
  m_displayTimer = new QTimer(this);
  m_displayTimer->setInterval(kTimerMs);
  connect(m_displayTimer, &QTimer::timeout, this, &QvAcquisitionPage::OnDisplayWatch);
  m_statisticsTimer = new QTimer(this);
  m_statisticsTimer->setInterval(kTimerMs);
  connect(m_statisticsTimer, &QTimer::timeout, this, &QvAcquisitionPage::OnStatistics);
}

// OnClose runs only for a page that was created. Both dialogs were given this page as their owner,
// so they are deleted here while its members still exist.
QvAcquisitionPage::~QvAcquisitionPage() {
  if (IsCreated()) OnClose();
  m_signalDialog.reset();
  m_colorDialog.reset();
}

void QvAcquisitionPage::BuildControls() {
  TemplateForm form(this, 404, 283);
  form.Group(QStringLiteral("Acquisition Control"), 7, 4, 200, 94);
  m_start = form.Button(IDC_START, QStringLiteral("Start"), 14, 17, 50);
  m_stop = form.Button(IDC_STOP, QStringLiteral("Stop"), 68, 17, 50);
  m_mode = form.DropList(IDC_MODE,
                         {QStringLiteral("Grab - Single"), QStringLiteral("Grab - Continuous"),
                          QStringLiteral("Playback - Single"), QStringLiteral("Playback - Continuous"),
                          QStringLiteral("Recording")},
                         124, 18, 78);
  m_frameCountEdit = form.NumberEdit(IDC_FRAME_COUNT, 14, 38, 40);
  m_frameCountSpin = form.UpDownFor(IDC_FRAME_COUNT_SPIN, m_frameCountEdit, true);
  m_framesLabel = form.Label(IDC_FRAMES_LABEL, QStringLiteral("Frames"), 68, 40, 40);
  m_signals = form.Button(IDC_SIGNALS, QStringLiteral("Signals..."), 124, 37, 78);
  m_badImages = form.Check(IDC_BAD_IMAGES, QStringLiteral("Bad images passthrough"), 14, 58, 104);
  m_ignoreMissing = form.Check(IDC_IGNORE_MISSING, QStringLiteral("Ignore Missing Packets"), 14, 74, 104);
  form.Label(0, QStringLiteral("Current Channel"), 124, 58, 78);
  m_channel = form.DropList(IDC_CHANNEL, {}, 124, 70, 78);
  // Hidden and disabled, so the user cannot click them; their ids reach OnCommand as the notices
  // that a dialog has closed.
  for (int id : {IDC_SIGNAL_CLOSED, IDC_COLOR_CLOSED}) {
    QPushButton* notice = form.Button(id, QStringLiteral("Keep disabled and invisible"), 14, 88, 10, 8);
    notice->hide();
    notice->setEnabled(false);
  }

  form.Group(QStringLiteral("Frame save"), 211, 4, 186, 94);
  m_framesToSaveLabel = form.Label(IDC_FRAMES_TO_SAVE_LABEL, QStringLiteral("Frames to save"), 218, 19, 54);
  m_framesToSaveEdit = form.NumberEdit(IDC_FRAMES_TO_SAVE, 274, 17, 46);
  m_framesToSaveSpin = form.UpDownFor(IDC_FRAMES_TO_SAVE_SPIN, m_framesToSaveEdit, true);
  m_infiniteCheck = form.Check(IDC_INFINITE, QStringLiteral("Infinite"), 340, 18, 50);
  m_formats = new QButtonGroup(this);
  const std::pair<int, const char*> formats[] = {{IDC_FORMAT_IDS, "Text File with IDs"},
                                                 {IDC_FORMAT_RAW, "Raw data file"},
                                                 {IDC_FORMAT_BITMAP, "Windows Bitmap"},
                                                 {IDC_FORMAT_MOVIE, "Movie"}};
  // The buttons form two columns 88 apart and two rows 13 apart: Movie, i = 3, lands at x = 306
  // and y = 47.
  for (int i = 0; i < 4; ++i) {
    QRadioButton* radio =
        form.Radio(formats[i].first, QString::fromLatin1(formats[i].second), 218 + (i % 2) * 88, 34 + (i / 2) * 13, 84);
    // The group id is the list index 0 to 3, not the control id. DoDataExchange stores this index
    // in m_saveFormat, so the order of the list must agree with the SAVE_ constants.
    m_formats->addButton(radio, i);
    m_formatButtons[formats[i].first] = radio;
  }
  m_saveTo = form.Button(IDC_SAVE_TO, QStringLiteral("Save To..."), 218, 62, 54);
  m_save = form.Button(IDC_SAVE, QStringLiteral("Save"), 276, 62, 54);
  m_properties = form.Button(IDC_PROPERTIES, QStringLiteral("Properties..."), 334, 62, 56);
  m_progress = form.Progress(IDC_SAVE_PROGRESS, 218, 81, 120, 10);
  m_progress->hide();
  m_saveCancel = form.Button(IDC_SAVE_CANCEL, QStringLiteral("Cancel"), 342, 79, 48);
  m_saveCancel->hide();
  m_saveCancel->setEnabled(false);

  form.Group(QStringLiteral("Display"), 7, 102, 200, 64);
  m_normal = form.Radio(IDC_DISPLAY_NORMAL, QStringLiteral("Normal"), 14, 116, 50);
  m_none = form.Radio(IDC_DISPLAY_NONE, QStringLiteral("None"), 68, 116, 50);
  m_close = form.Button(IDC_CLOSE, QStringLiteral("Close"), 152, 114, 50);
  m_invert = form.Check(IDC_INVERT, QStringLiteral("Invert de-interlacing"), 14, 131, 120);
  m_fullScreenCheck = form.Check(IDC_FULL_SCREEN, QStringLiteral("Fullscreen (close with ALT+F4 or ESC)"), 14, 148, 136);
  m_adapter = form.DropList(IDC_ADAPTER, {}, 152, 146, 50);

  form.Group(QStringLiteral("Flow Throttle"), 211, 102, 186, 64);
  m_packetDelayLabel = form.Label(IDC_PACKET_DELAY_LABEL, QStringLiteral("Packet Delay (0 ns)"), 218, 117, 172);
  m_packetDelayEdit = form.NumberEdit(IDC_PACKET_DELAY, 218, 133, 60);
  m_packetDelaySpin = form.UpDownFor(IDC_PACKET_DELAY_SPIN, m_packetDelayEdit, true);
  m_computeDelay = form.Button(IDC_COMPUTE_DELAY, QStringLiteral("Compute..."), 300, 132, 60);

  form.Group(QStringLiteral("Acquisition Information"), 7, 170, 390, 106);
  form.Label(0, QStringLiteral("Display Rate"), 14, 186, 66);
  m_displayRate = StatisticsField(form, IDC_DISPLAY_RATE, 184);
  form.Label(0, QStringLiteral("Grabbing Rate"), 14, 208, 66);
  m_grabbingRate = StatisticsField(form, IDC_GRABBING_RATE, 206);
  form.Label(0, QStringLiteral("Status"), 14, 230, 66);
  m_statusText = StatisticsField(form, IDC_STATUS, 228);
  form.Label(0, QStringLiteral("Last Error"), 14, 252, 66);
  m_lastError = StatisticsField(form, IDC_LAST_ERROR, 250);

  m_stop->setEnabled(false);
  m_close->setEnabled(false);
  connect(m_start, &QPushButton::clicked, this, &QvAcquisitionPage::OnStart);
  connect(m_stop, &QPushButton::clicked, this, &QvAcquisitionPage::OnStop);
  connect(m_close, &QPushButton::clicked, this, &QvAcquisitionPage::OnClose);
  // clicked reports user action only, so the setChecked call in OnInitDialog does not change
  // m_displayEnabled. DoDataExchange does not carry this setting; it changes right here.
  connect(m_normal, &QRadioButton::clicked, this, [this] {
    m_displayEnabled = true;
    UpdateControls(ChannelStarted(CurrentChannel()));
  });
  connect(m_none, &QRadioButton::clicked, this, [this] {
    m_displayEnabled = false;
    UpdateControls(ChannelStarted(CurrentChannel()));
  });
  // activated reports only a choice by the user. Setting the mode in OnInitDialog or refilling the
  // channels in OnSetActive therefore does not run these handlers.
  connect(m_mode, &QComboBox::activated, this, [this] { UpdateControls(ChannelStarted(CurrentChannel())); });
  connect(m_channel, &QComboBox::activated, this,
          [this] { UpdateControls(App().m_grabber->IsStarted(CurrentChannel())); });
  // The two check boxes act on the grabber at once and have no page field; OnSetActive reads their
  // state back from the grabber.
  connect(m_badImages, &QCheckBox::clicked, this,
          [this](bool checked) { App().m_grabber->EnableBadImagePassthrough(checked); });
  connect(m_ignoreMissing, &QCheckBox::clicked, this,
          [this](bool checked) { App().m_grabber->IgnoreMissingPackets(checked); });
  connect(m_fullScreenCheck, &QCheckBox::clicked, this, [this] { UpdateAdapterList(); });
  connect(m_infiniteCheck, &QCheckBox::clicked, this,
          [this](bool checked) { m_framesToSaveEdit->setEnabled(!checked); });
  // textChanged also fires for text set by code, which is why OnPacketDelayChanged looks at
  // m_filling.
  connect(m_packetDelayEdit, &QLineEdit::textChanged, this, &QvAcquisitionPage::OnPacketDelayChanged);
  connect(m_computeDelay, &QPushButton::clicked, this, &QvAcquisitionPage::OnComputeDelay);
  connect(m_signals, &QPushButton::clicked, this, &QvAcquisitionPage::OnSignals);
  connect(m_saveTo, &QPushButton::clicked, this, &QvAcquisitionPage::OnSaveTo);
  connect(m_save, &QPushButton::clicked, this, &QvAcquisitionPage::OnSave);
  connect(m_saveCancel, &QPushButton::clicked, this, &QvAcquisitionPage::OnSaveCancel);
  connect(m_formatButtons[IDC_FORMAT_MOVIE], &QRadioButton::clicked, this, &QvAcquisitionPage::OnMovieClicked);
  connect(m_properties, &QPushButton::clicked, this, &QvAcquisitionPage::OnMovieProperties);
}

// Returns false for an id this page does not handle, so the caller can tell it was not used.
bool QvAcquisitionPage::OnCommand(int id) {
  switch (id) {
    case ID_BAYER_INTERPOLATION:
      OnBayerInterpolation();
      return true;
    case ID_COLOR_ADJUSTMENT:
      OnColorAdjustment();
      return true;
    case IDC_SIGNAL_CLOSED:
      OnSignalClosed();
      return true;
    case IDC_COLOR_CLOSED:
      OnColorClosed();
      return true;
    default:
      return false;
  }
}

// Writes the fields to the controls, or with save set reads them back under range checks. Reading
// stops at the first refused control, and fields before it already hold their new values: a bad
// frames-to-save entry leaves m_frameCount new and m_framesToSave old.
bool QvAcquisitionPage::DoDataExchange(bool save) {
  if (!save) {
    // While this is above 0, OnPacketDelayChanged ignores the edit, so filling the page sends
    // nothing to the device. A counter lets fills nest.
    ++m_filling;
    m_frameCountEdit->setText(QString::number(m_frameCount));
    m_invert->setChecked(m_invertDeinterlacing != 0);
    m_fullScreenCheck->setChecked(m_fullScreen != 0);
    // An adapter number beyond the list selects nothing, and reading that back gives adapter 0.
    m_adapter->setCurrentIndex(m_displayAdapter < m_adapter->count() ? m_displayAdapter : -1);
    if (QAbstractButton* format = m_formats->button(m_saveFormat)) format->setChecked(true);
    m_framesToSaveEdit->setText(QString::number(m_framesToSave));
    m_infiniteCheck->setChecked(m_infinite != 0);
    m_packetDelayEdit->setText(QString::number(m_packetDelay));
    --m_filling;
    return true;
  }
  qv::ui::DataExchange dx(this, QString::fromLatin1(kAppName), true);
  uint32_t value = 0;
  // The limit of 255 also lets StartSingle pass the count on as a uint8_t unchanged.
  if (!dx.Unsigned(m_frameCountEdit, value) || !dx.MinMaxUnsigned(m_frameCountEdit, value, 1, 255)) return false;
  m_frameCount = value;
  m_invertDeinterlacing = m_invert->isChecked() ? 1 : 0;
  m_fullScreen = m_fullScreenCheck->isChecked() ? 1 : 0;
  m_displayAdapter = m_adapter->currentIndex() >= 0 ? m_adapter->currentIndex() : 0;
  // No format is checked after a cancelled movie choice; that is read as SAVE_IDS.
  m_saveFormat = m_formats->checkedId() >= 0 ? m_formats->checkedId() : SAVE_IDS;
  if (!dx.Unsigned(m_framesToSaveEdit, value) || !dx.MinMaxUnsigned(m_framesToSaveEdit, value, 1, kMaxFramesToSave))
    return false;
  m_framesToSave = value;
  m_infinite = m_infiniteCheck->isChecked() ? 1 : 0;
  if (!dx.Unsigned(m_packetDelayEdit, value) || !dx.MinMaxUnsigned(m_packetDelayEdit, value, 0, 65535)) return false;
  m_packetDelay = value;
  return true;
}

// ---- Flow throttle, signal generator, colour adjustment ----

void QvAcquisitionPage::OnPacketDelayChanged() {
  if (m_filling > 0 || !IsCreated()) return;
  const uint32_t value = NumberOf(m_packetDelayEdit->text().toStdString());
  if (value > 65535) {
    // The edit holds 0..65535: a larger number becomes the largest.
    m_packetDelayEdit->setText(QStringLiteral("65535"));
    // Setting the text has already run this method again with 65535, and that inner call updated
    // the device and the label.
    return;
  }
  App().m_grabber->GetDevice().SetInterPacketDelay(static_cast<unsigned short>(value));
  m_packetDelayLabel->setText(PacketDelayLabel(value));
}

// Opens the calculator with the typed delay, capped at 65535 so that the cast to 16 bits cannot
// wrap. A cancelled dialog changes nothing.
void QvAcquisitionPage::OnComputeDelay() {
  QvApp& app = App();
  QvImageBuffer& buffer = app.GetImageBuffer(CurrentChannel());
  uint32_t packetSize = 0;
  app.m_config.GetPacketSize(&packetSize);
  QvConfig::AccessMode mode = QvConfig::MODE_UDP;
  app.m_config.GetAccessMode(&mode);
  QvInterPacketDelayDialog dialog(buffer, packetSize, mode, this);
  dialog.m_interPacketDelay =
      static_cast<uint16_t>(std::min<uint32_t>(NumberOf(m_packetDelayEdit->text().toStdString()), 65535));
  if (qv::ui::Ui().RunModal(dialog) != QDialog::Accepted) return;
  // The device is not addressed here: a changed text triggers OnPacketDelayChanged, which sends
  // the delay and renews the label.
  m_packetDelayEdit->setText(QString::number(dialog.m_interPacketDelay));
}

// The button stays disabled as long as the dialog exists, so a second click cannot replace it.
// OnSignalClosed deletes the dialog and enables the button again.
void QvAcquisitionPage::OnSignals() {
  m_signalDialog = std::make_unique<QvSignalDialog>(nullptr, *this);
  m_signalDialog->show();
  m_signals->setEnabled(false);
}

void QvAcquisitionPage::OnSignalClosed() {
  m_signalDialog.reset();
  m_signals->setEnabled(true);
}

// Keeps at most one colour dialog and brings an existing one to the front. Buffer and flags are
// taken when it is created, so an open dialog keeps analysing the channel it was opened for, even
// if another is selected.
void QvAcquisitionPage::OnColorAdjustment() {
  if (m_colorDialog) {
    m_colorDialog->raise();
    m_colorDialog->activateWindow();
    return;
  }
  QvApp& app = App();
  m_colorDialog =
      std::make_unique<ColorAdjustmentDialog>(nullptr, *this, app.GetImageBuffer(CurrentChannel()), app.m_displayFlags);
  m_colorDialog->show();
}

void QvAcquisitionPage::OnColorClosed() { m_colorDialog.reset(); }

// ---- Frame saving ----

void QvAcquisitionPage::OnSaveTo() {
  QString folder;
  // A cancelled choice leaves the earlier folder in place.
  if (qv::ui::Ui().GetFolderName(this, QStringLiteral("Select folder to save images"), m_saveFolder, folder)) {
    m_saveFolder = folder;
  }
}

// m_running points to the local FrameSaving object in OnSave and is set only around its Run call;
// outside it there is no thread to return.
SavingThread* QvAcquisitionPage::Saver() const { return m_running != nullptr ? m_running->Thread() : nullptr; }

// Only asks the thread to stop. Restoring the controls is left to the steps that OnSave handed to
// Run.
void QvAcquisitionPage::OnSaveCancel() {
  if (SavingThread* thread = Saver()) thread->StopThread();
}

// The first click on Movie opens the properties, since there is no writer and no path yet. Once a
// writer exists, a click just selects the format.
void QvAcquisitionPage::OnMovieClicked() {
  if (!m_movieWriter) OnMovieProperties();
  if (!m_movieWriter) {
    // Cancelled: no format is checked rather than a movie without a file.
    m_formats->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is off for
    // this one call.
    m_formatButtons[IDC_FORMAT_MOVIE]->setChecked(false);
    m_formats->setExclusive(true);
  }
}

// Presets the dialog from the existing writer, if there is one. Cancelling returns before anything
// is changed, and the writer is first created on acceptance; OnMovieClicked recognises a cancel by
// the writer still being absent.
void QvAcquisitionPage::OnMovieProperties() {
  QvMovieSelectionDialog dialog(nullptr);
  if (m_movieWriter) {
    dialog.m_moviePath = QString::fromStdString(m_movieWriter->m_moviePath);
    dialog.SetCompressorChoice(m_movieWriter->CompressorChoice());
  }
  if (qv::ui::Ui().RunModal(dialog) != QDialog::Accepted) return;
  if (!m_movieWriter) m_movieWriter = std::make_unique<QvVideoCompressor>();
  m_movieWriter->SetCompressorChoice(dialog.TakeCompressorChoice());
  m_movieWriter->m_moviePath = dialog.m_moviePath.toStdString();
  // "Movie" checked; the other controls keep what the operator typed (the
  // fields may not hold it yet).
  m_saveFormat = SAVE_MOVIE;
  // setChecked does not emit clicked, so this does not lead back into OnMovieClicked.
  m_formatButtons[IDC_FORMAT_MOVIE]->setChecked(true);
}

// During a save the Cancel button and the progress bar replace the format buttons and Properties.
// An infinite save has no total to measure against, so its bar stays hidden.
void QvAcquisitionPage::ShowSaveControls(bool saving, bool infinite) {
  m_progress->setVisible(saving && !infinite);
  m_saveCancel->setVisible(saving);
  m_saveCancel->setEnabled(saving);
  for (auto& [id, radio] : m_formatButtons) radio->setVisible(!saving);
  m_properties->setVisible(!saving);
}

// Packs the settings into a request and runs the save with a set of callbacks that adjust the page
// as it goes. The callbacks capture locals by reference, so they are usable only until this method
// returns.
void QvAcquisitionPage::OnSave() {
  if (Saving()) return;
  QvApp& app = App();
  const QvChannel channel = CurrentChannel();
  QvImageBuffer& buffer = app.GetImageBuffer(channel);
  QvPerfMonitor& monitor = app.m_grabber->GetPerformanceMonitor(QvChannel(0, ""));
  if (!DoDataExchange(true)) return;
  FrameSaveRequest request;
  request.format = m_saveFormat;
  request.count = m_framesToSave;
  request.infinite = m_infinite != 0;
  request.folder = m_saveFolder.toStdString();
  request.movie = m_movieWriter.get();
  request.conversionFlags = app.m_displayFlags;
  // The converter has its own flag for inverted de-interlacing, separate from the one DisplayFlags
  // adds for the display, so the setting is translated here.
  if (m_invertDeinterlacing != 0) request.conversionFlags |= QvPixelConverter::FLAG_INVERT_DEINTERLACER;
  request.filter = m_filter;
  // Noted before the save because the began step turns the display off; the stopped step puts this
  // value back, whether it was on or off.
  const bool displayEnabled = m_displayEnabled;
  FrameSaveSteps steps;
  steps.began = [&] {
    ShowSaveControls(true, request.infinite);
    m_displayEnabled = false;
  };
  steps.running = [&] { UpdateControls(app.m_grabber->IsStarted(channel)); };
  // The setting is restored before UpdateControls, and the channel's state is asked for afresh,
  // since grabbing may have ended during the save.
  steps.stopped = [&] {
    m_displayEnabled = displayEnabled;
    UpdateControls(app.m_grabber->IsStarted(channel));
  };
  steps.displayFlags = [this] { return DisplayFlags(false); };
  steps.ended = [this] { ShowSaveControls(false, false); };
  FrameSaving save(this, buffer, app.m_display, channel.GetID(), monitor, m_progress);
  // Makes the thread reachable for OnSaveCancel. It must be cleared after Run, because save is a
  // local object and the pointer would dangle.
  m_running = &save;
  save.Run(request, steps);
  m_running = nullptr;
}

// ---- Initialisation and activation ----

void QvAcquisitionPage::OnInitDialog() {
  DoDataExchange(false);
  m_mode->setCurrentIndex(ACQUISITION_GRAB_CONTINUOUS);
  m_frameCountSpin->SetRange(1, 255);
  // The arrows stop at 1024, while DoDataExchange accepts a typed number up to kMaxFramesToSave.
  m_framesToSaveSpin->SetRange(1, 1024);
  m_framesToSaveEdit->setEnabled(!m_infiniteCheck->isChecked());
  (m_displayEnabled ? m_normal : m_none)->setChecked(true);
  UpdateControls(false);
  // Replaces the number that DoDataExchange filled in above; m_framesToSave takes it over at the
  // next reading of the controls.
  m_framesToSaveEdit->setText(QStringLiteral("1"));
  m_packetDelaySpin->SetRange(0, 65535);
  // The device's delay, shown without being sent back to it.
  unsigned short delay = 0;
  App().m_grabber->GetDevice().GetInterPacketDelay(delay);
  m_packetDelay = delay;
  // The counter keeps OnPacketDelayChanged out, so the label has to be set here by hand.
  ++m_filling;
  m_packetDelayEdit->setText(QString::number(m_packetDelay));
  --m_filling;
  m_packetDelayLabel->setText(PacketDelayLabel(m_packetDelay));
  m_adapter->clear();
  for (uint16_t i = 0; i < QvDisplayEx::GetSystemDisplayCount(); ++i) m_adapter->addItem(QStringLiteral("Adapter %1").arg(i));
  // The selection made by DoDataExchange came before the list was filled, so it is repeated here,
  // this time falling back to the first adapter.
  m_adapter->setCurrentIndex(m_displayAdapter < m_adapter->count() ? m_displayAdapter : 0);
  UpdateAdapterList();
}

void QvAcquisitionPage::UpdateAdapterList() {
  m_adapter->setEnabled(m_fullScreenCheck->isChecked() && m_adapter->count() > 1);
}

// Each activation rebuilds the channel list, sizes every channel's buffer and makes a new filter,
// so a changed device or pixel depth is picked up when the user returns to this page.
bool QvAcquisitionPage::OnSetActive() {
  QvApp& app = App();
  app.m_sheet.Submenu(3)->setEnabled(true);
  QvDevice& device = app.m_grabber->GetDevice();
  // Clearing also drops the selection, so the page comes back on the first channel.
  m_channel->clear();
  const uint16_t count = device.GetChannelCount();
  for (uint16_t i = 0; i < count; ++i) {
    const QvChannel& channel = device.GetChannel(i);
    // The channel number travels as item data; CurrentChannel builds its result from it and the
    // item text.
    m_channel->addItem(QString::fromStdString(channel.GetName()), QVariant(static_cast<int>(i)));
    if (m_channel->currentIndex() < 0 && i == 0) m_channel->setCurrentIndex(0);
    SetUpBuffer(channel);
  }
  RenewFilter();
  m_channel->setEnabled(m_channel->count() > 1);
  m_badImages->setChecked(app.m_grabber->IsBadImagePassthroughEnabled());
  m_ignoreMissing->setChecked(app.m_grabber->IgnoringMissingPackets());
  m_statisticsTimer->start();
  return true;
}

// Stops the statistics refresh only. Acquisition and the display watch carry on while another page
// is shown.
bool QvAcquisitionPage::OnKillActive() {
  App().m_sheet.Submenu(3)->setEnabled(false);
  m_statisticsTimer->stop();
  return true;
}

// Without a camera object there is nothing to take a size from, and the buffer stays as it is.
void QvAcquisitionPage::SetUpBuffer(const QvChannel& channel) {
  QvApp& app = App();
  if (!app.m_camera) return;
  ApplyBufferSize(*app.m_camera, app.GetImageBuffer(channel));
}

// ---- The colour filter ----

void QvAcquisitionPage::RenewFilter() {
  // Rebuilds the filter for the grabber's present pixel depth while keeping its values. Recorded
  // values are preferred, the old filter's tables come next, and with neither the filter gets
  // gains of 1 and offsets of 0.
  const FilterValues values =
      m_filterValues ? *m_filterValues : (m_filter ? FilterValues::ReadBack(*m_filter) : FilterValues{});
  ReplaceFilter(values.MakeFilter(FilterBitSize(App().m_grabber->GetPixelDepth())));
}

// Records the values as given, so that later rebuilds and a new colour dialog need not recover
// them from the tables. The present filter's bit size is kept; the pixel depth is consulted only
// when there is no filter.
void QvAcquisitionPage::ApplyFilterValues(const FilterValues& values) {
  const uint32_t bits = m_filter ? m_filter->GetBitSize() : FilterBitSize(App().m_grabber->GetPixelDepth());
  m_filterValues = values;
  ReplaceFilter(values.MakeFilter(bits));
}

void QvAcquisitionPage::ReplaceFilter(std::shared_ptr<QvRGBFilter> filter) {
  QvDisplayEx& display = App().m_display;
  if (m_filter && display.IsOpened()) {
    // The sub-displays given the page's filter draw with the new one from
    // their next image; a draw in progress ends with the old one, which
    // lives until the display has let it go.
    for (uint16_t sub = 0; sub < display.GetSubDisplayCount(); ++sub) {
      // A sub-display without a filter is skipped; it is given one when its channel is next
      // started.
      if (display.HasRGBFilter(sub)) display.SetRGBFilter(sub, *filter);
    }
  }
  // This must follow the loop: assigned earlier, it could destroy the old filter while
  // sub-displays still refer to it.
  m_filter = std::move(filter);
}

// ---- Controls ----

QvChannel QvAcquisitionPage::CurrentChannel() const {
  const int index = m_channel->currentIndex();
  // An empty list, as before the first OnSetActive, gives channel 0 with an empty name, so callers
  // need no special case.
  if (index < 0) return QvChannel(0, "");
  return QvChannel(static_cast<unsigned short>(m_channel->itemData(index).toInt()),
                   m_channel->itemText(index).toStdString());
}

// The list index is cast directly, so the order of texts in BuildControls must agree with the
// enumeration. No selection counts as continuous grabbing.
QvAcquisitionPage::AcquisitionMode QvAcquisitionPage::Mode() const {
  const int mode = m_mode->currentIndex();
  return mode >= 0 && mode <= ACQUISITION_RECORDING ? static_cast<AcquisitionMode>(mode) : ACQUISITION_GRAB_CONTINUOUS;
}

// Recording belongs here because it runs until Stop and makes no use of the frame count.
bool QvAcquisitionPage::IsContinuous(int mode) {
  return mode == ACQUISITION_GRAB_CONTINUOUS || mode == ACQUISITION_PLAYBACK_CONTINUOUS || mode == ACQUISITION_RECORDING;
}

bool QvAcquisitionPage::ChannelStarted(const QvChannel& channel) const {
  QvApp& app = App();
  return app.m_camera && app.m_camera->IsStarted(channel);
}

// Reads the field and not the check box, so a new tick counts only after DoDataExchange has read
// the controls. Single modes add FLAG_WAIT.
uint32_t QvAcquisitionPage::DisplayFlags(bool singleMode) const {
  uint32_t flags = App().m_displayFlags;
  if (m_invertDeinterlacing != 0) flags |= QvDisplayEx::FLAG_INVERT_DEINTERLACING;
  if (singleMode) flags |= QvDisplayEx::FLAG_WAIT;
  return flags;
}

// The caller states whether the current channel is running; only the saving state is looked up
// here. The mode list is locked during a run because OnStop reads it again to decide what has to
// be stopped.
void QvAcquisitionPage::UpdateControls(bool running) {
  const bool continuous = IsContinuous(m_mode->currentIndex());
  const bool saving = Saving();
  m_start->setEnabled(!running);
  m_stop->setEnabled(running);
  m_mode->setEnabled(!running);
  for (QWidget* control : std::initializer_list<QWidget*>{m_frameCountEdit, m_frameCountSpin, m_framesLabel}) {
    control->setEnabled(!running && !continuous);
  }
  m_normal->setEnabled(!saving && !running);
  m_none->setEnabled(!saving && !running);
  // Follows the display and not the acquisition: after Stop the window is still open and can be
  // closed with this button.
  m_close->setEnabled(!saving && m_displayInUse);
  m_framesToSaveSpin->setEnabled(!saving);
  m_infiniteCheck->setEnabled(!saving);
  m_framesToSaveEdit->setEnabled(!saving && !m_infiniteCheck->isChecked());
  m_framesToSaveLabel->setEnabled(!saving);
  for (auto& [id, radio] : m_formatButtons) radio->setEnabled(!saving);
  m_properties->setEnabled(!saving);
  m_save->setEnabled(!saving);
}

// ---- Start, Stop, Close ----

void QvAcquisitionPage::PrepareDisplay(const QvChannel& channel, const QString& title, uint16_t width, uint16_t height,
                                       uint16_t columns, uint16_t rows) {
  QvDisplayEx& display = App().m_display;
  const uint16_t id = channel.GetID();
  // From here on OnDisplayWatch takes a window that is not open as one that was closed, and stops
  // the acquisition.
  m_displayInUse = true;
  if (!display.IsOpened()) {
    // Size, grid, full screen and title take effect only when the window is opened; a window
    // already open is reused as it is.
    display.Open(nullptr, QvDisplayEx::DEFAULT_POSITION, QvDisplayEx::DEFAULT_POSITION, width, height, columns, rows,
                 m_fullScreen != 0);
    display.SetWindowTitle(title.toStdString().c_str());
    if (display.GetSubDisplayCount() > 1) display.FocusOnSubDisplay(id, true);
  } else if (display.IsFocusedOnSubDisplay() && display.GetFocusedSubDisplay() != id &&
             display.GetSubDisplayCount() > 1) {
    // A window focused on another channel's image moves to this one. A window showing the whole
    // grid is left so.
    display.FocusOnSubDisplay(id, false);
  }
}

void QvAcquisitionPage::StartSingle(const QvChannel& channel, QvImageBuffer& buffer, uint32_t grabFlags, uint32_t flags,
                                    const QString& title, uint16_t width, uint16_t height, uint16_t columns,
                                    uint16_t rows) {
  QvApp& app = App();
  QvCameraInterface& camera = *app.m_camera;
  // Locks the start controls for the length of the grabs; the matching call with false below
  // releases them again.
  UpdateControls(true);
  if (camera.IsStarted(channel)) camera.StopGrabbing(channel);
  if (app.m_multicastNoData) {
    // With m_multicastNoData set, no image is fetched or displayed here: one trigger covers the
    // whole frame count.
    camera.GetGrabber().Trigger(channel, grabFlags, static_cast<uint8_t>(m_frameCount));
  } else {
    if (m_displayEnabled) PrepareDisplay(channel, title, width, height, columns, rows);
    if (m_filter) app.m_display.SetRGBFilter(channel.GetID(), *m_filter);
    for (uint32_t i = 0; i < m_frameCount; ++i) {
      // A failed grab is skipped and not repeated, so 5 requested frames with 1 failure show 4
      // images. With the display off, the grabs still take place.
      if (camera.Grab(channel, buffer, grabFlags) != 0 || !m_displayEnabled) continue;
      app.m_display.Display(buffer, channel.GetID(), flags);
      // Starting a timer that already runs only restarts its interval, so doing this per image
      // does no harm.
      m_displayTimer->start();
    }
  }
  UpdateControls(false);
  m_start->setFocus();
}

void QvAcquisitionPage::StartContinuous(const QvChannel& channel, QvImageBuffer& buffer, uint32_t grabFlags,
                                        uint32_t flags, const QString& title, uint16_t width, uint16_t height,
                                        uint16_t columns, uint16_t rows) {
  QvApp& app = App();
  QvCameraInterface& camera = *app.m_camera;
  if (app.m_multicastNoData) {
    // Goes to the grabber directly, without the image buffer; OnStop has the matching branch.
    camera.GetGrabber().StartContinuous(channel, true, grabFlags);
  } else {
    camera.StartGrabbing(channel, buffer, grabFlags);
    if (m_displayEnabled) {
      PrepareDisplay(channel, title, width, height, columns, rows);
      // A channel that is already drawing is left alone; a changed filter reaches it through
      // ReplaceFilter. Otherwise the filter is set before the drawing starts, so that the first
      // image has it.
      if (!app.m_display.IsDisplaying(channel.GetID())) {
        if (m_filter) app.m_display.SetRGBFilter(channel.GetID(), *m_filter);
        app.m_display.StartDisplaying(buffer, channel.GetID(), flags);
        m_displayTimer->start();
      }
    }
  }
  UpdateControls(true);
  m_stop->setFocus();
}

void QvAcquisitionPage::OnStart() {
  QvApp& app = App();
  const QvChannel channel = CurrentChannel();
  QvImageBuffer& buffer = app.GetImageBuffer(channel);
  // All values are checked before anything is started, so a refused entry leaves camera and
  // display untouched.
  if (!DoDataExchange(true)) return;
  // Without a camera object there is nothing to acquire with.
  if (!app.m_camera) return;
  const AcquisitionMode mode = Mode();
  const bool single = mode == ACQUISITION_GRAB_SINGLE || mode == ACQUISITION_PLAYBACK_SINGLE;
  const QString title = QString::fromStdString(DeviceName(app.m_config));
  const uint32_t flags = DisplayFlags(single);
  const uint16_t count = app.m_grabber->GetDevice().GetChannelCount();
  // The grid has room for all channels of the device, not just the selected one, because they
  // share one window.
  const uint16_t columns = QvDisplayEx::GetColumnCount(count);
  const uint16_t rows = QvDisplayEx::GetRowCount(count);
  uint16_t width = static_cast<uint16_t>(buffer.GetSizeX());
  uint16_t height = static_cast<uint16_t>(buffer.GetSizeY());
  // A buffer up to 4 wide or 1 high gives no useful window size, and both sides then take the
  // default: 640 x 1 does not become a window one line high.
  if (buffer.GetSizeX() <= 4 || buffer.GetSizeY() <= 1) width = height = QvDisplayEx::DEFAULT_SIZE;
  // The adapter has to be chosen before the window opens, as PrepareDisplay passes on only the
  // full-screen setting.
  QvDisplayEx::SetCurrentSystemDisplay(static_cast<uint16_t>(m_displayAdapter));
  switch (mode) {
    case ACQUISITION_GRAB_SINGLE:
      StartSingle(channel, buffer, 0, flags, title, width, height, columns, rows);
      break;
    case ACQUISITION_PLAYBACK_SINGLE:
      // Playback takes the same path as grabbing; only this flag differs.
      StartSingle(channel, buffer, QvGrabber::FLAG_GRAB_RECORDING, flags, title, width, height, columns, rows);
      break;
    case ACQUISITION_GRAB_CONTINUOUS:
      StartContinuous(channel, buffer, 0, flags, title, width, height, columns, rows);
      break;
    case ACQUISITION_PLAYBACK_CONTINUOUS:
      StartContinuous(channel, buffer, QvGrabber::FLAG_GRAB_RECORDING, flags, title, width, height, columns, rows);
      break;
    case ACQUISITION_RECORDING:
      // Recording is started on the grabber itself and opens no display window.
      app.m_camera->GetGrabber().StartRecording(channel, 0);
      UpdateControls(true);
      m_stop->setFocus();
      break;
  }
}

void QvAcquisitionPage::OnStop() {
  QvApp& app = App();
  QvDisplayEx& display = app.m_display;
  const QvChannel channel = CurrentChannel();
  // The drawing is stopped before the grabbing that feeds it. The window itself stays open with
  // its last image.
  if (display.IsDisplaying(channel.GetID())) {
    display.StopDisplaying(channel.GetID());
    bool any = false;
    for (uint16_t sub = 0; sub < display.GetSubDisplayCount(); ++sub) any = any || display.IsDisplaying(sub);
    // The watch goes on while another channel is drawing: with channels 0 and 1 shown, stopping 0
    // leaves the timer running.
    if (!any) m_displayTimer->stop();
  }
  switch (Mode()) {
    case ACQUISITION_GRAB_CONTINUOUS:
    case ACQUISITION_PLAYBACK_CONTINUOUS:
      // Each branch undoes its counterpart in StartContinuous: what was started on the grabber is
      // stopped there, the rest through the camera.
      if (app.m_multicastNoData) {
        app.m_grabber->StopContinuous(channel);
      } else if (app.m_camera && app.m_camera->IsStarted(channel)) {
        app.m_camera->StopGrabbing(channel);
      }
      break;
    case ACQUISITION_RECORDING:
      if (app.m_grabber->IsRecording(channel)) app.m_grabber->StopRecording(channel);
      break;
    // The single modes finish inside StartSingle, so they leave nothing to stop.
    default:
      break;
  }
  UpdateControls(false);
  m_start->setFocus();
}

// Covers every channel of the device, as closing the shared window ends the view of all of them.
void QvAcquisitionPage::StopAllChannels() {
  QvApp& app = App();
  if (!app.m_camera) return;
  const uint16_t count = app.m_grabber->GetDevice().GetChannelCount();
  for (uint16_t i = 0; i < count; ++i) {
    const QvChannel channel(i, "");
    if (app.m_camera->IsStarted(channel)) app.m_camera->StopGrabbing(channel);
  }
}

// Leaves m_displayInUse and the buttons alone. If the watch timer is running, its next tick finds
// the window closed and brings both up to date.
void QvAcquisitionPage::OnClose() {
  QvDisplayEx& display = App().m_display;
  if (display.IsOpened()) display.Close();
  StopAllChannels();
}

void QvAcquisitionPage::OnDisplayWatch() {
  QvApp& app = App();
  // Acts only on a display that was in use and is no longer open, whether the window was closed by
  // hand or through OnClose.
  if (!m_displayInUse || app.m_display.IsOpened()) return;
  if (app.m_camera) {
    const uint16_t count = app.m_grabber->GetDevice().GetChannelCount();
    for (uint16_t i = 0; i < count; ++i) {
      const QvChannel channel(i, "");
      if (app.m_grabber->IsStarted(channel)) app.m_camera->StopGrabbing(channel);
    }
  }
  // Clearing this makes the clean-up run once per closed window, and UpdateControls needs it
  // cleared to disable the Close button.
  m_displayInUse = false;
  UpdateControls(false);
  m_displayTimer->stop();
}

void QvAcquisitionPage::OnBayerInterpolation() {
  QvApp& app = App();
  // The field switches between 0 and the Bayer flag, so it can be added to other flags as it
  // stands.
  app.m_displayFlags = app.m_displayFlags == 0 ? QvDisplayEx::FLAG_BAYER_INTERPOLATE : 0;
  const uint16_t id = CurrentChannel().GetID();
  // Clears the Bayer bit and adds the new state, which keeps the sub-display's other flags. Only
  // the current channel changes at once; others get the setting through DisplayFlags when they are
  // next started.
  app.m_display.SetSubDisplayFlag(
      id, (app.m_display.GetSubDisplayFlag(id) & ~QvDisplayEx::FLAG_BAYER_INTERPOLATE) | app.m_displayFlags);
  app.m_sheet.MenuItem(ID_BAYER_INTERPOLATION)->setChecked(app.m_displayFlags != 0);
}

// ---- Statistics ----

void QvAcquisitionPage::OnStatistics() {
  QvApp& app = App();
  QvGrabber& grabber = *app.m_grabber;
  const QvChannel channel = CurrentChannel();
  // Gathers one set of figures and leaves the wording to BuildStatistics. With the display closed,
  // its figures keep their zero defaults and the rate is printed as zeros.
  StatisticsFigures f;
  f.displayOpen = app.m_display.IsOpened();
  if (f.displayOpen) {
    QvPerfMonitor& monitor = app.m_display.GetPerformanceMonitor(channel.GetID());
    f.displayGood = monitor.GetImageCount();
    f.displayRunning = monitor.GetRunningTime();
    f.displayRate = monitor.GetFrameRate();
    f.displayAverage = monitor.GetAverageFrameRate();
    f.lastImageId = app.m_display.GetLastImageID(channel.GetID());
    f.lastTimestamp = app.m_display.GetLastTimestamp(channel.GetID());
  }
  f.grabberConnected = grabber.IsConnected();
  f.channelStopped = grabber.IsStopped(channel);
  QvPerfMonitor& monitor = grabber.GetPerformanceMonitor(channel);
  f.grabGood = monitor.GetImageCount();
  f.grabBad = monitor.GetBadImageCount();
  f.grabRunning = monitor.GetRunningTime();
  f.grabRate = monitor.GetFrameRate();
  f.grabAverage = monitor.GetAverageFrameRate();
  f.channel0Bad = grabber.GetPerformanceMonitor(QvChannel(0, "")).GetBadImageCount();
  // The stored error is fetched only when it can be shown: BuildStatistics ignores it while
  // channel 0 has no bad images.
  if (f.channel0Bad > 0) {
    QvErrorInfo info;
    f.errorCode = grabber.GetErrorInfo(&info);
    f.errorMessage = info.Message;
  }
  // Each counter is read atomically, but not the three as a set, so they may stem from different
  // interrupts. That matters little for a text renewed at every tick.
  f.interruptCount = app.m_interruptCount.load(std::memory_order_relaxed);
  f.interruptMask = app.m_interruptMask.load(std::memory_order_relaxed);
  f.interruptTime = app.m_interruptTime.load(std::memory_order_relaxed);
  const StatisticsTexts texts = BuildStatistics(f);
  m_displayRate->setText(QString::fromStdString(texts.displayRate));
  m_grabbingRate->setText(QString::fromStdString(texts.grabbingRate));
  m_statusText->setText(QString::fromStdString(texts.status));
  m_lastError->setText(QString::fromStdString(texts.lastError));
  // Asked at every tick, so the check box appears or disappears soon after the interlacing setting
  // changes.
  m_invert->setVisible(grabber.GetInterlaced());
}

}  // namespace tavrel
