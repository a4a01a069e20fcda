/*
 * Stands in for the user in tests. Expectations go into queues beforehand; when the program asks
 * for a box or dialog, the matching service method records a box or a file, folder or colour
 * request, takes the front expectation and returns its answer, while RunModal() looks up a script
 * by form name. A request that does not fit becomes a test failure with a harmless answer, so the
 * program under test carries on. VerifyAllUsed() reports what is left over.
 */
#include "ScriptedUiServices.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "FormControls.h"
#include "MessageBoxStyle.h"

namespace qv::ui::testing {

void ScriptedUiServices::ExpectBox(const QString& text, int answer) { expectedBoxes_.push_back({text, answer}); }

void ScriptedUiServices::ExpectBoxStartingWith(const QString& prefix, int answer) {
  expectedBoxes_.push_back({prefix, answer, true});
}

void ScriptedUiServices::OnModal(const QString& formName, Script script) {
  scripts_.push_back({formName, std::move(script)});
}

void ScriptedUiServices::ExpectOpenFile(FileDialogResult answer) { expectedFiles_.push_back({false, answer}); }

void ScriptedUiServices::ExpectSaveFile(FileDialogResult answer) { expectedFiles_.push_back({true, answer}); }

void ScriptedUiServices::ExpectColor(std::optional<QColor> answer) { expectedColors_.push_back(answer); }

std::vector<QString> ScriptedUiServices::BoxTexts() const {
  std::vector<QString> texts;
  for (const Box& box : boxes_) texts.push_back(box.text);
  return texts;
}

void ScriptedUiServices::VerifyAllUsed() {
  for (const ExpectedBox& box : expectedBoxes_)
    ADD_FAILURE() << "expected message box never shown: \"" << box.text.toStdString() << "\"";
  for (const ModalScript& script : scripts_)
    ADD_FAILURE() << "expected dialog never run: " << script.formName.toStdString();
  for (const ExpectedFile& file : expectedFiles_)
    ADD_FAILURE() << "expected " << (file.save ? "save" : "open") << " dialog never shown";
  if (!expectedColors_.empty()) ADD_FAILURE() << "expected colour dialog never shown";
  if (!expectedFolders_.empty()) ADD_FAILURE() << "expected folder dialog never shown";
  // Emptied after reporting, so a second call does not report the same expectations again.
  expectedFolders_.clear();
  expectedBoxes_.clear();
  scripts_.clear();
  expectedFiles_.clear();
  expectedColors_.clear();
}

int ScriptedUiServices::MessageBox(QWidget* owner, const QString& text, const QString& title, uint32_t style) {
  const MessageBoxStyle decoded(style);
  // The answer for an unexpected box. An Escape result of 0 counts as none, and the default
  // button's result is used instead.
  int answer = decoded.EscapeResult() != 0 ? decoded.EscapeResult() : decoded.DefaultResult();
  const auto matches = [&text](const ExpectedBox& box) {
    return box.prefix ? text.startsWith(box.text) : box.text == text;
  };
  // Only the front of the queue is compared, so boxes must come in the order they were expected. A
  // box that does not match takes nothing from the queue, and the expected one can still be met by
  // a later box.
  if (!expectedBoxes_.empty() && matches(expectedBoxes_.front())) {
    answer = expectedBoxes_.front().answer;
    expectedBoxes_.pop_front();
  } else {
    ADD_FAILURE() << "unexpected message box \"" << text.toStdString() << "\" (title \"" << title.toStdString()
                  << "\", style " << style << ")"
                  << (expectedBoxes_.empty() ? std::string()
                                             : ", expected \"" + expectedBoxes_.front().text.toStdString() + "\"");
  }
  // Unexpected boxes are recorded too, with the answer they were given.
  boxes_.push_back({text, title, style, answer, owner != nullptr ? owner->objectName() : QString()});
  return answer;
}

int ScriptedUiServices::RunModal(QDialog& dialog) {
  const QString name = FormName(&dialog);
  // Scripts are found by form name, not by position, so dialogs of different forms may run in any
  // order. Two scripts for the same form are used in the order they were queued.
  auto it =
      std::find_if(scripts_.begin(), scripts_.end(), [&name](const ModalScript& s) { return s.formName == name; });
  if (it == scripts_.end()) {
    ADD_FAILURE() << "unexpected dialog " << name.toStdString() << " \"" << dialog.windowTitle().toStdString() << "\"";
    return QDialog::Rejected;
  }
  // Moved out and erased before the dialog runs: the erase ends the iterator's use, and a script
  // that opens another dialog or queues further scripts then finds the queue without this entry.
  Script script = std::move(it->script);
  scripts_.erase(it);
  // The script runs inside the dialog's own modal loop, once exec() has
  // shown the dialog; it may destroy the dialog (with its owner).
  QTimer::singleShot(0, &dialog, [&dialog, script = std::move(script), name] {
    const QPointer<QDialog> guard(&dialog);
    script(dialog);
    // A null guard means the script destroyed the dialog; a hidden dialog counts as ended. In both
    // cases nothing is left to close.
    if (guard && guard->isVisible()) {
      ADD_FAILURE() << "dialog " << name.toStdString() << " still open after its script";
      // The qualified call goes past any override of the virtual done(), so a form that refuses to
      // close cannot keep the modal loop running.
      guard->QDialog::done(QDialog::Rejected);
    }
  });
  // The zero timer set above fires once this loop handles events, and exec() returns when the
  // script or the check after it has ended the dialog.
  return dialog.exec();
}

FileDialogResult ScriptedUiServices::AnswerFile(bool save, const FileDialogRequest& request) {
  fileRequests_.push_back({save, request});
  // Open and save dialogs share one queue, so their order relative to each other counts. With a
  // save answer in front, a request for an open dialog fails and leaves that answer where it is.
  if (expectedFiles_.empty() || expectedFiles_.front().save != save) {
    ADD_FAILURE() << "unexpected " << (save ? "save" : "open") << " dialog \"" << request.title.toStdString() << "\"";
    return {};
  }
  FileDialogResult answer = expectedFiles_.front().answer;
  expectedFiles_.pop_front();
  return answer;
}

FileDialogResult ScriptedUiServices::GetOpenFileName(QWidget*, const FileDialogRequest& request) {
  return AnswerFile(false, request);
}

FileDialogResult ScriptedUiServices::GetSaveFileName(QWidget*, const FileDialogRequest& request) {
  return AnswerFile(true, request);
}

void ScriptedUiServices::ExpectFolder(std::optional<QString> answer) { expectedFolders_.push_back(std::move(answer)); }

bool ScriptedUiServices::GetFolderName(QWidget*, const QString& title, const QString& initial, QString& chosen) {
  folderRequests_.push_back({title, initial});
  if (expectedFolders_.empty()) {
    ADD_FAILURE() << "unexpected folder dialog \"" << title.toStdString() << "\"";
    return false;
  }
  const std::optional<QString> answer = expectedFolders_.front();
  expectedFolders_.pop_front();
  // An empty optional plays the cancelled dialog: the expectation is used up, and `chosen` keeps
  // the caller's value.
  if (!answer) return false;
  chosen = *answer;
  return true;
}

bool ScriptedUiServices::GetColor(QWidget*, const QColor& initial, QColor& chosen) {
  // Recorded before the queue is looked at, so an unexpected request can be seen as well.
  colorRequests_.push_back(initial);
  if (expectedColors_.empty()) {
    ADD_FAILURE() << "unexpected colour dialog";
    return false;
  }
  const std::optional<QColor> answer = expectedColors_.front();
  expectedColors_.pop_front();
  if (!answer) return false;
  chosen = *answer;
  return true;
}

bool ScriptedUiServices::ShowHelp(const QString& file, uint32_t command, uint32_t id) {
  helpCalls_.push_back({file, command, id});
  return true;
}

}  // namespace qv::ui::testing
