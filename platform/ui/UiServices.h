#pragma once

// The services every window of the system takes its message boxes, modal
// runs, file dialogs and help from. One process-wide instance, reached by
// Ui(); SetUiServices installs another (tests install a scripted one that
// answers from a queue) and SetUiServices(nullptr) brings back the standard
// one, which shows real widgets. Used on the user-interface thread only; not
// locked.
//
// Rules for windows built on it:
// - every message box goes through MessageBox, every modal dialog through
//   RunModal, every file dialog through GetOpenFileName/GetSaveFileName;
// - context menus open with QMenu::popup() (never exec()), so that nothing
//   blocks outside RunModal;
// - a library shows nothing without a QApplication (HasApplication) and
//   makes none; it returns its "not shown" code instead.
//
// Further dialogs (folder, ...) are added here by the windows that need them,
// each as one more virtual operation with a scripted answer.

#include <QColor>
#include <QString>
#include <cstdint>

#include "FileDialogRequest.h"
#include "QvExport.h"

class QDialog;
class QWidget;

namespace qv::ui {

class QV_EXPORT UiServices {
 public:
  // Help commands callers pass to ShowHelp, with the Windows help viewer's
  // values.
  static constexpr uint32_t HELP_CONTEXT = 1;
  static constexpr uint32_t HELP_CONTEXTPOPUP = 8;
  static constexpr uint32_t HELP_WM_HELP = 12;

  virtual ~UiServices() = default;

  // A modal message box owned by `owner` (may be null). `style` takes the
  // Win32 style bits (MessageBoxStyle); the result is the button pressed,
  // 1 (OK) to 7 (No). Escape gives Cancel where the box has one.
  virtual int MessageBox(QWidget* owner, const QString& text, const QString& title, uint32_t style) = 0;

  // Runs `dialog` modally and returns its result (QDialog::Accepted,
  // QDialog::Rejected or the value given to done()). The dialog is shown
  // before anything else happens, so initialisation done on its first show
  // has run when the run begins.
  virtual int RunModal(QDialog& dialog) = 0;

  // The open and save dialogs; cancelling is a result (accepted false).
  virtual FileDialogResult GetOpenFileName(QWidget* owner, const FileDialogRequest& request) = 0;
  virtual FileDialogResult GetSaveFileName(QWidget* owner, const FileDialogRequest& request) = 0;

  // Opens the help file at the topic `id` (command: HELP_CONTEXT and the
  // like). Help files are not part of the system: an existing file is opened
  // with the desktop's viewer, a missing one does nothing. True when opened.
  virtual bool ShowHelp(const QString& file, uint32_t command, uint32_t id) = 0;

  // The system's beep (an entry field refusing a key).
  virtual void Beep();

  // The colour dialog, fully open, starting at `initial`: true with the
  // colour chosen in `chosen`; false when it was cancelled (`chosen` then
  // unchanged). The standard one is QColorDialog.
  virtual bool GetColor(QWidget* owner, const QColor& initial, QColor& chosen);

  // The folder dialog titled `title`, opening on `initial`: true with the
  // folder chosen (absolute) in `chosen`; false when it was cancelled
  // (`chosen` then unchanged). The standard one is Qt's folder dialog.
  virtual bool GetFolderName(QWidget* owner, const QString& title, const QString& initial, QString& chosen);
  // Asks the desktop to open `file` with the application it has for that
  // kind of file; the name is passed as one argument, as it stands. False
  // when the desktop has none or could not start it.
  virtual bool OpenWithDesktop(const QString& file);
};

// The services in use (the standard ones unless a test installed others).
QV_EXPORT UiServices& Ui();
// Installs `services` (not owned; must outlive its use); null restores the
// standard ones.
QV_EXPORT void SetUiServices(UiServices* services);

}  // namespace qv::ui
