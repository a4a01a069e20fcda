// The Camera Link page offscreen through ShowDialog (127.0.120.40 on): the
// two templates, line scan, the clock read while the page is active; and the
// library's own camera types in the selection dialog.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QListWidget>
#include <filesystem>

#include "QvCameraLVDS.h"
#include "QvCameraLink.h"
#include "QvCameraRegistry.h"
#include "SheetTestSupport.h"

namespace {

using namespace qv::ui::testing;

// Drives the camera-link property page and the camera selection dialog offscreen and checks what
// their controls show and store. A test first connects an emulated interface and builds a camera
// of the wanted type on the grabber. It then registers a handler with OnModal and makes the
// blocking ShowDialog call, during which the handler runs. Values are read back from the camera
// after the call returns. The selection test needs no camera, since it works on a registry rooted
// in a temporary directory.
struct CameraLinkPage : SheetTest {
  template <typename Camera>
  Camera& MakeType(const char* address) {
    Connect(address);
    auto* made = new Camera(grabber.get());
    // Ownership passes to the fixture before the check below, so a failed expectation does not
    // leak the camera. The typed pointer is kept because the fixture holds only the base type.
    link.reset(made);
    // A constructor returns no result, so the error is read from the object. It is an EXPECT
    // because ASSERT macros do not compile in a function that returns a value.
    EXPECT_EQ(made->GetErrorInfo(nullptr), 0u) << Message(*made);
    made->SetSerialFreeForm(false);
    return *made;
  }
  void TearDown() override {
    // The camera was built on the raw grabber pointer, so it goes before the base fixture's
    // teardown runs.
    link.reset();
    SheetTest::TearDown();
  }
  std::unique_ptr<QvCameraLink> link;
};

TEST_F(CameraLinkPage, TheLvdsTypesShowTheirPageWithTheGpioOutputBox) {
  QvCameraLVDS& cam = MakeType<QvCameraLVDS>("127.0.120.40");
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    EXPECT_FALSE(Captions(dialog).contains(QStringLiteral("Camera Properties")));
    QWidget* page = ShowPage(dialog, QStringLiteral("LVDS"));
    EXPECT_EQ(FindAs<QComboBox>(page, QStringLiteral("1002"))->itemText(1), QStringLiteral("UART0 (Camera Connector)"));
    EXPECT_TRUE(Enabled(page, "1084"));
    Screenshot(&dialog, QStringLiteral("lvds"));
    Click(page, "1084");
    Press(&dialog, QStringLiteral("IDOK"));
  });
  EXPECT_EQ(cam.ShowDialog(nullptr), 0u);
  bool enabled = false;
  cam.GetGPIOOutputEnabled(enabled);
  EXPECT_TRUE(enabled);
}

TEST_F(CameraLinkPage, CameraLinkPageWithoutTheBoxLineScanAndTheClock) {
  QvCameraLink& cam = MakeType<QvCameraLink>("127.0.120.41");
  cam.SetImageType(QvCameraInterface::IMAGE_TYPE_LINE_SCAN);
  emulator->SetCameraClock(1);  // the camera's clock is there
  OnModal(QStringLiteral("QvPropertySheet"), [&](QDialog& dialog) {
    QWidget* page = ShowPage(dialog, QStringLiteral("CameraLink Settings"));
    // Absence is tested through the handle's IsValid, as the other page of this pair does have the
    // control.
    EXPECT_FALSE(qv::ui::FindControl(page, QStringLiteral("1084")).IsValid());
    EXPECT_EQ(FindAs<QComboBox>(page, QStringLiteral("1002"))->itemText(0), QStringLiteral("Unused"));
    EXPECT_EQ(FindAs<QComboBox>(page, QStringLiteral("1081"))->itemText(4),
              QStringLiteral("FVAL from camera & SPARE from camera"));
    for (const char* id : {"1071", "1073", "1081"}) EXPECT_FALSE(Enabled(page, id)) << id;
    for (const char* id : {"1070", "1072", "1083", "1045"}) EXPECT_TRUE(Enabled(page, id)) << id;
    // The box follows the clock while the page is open, so both states are awaited rather than
    // read once.
    EXPECT_TRUE(WaitUntil([&] { return Checked(page, "1075"); }, 3000));
    Screenshot(&dialog, QStringLiteral("cameralink-settings"));
    emulator->SetCameraClock(0);  // unplugged
    EXPECT_TRUE(WaitUntil([&] { return !Checked(page, "1075"); }, 3000));
    Press(&dialog, QStringLiteral("IDCANCEL"));
  });
  cam.ShowDialog(nullptr);
}

TEST_F(CameraLinkPage, TheStandardCameraLinkCameraIsOfferedOnce) {
  const auto root = std::filesystem::temp_directory_path() / ("cam_link_page_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "Binaries");
  ::setenv("DRAVENOR_ROOT", root.c_str(), 1);
  QvCameraRegistry registry;
  // More than one registered entry must carry this name, or the single list item expected below
  // would prove nothing about duplicates being merged.
  ASSERT_GT(registry.CountCameras(std::string("Standard CameraLink Camera")), 1);
  OnModal(QStringLiteral("QvCameraSelectionDlg"), [&](QDialog& dialog) {
    auto* list = FindAs<QListWidget>(&dialog, QStringLiteral("1014"));
    EXPECT_EQ(list->findItems(QStringLiteral("Standard CameraLink Camera"), Qt::MatchExactly).size(), 1);
    EXPECT_EQ(list->findItems(QStringLiteral("LVDS Camera"), Qt::MatchExactly).size(), 1);
    Screenshot(&dialog, QStringLiteral("select-camera-library-types"));
    Select(&dialog, QStringLiteral("1014"), QStringLiteral("Standard CameraLink Camera"));
    Press(&dialog, QStringLiteral("1"));
  });
  EXPECT_EQ(registry.SelectCamera(nullptr, 0), 0u);
  std::string name;
  registry.GetName(name);
  EXPECT_EQ(name, "Standard CameraLink Camera");
  // The error_code overload keeps a failed removal from throwing out of the test.
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

}  // namespace
