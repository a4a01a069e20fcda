// Apply, Test and Reconnect of the Device page against the emulated
// interface: the camera type from the identity, the connect flags, the
// channels paused and resumed, the camera's settings from the configuration
// file; and the automatic start-up chain.

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <fstream>

#include "ComTestEquipment.h"
#include "EmuDiscovery.h"
#include "MessageBoxStyle.h"
#include "QvCameraInterface.h"
#include "QvComTestEquipment.h"
#include "QvDeviceDlg.h"
#include "QvGrabber.h"
#include "QvImageBuffer.h"
#include "TavrelFixture.h"

namespace {

using namespace tavrel;
using namespace qv::ui::testing;
using qv::ui::MessageBoxStyle;
using tavrel::testing::TavrelTest;

// Drives the Device page of a whole program against an emulated interface on a loopback address
// and checks both ends: the page, configuration and grabber on one side, the control words and
// BOOTP replies the emulator received on the other. A test starts the emulator, then the program,
// adds an entry and calls Show, after which the page has already been applied. Message boxes are
// announced with ExpectBox and modal dialogs with OnModal before the step that opens them, since
// that step does not return until they are answered.
constexpr const char* kCameraType = "Standard CameraLink Camera";

// The fixture for these tests. The broadcast target is a setting outside the program object that
// some tests point at the emulator, so TearDown puts the real broadcast address back before the
// base class cleans up; otherwise it would carry over into later tests.
struct Connection : TavrelTest {
  void TearDown() override {
    QvComSetBroadcastTarget(INADDR_BROADCAST);
    TavrelTest::TearDown();
  }
  QvDeviceDlg& Page() const { return *app->GetPages().device; }
  QWidget* Form() const { return app->GetPages().device; }
  // An emulated camera interface of module 17 (one camera type matches) and
  // MAC 00-50-C2-10-00-77.
  static nvi::EmuOptions Module17() {
    nvi::EmuOptions options;
    options.identity.moduleId = 17;
    options.identity.mac[5] = 0x77;
    return options;
  }
  // Counts how often the interface received exactly this control word; 0 is the stop request. A
  // test compares the count before and after a step, since earlier words stay in the list.
  size_t Count(uint32_t word) const {
    size_t n = 0;
    for (uint32_t w : channel->ControlWords()) n += w == word;
    return n;
  }
  const QvChannel zero{0, ""};
};

// The entry names no camera type, so the type shown in field 1003 can only come from the identity
// the device reports: module 17 has a single match, which is taken without asking.
TEST_F(Connection, ApplyChoosesTheOnlyMatchingCameraTypeAndConnects) {
  StartEmulator("127.0.152.1", Module17());
  Start();
  AddEntry("Bench", "127.0.152.1");
  Show();
  EXPECT_TRUE(ui.Boxes().empty());
  ASSERT_NE(app->m_camera, nullptr);
  EXPECT_TRUE(app->m_grabber->IsConnected());
  EXPECT_EQ(Text(Form(), "1003"), QString::fromLatin1(kCameraType));
  EXPECT_EQ(Page().GetMACText(), "00:50:C2:10:00:77");
  char mac[64] = {};
  app->m_config.GetMACAddress(mac, sizeof mac);
  // The page shows the MAC with colons but the entry stores it with dashes. The separator matters:
  // GetConnectFlags asks for a forced address with the colon form and not with the dash form.
  EXPECT_STREQ(mac, "00-50-C2-10-00-77");
  EXPECT_EQ(Text(Form(), "1157"), QStringLiteral("Device 1, Module 17, Sub-Module 0"));
  EXPECT_EQ(Text(Form(), "1107"), QStringLiteral("Connected to device..."));
  EXPECT_EQ(app->m_sheet.windowTitle(), QStringLiteral("Bench - Camera Interface Application"));
  EXPECT_TRUE(app->m_sheet.MenuItem(32779)->isEnabled());
  EXPECT_TRUE(app->m_sheet.ConfigureButton()->isEnabled());
  EXPECT_TRUE(FindAs<QWidget>(Form(), "6")->isEnabled());
  EXPECT_TRUE(FindAs<QWidget>(Form(), "1068")->isEnabled());
  EXPECT_FALSE(Page().m_modified);
  EXPECT_FALSE(Screenshot(&app->m_sheet, QStringLiteral("tavrel_device_page_connected")).isEmpty());
}

// The emulator's default identity is module 4, which matches no camera type. The missing camera
// costs one message box but must not undo the connection, and Reconnect has to work with a null
// m_camera.
TEST_F(Connection, WithoutAMatchingTypeTheDeviceStaysConnectedWithoutACameraAndReconnectWorks) {
  StartEmulator("127.0.152.2");
  Start();
  AddEntry("Bench", "127.0.152.2");
  ExpectBox(QStringLiteral("Invalid Camera Name"), MessageBoxStyle::IDOK);
  Show();
  EXPECT_EQ(app->m_camera, nullptr);
  EXPECT_TRUE(app->m_grabber->IsConnected());
  EXPECT_EQ(Text(Form(), "1107"), QStringLiteral("Connected to device..."));
  // Reconnect without a camera object restarts what ran.
  ASSERT_EQ(app->m_grabber->StartGrabbing(zero, app->GetImageBuffer(zero)), 0u) << Message(*app->m_grabber);
  // Emptied so that the identity text expected below proves that Reconnect read the device again
  // and did not just leave the old text standing.
  FindAs<QLineEdit>(Form(), "1157")->clear();
  Press(Form(), QStringLiteral("6"));
  // The one box is the camera name message from Show; Reconnect adds none.
  EXPECT_TRUE(ui.Boxes().size() == 1) << ui.BoxTexts().back().toStdString();
  EXPECT_TRUE(app->m_grabber->IsConnected());
  EXPECT_TRUE(app->m_grabber->IsStarted(zero));
  EXPECT_EQ(Text(Form(), "1157"), QStringLiteral("Device 1, Module 4, Sub-Module 0"));
  EXPECT_EQ(Text(Form(), "1107"), QStringLiteral("Connected to device..."));
  app->m_grabber->StopGrabbing(zero);
}

TEST_F(Connection, TheConnectFlags) {
  StartEmulator("127.0.152.3");
  Start();
  AddEntry("Bench", "127.0.152.3", kCameraType);
  Show();
  struct Case {
    bool forceIP;
    const char* address;
    const char* mac;
    bool enabled, master, noJoin;
    uint32_t flags;
  };
  // In these rows the address is forced when the option is on, the address is in brackets and the
  // MAC has colons; the second to fourth rows each break one of the three. No-data multicast needs
  // enabled, master and no-join together: the seventh row drops master and gets 0. The last row
  // meets both sets, so the two flags are combined.
  const Case cases[] = {
      {true, "[127.0.0.5]", "00:50:C2:10:00:01", false, false, false, QvDevice::FLAG_SET_IP_ON_CONNECT},
      {true, "camhost", "00:50:C2:10:00:01", false, false, false, 0},
      {true, "[127.0.0.5]", "00-50-C2-10-00-01", false, false, false, 0},
      {false, "[127.0.0.5]", "00:50:C2:10:00:01", false, false, false, 0},
      {false, "[127.0.0.5]", "", true, true, false, 0},
      {false, "[127.0.0.5]", "", true, true, true, QvDevice::FLAG_MULTICAST_NO_DATA},
      {false, "[127.0.0.5]", "", true, false, true, 0},
      {true, "[127.0.0.5]", "00:50:C2:10:00:01", true, true, true,
       QvDevice::FLAG_SET_IP_ON_CONNECT | QvDevice::FLAG_MULTICAST_NO_DATA},
  };
  for (const Case& c : cases) {
    QvConfig config;
    config.AddDevice();
    config.SetAddress(c.address);
    if (*c.mac != 0) config.SetMACAddress(c.mac);
    Page().m_forceIP = c.forceIP;
    Page().m_multicastEnabled = c.enabled;
    Page().m_multicastMaster = c.master;
    Page().m_multicastNoJoin = c.noJoin;
    EXPECT_EQ(Page().GetConnectFlags(config), c.flags) << c.address << " " << c.mac << " " << c.noJoin;
    // GetConnectFlags also has a side effect: it records the multicast decision in the program, in
    // both directions, so a row without the flag must clear what an earlier row set.
    EXPECT_EQ(app->m_multicastNoData, (c.flags & QvDevice::FLAG_MULTICAST_NO_DATA) != 0);
  }
  Page().m_forceIP = false;
  Page().m_multicastEnabled = Page().m_multicastMaster = Page().m_multicastNoJoin = false;
}

TEST_F(Connection, ForcingTheAddressSendsItToTheDevicesMacBeforeConnecting) {
  StartEmulator("127.0.152.4", Module17());
  // The BOOTP reply goes to the client port 68, which a test cannot bind
  // everywhere: the broadcasts to it are redirected to a port the emulated
  // device takes on its own address.
  constexpr uint16_t kBootpPort = 20152;
  nvi::EmuDiscovery bootp(*emulator, kBootpPort);
  std::string error;
  ASSERT_TRUE(bootp.Start(&error)) << error;
  // Restores the port in its destructor, so the redirection ends even when an ASSERT leaves the
  // test early. Being declared after bootp, it is undone before the listener is destroyed.
  struct Redirected {
    Redirected() { QvComTestEquipment::RedirectBroadcastPort(68, kBootpPort); }
    ~Redirected() { QvComTestEquipment::RedirectBroadcastPort(68, 68); }
  } redirected;
  QvComSetBroadcastTarget(inet_addr(Address("127.0.152.4").c_str()));
  SetProfile("ForceIPOnConnect", "1");
  // The program is built anew after the profile is written, so that it starts with
  // ForceIPOnConnect set.
  app.reset();
  app = std::make_unique<QvApp>();
  Start();
  AddEntry("Forced", "127.0.152.4");
  // Written with colons on purpose, as the dash form would not lead to a forced address.
  app->m_config.SetMACAddress("00:50:C2:10:00:77");
  Show();
  ASSERT_TRUE(app->m_grabber->IsConnected()) << Message(*app->m_grabber);
  ASSERT_TRUE(bootp.WaitForBootp(1, 2000));
  // inet_addr gives the address in network byte order, so its bytes in memory are already the four
  // octets in the order they are written, whatever the host's own byte order.
  const uint32_t forced = inet_addr(Address("127.0.152.4").c_str());
  const auto* octets = reinterpret_cast<const uint8_t*>(&forced);
  EXPECT_EQ(bootp.ReportedAddress(), std::vector<uint8_t>(octets, octets + 4));
  // The entry now holds the "-" form: a Reconnect forces nothing.
  EXPECT_EQ(Page().GetConnectFlags(app->m_config), 0u);
  app.reset();
  // The default of 9 tells a missing setting from a stored 0 or 1.
  EXPECT_EQ(qv::platform::UserSettings("Dravenor GmbH", "Camera Interface Application").ReadInt("", "ForceIPOnConnect", 9),
            1);
}

TEST_F(Connection, ApplyPausesGrabbingAndDisplayAndResumesThemAfterTheCameraUpdate) {
  StartEmulator("127.0.152.5", Module17());
  channel->SetRate(640.0 * 480 * 50);
  Start();
  AddEntry("Bench", "127.0.152.5");
  Show();
  ASSERT_NE(app->m_camera, nullptr);
  ASSERT_EQ(app->m_display.Open(nullptr, QvDisplayEx::DEFAULT_POSITION, QvDisplayEx::DEFAULT_POSITION,
                                QvDisplayEx::DEFAULT_SIZE, QvDisplayEx::DEFAULT_SIZE, 1, 1, false),
            0u);
  QvImageBuffer& buffer = app->GetImageBuffer(zero);
  ASSERT_EQ(app->m_grabber->StartGrabbing(zero, buffer), 0u) << Message(*app->m_grabber);
  ASSERT_EQ(app->m_display.StartDisplaying(buffer, 0, 0), 0u);
  ASSERT_TRUE(channel->WaitForControlWords(1, 5000));
  // Both figures are taken before Apply, so the checks below can tell its control words from those
  // of the first start.
  const size_t stops = Count(0);
  const size_t words = channel->ControlWords().size();
  // Changed in the program only, while the running display keeps its old flags; finding the flag
  // on the sub-display afterwards shows that Apply restarted the display with the current ones.
  app->m_displayFlags = QvDisplayEx::FLAG_BAYER_INTERPOLATE;
  SetText(Form(), "1166", QStringLiteral("Renamed"));
  Press(&app->m_sheet, QStringLiteral("ID_APPLY_NOW"));
  EXPECT_TRUE(ui.Boxes().empty());
  EXPECT_EQ(app->m_sheet.windowTitle(), QStringLiteral("Renamed - Camera Interface Application"));
  EXPECT_TRUE(app->m_grabber->IsStarted(zero));
  EXPECT_TRUE(app->m_display.IsDisplaying(0));
  EXPECT_EQ(app->m_display.GetSubDisplayFlag(0) & QvDisplayEx::FLAG_BAYER_INTERPOLATE,
            QvDisplayEx::FLAG_BAYER_INTERPOLATE);
  // The stop request went out before the new connection, a new acquisition
  // word after it.
  EXPECT_GT(Count(0), stops);
  // At least two more words are due, the stop and the new start. With words = 1 and a list of
  // start, 0, start, lastStop becomes 1 and the non-zero word at index 2 sets startedAgain.
  ASSERT_TRUE(channel->WaitForControlWords(words + 2, 5000));
  const std::vector<uint32_t> after = channel->ControlWords();
  size_t lastStop = 0;
  for (size_t i = words; i < after.size(); ++i)
    if (after[i] == 0) lastStop = i;
  bool startedAgain = false;
  for (size_t i = lastStop + 1; i < after.size(); ++i) startedAgain = startedAgain || after[i] != 0;
  EXPECT_TRUE(startedAgain);
  app->m_display.StopDisplaying(0);
  app->m_grabber->StopGrabbing(zero);
}

TEST_F(Connection, TheCameraSettingsAreReadFromTheConfigurationFile) {
  StartEmulator("127.0.152.6", Module17());
  Start();
  AddEntry("Bench", "127.0.152.6");
  app->m_configPath = File("settings.xml").string();
  Show();  // no file yet: no box
  ASSERT_NE(app->m_camera, nullptr);
  ASSERT_EQ(app->m_camera->SetSizeX(1000), 0u);
  app->OnFileSave();
  // Field 1186 is the answer time-out. Its value does not matter here; the edit gives the page a
  // change to apply, and the width saved above must still be 1000 after it.
  SetText(Form(), "1186", QStringLiteral("300"));
  Press(&app->m_sheet, QStringLiteral("ID_APPLY_NOW"));
  ASSERT_NE(app->m_camera, nullptr);
  uint16_t width = 0;
  app->m_camera->GetSizeX(width);
  EXPECT_EQ(width, 1000) << "loaded for the entry's name";
  // A damaged camera section: its message, and Apply goes on.
  std::string text;
  {
    // The inner block closes the input stream before the same file is rewritten below.
    std::ifstream in(File("settings.xml"));
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const size_t at = text.find("<NQ2400-DVT");
  ASSERT_NE(at, std::string::npos) << text;
  // The opening tag's 11 characters and the closing tag's 13 are both replaced, so the XML stays
  // well formed and the load fails on the missing section, not on parsing.
  text.replace(at, 11, "<Damaged");
  const size_t end = text.find("</NQ2400-DVT>");
  ASSERT_NE(end, std::string::npos);
  text.replace(end, 13, "</Damaged>");
  std::ofstream(File("settings.xml")) << text;
  ExpectBox(QStringLiteral("Could not read camera information because No settings for NQ2400-DVT in XML"),
            MessageBoxStyle::IDOK);
  SetText(Form(), "1186", QStringLiteral("250"));
  Press(&app->m_sheet, QStringLiteral("ID_APPLY_NOW"));
  EXPECT_NE(app->m_camera, nullptr);
  EXPECT_TRUE(app->m_grabber->IsConnected());
  EXPECT_FALSE(Page().m_modified);
}

// Test tries the values in the fields without taking them over: the time-out of 400 is used to
// connect, the entry keeps 250 and the page stays modified. Success or failure, the grabber ends
// up disconnected, even though Show had connected it.
TEST_F(Connection, TestConnectsOnceWithTheFieldsAndLeavesTheGrabberDisconnected) {
  StartEmulator("127.0.152.7", Module17());
  Start();
  AddEntry("Bench", "127.0.152.7");
  Show();
  SetText(Form(), "1186", QStringLiteral("400"));
  ExpectBox(QStringLiteral("Connected to the device..."), MessageBoxStyle::IDOK);
  Press(Form(), QStringLiteral("3"));
  EXPECT_FALSE(app->m_grabber->IsConnected());
  EXPECT_EQ(Text(Form(), "1107"), QStringLiteral("Not connected..."));
  uint32_t answer = 0;
  app->m_config.GetAnswerTimeOut(&answer);
  EXPECT_EQ(answer, 250u) << "the configuration is not touched";
  EXPECT_TRUE(Page().m_modified);
  // A silent device.
  emulator->SetSilent(true);
  app->m_grabber->Connect(app->m_config, 0);  // fails as well; only its text is wanted
  // The expected box is built from the grabber's own text for the same failure, so the test does
  // not depend on its wording.
  const std::string text = Message(*app->m_grabber);
  ExpectBox(QStringLiteral("Could not connect to device because ") + QString::fromStdString(text), MessageBoxStyle::IDOK);
  Press(Form(), QStringLiteral("3"));
  EXPECT_FALSE(app->m_grabber->IsConnected());
  EXPECT_EQ(Text(Form(), "1107"), QStringLiteral("Not connected..."));
}

TEST_F(Connection, TheStartUpChainReachesAConnectedAcquisitionPageUnattended) {
  StartEmulator("127.0.152.8");
  emulator->SetResetFlag(false);
  // Directs the device search, which works by broadcast, at the emulator's loopback address.
  QvComSetBroadcastTarget(inet_addr(Address("127.0.152.8").c_str()));
  for (const char* name :
       {"DetectOnStartup", "SelectCameraAfterDetect", "ConnectAfterCameraSelection", "AcquisitionAfterConnect"}) {
    SetProfile(name, "1");
  }
  SetProfile("DefaultAnswerTimeout", "250");
  app.reset();
  app = std::make_unique<QvApp>();
  // Both handlers must be in place before Show, because the start-up chain opens the dialogs
  // itself and waits in each of them.
  OnModal(QStringLiteral("QvDeviceFinderDlg"), [](QDialog& dialog) {
    auto* tree = FindAs<QTreeWidget>(&dialog, QStringLiteral("1221"));
    auto* ok = FindAs<QPushButton>(&dialog, QStringLiteral("1"));
    ASSERT_TRUE(WaitUntil([&] { return ok->isEnabled() && tree->topLevelItemCount() > 0; }));
    // The top-level item is only the parent; the device found is its first child.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    Press(&dialog, QStringLiteral("1"));
  });
  OnModal(QStringLiteral("QvCameraSelectionDlg"), [](QDialog& dialog) {
    // The default module matches no camera type, so the chain needs this choice to get a camera
    // object.
    ASSERT_TRUE(Select(&dialog, QStringLiteral("1014"), QString::fromLatin1(kCameraType)));
    Press(&dialog, QStringLiteral("1"));
  });
  Start();
  Show();
  ASSERT_TRUE(WaitUntil([&] { return app->m_sheet.ActiveIndex() == 1; }, 10000));
  EXPECT_NE(app->m_camera, nullptr);
  EXPECT_TRUE(app->m_grabber->IsConnected());
  // The test adds no entry itself; the one counted here comes from the device picked in the
  // finder.
  EXPECT_EQ(app->m_config.GetCount(), 1u);
  EXPECT_TRUE(ui.Boxes().empty());
}

}  // namespace
