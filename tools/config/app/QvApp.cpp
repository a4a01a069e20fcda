/*
 * Holds the program's shared state, such as the camera, grabber, image buffers and pages, and runs
 * it from start-up to tear-down. InitInstance reads the profile and the command line's file,
 * builds the pages and then blocks until the main window closes. Key presses come through
 * KeyTranslator to PreTranslateMessage, which passes commands to a page or the sheet; OnCommand
 * carries out program-wide ones. Interrupts arrive by a device callback that only updates atomic
 * fields.
 */
#include "QvApp.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include "Accelerators.h"
#include "CommandIds.h"
#include "Environment.h"
#include "FileDialogRequest.h"
#include "KeyTranslator.h"
#include "Messages.h"
#include "QvAboutDlg.h"
#include "QvAcquisitionPage.h"
#include "QvCameraInterface.h"
#include "QvCommandLine.h"
#include "QvDeviceDlg.h"
#include "QvDiagnosticPage.h"
#include "QvExternalProgramPage.h"
#include "QvGrabber.h"
#include "QvImageBuffer.h"
#include "QvResultCode.h"
#include "QvXMLDocument.h"
#include "TavrelPage.h"
#include "UiServices.h"

namespace tavrel {

namespace {

// Set at the end of the constructor and cleared at the end of the destructor, so callers of
// TheApp() must expect null.
QvApp* g_currentApp = nullptr;

constexpr const char* kRootElement = "Camera_Interface_Application";
constexpr uint32_t kGrayscale8 = 0x10001;

}  // namespace

QvApp* TheApp() { return g_currentApp; }

// m_sheet receives this object before TheApp() can answer with it, so code run while the sheet is
// built has to use the reference it was given.
QvApp::QvApp()
    : m_sheet(*this, QString::fromLatin1(kAppName)), m_profile("Dravenor GmbH", "Camera Interface Application") {
  m_grabber = std::make_unique<QvGrabber>();
  m_grabber->GetDevice().RegisterCallback2(QvDevice::CALLBACK_HOST_PC_INTERRUPT, &QvApp::OnHostPcInterrupt, this);
  g_currentApp = this;
}

// The key translator goes first because it refers to this object and its sheet. The display stops
// before the image buffers are freed, and the global pointer is cleared last, so TheApp() still
// answers during the earlier steps.
QvApp::~QvApp() {
  m_keyTranslator.reset();
  DestroyPages();
  m_display.StopDisplaying();
  m_camera.reset();
  m_grabber.reset();
  m_imageBuffers.clear();
  if (g_currentApp == this) g_currentApp = nullptr;
}

bool QvApp::InitInstance(const QStringList& arguments) {
  Startup(arguments);
  RunMainWindow();
  return false;
}

// Flags are off unless the profile holds a nonzero number. The timeouts and packet size pass their
// present value as the default, so a missing entry keeps it.
void QvApp::ReadProfile() {
  const auto flag = [this](const char* name) { return m_profile.ReadInt("", name, 0) != 0; };
  const auto number = [this](const char* name, uint32_t initial) {
    return static_cast<uint32_t>(m_profile.ReadInt("", name, static_cast<int32_t>(initial)));
  };
  m_detectOnStartup = flag("DetectOnStartup");
  m_selectCameraAfterDetect = flag("SelectCameraAfterDetect");
  m_connectAfterCameraSelection = flag("ConnectAfterCameraSelection");
  m_acquisitionAfterConnect = flag("AcquisitionAfterConnect");
  m_defaultAnswerTimeout = number("DefaultAnswerTimeout", m_defaultAnswerTimeout);
  m_defaultFirstPacketTimeout = number("DefaultFirstPacketTimeout", m_defaultFirstPacketTimeout);
  m_defaultPacketTimeout = number("DefaultPacketTimeout", m_defaultPacketTimeout);
  m_defaultRequestTimeout = number("DefaultRequestTimeout", m_defaultRequestTimeout);
  m_defaultPacketSize = number("DefaultPacketSize", m_defaultPacketSize);
}

void QvApp::LoadCommandLineFile(const std::string& file) {
  QvXMLDocument document(file);
  // A file that is not there yet is the one Save writes; a file that is
  // there but not well-formed XML is said so, with the parser's text.
  const uint32_t loaded = document.LoadDocument();
  if (loaded == QV_RESULT_CANNOT_OPEN_FILE) return;
  if (loaded != QV_RESULT_OK) {
    ShowFailure("Could not read camera information because ", document);
    return;
  }
  const uint32_t result = m_config.LoadFromXML(document);
  if (result == QV_RESULT_OK) {
    // Without a device named "Default" the entry at index 0 is selected.
    if (m_config.FindDeviceByName("Default") != QV_RESULT_OK) m_config.SetIndex(0);
  } else if (result != QV_RESULT_CANNOT_OPEN_FILE) {
    ShowFailure("Could not read camera information because ", m_config);
  }
}

void QvApp::Startup(const QStringList& arguments) {
  // 1. The help file beside the program.
  m_helpFilePath = (qv::platform::ProgramFolder() / "Tavrel.hlp").string();
  // 2, 3. The profile under the maker's key, and its start-up values.
  ReadProfile();
  // 4. The command line.
  QvCommandLine commandLine;
  commandLine.Parse(arguments);
  m_diagnostic = commandLine.m_diagnostic;
  // 5, 6. Its file, which Save writes whether or not it loaded.
  if (!commandLine.m_strFileName.empty()) LoadCommandLineFile(commandLine.m_strFileName);
  // Stays empty when no file was named, which makes Save ask for a path.
  m_configPath = commandLine.m_strFileName;
  // 7. The accelerators.
  m_hAccelTable = &AcceleratorTable::Table128();
  m_keyTranslator = std::make_unique<KeyTranslator>(*this);
  // 8. The pages.
  m_pages.device = new QvDeviceDlg(*this);
  m_pages.acquisition = new QvAcquisitionPage(*this);
  // Built in either case, but only a diagnostic run puts it on the sheet; release() then stops the
  // unique_ptr from deleting a page the sheet works with. Otherwise unusedDiagnostic owns it until
  // DestroyPages.
  auto diagnostic = std::make_unique<QvDiagnosticPage>(*this);
  m_pages.external = new QvExternalProgramPage(*this);
  m_sheet.AddPage(m_pages.device);
  m_sheet.AddPage(m_pages.acquisition);
  if (m_diagnostic) {
    m_pages.diagnostic = diagnostic.release();
    m_sheet.AddPage(m_pages.diagnostic);
  } else {
    m_pages.unusedDiagnostic = std::move(diagnostic);
  }
  m_sheet.AddPage(m_pages.external);
}

void QvApp::RunMainWindow() {
  // The main window runs until it closes, as a modal property sheet without
  // a parent does, and blocks no other window: the windows opened with the
  // desktop as parent (the display window, the signal and colour dialogs)
  // take clicks and come to the front over it. It is an ordinary window,
  // not a dialog kept above the program's other windows.
  m_sheet.setWindowFlags((m_sheet.windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
  m_sheet.setWindowModality(Qt::WindowModal);
  qv::ui::Ui().RunModal(m_sheet);
  DestroyPages();
}

// Runs when the main window closes and again from the destructor; resetting m_pages frees the
// unused diagnostic page and makes the second call return at once.
void QvApp::DestroyPages() {
  if (m_pages.device == nullptr && !m_pages.unusedDiagnostic) return;
  m_sheet.DeletePages();
  m_pages = Pages{};
}

// Returning true consumes the key. That happens for each accelerator pressed in the main window,
// even if no handler takes its command; keys in other windows and keys without a command go on to
// the control.
bool QvApp::PreTranslateMessage(QObject* target, const QKeyEvent& key) {
  if (m_hAccelTable == nullptr) return false;
  auto* widget = qobject_cast<QWidget*>(target);
  if (widget == nullptr || widget->window() != &m_sheet) return false;
  const std::optional<int> command = m_hAccelTable->Translate(key.key(), key.modifiers());
  if (!command) return false;
  // The window chain first: a page that translates keys aimed at it.
  for (QWidget* w = widget; w != nullptr && w != &m_sheet; w = w->parentWidget()) {
    if (auto* page = qobject_cast<TavrelPage*>(w); page != nullptr && page->TranslatesAccelerators()) {
      page->OnAcceleratorCommand(*command);
      return true;
    }
  }
  m_sheet.OnCommand(*command);
  return true;
}

// The first request for a channel makes a 1 by 1 buffer, to be sized later. Being held by pointer,
// it keeps its address when other channels are added, until the destructor clears the map.
QvImageBuffer& QvApp::GetImageBuffer(const QvChannel& channel) {
  std::unique_ptr<QvImageBuffer>& slot = m_imageBuffers[channel.GetID()];
  if (!slot) slot = std::make_unique<QvImageBuffer>(1, 1, kGrayscale8);
  return *slot;
}

// The fields are atomic, so no lock is needed here; with relaxed order a reader must not take the
// three values as one snapshot.
uint32_t QvApp::OnHostPcInterrupt(void* context, QvDevice::CallbackId, uint32_t value,
                                  QvDevice::InterruptStatus status) {
  auto* app = static_cast<QvApp*>(context);
  app->m_interruptCount.fetch_add(1, std::memory_order_relaxed);
  app->m_interruptTime.store(value, std::memory_order_relaxed);
  // Keeps bits 16 to 23: a status of 0x00A50003 gives 0xA5.
  app->m_interruptMask.store((status.value >> 16) & 0xFFu, std::memory_order_relaxed);
  return 0;
}

bool QvApp::OnCommand(int id) {
  switch (id) {
    case ID_FILE_SAVE:
      OnFileSave();
      return true;
    case ID_FILE_SAVE_AS:
      OnFileSaveAs();
      return true;
    case ID_SAVE_ADAPTER_AS_INDEX:
      OnSaveAdapterAsIndex();
      return true;
    case ID_CAMERA_RESET:
      OnCameraReset();
      return true;
    case ID_QUEUE_MODE_REMOVE_FIRST:
      OnBufferQueueMode(false);
      return true;
    case ID_QUEUE_MODE_DROP_NEW:
      OnBufferQueueMode(true);
      return true;
    case ID_RESET_INTERRUPT_COUNT:
      OnResetInterruptCount();
      return true;
    case ID_APP_ABOUT:
      OnAppAbout();
      return true;
    case ID_HELP:
      m_sheet.OnHelp();
      return true;
    default:
      break;
  }
  // The ids do not follow the sizes (8 has 32793, 16 has 32788), so the size comes from the table.
  for (const QueueSizeItem& item : kQueueSizeItems) {
    if (item.command != id) continue;
    SetBufferQueueSize(item.size);
    CheckQueueSizeItem(id);
    return true;
  }
  // ID_FILE_NEW, for one, ends here: false tells the caller that the command was not handled.
  return false;
}

void QvApp::OnFileSave() {
  if (m_configPath.empty()) {
    OnFileSaveAs();
    return;
  }
  try {
    QvXMLDocument document(m_configPath);
    // Loading first means the configuration is saved into what the file already holds; a file that
    // cannot be opened starts from a new root element.
    const uint32_t loaded = document.LoadDocument();
    if (loaded == QV_RESULT_CANNOT_OPEN_FILE) {
      if (document.CreateDocument(kRootElement) != QV_RESULT_OK) {
        ShowFailure("", document);
        return;
      }
    } else if (loaded != QV_RESULT_OK) {
      ShowFailure("", document);
      return;
    }
    // A failing step stops the save, whatever the document holds: with the
    // failing object's own error when it keeps one (the camera library keeps
    // its save errors in the camera), else with the document's.
    const auto failed = [&document](uint32_t result, QvErrorInterface& object) {
      if (result == QV_RESULT_OK) return false;
      // A result other than OK from GetErrorInfo(nullptr) is taken to mean that the object holds
      // an error of its own.
      ShowFailure("", object.GetErrorInfo(nullptr) != QV_RESULT_OK ? object : document);
      return true;
    };
    const auto clear = [&document](QvErrorInterface& object) {
      document.ClearErrorInfo();
      object.ClearErrorInfo();
    };
    // Errors left from earlier work are wiped before each step, or failed() could show an old
    // text.
    clear(m_config);
    if (failed(m_config.SaveToXML(document, m_saveAdapterAsIndex), m_config)) return;
    if (m_camera) {
      clear(*m_camera);
      if (failed(m_camera->SaveToXML(document), *m_camera)) return;
    }
    document.ClearErrorInfo();
    if (failed(document.WriteToFile(), document)) return;
    // Reached only once the file is written, so a failed save leaves the mark as it was.
    m_cameraConfigModified = false;
  } catch (...) {
    AppMessageBox(QStringLiteral("Unexpected exception"));
  }
}

void QvApp::OnFileSaveAs() {
  qv::ui::FileDialogRequest request;
  request.defaultExtension = QStringLiteral("XML");
  request.flags = qv::ui::FileDialogRequest::HIDE_READ_ONLY | qv::ui::FileDialogRequest::OVERWRITE_PROMPT;
  request.filter = QStringLiteral("Configuration Files (*.xml)|*.xml|All files (*.*)|*.*||");
  const qv::ui::FileDialogResult chosen = qv::ui::Ui().GetSaveFileName(&m_sheet, request);
  if (!chosen.accepted) return;
  // Later saves go to this path too, even if the write that follows fails.
  m_configPath = chosen.path.toStdString();
  OnFileSave();
}

void QvApp::OnSaveAdapterAsIndex() {
  m_saveAdapterAsIndex = !m_saveAdapterAsIndex;
  m_sheet.MenuItem(ID_SAVE_ADAPTER_AS_INDEX)->setChecked(m_saveAdapterAsIndex);
}

void QvApp::OnCameraReset() {
  if (m_camera) m_camera->ResetCamera();
}

void QvApp::SetBufferQueueSize(uint32_t size) {
  for (auto& [channel, buffer] : m_imageBuffers) {
    if (buffer) buffer->SetQueueSize(size);
  }
}

// Leaves one mark in the group: 32787 checks "4" and clears the other eight.
void QvApp::CheckQueueSizeItem(int command) {
  for (const QueueSizeItem& item : kQueueSizeItems) {
    m_sheet.MenuItem(item.command)->setChecked(item.command == command);
  }
}

void QvApp::OnBufferQueueMode(bool dropNew) {
  for (auto& [channel, buffer] : m_imageBuffers) {
    if (buffer) buffer->SetQueueMode(dropNew);
  }
  m_sheet.MenuItem(ID_QUEUE_MODE_REMOVE_FIRST)->setChecked(!dropNew);
  m_sheet.MenuItem(ID_QUEUE_MODE_DROP_NEW)->setChecked(dropNew);
}

void QvApp::OnResetInterruptCount() {
  m_interruptCount.store(0, std::memory_order_relaxed);
  m_interruptMask.store(0, std::memory_order_relaxed);
  m_interruptTime.store(0, std::memory_order_relaxed);
}

void QvApp::OnAppAbout() {
  QvAboutDlg about(&m_sheet);
  qv::ui::Ui().RunModal(about);
}

}  // namespace tavrel
