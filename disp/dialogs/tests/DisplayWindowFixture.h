#pragma once

// A display on the Qt backend linked into the test (put in place through the
// display's test seam), and what the window tests read of it.

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <memory>
#include <string>

#include "DisplayTestSeams.h"
#include "QtDisplayBackend.h"
#include "QvDisplayEx.h"
#include "QvErrorInfo.h"
#include "QvWindow.h"
#include "UiTest.h"

struct DisplayWindowTest : qv::ui::testing::UiTest {
  void SetUp() override {
    UiTest::SetUp();
    SetDisplayBackendForTesting(&backend);
  }
  void TearDown() override {
    display.reset();
    Flush();
    SetDisplayBackendForTesting(nullptr);
    UiTest::TearDown();
  }
  static std::string Message(const QvErrorInterface& object) {
    QvErrorInfo info;
    object.GetErrorInfo(&info);
    return info.Message;
  }
  // Windows let go of go, posted repaints run.
  static void Flush() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void OpenDefault(uint16_t columns = 1, uint16_t rows = 1) {
    ASSERT_EQ(display->Open(nullptr, QvDisplayEx::DEFAULT_POSITION, QvDisplayEx::DEFAULT_POSITION,
                            QvDisplayEx::DEFAULT_SIZE, QvDisplayEx::DEFAULT_SIZE, columns, rows, false),
              0u)
        << Message(*display);
  }
  static QvWindow* Window() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* window = qobject_cast<QvWindow*>(widget); window != nullptr && window->Exists()) return window;
    }
    return nullptr;
  }
  // What the window shows, once its repaint has run.
  static QImage Shown(QWidget* widget) {
    Flush();
    return widget->grab().toImage();
  }

  QtDisplayBackend backend;
  std::unique_ptr<QvDisplayEx> display = std::make_unique<QvDisplayEx>();
};

