/*
 * Equips each test with a running application and an emulated interface on the loopback network,
 * and dismantles both afterwards. SetUp creates the file folder and the application but no
 * emulator; a test calls StartEmulator and then AddEntry, because the entry takes the address the
 * emulator really got. ShowAcquisition runs the whole chain, from emulator to the Acquisition
 * page. The helpers report failures through gtest assertions, which leave only the helper itself,
 * so a test runs on after a failed one.
 */
#include "TavrelFixture.h"

#include <QThreadPool>

#include "QvCameraInterface.h"
#include "QvConfig.h"
#include "QvDevice.h"
#include "QvErrorInfo.h"
#include "QvGrabber.h"
#include "UserSettings.h"

namespace tavrel::testing {

void TavrelTest::SetUp() {
  UiTest::SetUp();
  // Set on the class, not on an object, so the value would carry over into later tests; TearDown
  // sets 4000 again.
  QvDevice::SetFallbackPause(50);
  folder = configHome / "files";
  std::filesystem::create_directories(folder);
  app = std::make_unique<QvApp>();
}

void TavrelTest::TearDown() {
  // The application goes first, while its peer still exists; the channel was built on *emulator
  // and must go before it.
  app.reset();
  channel.reset();
  emulator.reset();
  // Qt converts and scales large images on its global pool; its threads are
  // ended here, so that none is still ending while the process exits (the
  // leak checker would take its thread data for a leak).
  QThreadPool::globalInstance()->waitForDone();
  QvDevice::SetFallbackPause(4000);
  UiTest::TearDown();
}

void TavrelTest::Start(const QStringList& arguments) { app->Startup(arguments); }

void TavrelTest::Show() {
  app->m_sheet.show();
  ASSERT_TRUE(qv::ui::testing::WaitUntil([&] { return app->m_sheet.IsInitialized(); }));
}

void TavrelTest::ShowAcquisition(const char* address, uint16_t width, uint16_t height) {
  StartEmulator(address);
  // One byte per pixel: 256 x 64 gives 1,638,400 bytes for 100 images a second.
  channel->SetRate(static_cast<double>(width) * height * 100.0);
  Start();
  AddEntry("Bench", address, "Standard CameraLink Camera");
  Show();
  ASSERT_NE(app->m_camera, nullptr);
  QvCameraInterface& camera = *app->m_camera;
  ASSERT_EQ(camera.SetSizeX(width), 0u) << Message(camera);
  ASSERT_EQ(camera.SetSizeY(height), 0u) << Message(camera);
  ASSERT_EQ(camera.UpdateToCamera(false), 0u) << Message(camera);
  ASSERT_TRUE(app->m_sheet.SetActivePage(1));
}

void TavrelTest::SetProfile(const char* name, const std::string& value) {
  qv::platform::UserSettings("Dravenor GmbH", "Camera Interface Application").WriteString("", name, value);
}

void TavrelTest::StartEmulator(const char* address, nvi::EmuOptions options) {
  // 127.0.159.x: used by no test of the program.
  const std::string own = TestLoopbackAddress::Own(address, "127.0.159.", 1, 99);
  options.address = own;
  options.interruptRepeatMs = 50;
  emulator = std::make_unique<nvi::EmuDevice>(options);
  std::string error;
  ASSERT_TRUE(emulator->Start(&error)) << error;
  channel = std::make_unique<nvi::EmuDataChannel>(*emulator);
  ASSERT_TRUE(channel->Start(&error)) << error;
}

void TavrelTest::AddEntry(const char* name, const char* address, const char* cameraType) {
  QvConfig& config = app->m_config;
  config.AddDevice();
  config.GoLast();
  config.SetName(name);
  config.SetAddress(("[" + Address(address) + "]").c_str());
  config.SetAnswerTimeOut(250);
  config.SetMACAddress("00-50-C2-10-00-01");
  config.SetDeviceType(cameraType);
}

void TavrelTest::ConnectGrabber() {
  ASSERT_EQ(app->m_grabber->Connect(app->m_config, 0), 0u) << Message(*app->m_grabber);
}

std::string TavrelTest::Message(const QvErrorInterface& object) const {
  QvErrorInfo info;
  object.GetErrorInfo(&info);
  return info.Message;
}

}  // namespace tavrel::testing
