#pragma once

// The application object, the one global object of the process: it owns what
// every page shares (the configuration list, the grabber and through it the
// one device, the camera object, the display, one image buffer per data
// channel), the start-up choices and default time-outs of the profile, the
// path of the configuration file and the host PC interrupt counters. It runs
// the start-up and the main window, and carries out Save, Save As and the
// other application-wide menu commands. Pages reach it through TheApp().
// Everything runs on the user-interface thread, except OnHostPcInterrupt
// (the device's interrupt dispatch thread), whose three words are relaxed
// atomics.

#include <QStringList>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "QvConfig.h"
#include "QvDevice.h"
#include "QvDisplayEx.h"
#include "QvPropertySheet.h"
#include "UserSettings.h"

class QKeyEvent;
class QObject;
class QvCameraInterface;
class QvChannel;
class QvGrabber;
class QvImageBuffer;

namespace tavrel {

class AcceleratorTable;
class KeyTranslator;
class QvAcquisitionPage;
class QvDeviceDlg;
class QvDiagnosticPage;
class QvExternalProgramPage;

class QvApp {
 public:
  // The pages of one run of the main window, made by the start-up and
  // destroyed when the run ends (the sheet owns those it shows).
  struct Pages {
    QvDeviceDlg* device = nullptr;
    QvAcquisitionPage* acquisition = nullptr;
    QvDiagnosticPage* diagnostic = nullptr;
    QvExternalProgramPage* external = nullptr;
    std::unique_ptr<QvDiagnosticPage> unusedDiagnostic;  // made without the switch, never added
  };

  QvApp();
  ~QvApp();
  QvApp(const QvApp&) = delete;
  QvApp& operator=(const QvApp&) = delete;

  // The start-up and the modal run of the main window; false, so that the
  // program ends when the window has closed. `arguments`: the command line
  // after the program's name.
  bool InitInstance(const QStringList& arguments);
  // Start-up steps 1 to 8 (everything before the modal run).
  void Startup(const QStringList& arguments);
  // Step 9: the main window, modally; its pages go when it returns.
  void RunMainWindow();
  // The pages of the current run; null pointers before the start-up or after
  // the run.
  const Pages& GetPages() const { return m_pages; }
  void DestroyPages();

  // A key press on its way to `target`: first the pages that translate
  // accelerators aimed at them, then the table with the main window as
  // target. True when it became a command.
  bool PreTranslateMessage(QObject* target, const QKeyEvent& key);

  // The image buffer of the channel's number, made 1 x 1 Grayscale 8 when
  // there is none.
  QvImageBuffer& GetImageBuffer(const QvChannel& channel);

  // The host PC interrupt callback (id 1) registered on the device; the
  // context is the application object.
  static uint32_t OnHostPcInterrupt(void* context, QvDevice::CallbackId id, uint32_t value,
                                    QvDevice::InterruptStatus status);

  // The application's menu commands; true when `id` is one of them.
  bool OnCommand(int id);
  void OnFileSave();
  void OnFileSaveAs();
  void OnSaveAdapterAsIndex();
  void OnCameraReset();
  void SetBufferQueueSize(uint32_t size);
  void OnBufferQueueMode(bool dropNew);
  void OnResetInterruptCount();
  void OnAppAbout();

  // The per-user values of the program, all under the empty section.
  const qv::platform::UserSettings& Profile() const { return m_profile; }

  // Members in the order of the application's data model.
  const AcceleratorTable* m_hAccelTable = nullptr;
  QvPropertySheet m_sheet;
  std::string m_configPath;
  bool m_saveAdapterAsIndex = false;
  bool m_multicastNoData = false;
  bool m_cameraConfigModified = false;
  bool m_detectOnStartup = false;
  bool m_selectCameraAfterDetect = false;
  bool m_connectAfterCameraSelection = false;
  bool m_acquisitionAfterConnect = false;
  uint32_t m_defaultAnswerTimeout = QvConfig::DEFAULT_ANSWER_TIMEOUT;
  uint32_t m_defaultFirstPacketTimeout = QvConfig::DEFAULT_FIRST_PACKET_TIMEOUT;
  uint32_t m_defaultPacketTimeout = QvConfig::DEFAULT_PACKET_TIMEOUT;
  uint32_t m_defaultRequestTimeout = QvConfig::DEFAULT_REQUEST_TIMEOUT;
  uint32_t m_defaultPacketSize = QvConfig::DEFAULT_PACKET_SIZE_DRV;
  uint32_t m_displayFlags = 0;
  QvConfig m_config;
  std::unique_ptr<QvGrabber> m_grabber;
  std::unique_ptr<QvCameraInterface> m_camera;
  QvDisplayEx m_display;
  std::map<uint16_t, std::unique_ptr<QvImageBuffer>> m_imageBuffers;
  std::atomic<uint32_t> m_interruptCount{0};
  std::atomic<uint32_t> m_interruptMask{0};
  std::atomic<uint32_t> m_interruptTime{0};

  // The help file of every help request: "Tavrel.hlp" in the program's folder.
  std::string m_helpFilePath;
  // The diagnostic switch of the command line.
  bool m_diagnostic = false;

 private:
  void ReadProfile();
  void LoadCommandLineFile(const std::string& file);
  // Checks exactly the queue-size item `command`.
  void CheckQueueSizeItem(int command);

  qv::platform::UserSettings m_profile;
  Pages m_pages;
  std::unique_ptr<KeyTranslator> m_keyTranslator;
};

// The application object of the process (the one made last); null before it
// is made and after it is gone.
QvApp* TheApp();

}  // namespace tavrel
