/*
 * Keeps the process-wide choice of UI services and supplies default bodies for the simpler ones.
 * The colour and folder dialogs are built here but run through the virtual RunModal, so an
 * installed replacement decides how they end. The caller's output is written only after
 * acceptance.
 */
#include "UiServices.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QDesktopServices>
#include <QUrl>

#include "StandardUiServices.h"
#include "WindowOwner.h"

namespace qv::ui {

namespace {

// Built on first use and kept until the process exits, so clearing the installed pointer brings
// back the same object.
StandardUiServices& Standard() {
  static StandardUiServices services;
  return services;
}

UiServices* g_installed = nullptr;

}  // namespace

void UiServices::Beep() { QApplication::beep(); }

bool UiServices::GetColor(QWidget* owner, const QColor& initial, QColor& chosen) {
  // Qt's colour dialog always shows its custom-colour part, as a fully
  // opened one does.
  QColorDialog dialog(initial, BoxOwner(owner));
  dialog.setObjectName(QStringLiteral("QColorDialog"));
  if (RunModal(dialog) != QDialog::Accepted) return false;
  chosen = dialog.currentColor();
  return true;
}

bool UiServices::GetFolderName(QWidget* owner, const QString& title, const QString& initial, QString& chosen) {
  QFileDialog dialog(BoxOwner(owner), title, initial);
  dialog.setObjectName(QStringLiteral("QFileDialog"));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  chosen = dialog.selectedFiles().constFirst();
  return true;
}

bool UiServices::OpenWithDesktop(const QString& file) {
  if (file.isEmpty()) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

// The choice is made at each call; a reference kept across SetUiServices still means the former
// services.
UiServices& Ui() { return g_installed != nullptr ? *g_installed : Standard(); }

void SetUiServices(UiServices* services) { g_installed = services; }

}  // namespace qv::ui
