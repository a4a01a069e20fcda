// The entry of libQvAviDialogs.so that the AVI library calls by name
// (CompressorChoice.h): runs the compressor choice window modally.

#include <QApplication>
#include <QPointer>
#include <memory>

#include "CompressorChoice.h"
#include "CompressorChoiceDialog.h"
#include "QvExport.h"
#include "UiApplication.h"
#include "UiServices.h"

namespace {

// The window the choice opens over: the owner when it is on the screen,
// else its nearest shown ancestor, else the active window (a dialog that
// asks while it loads is not shown yet).
QWidget* PlaceOver(QWidget* owner) {
  for (QWidget* w = owner; w != nullptr; w = w->parentWidget()) {
    if (w->isVisible()) return w;
  }
  return QApplication::activeWindow();
}

}  // namespace

extern "C" QV_EXPORT int QvAviDialogsChooseCompressor(qv::avi::CompressorChoiceContext& context, void* owner) {
  try {
    if (!qv::ui::HasApplication() || context.compressors == nullptr) return 1;
    auto dialog = std::make_unique<CompressorChoiceDialog>(
        *context.compressors, context.handler, context.quality,
        context.title != nullptr ? QString::fromUtf8(context.title) : QString(),
        PlaceOver(qv::ui::WidgetFromHandle(owner)));
    const QPointer<CompressorChoiceDialog> guard(dialog.get());
    const int result = qv::ui::Ui().RunModal(*dialog);
    if (guard.isNull()) {
      (void)dialog.release();
      return 1;
    }
    if (result != QDialog::Accepted || dialog->Handler() == 0) return 1;
    context.handler = dialog->Handler();
    context.quality = dialog->Quality();
    return 0;
  } catch (...) {
    return 1;
  }
}
