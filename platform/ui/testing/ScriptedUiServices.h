#pragma once

// UI services for tests: nothing blocks and nothing is left to chance.
// - Every message box is recorded (text, title, style, answer, owner) and
//   answered from a queue of expected boxes (ExpectBox); a box that is not
//   the next expected one fails the test with its text and gets the box's
//   Escape answer (else its default).
// - RunModal shows the dialog and runs the script queued for its form name
//   (OnModal) inside the dialog's modal loop; a dialog without a script fails
//   with its name and title and is not shown. A script that leaves its
//   dialog open fails too (the dialog is then ended with Rejected).
// - File dialogs are answered from their own queue (ExpectOpenFile,
//   ExpectSaveFile), colour dialogs from theirs (ExpectColor); the requests
//   are recorded.
// - ShowHelp and OpenWithDesktop are recorded and open nothing; beeps are
//   counted.
// UI thread only.

#include <QColor>
#include <QDialog>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "UiServices.h"

namespace qv::ui::testing {

class ScriptedUiServices : public UiServices {
 public:
  struct Box {
    QString text;
    QString title;
    uint32_t style;
    int answer;
    QString owner;  // the object name of the box's owner; empty without one
  };
  struct FileRequest {
    bool save;
    FileDialogRequest request;
  };
  struct HelpCall {
    QString file;
    uint32_t command;
    uint32_t id;
  };
  using Script = std::function<void(QDialog&)>;

  void ExpectBox(const QString& text, int answer);
  // A box whose text starts with `prefix` (the rest known only once it is
  // shown; read it from Boxes()).
  void ExpectBoxStartingWith(const QString& prefix, int answer);
  void OnModal(const QString& formName, Script script);
  void ExpectOpenFile(FileDialogResult answer);
  void ExpectSaveFile(FileDialogResult answer);
  // The next colour dialog's answer: the colour chosen, or cancelled.
  void ExpectColor(std::optional<QColor> answer);
  // The next folder dialog's answer: the folder chosen, or cancelled.
  void ExpectFolder(std::optional<QString> answer);

  const std::vector<Box>& Boxes() const { return boxes_; }
  const std::vector<FileRequest>& FileRequests() const { return fileRequests_; }
  const std::vector<HelpCall>& HelpCalls() const { return helpCalls_; }
  // The initial colours of the colour dialogs asked for.
  const std::vector<QColor>& ColorRequests() const { return colorRequests_; }
  struct FolderRequest {
    QString title;
    QString initial;
  };
  const std::vector<FolderRequest>& FolderRequests() const { return folderRequests_; }
  int Beeps() const { return beeps_; }
  // The files the desktop was asked to open (none is opened).
  const std::vector<QString>& OpenedFiles() const { return openedFiles_; }
  std::vector<QString> BoxTexts() const;

  // Fails the test for every expectation that was never met, then forgets
  // them.
  void VerifyAllUsed();

  int MessageBox(QWidget* owner, const QString& text, const QString& title, uint32_t style) override;
  int RunModal(QDialog& dialog) override;
  FileDialogResult GetOpenFileName(QWidget* owner, const FileDialogRequest& request) override;
  FileDialogResult GetSaveFileName(QWidget* owner, const FileDialogRequest& request) override;
  bool ShowHelp(const QString& file, uint32_t command, uint32_t id) override;
  void Beep() override { ++beeps_; }
  bool GetColor(QWidget* owner, const QColor& initial, QColor& chosen) override;
  bool GetFolderName(QWidget* owner, const QString& title, const QString& initial, QString& chosen) override;
  bool OpenWithDesktop(const QString& file) override {
    openedFiles_.push_back(file);
    return true;
  }

 private:
  struct ExpectedBox {
    QString text;
    int answer;
    bool prefix = false;
  };
  struct ModalScript {
    QString formName;
    Script script;
  };
  struct ExpectedFile {
    bool save;
    FileDialogResult answer;
  };

  FileDialogResult AnswerFile(bool save, const FileDialogRequest& request);

  std::deque<ExpectedBox> expectedBoxes_;
  std::deque<ModalScript> scripts_;
  std::deque<ExpectedFile> expectedFiles_;
  std::vector<Box> boxes_;
  std::vector<FileRequest> fileRequests_;
  std::vector<HelpCall> helpCalls_;
  std::deque<std::optional<QColor>> expectedColors_;
  std::vector<QColor> colorRequests_;
  std::deque<std::optional<QString>> expectedFolders_;
  std::vector<FolderRequest> folderRequests_;
  std::vector<QString> openedFiles_;
  int beeps_ = 0;
};

}  // namespace qv::ui::testing
