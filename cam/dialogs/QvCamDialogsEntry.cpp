/*
 * Runs two modal dialogs and turns their outcome into plain codes, letting no exception out of the
 * exported functions. Each call holds its dialog in a unique_ptr and watches it through a QPointer
 * during the modal run. The result counts only if the dialog outlived that run.
 */
#include "QvCamDialogsEntry.h"

#include <QPointer>
#include <memory>

#include "ConfigurationSheet.h"
#include "QvCameraSelectionDlg.h"
#include "QvPropertySheet.h"
#include "QvResultCode.h"
#include "UiApplication.h"
#include "UiServices.h"

namespace {

constexpr uint32_t kIdOk = 1;
constexpr uint32_t kIdCancel = 2;

}  // namespace

extern "C" uint32_t QvCamDialogsRunSheet(const CameraDialogContext& context, QvPropertySheet& sheet) {
  try {
    if (!qv::ui::HasApplication()) return 0;
    // Owned here unless its owner destroys it during the run.
    auto window = std::make_unique<ConfigurationSheet>(sheet, context, qv::ui::WidgetFromHandle(sheet.GetParent()));
    const QPointer<ConfigurationSheet> guard(window.get());
    const int result = qv::ui::Ui().RunModal(*window);
    // A parent widget deletes its children, and that can happen while the nested event loop runs;
    // the pointer is then released, as a second delete would corrupt the heap.
    if (guard.isNull()) {
      (void)window.release();
      return kIdCancel;
    }
    return result == QDialog::Accepted ? kIdOk : kIdCancel;
  } catch (...) {
    return 0;
  }
}

extern "C" uint32_t QvCamDialogsSelectCamera(const CameraDialogContext& context, uint32_t filter, std::string& name,
                                             void* parentWindow) {
  try {
    if (!qv::ui::HasApplication()) return QV_RESULT_NOT_FOUND;
    auto dialog = std::make_unique<QvCameraSelectionDlg>(context, name, filter, qv::ui::WidgetFromHandle(parentWindow));
    const QPointer<QvCameraSelectionDlg> guard(dialog.get());
    const int result = qv::ui::Ui().RunModal(*dialog);
    if (guard.isNull()) {
      (void)dialog.release();
      return QV_RESULT_NOT_FOUND;
    }
    if (result != QDialog::Accepted) return QV_RESULT_NOT_FOUND;
    // The caller's string is written after OK alone; on the other returns it keeps the preset.
    name = dialog->SelectedName();
    return QV_RESULT_OK;
  } catch (...) {
    return QV_RESULT_NOT_FOUND;
  }
}
