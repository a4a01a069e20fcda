// The main window's camera connection through the grabber library itself:
// libHpxGBit.so bound by name, an emulated interface on an address of each
// test's own (127.0.0.170 to 127.0.0.173) with the emulated camera behind
// its UART 0 and on its data
// channel, the camera's serial channel through SerBridge loading the same
// library, and the frame read-out and camera control themselves.

#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <set>
#include <string>

#include "CamControlServices.h"
#include "UiTest.h"
#include "channel/QtWaitService.h"
#include "log/WriteLog.h"
#include "readout/FrameInformation.h"
#include "readout/FrameReadoutModule.h"
#include "tests/MainGbitFixture.h"

namespace {

class ConnectionGbitTest : public MainGbitFixture {
 protected:
  void SetUp() override {
    MainGbitFixture::SetUp();
    auto& n = *neighbours;
    InstallNeighbours({&camera, &form, &n.trigger, &n.files, &frames, &n.setup, &n.picture, &n.service, &n.profile});
  }
  int32_t GrabberTimeout() {
    int32_t value = 0;
    EXPECT_EQ(FlatApis::kgrab_getparam("Timeout", &value, App().gDeviceNumber), 0);
    return value;
  }

  CamControlServices camera;
  FrameReadoutModule frames;
};

TEST_F(ConnectionGbitTest, TheCamera7500IsConnectedAndItsReconnectionTakesTheLongerTimeout) {
  StartCamera("127.0.0.170", 0xB0, "7500");
  KeepMemoryWordOfAnEarlierSession();
  ASSERT_EQ(form.InitGrabberCamera(true, 3, true), 0);
  EXPECT_TRUE(CamControl::IsGrabberOpen());
  EXPECT_EQ(Cam().CamVers.CameraType, 6);
  EXPECT_EQ(Cam().CamVers.bolIdentified, -1);
  EXPECT_EQ(Cam().gintConnectionState, 1);
  EXPECT_EQ(form.Model()("cmdConnect").picture, "imgConnected");
  EXPECT_EQ(GrabberTimeout(), 500) << "the first connection knows no camera type yet";

  form.cmdConnect_Click();
  EXPECT_TRUE(CamControl::IsGrabberOpen());
  EXPECT_EQ(Cam().CamVers.CameraType, 6);
  EXPECT_EQ(Cam().gintConnectionState, 1);
  EXPECT_EQ(form.Model()("cmdConnect").picture, "imgConnected");
  EXPECT_EQ(GrabberTimeout(), 1500);
  EXPECT_FALSE(form.Model()("pgbReconnect").visible);
}

// A camera fresh from the factory (its memory word 0, no recording in its
// memory) is connected with one status read and no reconnection. So is a
// camera that another program gave another word meanwhile, when the connect
// button is pressed.
TEST_F(ConnectionGbitTest, ACameraWithAWordOfItsOwnIsConnectedWithoutAReconnection) {
  // The commands are counted: an answer later than the grabber's answer
  // time-out (as a busy machine gives it) would have its command sent again.
  // The time-out given is one the machine does not reach.
  StartCamera("127.0.0.173", 0xB3, "7500", "", 5000);
  // The serial channel's first ":z1", then the identification's ":AN"; after
  // it the recording state's one ":z1".
  auto expectOneConnection = [this](const char* what) {
    int status = 0, attention = 0;
    for (const auto& entry : emulatedCamera->Trace()) {
      attention += entry.text == ":AN" ? 1 : 0;
      status += entry.text == ":z1" && attention > 0 ? 1 : 0;
    }
    EXPECT_EQ(status, 1) << what << ": the recording state is read once";
    EXPECT_EQ(attention, 1) << what << ": only the identification's, no reconnection's";
    EXPECT_EQ(Cam().gintConnectionState, 1) << what;
    EXPECT_EQ(form.Model()("cmdConnect").picture, "imgConnected") << what;
  };
  ASSERT_EQ(form.InitGrabberCamera(true, 3, true), 0);
  expectOneConnection("fresh");

  emulatedCamera->Receive(":R103FF4F0C");  // another program's word
  emulatedCamera->TakeScheduled();
  emulatedCamera->ClearTrace();
  form.cmdConnect_Click();
  expectOneConnection("another program's word");
}

TEST_F(ConnectionGbitTest, AnotherCameraTypeGetsTheShortTimeout) {
  StartCamera("127.0.0.171", 0xB1, "2");
  ASSERT_EQ(form.InitGrabberCamera(true, 3, true), 0);
  EXPECT_EQ(Cam().CamVers.CameraType, 2);
  EXPECT_EQ(Cam().gintConnectionState, 1);
  EXPECT_EQ(form.Model()("cmdConnect").picture, "imgConnected");
  EXPECT_EQ(GrabberTimeout(), 500);
}

// Live mode on the window offscreen, with the real picture control: the
// camera's frames reach Pictor1, and with mnuDisplayPpin checked the input
// labels show the frame's inputs.
TEST_F(ConnectionGbitTest, LiveShowsTheCamerasFramesAndTheInputsOfEachFrame) {
  // A busy machine may answer the grabber's open later than the fixture's
  // short answer time-out, and may hold the emulated interface up within a
  // frame for longer than the grabber waits for a frame's first or next
  // packet when its ini file names no such time-out (a share of the request
  // time-out for each packet), and live ends after a few frames that time
  // out: the ini file gives time-outs that the machine does not reach.
  StartCamera("127.0.0.172", 0xB2, "7500", "PacketTimeOut=5000\r\nFirstPacketTimeOut=10000\r\n", 2000);
  KeepMemoryWordOfAnEarlierSession();
  auto& n = *neighbours;
  // The picture slot is left to the window's control.
  InstallNeighbours({&camera, &form, &n.trigger, &n.files, &frames, &n.setup, nullptr, &n.service, &n.profile});
  App().gbolfrmMainLoaded = -1;
  form.Load();
  form.Show(nullptr);
  QWidget* window = form.Widget();
  ASSERT_EQ(form.InitGrabberCamera(false, 3, true), 0);
  ASSERT_EQ(Cam().CamVers.CameraType, 6);
  ASSERT_TRUE(qv::ui::testing::Trigger(window, "mnuDisplayPpin"));
  // The live loop's time limit on the steady clock.
  modWritelog::SetCounterSource(
      [] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
      },
      1000000);
  modWritelog::ElapsedTime(false);
  // Live runs until a frame past the first live frames is shown (the
  // camera's frame counter beyond 3), however slowly a busy machine lets the
  // frames come; then Stop is chosen as an operator would. The bound only
  // ends a live mode that never gets there. The program's wait service lets
  // the live loop run the window's events, the watcher's among them.
  QtWaitService waits;
  CamControl::InstallWaitService(&waits);
  struct Uninstall {
    ~Uninstall() { CamControl::InstallWaitService(nullptr); }
  } uninstall;
  auto shownCounter = [] {
    if (Readout().gLastFrameBuffer == 0) return -1;
    const auto iif = CamControl::ReadIif(Readout().gLastFrameBuffer);
    return iif[4] | iif[5] << 8;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool stopped = false;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (stopped || App().gActionState != ACTION_LIVE) return;
    if (shownCounter() > 3 || std::chrono::steady_clock::now() > deadline) {
      stopped = true;
      EXPECT_TRUE(qv::ui::testing::Trigger(window, "mnuStop"));
    }
  });
  watcher.start(10);
  ASSERT_EQ(form.DoLiveNow(0), 0);
  watcher.stop();
  EXPECT_TRUE(stopped);
  // The last frame shown carries a counter past the first live frames.
  ASSERT_NE(Readout().gLastFrameBuffer, 0);
  EXPECT_GT(shownCounter(), 3);
  // The 7500 reports no inputs set: four clear digital inputs, analog 0.
  EXPECT_EQ(qv::ui::testing::Text(window, "lblDigStatus"), "D:1111");
  EXPECT_EQ(qv::ui::testing::Text(window, "lblAnalogStatus").left(4), "A:0 ");
  // The picture shows the camera's pattern: many grey levels, not one.
  const QImage picture = window->findChild<QWidget*>("Pictor1")->grab().toImage();
  std::set<int> greys;
  for (int y = 0; y < picture.height(); y += 7)
    for (int x = 0; x < picture.width(); x += 7) greys.insert(qGray(picture.pixel(x, y)));
  EXPECT_GT(greys.size(), 50u);
  qv::ui::testing::Screenshot(window, "frmMain_live_inputs");
  form.Unload();
}

}  // namespace
