/*
 * Runs the finder dialog to its end and turns the outcome into a result code; `entry` is written
 * for an accepted dialog and otherwise left alone.
 */
#include "QvComDialogsEntry.h"

#include <QPointer>
#include <memory>

#include "QvDeviceFinderDlg.h"
#include "QvResultCode.h"
#include "UiApplication.h"
#include "UiServices.h"

extern "C" uint32_t QvComDialogsSelectDevice(const DeviceFinderDialogContext& context,
                                             QvDeviceFinder::DeviceEntry& entry, void* ownerWindow) {
  try {
    if (!qv::ui::HasApplication()) return QV_RESULT_NOT_FOUND;
    // Owned here unless its owner destroys it during the run.
    auto dialog = std::make_unique<QvDeviceFinderDlg>(context, qv::ui::WidgetFromHandle(ownerWindow));
    const QPointer<QvDeviceFinderDlg> guard(dialog.get());
    const int result = qv::ui::Ui().RunModal(*dialog);
    // The dialog is already destroyed, so the unique_ptr must let go of it or it would be deleted
    // twice.
    if (guard.isNull()) {
      (void)dialog.release();
      return QV_RESULT_NOT_FOUND;
    }
    if (result != QDialog::Accepted) return QV_RESULT_NOT_FOUND;
    entry = dialog->SelectedDevice();
    return QV_RESULT_OK;
  } catch (...) {
    return QV_RESULT_NOT_FOUND;
  }
}
