// The entry of libQvAviDialogs.so that the AVI library calls by name
// (CompressorChoice.h): runs the compressor choice window modally.

#include <QPointer>
#include <memory>

#include "CompressorChoice.h"
#include "CompressorChoiceDialog.h"
#include "QvExport.h"
#include "UiApplication.h"
#include "UiServices.h"

extern "C" QV_EXPORT int QvAviDialogsChooseCompressor(qv::avi::CompressorChoiceContext& context, void* owner) {
  try {
    if (!qv::ui::HasApplication() || context.compressors == nullptr) return 1;
    auto dialog = std::make_unique<CompressorChoiceDialog>(
        *context.compressors, context.handler, context.quality,
        context.title != nullptr ? QString::fromUtf8(context.title) : QString(), qv::ui::WidgetFromHandle(owner));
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
