#pragma once

// The Acquisition page (template 102 "Acquisition"): acquires images from
// one data channel of the connected interface in one of five modes, shows
// them in the display library's window, refreshes the statistics texts, and
// holds the colour filter that the display, the colour adjustment dialog and
// frame saving share. It owns no acquisition object: it works on the
// application's grabber, camera object, display and image buffers. The
// filter is held by shared ownership: a renewal puts the new one into every
// holder before the old one goes, and a holder that still uses the old one
// keeps it alive. UI thread only.

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "FilterValues.h"
#include "QvChannel.h"
#include "TavrelPage.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class QvImageBuffer;
class QvRGBFilter;

namespace qv::ui {
class UpDown;
}

namespace tavrel {

class ColorAdjustmentDialog;
class FrameSaving;
class QvSignalDialog;
class QvVideoCompressor;
class SavingThread;

class QvAcquisitionPage : public TavrelPage {
  Q_OBJECT

 public:
  static constexpr int IDD = 102;

  enum AcquisitionMode : int {
    ACQUISITION_GRAB_SINGLE = 0,
    ACQUISITION_GRAB_CONTINUOUS = 1,
    ACQUISITION_PLAYBACK_SINGLE = 2,
    ACQUISITION_PLAYBACK_CONTINUOUS = 3,
    ACQUISITION_RECORDING = 4,
  };
  enum SaveFormat : int { SAVE_IDS = 0, SAVE_RAW = 1, SAVE_BITMAP = 2, SAVE_MOVIE = 3 };

  // Control ids of template 102.
  enum : int {
    IDC_START = 1036,
    IDC_STOP = 1037,
    IDC_MODE = 1125,
    IDC_FRAME_COUNT = 1206,
    IDC_FRAME_COUNT_SPIN = 1007,
    IDC_FRAMES_LABEL = 1008,
    IDC_SIGNALS = 1017,
    IDC_BAD_IMAGES = 1087,
    IDC_IGNORE_MISSING = 1088,
    IDC_CHANNEL = 1085,
    IDC_SIGNAL_CLOSED = 1022,
    IDC_COLOR_CLOSED = 1024,
    IDC_FRAMES_TO_SAVE_LABEL = 1013,
    IDC_FRAMES_TO_SAVE = 1033,
    IDC_FRAMES_TO_SAVE_SPIN = 1034,
    IDC_INFINITE = 1114,
    IDC_SAVE_TO = 1040,
    IDC_SAVE = 1035,
    IDC_FORMAT_IDS = 1094,
    IDC_FORMAT_RAW = 1096,
    IDC_FORMAT_BITMAP = 1095,
    IDC_FORMAT_MOVIE = 1097,
    IDC_PROPERTIES = 1100,
    IDC_SAVE_PROGRESS = 1041,
    IDC_SAVE_CANCEL = 1127,
    IDC_DISPLAY_NORMAL = 1057,
    IDC_DISPLAY_NONE = 1059,
    IDC_CLOSE = 1039,
    IDC_INVERT = 1023,
    IDC_FULL_SCREEN = 1091,
    IDC_ADAPTER = 1092,
    IDC_DISPLAY_RATE = 1009,
    IDC_GRABBING_RATE = 1010,
    IDC_STATUS = 1011,
    IDC_LAST_ERROR = 1012,
    IDC_PACKET_DELAY_LABEL = 1062,
    IDC_PACKET_DELAY = 1130,
    IDC_PACKET_DELAY_SPIN = 1063,
    IDC_COMPUTE_DELAY = 1131,
  };

  explicit QvAcquisitionPage(QvApp& app);
  ~QvAcquisitionPage() override;

  bool OnCommand(int id) override;
  bool TranslatesAccelerators() const override { return true; }

  // Fields other than controls, in the page's order.
  uint32_t m_frameCount = 1;
  int m_invertDeinterlacing = 0;
  int m_fullScreen = 0;
  int m_displayAdapter = 0;
  int m_saveFormat = SAVE_IDS;
  uint32_t m_framesToSave = 0;
  int m_infinite = 0;
  uint32_t m_packetDelay = 0;
  bool m_displayEnabled = true;
  bool m_displayInUse = false;
  QString m_saveFolder;

  // The page's colour filter (null before the first activation) and the
  // values it was last given (none: read back from its tables).
  const std::shared_ptr<QvRGBFilter>& Filter() const { return m_filter; }
  const std::optional<FilterValues>& RecordedFilterValues() const { return m_filterValues; }
  // A new filter of the present one's bit size with `values`, recorded and put
  // into every holder (the colour adjustment dialog's Apply and Reset).
  void ApplyFilterValues(const FilterValues& values);

  // The current channel: the selected entry of the channel list (id and
  // name); channel 0 without a name when nothing is selected.
  QvChannel CurrentChannel() const;
  // The display flags of Start, saving and colour analysis for the mode.
  uint32_t DisplayFlags(bool singleMode) const;

  void UpdateControls(bool running);
  void OnStart();
  void OnStop();
  void OnClose();
  void OnDisplayWatch();
  void OnStatistics();
  void OnBayerInterpolation();
  // The flow throttle: a changed delay edit goes to the device; Compute...
  // opens the delay dialog.
  void OnPacketDelayChanged();
  void OnComputeDelay();
  // "Signals..." and its closing notice; the colour adjustment menu item and
  // its notice.
  void OnSignals();
  void OnSignalClosed();
  void OnColorAdjustment();
  void OnColorClosed();
  QvSignalDialog* SignalDialog() const { return m_signalDialog.get(); }
  // Frame saving: "Save To...", "Save" (runs until the save has ended),
  // "Cancel".
  void OnSaveTo();
  void OnSave();
  void OnSaveCancel();
  // "Movie" clicked (the movie properties when there is no movie writer
  // yet) and "Properties..." (the movie selection dialog).
  void OnMovieClicked();
  void OnMovieProperties();
  SavingThread* Saver() const;
  // The display watch (timer 1): while an acquisition shows images, each tick
  // looks whether the operator closed the display window.
  QTimer* DisplayWatch() const { return m_displayTimer; }
  QvVideoCompressor* MovieWriter() const { return m_movieWriter.get(); }
  ColorAdjustmentDialog* ColorDialog() const { return m_colorDialog.get(); }
  // The data exchange: the fields into the controls, or (save) back with the
  // range checks; false when a value was refused.
  bool DoDataExchange(bool save);

 protected:
  void OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;

 private:
  void BuildControls();
  AcquisitionMode Mode() const;
  static bool IsContinuous(int mode);
  void SetUpBuffer(const QvChannel& channel);
  void RenewFilter();
  // Puts `filter` into every holder of the present filter, then makes it the
  // page's.
  void ReplaceFilter(std::shared_ptr<QvRGBFilter> filter);
  void PrepareDisplay(const QvChannel& channel, const QString& title, uint16_t width, uint16_t height,
                      uint16_t columns, uint16_t rows);
  void StartSingle(const QvChannel& channel, QvImageBuffer& buffer, uint32_t grabFlags, uint32_t flags,
                   const QString& title, uint16_t width, uint16_t height, uint16_t columns, uint16_t rows);
  void StartContinuous(const QvChannel& channel, QvImageBuffer& buffer, uint32_t grabFlags, uint32_t flags,
                       const QString& title, uint16_t width, uint16_t height, uint16_t columns, uint16_t rows);
  bool ChannelStarted(const QvChannel& channel) const;
  // Stops grabbing on every channel of the device that is started.
  void StopAllChannels();
  void UpdateAdapterList();
  bool Saving() const { return Saver() != nullptr; }
  void ShowSaveControls(bool saving, bool infinite);

  std::shared_ptr<QvRGBFilter> m_filter;
  std::optional<FilterValues> m_filterValues;
  std::unique_ptr<QvSignalDialog> m_signalDialog;
  std::unique_ptr<ColorAdjustmentDialog> m_colorDialog;
  std::unique_ptr<QvVideoCompressor> m_movieWriter;
  // The save that runs (null: none).
  FrameSaving* m_running = nullptr;
  // Above 0 while the page writes its fields into its controls.
  int m_filling = 0;

  QPushButton* m_start = nullptr;
  QPushButton* m_stop = nullptr;
  QComboBox* m_mode = nullptr;
  QLineEdit* m_frameCountEdit = nullptr;
  qv::ui::UpDown* m_frameCountSpin = nullptr;
  QLabel* m_framesLabel = nullptr;
  QPushButton* m_signals = nullptr;
  QCheckBox* m_badImages = nullptr;
  QCheckBox* m_ignoreMissing = nullptr;
  QComboBox* m_channel = nullptr;
  QLabel* m_framesToSaveLabel = nullptr;
  QLineEdit* m_framesToSaveEdit = nullptr;
  qv::ui::UpDown* m_framesToSaveSpin = nullptr;
  QCheckBox* m_infiniteCheck = nullptr;
  QPushButton* m_saveTo = nullptr;
  QPushButton* m_save = nullptr;
  QButtonGroup* m_formats = nullptr;
  std::map<int, QRadioButton*> m_formatButtons;
  QPushButton* m_properties = nullptr;
  QProgressBar* m_progress = nullptr;
  QPushButton* m_saveCancel = nullptr;
  QRadioButton* m_normal = nullptr;
  QRadioButton* m_none = nullptr;
  QPushButton* m_close = nullptr;
  QCheckBox* m_invert = nullptr;
  QCheckBox* m_fullScreenCheck = nullptr;
  QComboBox* m_adapter = nullptr;
  QLineEdit* m_displayRate = nullptr;
  QLineEdit* m_grabbingRate = nullptr;
  QLineEdit* m_statusText = nullptr;
  QLineEdit* m_lastError = nullptr;
  QLabel* m_packetDelayLabel = nullptr;
  QLineEdit* m_packetDelayEdit = nullptr;
  qv::ui::UpDown* m_packetDelaySpin = nullptr;
  QPushButton* m_computeDelay = nullptr;
  QTimer* m_displayTimer = nullptr;     // timer 1
  QTimer* m_statisticsTimer = nullptr;  // timer 100
};

}  // namespace tavrel
