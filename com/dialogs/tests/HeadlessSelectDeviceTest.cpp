// SelectDevice in a program without Qt: 25, the entry unchanged, and neither
// the dialogs' library nor Qt is loaded.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "QvDeviceFinder.h"
#include "QvResultCode.h"

namespace {

TEST(HeadlessSelectDeviceTest, WithoutQtNothingIsLoadedAndNothingShown) {
  QvDeviceFinder finder;
  QvDeviceFinder::DeviceEntry entry;
  entry.macAddress = "unchanged";
  EXPECT_EQ(finder.SelectDevice(entry, nullptr), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(entry.macAddress, "unchanged");
  EXPECT_EQ(::dlopen("libQvComDialogs.so", RTLD_NOW | RTLD_NOLOAD), nullptr);
  EXPECT_EQ(::dlopen("libQt6Widgets.so.6", RTLD_NOW | RTLD_NOLOAD), nullptr);
}

}  // namespace
