/*
 * Translates a request into a configured QFileDialog, and a finished dialog into a result. Build
 * returns the dialog unshown and owned by the caller; after running it, the caller hands it to
 * ResultOf with the exit code. For saving, Build also connects a handler that keeps the default
 * suffix in step with the chosen filter, the folder and the typed name.
 */
#include "FileDialogBuilder.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include "FileFilter.h"

namespace qv::ui {

std::unique_ptr<QFileDialog> FileDialogBuilder::Build(QWidget* owner, const FileDialogRequest& request, Kind kind) {
  auto dialog = std::make_unique<QFileDialog>(owner);
  dialog->setObjectName(QStringLiteral("QFileDialog"));
  if (!request.title.isEmpty()) dialog->setWindowTitle(request.title);
  dialog->setAcceptMode(kind == Kind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  const bool mustExist = kind == Kind::Open && (request.flags & FileDialogRequest::FILE_MUST_EXIST) != 0;
  dialog->setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // Qt asks before overwriting unless told not to, so it is the missing flag that sets the option.
  dialog->setOption(QFileDialog::DontConfirmOverwrite, (request.flags & FileDialogRequest::OVERWRITE_PROMPT) == 0);
  const QStringList filters = FileFilter::ToQtFilters(request.filter);
  if (!filters.isEmpty()) {
    dialog->setNameFilters(filters);
    // The request counts filters from 1; with three filters, 0 and 4 both fall back to the first.
    const int index = request.filterIndex >= 1 && request.filterIndex <= filters.size() ? request.filterIndex : 1;
    dialog->selectNameFilter(filters[index - 1]);
  }
  if (!request.folder.isEmpty()) dialog->setDirectory(request.folder);
  if (!request.defaultExtension.isEmpty()) dialog->setDefaultSuffix(request.defaultExtension);
  if (kind == Kind::Save) {
    // A name typed without an extension gets the chosen filter's, as the
    // platform's save dialog adds it ("desk" with "*.rec" saves desk.rec);
    // a filter without one ("*.*") leaves the caller's default. A name that
    // ends in a separator or names a folder of the dialog's stays a folder
    // (Qt looks for a typed folder from the working folder only).
    const QStringList extensions = FileFilter::Extensions(request.filter);
    QFileDialog* shown = dialog.get();
    const QString fallback = request.defaultExtension;
    // The lists are captured by copy because the handler outlives this call and the request; the
    // dialog is the context of the connections, so they end with it.
    auto follow = [shown, filters, extensions, fallback] {
      const qsizetype index = filters.indexOf(shown->selectedNameFilter());
      // Both lists have one entry per filter pair, so an index in one fits the other; a filter
      // that is not found leaves the caller's default.
      QString extension = index >= 0 && index < extensions.size() ? extensions[index] : QString();
      if (extension.isEmpty() || extension.compare(fallback, Qt::CaseInsensitive) == 0) extension = fallback;
      const auto* edit = shown->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      const QString typed = edit != nullptr ? edit->text() : QString();
      const bool folder = typed.endsWith(QLatin1Char('/')) ||
                          (!typed.isEmpty() && QFileInfo(shown->directory().filePath(typed)).isDir());
      shown->setDefaultSuffix(folder ? QString() : extension);
    };
    // The signals come only with later changes, so the suffix for the initial state is set here.
    follow();
    QObject::connect(shown, &QFileDialog::filterSelected, shown, follow);
    QObject::connect(shown, &QFileDialog::directoryEntered, shown, follow);
    if (auto* edit = shown->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
      QObject::connect(edit, &QLineEdit::textChanged, shown, follow);
  }
  // Comes after the connections, so that a change this makes to the name field also runs the
  // handler.
  if (!request.fileName.isEmpty()) dialog->selectFile(request.fileName);
  return dialog;
}

FileDialogResult FileDialogBuilder::ResultOf(const QFileDialog& dialog, int code) {
  FileDialogResult result;
  const QStringList files = dialog.selectedFiles();
  result.accepted = code == QDialog::Accepted && !files.isEmpty();
  if (result.accepted) result.path = QDir::cleanPath(QFileInfo(files.first()).absoluteFilePath());
  const qsizetype index = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
  // Back to counting from 1, with 1 also standing for a filter that is not in the list.
  result.filterIndex = index >= 0 ? static_cast<int>(index) + 1 : 1;
  return result;
}

}  // namespace qv::ui
