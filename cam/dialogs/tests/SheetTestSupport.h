#pragma once

// What the window tests of the camera's dialogs share: the offscreen
// harness with scripted boxes and dialogs, a camera type of the test program
// on a grabber connected to an emulated interface, the dialogs' entries
// linked into the program, and the sheet's pages reached by caption.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <memory>
#include <string>

#include "CameraDialogEntry.h"
#include "DialogCamera.h"
#include "EmuDevice.h"
#include "EmuIo.h"
#include "PropertyPage.h"
#include "PropertySheet.h"
#include "QvCamDialogsEntry.h"
#include "QvCameraInterface.h"
#include "QvConfig.h"
#include "QvDevice.h"
#include "QvErrorInfo.h"
#include "QvGrabber.h"
#include "UiTest.h"
#include "UpDown.h"
#include "testing/TestLoopbackAddress.h"

struct SheetTest : qv::ui::testing::UiTest {
  void SetUp() override {
    UiTest::SetUp();
    QvDevice::SetFallbackPause(50);
    SetCameraDialogEntries(&QvCamDialogsRunSheet, &QvCamDialogsSelectCamera);
  }
  void TearDown() override {
    camera.reset();
    grabber.reset();
    io.reset();
    emulator.reset();
    SetCameraDialogEntries(nullptr, nullptr);
    QvDevice::SetFallbackPause(4000);
    UiTest::TearDown();
  }
  // The loopback address a test names: that one unless a run beside this one
  // holds it, else one of 127.0.124.x (used by no test); the same for the same
  // name throughout the program.
  static std::string Own(const char* address) { return TestLoopbackAddress::Own(address, "127.0.124.", 1, 254); }
  static QvConfig Config(const char* address) {
    QvConfig c;
    c.AddDevice();
    c.SetAddress(("[" + Own(address) + "]").c_str());
    c.SetAnswerTimeOut(250);
    c.SetMACAddress("00-50-C2-10-00-01");
    return c;
  }
  // An emulated interface with its I/O blocks (a trigger FIFO of `fifo`
  // places) and a grabber connected to it.
  void Connect(const char* address, nvi::EmuOptions options = {}, size_t fifo = 16) {
    options.address = Own(address);
    options.interruptRepeatMs = 50;
    camera.reset();
    grabber = std::make_unique<QvGrabber>();
    emulator = std::make_unique<nvi::EmuDevice>(options);
    io = std::make_unique<nvi::EmuIo>(*emulator, fifo);
    std::string error;
    ASSERT_TRUE(emulator->Start(&error)) << error;
    ASSERT_EQ(grabber->Connect(Config(address), QvGrabber::FLAG_REUSE_SETTINGS), 0u);
  }
  DialogCamera& Make(const QvCameraLimits& limits) {
    camera.reset();
    camera = std::make_unique<DialogCamera>(grabber.get(), limits);
    EXPECT_EQ(camera->GetErrorInfo(nullptr), 0u);
    return *camera;
  }
  static std::string Message(const QvErrorInterface& object) {
    QvErrorInfo info;
    object.GetErrorInfo(&info);
    return info.Message;
  }
  // The page of the running sheet with this caption, made current.
  static QWidget* ShowPage(QDialog& dialog, const QString& caption) {
    auto& sheet = static_cast<qv::ui::PropertySheet&>(dialog);
    for (int i = 0; i < sheet.PageCount(); ++i) {
      if (sheet.Page(i)->Caption() == caption) {
        EXPECT_TRUE(sheet.SetActivePage(i)) << caption.toStdString();
        return sheet.Page(i);
      }
    }
    ADD_FAILURE() << "no page " << caption.toStdString();
    return nullptr;
  }
  static QStringList Captions(QDialog& dialog) {
    auto& sheet = static_cast<qv::ui::PropertySheet&>(dialog);
    QStringList captions;
    for (int i = 0; i < sheet.PageCount(); ++i) captions << sheet.Page(i)->Caption();
    return captions;
  }
  static bool Checked(QWidget* page, const char* id) {
    auto* box = qv::ui::testing::FindAs<QAbstractButton>(page, QString::fromLatin1(id));
    return box != nullptr && box->isChecked();
  }
  static bool Enabled(QWidget* page, const char* id) {
    auto* widget = qobject_cast<QWidget*>(qv::ui::testing::Find(page, QString::fromLatin1(id)));
    return widget != nullptr && widget->isEnabled();
  }
  static void Spin(QWidget* page, const char* id, int direction) {
    if (auto* spin = qv::ui::testing::FindAs<qv::ui::UpDown>(page, QString::fromLatin1(id))) spin->Step(direction);
  }
  static bool Click(QWidget* page, const char* id) { return qv::ui::testing::Press(page, QString::fromLatin1(id)); }
  // Chooses an item as the user does (the list's activation).
  static bool Choose(QWidget* page, const char* id, const QString& item) {
    auto* list = qv::ui::testing::FindAs<QComboBox>(page, QString::fromLatin1(id));
    if (list == nullptr || !qv::ui::testing::Select(page, QString::fromLatin1(id), item)) return false;
    emit list->activated(list->currentIndex());
    return true;
  }

  std::unique_ptr<nvi::EmuDevice> emulator;
  std::unique_ptr<nvi::EmuIo> io;
  std::unique_ptr<QvGrabber> grabber = std::make_unique<QvGrabber>();
  std::unique_ptr<DialogCamera> camera;
};
