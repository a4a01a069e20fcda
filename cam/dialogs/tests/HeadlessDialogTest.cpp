// ShowDialog and SelectCamera in a program without Qt (127.0.121.1): the
// sheet is not run (1), no camera is chosen (25), and neither the dialogs'
// library nor Qt is loaded.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "DialogCamera.h"
#include "EmulatedInterface.h"
#include "QvCameraRegistry.h"
#include "QvGrabber.h"
#include "QvResultCode.h"

namespace {

struct HeadlessDialog : EmulatedInterface {};

TEST_F(HeadlessDialog, WithoutQtNothingIsLoadedAndNothingShown) {
  Start("127.0.121.1");
  QvGrabber grabber;
  ASSERT_EQ(grabber.Connect(Config("127.0.121.1"), QvGrabber::FLAG_REUSE_SETTINGS), 0u);
  {
    DialogCamera camera(&grabber, DialogLimits(true, true, true));
    EXPECT_EQ(camera.ShowDialog(nullptr), QV_RESULT_ABORTED);
    EXPECT_EQ(camera.FirstPageIndex(), 1);  // the image page, kept for a later run
  }
  QvCameraRegistry registry;
  EXPECT_EQ(registry.SelectCamera(nullptr, 0), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(::dlopen("libQvCamDialogs.so", RTLD_NOW | RTLD_NOLOAD), nullptr);
  EXPECT_EQ(::dlopen("libQt6Widgets.so.6", RTLD_NOW | RTLD_NOLOAD), nullptr);
}

}  // namespace
