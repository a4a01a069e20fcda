#include "FileDialogBuilder.h"

#include <QDir>

#include "FileFilter.h"

namespace qv::ui {

std::unique_ptr<QFileDialog> FileDialogBuilder::Build(QWidget* owner, const FileDialogRequest& request, Kind kind) {
  auto dialog = std::make_unique<QFileDialog>(owner);
  dialog->setObjectName(QStringLiteral("QFileDialog"));
  if (!request.title.isEmpty()) dialog->setWindowTitle(request.title);
  dialog->setAcceptMode(kind == Kind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  const bool mustExist = kind == Kind::Open && (request.flags & FileDialogRequest::FILE_MUST_EXIST) != 0;
  dialog->setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog->setOption(QFileDialog::DontConfirmOverwrite, (request.flags & FileDialogRequest::OVERWRITE_PROMPT) == 0);
  const QStringList filters = FileFilter::ToQtFilters(request.filter);
  if (!filters.isEmpty()) {
    dialog->setNameFilters(filters);
    const int index = request.filterIndex >= 1 && request.filterIndex <= filters.size() ? request.filterIndex : 1;
    dialog->selectNameFilter(filters[index - 1]);
  }
  if (!request.folder.isEmpty()) dialog->setDirectory(request.folder);
  if (!request.defaultExtension.isEmpty()) dialog->setDefaultSuffix(request.defaultExtension);
  if (!request.fileName.isEmpty()) dialog->selectFile(request.fileName);
  return dialog;
}

FileDialogResult FileDialogBuilder::ResultOf(const QFileDialog& dialog, int code) {
  FileDialogResult result;
  const QStringList files = dialog.selectedFiles();
  result.accepted = code == QDialog::Accepted && !files.isEmpty();
  if (result.accepted) result.path = QDir::cleanPath(QFileInfo(files.first()).absoluteFilePath());
  const qsizetype index = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
  result.filterIndex = index >= 0 ? static_cast<int>(index) + 1 : 1;
  return result;
}

}  // namespace qv::ui
