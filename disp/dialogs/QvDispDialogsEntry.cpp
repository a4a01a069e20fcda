/*
 * Hands out one shared backend; once its parent qApp deletes it, the QPointer reads null and a
 * later call makes another.
 */
#include "QvDispDialogsEntry.h"

#include <QApplication>
#include <QPointer>

#include "QtDisplayBackend.h"
#include "UiApplication.h"

extern "C" DisplayBackend* QvDispDialogsBackend() {
  try {
    if (!qv::ui::HasApplication()) return nullptr;
    static QPointer<QtDisplayBackend> backend;
    if (backend.isNull()) {
      backend = new QtDisplayBackend();
      backend->setParent(qApp);
    }
    return backend.data();
  } catch (...) {
    return nullptr;
  }
}
