// SelectDevice in a program with a QApplication: QvComLib loads
// libQvComDialogs.so by name and runs the finder through the UI services.
// The scripted services refuse the unscripted dialog before it is shown, so
// no search goes out.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "QvDeviceFinder.h"
#include "QvResultCode.h"
#include "UiTest.h"

namespace {

class DialogLoaderTest : public qv::ui::testing::UiTest {};

TEST_F(DialogLoaderTest, SelectDeviceLoadsTheDialogsByNameAndRunsThemModally) {
  EXPECT_EQ(::dlopen("libQvComDialogs.so", RTLD_NOW | RTLD_NOLOAD), nullptr);
  QvDeviceFinder finder;
  QvDeviceFinder::DeviceEntry entry;
  entry.macAddress = "unchanged";
  uint32_t result = 0;
  const auto failures = qv::ui::testing::CapturedFailures([&] { result = finder.SelectDevice(entry, nullptr); });
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("unexpected dialog QvDeviceFinderDlg \"Network Device Finder\""), std::string::npos);
  EXPECT_EQ(result, QV_RESULT_NOT_FOUND);
  EXPECT_EQ(entry.macAddress, "unchanged");
  void* loaded = ::dlopen("libQvComDialogs.so", RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(loaded, nullptr);
  if (loaded != nullptr) ::dlclose(loaded);
}

}  // namespace
