#include "StandardUiServices.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QUrl>

#include "FileDialogBuilder.h"
#include "StyledMessageBox.h"
#include "WindowOwner.h"

namespace qv::ui {

int StandardUiServices::MessageBox(QWidget* owner, const QString& text, const QString& title, uint32_t style) {
  StyledMessageBox box(BoxOwner(owner), text, title, style);
  box.exec();
  return box.Result() != 0 ? box.Result() : box.Style().EscapeResult();
}

// exec() shows the dialog before its modal loop runs.
int StandardUiServices::RunModal(QDialog& dialog) { return dialog.exec(); }

FileDialogResult StandardUiServices::GetOpenFileName(QWidget* owner, const FileDialogRequest& request) {
  auto dialog = FileDialogBuilder::Build(BoxOwner(owner), request, FileDialogBuilder::Kind::Open);
  const int code = dialog->exec();
  return FileDialogBuilder::ResultOf(*dialog, code);
}

FileDialogResult StandardUiServices::GetSaveFileName(QWidget* owner, const FileDialogRequest& request) {
  auto dialog = FileDialogBuilder::Build(BoxOwner(owner), request, FileDialogBuilder::Kind::Save);
  const int code = dialog->exec();
  return FileDialogBuilder::ResultOf(*dialog, code);
}

bool StandardUiServices::ShowHelp(const QString& file, uint32_t, uint32_t) {
  // The desktop's viewers cannot open a help file at a topic; the file is
  // opened at its start.
  if (file.isEmpty() || !QFileInfo(file).isFile()) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
}

}  // namespace qv::ui
