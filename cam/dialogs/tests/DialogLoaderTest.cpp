// ShowDialog and SelectCamera in a program with a QApplication: QvCamLib
// loads libQvCamDialogs.so by name and runs its windows through the UI
// services.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "QvCameraRegistry.h"
#include "QvResultCode.h"
#include "UiTest.h"

namespace {

using namespace qv::ui::testing;

// Checks that selecting a camera brings the dialog library into the process on demand and that
// cancelling the dialog reports that nothing was found.
class DialogLoaderTest : public UiTest {};

TEST_F(DialogLoaderTest, SelectCameraLoadsTheDialogsByNameAndRunsThemModally) {
  const auto root = std::filesystem::temp_directory_path() / ("cam_loader_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "Binaries");
  ::setenv("DRAVENOR_ROOT", root.c_str(), 1);
  // RTLD_NOLOAD only looks for a library already in the process. Null here means nothing loaded it
  // earlier, without which the check after the call would prove nothing.
  EXPECT_EQ(::dlopen("libQvCamDialogs.so", RTLD_NOW | RTLD_NOLOAD), nullptr);
  QvCameraRegistry registry;
  OnModal(QStringLiteral("QvCameraSelectionDlg"), [](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Camera"));
    Press(&dialog, QStringLiteral("2"));
  });
  EXPECT_EQ(registry.SelectCamera(nullptr, 0), QV_RESULT_NOT_FOUND);
  void* loaded = ::dlopen("libQvCamDialogs.so", RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(loaded, nullptr);
  // A successful lookup adds a reference even with RTLD_NOLOAD, so it is given back.
  if (loaded != nullptr) ::dlclose(loaded);
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

}  // namespace
