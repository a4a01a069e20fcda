#include "UiApplication.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

namespace qv::ui {

bool HasApplication() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  return app != nullptr && QThread::currentThread() == app->thread();
}

QWidget* WidgetFromHandle(void* handle) {
  if (handle == nullptr || !HasApplication()) return nullptr;
  for (QWidget* widget : QApplication::allWidgets()) {
    if (static_cast<void*>(widget) == handle) return widget;
  }
  return nullptr;
}

}  // namespace qv::ui
