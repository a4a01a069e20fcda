// A program with a QApplication: QvDispExLib loads libQvDispDialogs.so by
// name at the first Open and shows its window; a missing library opens none.

#include <dlfcn.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include "DisplayTestSeams.h"
#include "QvDisplayEx.h"
#include "QvErrorInfo.h"
#include "QvResultCode.h"
#include "UiTest.h"

namespace {

using WindowLoader = qv::ui::testing::UiTest;

std::string Message(const QvErrorInterface& object) {
  QvErrorInfo info;
  object.GetErrorInfo(&info);
  return info.Message;
}

// Only a visible window counts, so one that is closed but not yet deleted is not found.
QWidget* DisplayWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == "QvWindow" && widget->isVisible()) return widget;
  }
  return nullptr;
}

TEST_F(WindowLoader, TheFirstOpenLoadsTheWindowsByName) {
  // RTLD_NOLOAD gives a handle only if the library is already in the process, so null proves that
  // nothing has loaded it yet. A test that opened a window earlier in the same process would break
  // this check.
  EXPECT_EQ(::dlopen("libQvDispDialogs.so", RTLD_NOW | RTLD_NOLOAD), nullptr);
  QvDisplayEx display;
  ASSERT_EQ(display.Open(nullptr, QvDisplayEx::DEFAULT_POSITION, QvDisplayEx::DEFAULT_POSITION,
                         QvDisplayEx::DEFAULT_SIZE, QvDisplayEx::DEFAULT_SIZE, 1, 1, false),
            0u)
      << Message(display);
  QWidget* window = DisplayWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "QvDisplayEx");
  EXPECT_EQ(window->size(), QSize(640, 480));
  EXPECT_EQ(QvDisplayEx::GetSystemDisplayCount(), 1u);
  ASSERT_EQ(display.Close(), 0u);
  // Qt keeps deferred deletions until they are delivered, so they are sent here explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(DisplayWindow(), nullptr);
  // The library stays loaded after the close. A successful dlopen adds a reference even with
  // RTLD_NOLOAD, hence the dlclose below.
  void* loaded = ::dlopen("libQvDispDialogs.so", RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(loaded, nullptr);
  if (loaded != nullptr) ::dlclose(loaded);
}

TEST_F(WindowLoader, AMissingWindowLibraryOpensNoWindow) {
  // The name holds for the whole process, so it is reset at the end. Only EXPECTs stand in
  // between, so a failed check cannot skip the reset.
  SetDisplayDialogLibraryForTesting("libQvDispDialogsMissing.so");
  QvDisplayEx display;
  EXPECT_EQ(display.Open(nullptr, 0, 0, 640, 480, 1, 1, false), QV_RESULT_DD_ERROR);
  EXPECT_EQ(Message(display), "Could not create display window");
  EXPECT_FALSE(display.IsOpened());
  EXPECT_EQ(DisplayWindow(), nullptr);
  SetDisplayDialogLibraryForTesting(nullptr);
}

}  // namespace
