#include "UiApplication.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QThread>
#include <QTranslator>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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

bool UseStandardTexts(QLocale::Language language) {
  // The translation in use belongs to the application and goes with it.
  static QPointer<QTranslator> installed;
  if (!HasApplication()) return false;
  delete installed.data();
  if (language == QLocale::English) return true;
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  installed = translator;
  return true;
}

namespace {

// Qt names the threads of a pool without a name of its own so; the system
// keeps the first 15 characters.
constexpr const char* kPooledThreadName = "Thread (pooled)";

bool HasPooledThread() {
  // Threads come and go while the folder is read: no step may throw.
  std::error_code error;
  for (std::filesystem::directory_iterator task("/proc/self/task", error), end; !error && task != end;
       task.increment(error)) {
    std::ifstream comm(task->path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name == kPooledThreadName) return true;
  }
  return false;
}

}  // namespace

bool AwaitPooledThreadsEnd(int limitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (HasPooledThread()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace qv::ui
